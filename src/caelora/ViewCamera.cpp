// The view's place around the scene; see ViewCamera.h.
#include "ViewCamera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {
// The last hundredth of a percent of a zoom, and the last thousandth of a degree of a turn, are
// not worth another frame.
const float DISTANCE_SETTLED_FRACTION = 1e-4f;
const float ANGLE_SETTLED_DEGREES = 1e-3f;

// `value` eased towards `target` with `left` of the way still to go; exactly the target once near.
float ease(float value, float target, float left, float settled) {
    const float eased = target + (value - target) * left;
    return std::fabs(eased - target) <= settled ? target : eased;
}
} // namespace

ViewCamera::ViewCamera(float distance, float closest, float farthest)
    : m_closest(closest), m_farthest(farthest), m_start(clampDistance(distance)), m_distance(m_start),
      m_target(m_start) {}

float ViewCamera::clampDistance(float distance) const { return std::min(m_farthest, std::max(m_closest, distance)); }

float ViewCamera::clampElevation(float elevation) {
    return std::min(ELEVATION_LIMIT, std::max(-ELEVATION_LIMIT, elevation));
}

void ViewCamera::reduceAzimuth() {
    if(std::fabs(m_azimuth) < 360.0f) return;
    const float turns = std::trunc(m_azimuth / 360.0f) * 360.0f;
    m_azimuth -= turns;
    m_targetAzimuth -= turns;
}

void ViewCamera::drag(int dx, int dy, int windowWidth) {
    if(windowWidth <= 0) return;
    const float rate = DEGREES_PER_WINDOW / static_cast<float>(windowWidth);
    // The hand moves the view itself: a key step still easing is dropped, not added after it.
    m_azimuth += rate * static_cast<float>(dx);
    m_targetAzimuth = m_azimuth;
    reduceAzimuth();
    m_elevation = clampElevation(m_elevation + rate * static_cast<float>(dy));
    m_targetElevation = m_elevation;
}

void ViewCamera::wheel(float notches) {
    if(!std::isfinite(notches)) return;
    m_target = clampDistance(m_target * std::pow(1.0f - WHEEL_FRACTION, notches));
}

void ViewCamera::dragZoom(int dy) {
    m_distance = clampDistance(m_distance * std::exp2(-static_cast<float>(dy) / DRAG_ZOOM_HALVING_PIXELS));
    m_target = m_distance;
}

void ViewCamera::turnStep(int across, int down) {
    m_targetAzimuth += KEY_TURN_DEGREES * static_cast<float>(across);
    m_targetElevation = clampElevation(m_targetElevation + KEY_TURN_DEGREES * static_cast<float>(down));
    reduceAzimuth();
}

void ViewCamera::zoomStep(int steps) { wheel(static_cast<float>(steps)); }

void ViewCamera::reset() {
    m_azimuth = m_targetAzimuth = 0.0f;
    m_elevation = m_targetElevation = 0.0f;
    m_distance = m_target = m_start;
}

bool ViewCamera::advance(double seconds) {
    const double elapsed = m_lastSeconds < 0.0 ? 0.0 : std::max(0.0, seconds - m_lastSeconds);
    m_lastSeconds = seconds;
    if(!moving()) return false;
    const float left = static_cast<float>(std::exp(-elapsed / WHEEL_EASING_SECONDS));
    m_distance = ease(m_distance, m_target, left, DISTANCE_SETTLED_FRACTION * m_target);
    m_azimuth = ease(m_azimuth, m_targetAzimuth, left, ANGLE_SETTLED_DEGREES);
    m_elevation = ease(m_elevation, m_targetElevation, left, ANGLE_SETTLED_DEGREES);
    reduceAzimuth();
    return moving();
}

glm::mat4 ViewCamera::turn() const {
    const glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), glm::radians(m_elevation), glm::vec3(1.0f, 0.0f, 0.0f));
    return glm::rotate(tilt, glm::radians(m_azimuth), glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::mat4 ViewCamera::view() const {
    return glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -m_distance)) * turn();
}
