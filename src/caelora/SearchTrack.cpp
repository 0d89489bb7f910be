// The search's track; see SearchTrack.h.
#include "SearchTrack.h"

#include "SkyLayers.h"
#include "SkySphere.h"
#include "VertexBuffer.h"

#include <cmath>

namespace {
// Two more vertices than the kept positions' segments: the segment on to the newest position.
const std::size_t SEGMENT_VERTICES = 2 * SearchTrack::CAPACITY;
} // namespace

SearchTrack::SearchTrack() : m_points(CAPACITY), m_segments(SEGMENT_VERTICES) {}

SearchTrack::~SearchTrack() = default;

// Turns the angles into a point on the sky sphere and drops it when it equals the previous one.
// Otherwise it either joins the kept points or serves just as the moving end of the trail.
void SearchTrack::add(double rightAscension, double declination) {
    const glm::vec3 position = SkySphere::sphVertex3D(static_cast<GLfloat>(rightAscension),
                                                      static_cast<GLfloat>(declination), SkySphere::SPHERE_RADIUS);
    if(m_added > 0 && position == m_newest) return;
    ++m_added;
    m_newest = position;
    // The short circuit keeps the first position without counting it. At stride 4, three positions
    // pass as mere ends and the fourth is kept.
    m_newestKept = m_count == 0 || ++m_sinceKept >= m_stride;
    if(m_newestKept) {
        // Thinning has to precede the write because m_points never grows: 2048 entries shrink to
        // 1024 and the new one lands at index 1024.
        if(m_count == CAPACITY) thin();
        m_points[m_count++] = position;
        m_sinceKept = 0;
    }
    makeSegments();
    m_uploadDue = true;
}

// Works in place, since the read index 2 * i stays ahead of the write index i. Points 0 1 2 3 4
// become 0 2 4, and the count (5 + 1) / 2 is 3.
void SearchTrack::thin() {
    // Position 0 stays: the start of the run is always on the trail.
    for(std::size_t i = 1; 2 * i < m_count; ++i) m_points[i] = m_points[2 * i];
    m_count = (m_count + 1) / 2;
    m_stride *= 2;
}

void SearchTrack::makeSegments() {
    const float shortest = std::cos(glm::radians(BREAK_DEGREES));
    const float radius2 = SkySphere::SPHERE_RADIUS * SkySphere::SPHERE_RADIUS;
    m_segmentVertices = 0;
    auto join = [&](const glm::vec3& a, const glm::vec3& b) {
        // Both vectors are as long as the radius, so their dot product is radius² times the cosine
        // of the angle between them. Below cos 20° (about 0.94) the gap is too wide.
        if(glm::dot(a, b) < shortest * radius2) return;
        m_segments[m_segmentVertices++] = a;
        m_segments[m_segmentVertices++] = b;
    };
    for(std::size_t i = 1; i < m_count; ++i) join(m_points[i - 1], m_points[i]);
    // A kept newest position is already the end of the last segment, so it needs no extra one.
    if(!m_newestKept && m_count > 0) join(m_points[m_count - 1], m_newest);
}

void SearchTrack::make(SkyLayers& layers) {
    // The task holds a pointer into m_segments, which is sized once in the constructor and must
    // not be reallocated afterwards.
    if(m_task) return;
    const RenderTask::vertex_buffer_group data = {
        m_segments.data(), static_cast<GLuint>(m_segments.size() * SkyLayers::COORDS_PER_VERTEX_BARE * sizeof(GLfloat)),
        static_cast<GLuint>(m_segments.size()), GL_DYNAMIC_DRAW, VertexBuffer::BY_VERTEX};
    m_task = std::make_unique<RenderTask>(layers.shaderPair("make_search_track", "VertexShader_Stars"), data);
    SkyLayers::acquire(*m_task, {SkyLayers::positionSpec()}, &m_camera, &m_colour);
    m_uploadDue = false;
}

void SearchTrack::draw(const glm::mat4& sky, const glm::vec3& colour) {
    if(m_task == nullptr || m_segmentVertices == 0) return;
    if(m_uploadDue) {
        m_task->reloadVertices(
            static_cast<GLuint>(m_segmentVertices * SkyLayers::COORDS_PER_VERTEX_BARE * sizeof(GLfloat)));
        m_uploadDue = false;
    }
    // The uniforms were registered by address, so these members must be set before render().
    m_camera = sky;
    m_colour = colour;
    m_task->render(GL_LINES, static_cast<GLsizei>(m_segmentVertices));
}
