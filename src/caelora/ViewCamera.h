// Where the sky scene is seen from: an azimuth about the celestial pole, an elevation and a
// distance from the centre, moved by the mouse (a drag turns, the wheel and a right-button drag
// zoom) and the keyboard (steps of turn and zoom), and put back to the start at once. The wheel's
// and the keys' steps are eased towards their targets over a short time; drags act at once. No GL
// call.
#pragma once

#include <glm/glm.hpp>

class ViewCamera {
public:
    // The elevation stays within this many degrees of the equator, short of the poles.
    static constexpr float ELEVATION_LIMIT = 89.0f;
    // A drag across the whole window turns the view by this many degrees.
    static constexpr float DEGREES_PER_WINDOW = 180.0f;
    // One wheel notch (or zoom key step) moves the distance by this fraction of itself.
    static constexpr float WHEEL_FRACTION = 0.1f;
    // The wheel's and the keys' steps ease towards their targets with this time constant, in seconds.
    static constexpr double WHEEL_EASING_SECONDS = 0.08;
    // A right-button drag of this many pixels halves the distance (or doubles it, the other way):
    // a factor per pixel, so that a step of the hand is the same step in the picture near and far
    // (30 pixels: a factor of 0.79).
    static constexpr float DRAG_ZOOM_HALVING_PIXELS = 90.0f;
    // One turn key step turns the view by this many degrees.
    static constexpr float KEY_TURN_DEGREES = 5.0f;

    // Looking at the centre from `distance`, kept within [closest, farthest]: the start, which
    // reset() returns to.
    ViewCamera(float distance, float closest, float farthest);

    // A drag of (dx, dy) pixels in a window `windowWidth` pixels wide: to the right turns the sky
    // to the right, downwards tilts it down. At once.
    void drag(int dx, int dy, int windowWidth);
    // `notches` wheel notches (positive: away from the user, closer), eased.
    void wheel(float notches);
    // A right-button drag of `dy` pixels (positive: closer), at once.
    void dragZoom(int dy);
    // Turn key steps of KEY_TURN_DEGREES each, eased as the wheel is: `across` steps turn as a drag
    // to the right does (negative: to the left), `down` steps tilt as a drag downwards does.
    void turnStep(int across, int down);
    // Zoom key steps (positive: closer), each a wheel notch, eased as the wheel is.
    void zoomStep(int steps);
    // Back to the start turn and distance at once, with nothing left to ease.
    void reset();
    // Advances the easing to `seconds` (any clock); true while the view still moves.
    bool advance(double seconds);

    float azimuth() const { return m_azimuth; }
    float elevation() const { return m_elevation; }
    float distance() const { return m_distance; }
    float targetDistance() const { return m_target; }
    float targetAzimuth() const { return m_targetAzimuth; }
    float targetElevation() const { return m_targetElevation; }
    float startDistance() const { return m_start; }
    // True while an eased step has not reached its target.
    bool moving() const {
        return m_distance != m_target || m_azimuth != m_targetAzimuth || m_elevation != m_targetElevation;
    }
    // The view matrix: the turn, then the distance along the line of sight.
    glm::mat4 view() const;
    // The turn alone (azimuth about the pole, then elevation).
    glm::mat4 turn() const;

private:
    float clampDistance(float distance) const;
    static float clampElevation(float elevation);
    // Keeps the azimuth and its target within a turn of zero, moved by the same whole turns.
    void reduceAzimuth();

    float m_closest;
    float m_farthest;
    float m_start;
    float m_azimuth = 0.0f;
    float m_elevation = 0.0f;
    float m_distance;
    float m_target;
    float m_targetAzimuth = 0.0f;
    float m_targetElevation = 0.0f;
    double m_lastSeconds = -1.0;
};
