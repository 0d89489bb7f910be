// The view's place around the scene; see ViewCamera.h.
#include "ViewCamera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

ViewCamera::ViewCamera(float distance, float closest, float farthest)
    : m_closest(closest), m_farthest(farthest), m_distance(clampDistance(distance)), m_target(m_distance) {}

float ViewCamera::clampDistance(float distance) const { return std::min(m_farthest, std::max(m_closest, distance)); }

void ViewCamera::drag(int dx, int dy, int windowWidth) {
    if(windowWidth <= 0) return;
    const float rate = DEGREES_PER_WINDOW / static_cast<float>(windowWidth);
    m_azimuth = std::fmod(m_azimuth + rate * static_cast<float>(dx), 360.0f);
    m_elevation = std::min(ELEVATION_LIMIT, std::max(-ELEVATION_LIMIT, m_elevation + rate * static_cast<float>(dy)));
}

void ViewCamera::wheel(float notches) {
    if(!std::isfinite(notches)) return;
    m_target = clampDistance(m_target * std::pow(1.0f - WHEEL_FRACTION, notches));
}

void ViewCamera::dragZoom(int dy) {
    m_distance = clampDistance(m_distance - static_cast<float>(dy) / DRAG_ZOOM_PIXELS);
    m_target = m_distance;
}

bool ViewCamera::advance(double seconds) {
    const double elapsed = m_lastSeconds < 0.0 ? 0.0 : std::max(0.0, seconds - m_lastSeconds);
    m_lastSeconds = seconds;
    if(!moving()) return false;
    const float left = static_cast<float>(std::exp(-elapsed / WHEEL_EASING_SECONDS));
    m_distance = m_target + (m_distance - m_target) * left;
    // The last hundredth of a percent is not worth another frame.
    if(std::fabs(m_distance - m_target) <= 1e-4f * m_target) m_distance = m_target;
    return moving();
}

glm::mat4 ViewCamera::turn() const {
    const glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), glm::radians(m_elevation), glm::vec3(1.0f, 0.0f, 0.0f));
    return glm::rotate(tilt, glm::radians(m_azimuth), glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::mat4 ViewCamera::view() const {
    return glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -m_distance)) * turn();
}
