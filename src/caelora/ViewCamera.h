// Where the sky scene is seen from: an azimuth about the celestial pole, an elevation and a
// distance from the centre, moved by the mouse (a drag turns, the wheel and a right-button drag
// zoom). The wheel's zoom is eased towards its target over a short time. No GL call.
#pragma once

#include <glm/glm.hpp>

class ViewCamera {
public:
    // The elevation stays within this many degrees of the equator, short of the poles.
    static constexpr float ELEVATION_LIMIT = 89.0f;
    // A drag across the whole window turns the view by this many degrees.
    static constexpr float DEGREES_PER_WINDOW = 180.0f;
    // One wheel notch moves the distance by this fraction of itself.
    static constexpr float WHEEL_FRACTION = 0.1f;
    // The wheel's zoom eases towards its target with this time constant, in seconds.
    static constexpr double WHEEL_EASING_SECONDS = 0.08;
    // A right-button drag moves the distance by one unit per this many pixels.
    static constexpr float DRAG_ZOOM_PIXELS = 10.0f;

    // Looking at the centre from `distance`, kept within [closest, farthest].
    ViewCamera(float distance, float closest, float farthest);

    // A drag of (dx, dy) pixels in a window `windowWidth` pixels wide: to the right turns the sky
    // to the right, downwards tilts it down.
    void drag(int dx, int dy, int windowWidth);
    // `notches` wheel notches (positive: away from the user, closer).
    void wheel(float notches);
    // A right-button drag of `dy` pixels (positive: closer), at once.
    void dragZoom(int dy);
    // Advances the wheel's easing to `seconds` (any clock); true while the distance still moves.
    bool advance(double seconds);

    float azimuth() const { return m_azimuth; }
    float elevation() const { return m_elevation; }
    float distance() const { return m_distance; }
    float targetDistance() const { return m_target; }
    // True while the wheel's zoom has not reached its target.
    bool moving() const { return m_distance != m_target; }
    // The view matrix: the turn, then the distance along the line of sight.
    glm::mat4 view() const;
    // The turn alone (azimuth about the pole, then elevation).
    glm::mat4 turn() const;

private:
    float clampDistance(float distance) const;

    float m_closest;
    float m_farthest;
    float m_azimuth = 0.0f;
    float m_elevation = 0.0f;
    float m_distance;
    float m_target;
    double m_lastSeconds = -1.0;
};
