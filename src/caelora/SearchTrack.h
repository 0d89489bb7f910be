// The search's track: the sky positions the marker has taken since the program started, drawn
// as a faint trail of line segments under the sky's camera. Memory is fixed at construction: a
// ring of at most CAPACITY kept positions that is thinned when full (every other one kept, the
// oldest among them), after which only every second new position is kept, and so on, so that the
// trail covers the whole run at a resolution that halves each time; the newest position is always
// its end. Adding a position allocates nothing and uploads nothing; the next draw uploads once.
// Building and drawing need the scene's GL context; adding needs none.
#pragma once

#include "RenderTask.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <memory>
#include <vector>

class SkyLayers;

class SearchTrack {
public:
    // The positions kept at most; a full track is thinned to half of them.
    static constexpr std::size_t CAPACITY = 2048;
    // Two positions farther apart than this (degrees) are not joined: a new task may start
    // elsewhere on the sky, and a chord across the sphere would be no track at all.
    static constexpr float BREAK_DEGREES = 20.0f;

    SearchTrack();
    ~SearchTrack();
    SearchTrack(const SearchTrack&) = delete;
    SearchTrack& operator=(const SearchTrack&) = delete;

    // A new position (degrees, J2000); the same position again adds nothing. No GL call.
    void add(double rightAscension, double declination);
    // Builds the drawing with the layers' shaders the first time.
    void make(SkyLayers& layers);
    // Draws the trail under `sky` in `colour`, uploading first when a position was added since
    // the last draw; nothing before two positions.
    void draw(const glm::mat4& sky, const glm::vec3& colour);

    // The positions kept (the oldest first), without the newest when it is not kept itself.
    std::size_t kept() const { return m_count; }
    const glm::vec3& keptPosition(std::size_t index) const { return m_points[index]; }
    // The newest position (the trail's end); the origin before any.
    const glm::vec3& newest() const { return m_newest; }
    // Of the positions arriving now, one in this many is kept (1, 2, 4, ...).
    std::size_t stride() const { return m_stride; }
    // The positions given since the start (kept or not).
    std::size_t added() const { return m_added; }
    // The vertices of the segments drawn (two each), as uploaded at the next draw.
    std::size_t segmentVertices() const { return m_segmentVertices; }
    const glm::vec3& segmentVertex(std::size_t index) const { return m_segments[index]; }
    bool uploadDue() const { return m_uploadDue; }
    bool built() const { return m_task != nullptr; }

private:
    // Keeps every other position, the oldest first; doubles the stride.
    void thin();
    // The segments between the kept positions and on to the newest, short ones only.
    void makeSegments();

    std::vector<glm::vec3> m_points;
    std::vector<glm::vec3> m_segments;
    std::size_t m_count = 0;
    std::size_t m_stride = 1;
    // Positions arrived since the last one kept.
    std::size_t m_sinceKept = 0;
    std::size_t m_added = 0;
    std::size_t m_segmentVertices = 0;
    glm::vec3 m_newest{0.0f};
    // The newest position is the last kept one.
    bool m_newestKept = false;
    bool m_uploadDue = false;
    std::unique_ptr<RenderTask> m_task;
    glm::mat4 m_camera{1.0f};
    glm::vec3 m_colour{0.0f};
};
