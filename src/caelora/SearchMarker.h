// The search marker: two close rings and four ticks around the sky position the science
// application searches, built once and moved by its model matrix (following the search costs
// neither an allocation nor an upload); cyan, which no catalogue layer uses, dimmed while the
// status is stale. Building and drawing need the scene's GL context.
#pragma once

#include "RenderTask.h"
#include "SearchStatus.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <memory>
#include <vector>

class SkyLayers;

class SearchMarker {
public:
    // The marker's angular radius in degrees, and the segments of each of its rings.
    static constexpr GLfloat SEARCH_MARKER_SIZE = 2.5f;
    static constexpr GLuint SEARCH_MARKER_RING_SEGMENTS = 36;

    // The pairs of marker vertices in marker units, rings of radius 1 with a cross-hair outside.
    static void searchMarkerVertices(std::vector<glm::vec3>& vertices);

    SearchMarker();
    ~SearchMarker();
    SearchMarker(const SearchMarker&) = delete;
    SearchMarker& operator=(const SearchMarker&) = delete;

    // Builds the drawing with the layers' shaders the first time; puts the marker at
    // (`RAdeg`, `DEdeg`), `size` degrees to a marker unit.
    void make(SkyLayers& layers, GLfloat RAdeg, GLfloat DEdeg, GLfloat size);
    // The marker is to move to the status's position at its next draw.
    void setMoveDue(bool due) { m_moveDue = due; }
    bool moveDue() const { return m_moveDue; }
    // Draws it under `sky` (moved first when due) bright while `status` is current, dimmed while
    // stale; nothing before a status came.
    void draw(SkyLayers& layers, const glm::mat4& sky, const SearchStatus& status);

    bool built() const { return m_task != nullptr; }
    const glm::mat4& model() const { return m_model; }
    const glm::vec3& colour() const { return m_colour; }

private:
    std::unique_ptr<RenderTask> m_task;
    GLuint m_vertices = 0;
    glm::mat4 m_model{1.0f};
    glm::mat4 m_camera{1.0f};
    glm::vec3 m_colour{0.0f, 1.0f, 1.0f};
    bool m_moveDue = true;
};
