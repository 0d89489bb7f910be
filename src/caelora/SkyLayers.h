// The sky's layers: the layer table (a key, what it switches, its state at start, and for a sky
// layer its geometry and drawing), the geometry of the catalogue layers, and one drawing per row
// built from it and drawn in table order under the sky's or the Earth's camera. The table and
// the geometry need no GL; building and drawing need the scene's GL context current.
#pragma once

#include "AbstractGraphicsEngine.h"
#include "AttributeInputAdapter.h"
#include "RenderTask.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

class Resource;
class ResourceFactory;

class SkyLayers {
public:
    using KeyBoardKey = AbstractGraphicsEngine::KeyBoardKey;

    // What a layer's geometry function hands over: its vertices as floats (the row's layout), the
    // indices of an indexed drawing, the texture of a textured one and the store resources whose
    // pages may go once it is uploaded.
    struct LayerMesh {
        std::vector<GLfloat> vertices;
        std::vector<GLuint> indices;
        RenderTask::texture_buffer_group texture{};
        const char* releasedAfterUpload[2] = {nullptr, nullptr};
        // Indices a frame draws where not all (the Earth's full level, before its coarser ones).
        GLsizei drawnIndices = 0;
        void addPosition(const glm::vec3& position);
    };
    // A vertex's attributes; plain positions take the layer's colour from a uniform.
    enum VertexLayout { POSITION, POSITION_COLOUR, POSITION_TEXTURE };
    // The sky's camera, or the one that turns with the Earth.
    enum LayerFrame { SKY_FRAME, EARTH_FRAME };
    // How the help and the README name a switch's state at start.
    enum StateWords { ON_OFF, STOPPED_ROLLING };

    // One row of the layer table: a key, what it switches, its state at start; a sky layer also
    // carries its drawing, drawn in table order. Switches without a geometry are drawn elsewhere
    // (head-up parts, the search marker) or not at all.
    struct SkyLayer {
        KeyBoardKey key;
        const char* label;
        bool atStart;
        void (*geometry)(LayerMesh& mesh);
        GLenum primitive;
        VertexLayout layout;
        LayerFrame frame;
        glm::vec3 colour;
        // The size of GL_POINTS layers; lines and triangles have none.
        GLfloat pointSize;
        const char* vertexShader;
        const char* fragmentShader;
        bool cullBackFaces;
        StateWords words;
    };

    // The drawing of one row of the layer table; a row with no geometry has none.
    struct LayerDrawing {
        std::unique_ptr<RenderTask> task;
        glm::vec3 colour{0.0f};
        GLfloat pointSize = 0;
        GLuint vertices = 0;
        // Vertices drawn, or indices for an indexed drawing.
        GLsizei count = 0;
    };

    static constexpr GLuint COORDS_PER_VERTEX_BARE = 3;
    static constexpr GLuint COORDS_PER_VERTEX_COLOR = 6;
    static constexpr GLuint COORDS_PER_VERTEX_TEXTURE = 5;
    static constexpr GLuint VERTICES_PER_LINE = 2;
    static constexpr GLuint GRID_LATITUDE_LAYERS = 19;
    static constexpr GLuint GRID_LONGITUDE_SLICES = 36;
    static constexpr GLuint AXES_LINE_LENGTH = 100;
    static constexpr GLuint NUMBER_OF_AXES = 3;
    // The fragment shader of the layers that pass their colour through.
    static constexpr const char* SHADER_PASS_COLOR3 = "FragmentShader_Pass_Color3";
    // The fragment shader of the point layers (the same text, but for a software renderer).
    static constexpr const char* SHADER_POINT = "FragmentShader_Point";

    // The layer table, in drawing order.
    static const std::vector<SkyLayer>& layerTable();
    // The table's row for `key`; null when no switch has that key.
    static const SkyLayer* layerOf(KeyBoardKey key);
    // The switches on at start, from the table.
    static int defaultFeatures();
    // The key's letter ('A' for KeyA) and the words of a switch's state at start ("on", "stopped").
    static char keyLetter(KeyBoardKey key);
    static const char* startState(const SkyLayer& layer);

    // The geometry behind the catalogue layers, kept apart from the GL upload so that it can be
    // checked. Each replaces the contents of its output arrays.
    static void starVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices);
    static void constellationVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices);
    static void catalogueVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices);
    static void gridGeometry(std::vector<glm::vec3>& vertices, std::vector<GLuint>& indices);

    // The attribute of a plain position (slot 0).
    static AttributeInputAdapter::attribute_spec positionSpec();
    // Records the attributes and the camera uniform every sky layer reads, the colour and the
    // point size where the layer has them, then acquires the task.
    static void acquire(RenderTask& task, const std::vector<AttributeInputAdapter::attribute_spec>& attributes,
                        glm::mat4* camera, glm::vec3* color = nullptr, GLfloat* size = nullptr);

    // Drawn under `sky` and `earth` (the scene camera's matrices, which must outlive the layers);
    // no GL call.
    SkyLayers(glm::mat4* sky, glm::mat4* earth);
    ~SkyLayers();
    SkyLayers(const SkyLayers&) = delete;
    SkyLayers& operator=(const SkyLayers&) = delete;

    // A software renderer: points and the Earth's rim are smoothed in their shaders.
    void setSmoothInShaders(bool on) { m_smooth_in_shaders = on; }
    bool smoothInShaders() const { return m_smooth_in_shaders; }
    // The factory the builders share while the scene initialises (null after): one copy of the store.
    void setResources(ResourceFactory* resources) { m_resources = resources; }
    // Back faces of the closed meshes (the Earth) are culled, which changes no pixel; off only
    // to compare frames with and without.
    void setFaceCulling(bool on) { m_cull_closed_meshes = on; }

    // Builds (again) the drawing of the table's row for `key`; ends the process for a key no row has.
    void build(KeyBoardKey key);
    const LayerDrawing& drawing(KeyBoardKey key) const;
    // The drawings of the table in its order, skipping those not in `features`; the Earth's
    // drawing takes `earthCount` indices from `earthFirst` (its mesh level).
    void draw(int features, GLsizei earthFirst, GLsizei earthCount) const;

    // The shader pair of a layer, read from the store (the smoothing pair for a software renderer).
    RenderTask::shader_group shaderPair(const char* operation, const std::string& vertexShader,
                                        const std::string& fragmentShader = SHADER_PASS_COLOR3);

private:
    // The table's row index of `key`; ends the process for a key no row has.
    static std::size_t rowIndex(KeyBoardKey key);
    // A resource by name, from the shared factory or a short-lived one; a missing one ends the
    // process (the store always holds the scene's resources).
    const Resource* takeResource(const std::string& identifier, const char* operation);

    glm::mat4* m_sky;
    glm::mat4* m_earth;
    // One drawing per row of the layer table, in its order.
    std::vector<LayerDrawing> m_layers;
    ResourceFactory* m_resources = nullptr;
    bool m_cull_closed_meshes = true;
    bool m_smooth_in_shaders = false;
};
