// The search marker; see SearchMarker.h.
#include "SearchMarker.h"

#include "SkyLayers.h"
#include "SkySphere.h"
#include "VertexBuffer.h"

#include <cmath>

namespace {

// The marker's colour while the status is stale; while it is current, its row's in the layer
// table (the help's legend shows it).
const glm::vec3 MARKER_STALE_COLOR(0.0f, 0.35f, 0.4f);

// A vertex buffer of plain positions.
RenderTask::vertex_buffer_group positionBuffer(const std::vector<glm::vec3>& vertices) {
    const GLuint count = static_cast<GLuint>(vertices.size());
    return {vertices.data(), count * SkyLayers::COORDS_PER_VERTEX_BARE * GLuint(sizeof(GLfloat)), count, GL_STATIC_DRAW,
            VertexBuffer::BY_VERTEX};
}

} // namespace

SearchMarker::SearchMarker() = default;

SearchMarker::~SearchMarker() = default;

void SearchMarker::searchMarkerVertices(std::vector<glm::vec3>& vertices) {
    // Two close rings read as one bold ring with one-pixel lines; the ticks point at it from outside.
    const GLfloat RING_RADII[] = {1.0f, 0.85f};
    const GLfloat TICK_INNER = 1.3f;
    const GLfloat TICK_OUTER = 2.0f;
    vertices.clear();
    for(GLfloat radius : RING_RADII) {
        for(GLuint k = 0; k < SEARCH_MARKER_RING_SEGMENTS; ++k) {
            const double a = SkySphere::TWO_PI * k / SEARCH_MARKER_RING_SEGMENTS;
            const double b = SkySphere::TWO_PI * (k + 1) / SEARCH_MARKER_RING_SEGMENTS;
            vertices.emplace_back(radius * static_cast<GLfloat>(std::cos(a)),
                                  radius * static_cast<GLfloat>(std::sin(a)), 1.0f);
            vertices.emplace_back(radius * static_cast<GLfloat>(std::cos(b)),
                                  radius * static_cast<GLfloat>(std::sin(b)), 1.0f);
        }
    }
    const glm::vec2 directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for(const glm::vec2& d : directions) {
        vertices.emplace_back(d * TICK_INNER, 1.0f);
        vertices.emplace_back(d * TICK_OUTER, 1.0f);
    }
}

void SearchMarker::make(SkyLayers& layers, GLfloat RAdeg, GLfloat DEdeg, GLfloat size) {
    if(m_task == nullptr) {
        std::vector<glm::vec3> vertices;
        searchMarkerVertices(vertices);
        m_vertices = static_cast<GLuint>(vertices.size());
        m_task = std::make_unique<RenderTask>(layers.shaderPair("make_search_marker", "VertexShader_Stars"),
                                              positionBuffer(vertices));
        SkyLayers::acquire(*m_task, {SkyLayers::positionSpec()}, &m_camera, &m_colour);
    }
    // Marker units (x, y, 1) map to the tangent plane at the position: x east, y north, on the
    // sphere's radius, one unit being `size` degrees.
    const GLfloat radius = SkySphere::SPHERE_RADIUS;
    const glm::vec3 centre = SkySphere::sphVertex3D(RAdeg, DEdeg, radius);
    const glm::vec3 east = SkySphere::sphVertex3D(RAdeg + 90.0f, 0.0f, 1.0f);
    const glm::vec3 north = glm::cross(glm::normalize(centre), east);
    const GLfloat unit = radius * std::tan(glm::radians(size));
    m_model = glm::mat4(glm::vec4(east * unit, 0.0f), glm::vec4(north * unit, 0.0f), glm::vec4(centre, 0.0f),
                        glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

void SearchMarker::draw(SkyLayers& layers, const glm::mat4& sky, const SearchStatus& status) {
    // No status yet: no position to show.
    if(m_task == nullptr || status.state() == SearchStatus::STATUS_WAITING) return;
    if(m_moveDue) {
        make(layers, static_cast<GLfloat>(status.rightAscension()), static_cast<GLfloat>(status.declination()),
             SEARCH_MARKER_SIZE);
        m_moveDue = false;
    }
    m_colour = status.state() == SearchStatus::STATUS_CURRENT ? SkyLayers::layerOf(AbstractGraphicsEngine::KeyM)->colour
                                                              : MARKER_STALE_COLOR;
    m_camera = sky * m_model;
    m_task->render(GL_LINES, static_cast<GLsizei>(m_vertices));
}
