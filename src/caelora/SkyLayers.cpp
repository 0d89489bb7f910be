// The sky's layers; see SkyLayers.h.
#include "SkyLayers.h"

#include "EarthGlobe.h"
#include "ErrorHandler.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "SceneLog.h"
#include "SkySphere.h"
#include "VertexBuffer.h"
#include "gamma_list.h"
#include "pulsar_list.h"
#include "snr_list.h"
#include "starlist.h"

namespace {

using Engine = AbstractGraphicsEngine;

// The uniforms the sky layers' shaders read.
const char* const UNIFORM_CAMERA = "CameraMatrix";
const char* const UNIFORM_COLOR = "color";
const char* const UNIFORM_SIZE = "point_size";

// Where the renderer draws in software it gets no multisampling (WindowManager): the layers that
// multisampling smoothed then take shaders that smooth their own edges, by fragment shader (a
// null vertex shader keeps the layer's own).
struct SmoothShaders {
    const char* fragment;
    const char* smoothVertex;
    const char* smoothFragment;
};
// shaderPair() looks up a layer's fragment shader here. The point row replaces that shader alone;
// the texture row replaces both, so its two smooth shaders are used together.
const SmoothShaders SMOOTH_SHADERS[] = {
    {SkyLayers::SHADER_POINT, nullptr, "FragmentShader_Point_Smooth"},
    {"FragmentShader_Texture", "VertexShader_Texture_Smooth", "FragmentShader_Texture_Smooth"},
};

// ---- The layer table: a sky layer is its row and its geometry function, nothing else. ----

void takePositions(SkyLayers::LayerMesh& mesh, const std::vector<glm::vec3>& positions) {
    // Reserves the exact number of floats, so that appending the positions one by one does not
    // reallocate.
    mesh.vertices.reserve(positions.size() * SkyLayers::COORDS_PER_VERTEX_BARE);
    for(const glm::vec3& position : positions) mesh.addPosition(position);
}

// Each row is a pair of right ascension and declination in degrees; catalogueVertices() turns it
// into one point on the sphere.
void catalogueMesh(SkyLayers::LayerMesh& mesh, const float (*rows)[2], GLuint count) {
    std::vector<glm::vec3> positions;
    SkyLayers::catalogueVertices(rows, count, positions);
    takePositions(mesh, positions);
}

void gammaMesh(SkyLayers::LayerMesh& mesh) { catalogueMesh(mesh, gamma_info, Ngammas); }
void pulsarMesh(SkyLayers::LayerMesh& mesh) { catalogueMesh(mesh, pulsar_info, Npulsars); }
void supernovaMesh(SkyLayers::LayerMesh& mesh) { catalogueMesh(mesh, SNR_info, NSNRs); }

// Uses the same table as constellationMesh(), where stars appear as line ends, so repeated ones
// are dropped for the points.
void starMesh(SkyLayers::LayerMesh& mesh) {
    std::vector<glm::vec3> positions;
    SkyLayers::starVertices(star_info, Nstars, positions);
    takePositions(mesh, positions);
}

void constellationMesh(SkyLayers::LayerMesh& mesh) {
    std::vector<glm::vec3> positions;
    SkyLayers::constellationVertices(star_info, Nstars, positions);
    takePositions(mesh, positions);
}

// Fills the indices as well as the vertices, which makes meshTask() choose an indexed drawing.
void gridMesh(SkyLayers::LayerMesh& mesh) {
    std::vector<glm::vec3> positions;
    SkyLayers::gridGeometry(positions, mesh.indices);
    takePositions(mesh, positions);
}

// Three lines from the origin, one along each positive axis. The origin is repeated because
// GL_LINES takes its vertices in pairs.
void axesMesh(SkyLayers::LayerMesh& mesh) {
    const GLfloat length = static_cast<GLfloat>(SkyLayers::AXES_LINE_LENGTH);
    takePositions(mesh, {glm::vec3(0, 0, 0), glm::vec3(length, 0, 0), glm::vec3(0, 0, 0), glm::vec3(0, length, 0),
                         glm::vec3(0, 0, 0), glm::vec3(0, 0, length)});
}

// Must agree with layoutAttributes(): build() divides the float count by this number to get the
// vertex count, so a new layout needs a case in both functions.
GLuint floatsPerVertex(SkyLayers::VertexLayout layout) {
    switch(layout) {
    case SkyLayers::POSITION_COLOUR: return SkyLayers::COORDS_PER_VERTEX_COLOR;
    case SkyLayers::POSITION_TEXTURE: return SkyLayers::COORDS_PER_VERTEX_TEXTURE;
    default: return SkyLayers::COORDS_PER_VERTEX_BARE;
    }
}

// The position is always attribute 0. Colour adds three floats per vertex and texture adds two, in
// the order in which the mesh stores them.
std::vector<AttributeInputAdapter::attribute_spec> layoutAttributes(SkyLayers::VertexLayout layout) {
    switch(layout) {
    case SkyLayers::POSITION_COLOUR: return {SkyLayers::positionSpec(), {1, "color", 3, GL_FLOAT, GL_FALSE}};
    case SkyLayers::POSITION_TEXTURE: return {SkyLayers::positionSpec(), {1, "aTexCoord", 2, GL_FLOAT, GL_FALSE}};
    default: return {SkyLayers::positionSpec()};
    }
}

// The drawing of a mesh: plain, indexed, or indexed and textured.
std::unique_ptr<RenderTask> meshTask(RenderTask::shader_group shaders, const SkyLayers::LayerMesh& mesh,
                                     GLuint vertices) {
    // Points into the mesh without copying here, so the mesh must stay alive until the task has
    // been acquired.
    const RenderTask::vertex_buffer_group data = {mesh.vertices.data(),
                                                  static_cast<GLuint>(mesh.vertices.size() * sizeof(GLfloat)), vertices,
                                                  GL_STATIC_DRAW, VertexBuffer::BY_VERTEX};
    if(mesh.indices.empty()) return std::make_unique<RenderTask>(std::move(shaders), data);
    const GLuint count = static_cast<GLuint>(mesh.indices.size());
    const RenderTask::index_buffer_group index = {mesh.indices.data(), count * GLuint(sizeof(GLuint)), count,
                                                  GL_STATIC_DRAW, GL_UNSIGNED_INT};
    // Reached only by indexed meshes: a texture on a mesh without indices is not used.
    if(mesh.texture.texture_data == nullptr) return std::make_unique<RenderTask>(std::move(shaders), data, index);
    return std::make_unique<RenderTask>(std::move(shaders), data, index, mesh.texture);
}

const char* const PASS_COLOR = SkyLayers::SHADER_PASS_COLOR3;

} // namespace

// Built on the first call and constant from then on, so pointers to rows stay valid. The row order
// is also the drawing order in draw(), and a row's index is the index of its entry in m_layers.
// Rows without geometry are switches that draw() passes over. Keys must be unique, since the
// lookup stops at the first match.
const std::vector<SkyLayers::SkyLayer>& SkyLayers::layerTable() {
    // A row: key, label (the help's and the README's), on at start; geometry, primitive, vertex
    // layout, camera, colour, point size, shader pair, back faces culled, words of the state.
    // clang-format off
    static const std::vector<SkyLayer> table = {
        {Engine::KeyE, "the Earth", true, EarthGlobe::globeMesh, GL_TRIANGLES, POSITION_TEXTURE, EARTH_FRAME, {}, 0,
            "VertexShader_Texture", "FragmentShader_Texture", true, ON_OFF},
        {Engine::KeyO, "observatories (local axes and detector arms)", true, EarthGlobe::observatoryMesh, GL_LINES,
            POSITION_COLOUR, EARTH_FRAME, {}, 0, "VertexShader_Geode_Axes", PASS_COLOR, false, ON_OFF},
        {Engine::KeyU, "gamma-ray pulsars", true, gammaMesh, GL_POINTS, POSITION, SKY_FRAME, {0.0f, 1.0f, 0.0f}, 3,
            "VertexShader_Gammas", SHADER_POINT, false, ON_OFF},
        {Engine::KeyP, "radio pulsars", true, pulsarMesh, GL_POINTS, POSITION, SKY_FRAME, {0.8f, 0.0f, 0.85f}, 3,
            "VertexShader_Pulsars", SHADER_POINT, false, ON_OFF},
        {Engine::KeyR, "supernova remnants", true, supernovaMesh, GL_POINTS, POSITION, SKY_FRAME, {1.0f, 0.4f, 0.0f},
            3, "VertexShader_Supernovae", SHADER_POINT, false, ON_OFF},
        {Engine::KeyS, "constellation stars", true, starMesh, GL_POINTS, POSITION, SKY_FRAME, {1.0f, 1.0f, 1.0f}, 4,
            "VertexShader_Stars", SHADER_POINT, false, ON_OFF},
        {Engine::KeyC, "constellation lines", true, constellationMesh, GL_LINES, POSITION, SKY_FRAME,
            {0.2f, 0.2f, 0.0f}, 0, "VertexShader_Stars", PASS_COLOR, false, ON_OFF},
        {Engine::KeyG, "equatorial grid", false, gridMesh, GL_LINES, POSITION, SKY_FRAME, {0.15f, 0.15f, 0.15f}, 0,
            "VertexShader_Stars", PASS_COLOR, false, ON_OFF},
        {Engine::KeyA, "coordinate axes", false, axesMesh, GL_LINES, POSITION, SKY_FRAME, {1.0f, 0.0f, 0.0f}, 0,
            "VertexShader_Axes", PASS_COLOR, false, ON_OFF},
        // Switches drawn elsewhere: the marker after the sky layers, the head-up parts over
        // everything; the roll; and a flag that nothing draws yet.
        {Engine::KeyM, "the search marker: where your computer is searching now", true, nullptr, 0, POSITION,
            SKY_FRAME, {0.0f, 1.0f, 1.0f}, 0,
            nullptr, nullptr, false, ON_OFF},
        // The search's track (SearchTrack), drawn just before the marker, in the row's colour.
        {Engine::KeyT, "the search's track: where your computer has searched since the start", true, nullptr, 0,
            POSITION, SKY_FRAME, {0.0f, 0.42f, 0.5f}, 0, nullptr, nullptr, false, ON_OFF},
        // The names on the sky (SkyNames), drawn after the marker in the row's colour; the
        // objects near the pointer in their own layer's (so that row has none).
        {Engine::KeyN, "constellation names", true, nullptr, 0, POSITION, SKY_FRAME, {0.78f, 0.72f, 0.38f}, 0,
            nullptr, nullptr, false, ON_OFF},
        {Engine::KeyB, "bright star names", true, nullptr, 0, POSITION, SKY_FRAME, {0.62f, 0.76f, 1.0f}, 0,
            nullptr, nullptr, false, ON_OFF},
        {Engine::KeyD, "names of the pulsars and remnants near the pointer", true, nullptr, 0, POSITION, SKY_FRAME,
            {}, 0, nullptr, nullptr, false, ON_OFF},
        {Engine::KeyL, "the two logos", true, nullptr, 0, POSITION, SKY_FRAME, {}, 0,
            nullptr, nullptr, false, ON_OFF},
        {Engine::KeyI, "search information (lower right; the radio search's chart too)", true, nullptr, 0, POSITION,
            SKY_FRAME, {}, 0, nullptr, nullptr, false, ON_OFF},
        {Engine::KeyH, "stops / starts the slow random roll of the sky", true, nullptr, 0, POSITION, SKY_FRAME, {}, 0,
            nullptr, nullptr, false, STOPPED_ROLLING},
        {Engine::KeyX, "a flag that nothing draws yet", true, nullptr, 0, POSITION, SKY_FRAME, {}, 0,
            nullptr, nullptr, false, ON_OFF},
    };
    // clang-format on
    return table;
}

// A linear search, which is enough for a table this short. Null means that no row has the key, for
// instance when several flags are combined in one value.
const SkyLayers::SkyLayer* SkyLayers::layerOf(KeyBoardKey key) {
    for(const SkyLayer& layer : layerTable()) {
        if(layer.key == key) return &layer;
    }
    return nullptr;
}

std::size_t SkyLayers::rowIndex(KeyBoardKey key) {
    const SkyLayer* layer = layerOf(key);
    if(layer == nullptr)
        SceneLog::record("layerIndex", "no layer for feature " + std::to_string(static_cast<int>(key)),
                         ErrorHandler::FATAL);
    // Rows lie next to each other in the vector, so the distance from the first row is the index:
    // KeyE gives 0, KeyU gives 2.
    return static_cast<std::size_t>(layer - layerTable().data());
}

// Each key is a flag of its own, so the start state of all layers fits in one integer, the same
// form that draw() takes.
int SkyLayers::defaultFeatures() {
    int flags = 0;
    for(const SkyLayer& layer : layerTable()) {
        if(layer.atStart) flags |= layer.key;
    }
    return flags;
}

// Tries KeyA shifted by 0 to 25 places; a shift of 4 stands for 'E'. A value that is not exactly
// one of these flags gives '?'.
char SkyLayers::keyLetter(KeyBoardKey key) {
    for(int letter = 0; letter < 26; ++letter) {
        if(key == (Engine::KeyA << letter)) return static_cast<char>('A' + letter);
    }
    return '?';
}

// For the roll the flag means that the sky stands still, so a set flag reads "stopped" rather than
// "on".
const char* SkyLayers::startState(const SkyLayer& layer) {
    if(layer.words == STOPPED_ROLLING) return layer.atStart ? "stopped" : "rolling";
    return layer.atStart ? "on" : "off";
}

void SkyLayers::LayerMesh::addPosition(const glm::vec3& position) {
    vertices.insert(vertices.end(), {position.x, position.y, position.z});
}

// Keeps the addresses of the two matrices. build() passes them on as camera uniforms, so both must
// outlive the layers and may change between frames.
SkyLayers::SkyLayers(glm::mat4* sky, glm::mat4* earth) : m_sky(sky), m_earth(earth) {}

SkyLayers::~SkyLayers() = default;

// Makes or remakes the drawing of one layer: the row's geometry function fills a mesh, the counts
// are taken from it, and a task is created and acquired. It needs the GL context, and can be
// called again to replace a layer's drawing.
void SkyLayers::build(KeyBoardKey key) {
    const std::size_t row = rowIndex(key);
    const SkyLayer& layer = layerTable()[row];
    // Goes to full size on the first build and is unchanged by later ones. This matters because
    // the colour and point size below are registered by address, and a reallocation would leave
    // those uniforms pointing at freed memory.
    m_layers.resize(layerTable().size());
    LayerDrawing& drawing = m_layers[row];
    // The old task goes first, before the members its uniforms refer to are overwritten.
    drawing.task.reset();
    if(layer.geometry == nullptr) return;
    // The mesh lives only until build() returns, so acquire() has to run in here, and the vertices
    // cannot be reloaded from it later.
    LayerMesh mesh;
    layer.geometry(mesh);
    // The mesh counts floats and GL counts vertices: the axes have 18 floats at three per vertex,
    // hence 6 vertices.
    drawing.vertices = static_cast<GLuint>(mesh.vertices.size() / floatsPerVertex(layer.layout));
    // An explicit drawnIndices wins, for a mesh whose index buffer holds more than one draw should
    // use. Otherwise the count is that of the indices, or of the vertices when there are none.
    drawing.count = mesh.drawnIndices != 0
                        ? mesh.drawnIndices
                        : static_cast<GLsizei>(mesh.indices.empty() ? drawing.vertices : mesh.indices.size());
    drawing.colour = layer.colour;
    drawing.pointSize = layer.pointSize;
    drawing.task = meshTask(shaderPair("initialize", layer.vertexShader, layer.fragmentShader), mesh, drawing.vertices);
    // Layouts with their own colours or texture get no colour uniform, and the point size goes to
    // point layers alone. A null pointer makes acquire() leave the uniform out.
    acquire(*drawing.task, layoutAttributes(layer.layout), layer.frame == EARTH_FRAME ? m_earth : m_sky,
            layer.layout == POSITION ? &drawing.colour : nullptr,
            layer.primitive == GL_POINTS ? &drawing.pointSize : nullptr);
    // Comes after acquire(), because the mesh may still refer to these resources while the task is
    // being set up. Null entries are skipped.
    for(const char* resource : mesh.releasedAfterUpload) {
        if(resource) ResourceFactory::releaseStorePages(resource);
    }
}

// Before the first build m_layers is empty, so a shared empty drawing is returned instead; callers
// should check its task before using it.
const SkyLayers::LayerDrawing& SkyLayers::drawing(KeyBoardKey key) const {
    static const LayerDrawing none;
    const std::size_t row = rowIndex(key);
    return row < m_layers.size() ? m_layers[row] : none;
}

// Draws the built layers whose flag is set in `features`, in table order. The given range applies
// to the Earth alone, which allows part of its index buffer to be chosen per frame; the other
// layers draw their full count from 0.
void SkyLayers::draw(int features, GLsizei earthFirst, GLsizei earthCount) const {
    const std::vector<SkyLayer>& table = layerTable();
    for(std::size_t row = 0; row < m_layers.size(); ++row) {
        const SkyLayer& layer = table[row];
        const LayerDrawing& drawing = m_layers[row];
        // Switch rows and layers not yet built have no task and are skipped here.
        if(!drawing.task || (features & layer.key) != layer.key) continue;
        // The globe is closed and wound counter-clockwise seen from outside; the projection's
        // centre (w = 1 - z_eye) stays outside it at every zoom, so no back face is ever seen.
        // The HUD quads wind the other way: culling is for this draw only.
        const bool cull = layer.cullBackFaces && m_cull_closed_meshes;
        if(cull) {
            glCullFace(GL_BACK);
            glEnable(GL_CULL_FACE);
        }
        const bool earth = layer.key == Engine::KeyE;
        drawing.task->render(layer.primitive, earth ? earthCount : drawing.count, earth ? earthFirst : 0);
        // Culling is switched off rather than restored, so draw() expects it to be off when
        // called.
        if(cull) glDisable(GL_CULL_FACE);
    }
}

AttributeInputAdapter::attribute_spec SkyLayers::positionSpec() { return {0, "position", 3, GL_FLOAT, GL_FALSE}; }

// Uses the factory that was set, or a temporary one for this call. The caller owns the resource
// returned and must delete it, as shaderPair() does through its unique_ptrs.
const Resource* SkyLayers::takeResource(const std::string& identifier, const char* operation) {
    std::unique_ptr<ResourceFactory> local;
    ResourceFactory* factory = m_resources;
    if(factory == nullptr) {
        // The temporary factory is destroyed on return while the resource lives on, so a resource
        // must not depend on the factory that made it.
        local.reset(new ResourceFactory());
        factory = local.get();
    }
    const Resource* resource = factory->createInstance(identifier);
    if(resource == nullptr) {
        SceneLog::record(operation, "resource " + identifier + " not found!", ErrorHandler::FATAL);
    }
    return resource;
}

// Loads the sources of a vertex and a fragment shader by name, after swapping in the
// self-smoothing versions where m_smooth_in_shaders asks for them. SearchTrack uses it too, so the
// track follows the same rule as the layers.
RenderTask::shader_group SkyLayers::shaderPair(const char* operation, const std::string& vertexShader,
                                               const std::string& fragmentShader) {
    std::string vertex = vertexShader;
    std::string fragment = fragmentShader;
    for(const SmoothShaders& smooth : SMOOTH_SHADERS) {
        // Compares with the name passed in, not with the replaced one, so one substitution cannot
        // lead to another.
        if(m_smooth_in_shaders && fragmentShader == smooth.fragment) {
            if(smooth.smoothVertex != nullptr) vertex = smooth.smoothVertex;
            fragment = smooth.smoothFragment;
        }
    }
    std::unique_ptr<const Resource> vertexText(takeResource(vertex, operation));
    std::unique_ptr<const Resource> fragmentText(takeResource(fragment, operation));
    return {vertexText->std_string(), fragmentText->std_string()};
}

// Completes a task in the order it needs: attributes, then uniforms, then acquire(). The uniforms
// are passed as pointers, so the values behind them must live as long as the task; changing them
// is how a caller moves the camera or alters the colour.
void SkyLayers::acquire(RenderTask& task, const std::vector<AttributeInputAdapter::attribute_spec>& attributes,
                        glm::mat4* camera, glm::vec3* color, GLfloat* size) {
    for(const AttributeInputAdapter::attribute_spec& attribute : attributes) task.addSpecification(attribute);
    task.setUniform(UNIFORM_CAMERA, camera);
    // Set only for shaders that read them; the camera has no such check and is registered for
    // every task.
    if(color) task.setUniform(UNIFORM_COLOR, color);
    if(size) task.setUniform(UNIFORM_SIZE, size);
    task.acquire();
}

// Gives each star once, at its first place in the table. Rows A B, B C describe two lines that
// share a star and yield the three points A, B, C.
void SkyLayers::starVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) {
    vertices.clear();
    for(GLuint i = 0; i < count; ++i) {
        bool seen = false;
        // Looks back through the earlier rows for exactly equal coordinates. The cost grows with
        // the square of the count, which is acceptable because the result is kept in a buffer and
        // not recomputed per frame.
        for(GLuint j = 0; j < i && !seen; ++j) {
            seen = rows[j][0] == rows[i][0] && rows[j][1] == rows[i][1];
        }
        if(!seen) vertices.push_back(SkySphere::sphVertex3D(rows[i][0], rows[i][1], SkySphere::SPHERE_RADIUS));
    }
}

void SkyLayers::constellationVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) {
    // Each line stops a tenth of its length short of both stars.
    const GLfloat offset = 0.1f;
    const GLfloat radius = SkySphere::SPHERE_RADIUS;
    vertices.clear();
    // Rows 2k and 2k + 1 are the two ends of line k, so the order of the table matters; a last row
    // without a partner is ignored.
    for(GLuint k = 0; k < count / VERTICES_PER_LINE; ++k) {
        const glm::vec3 a = SkySphere::sphVertex3D(rows[2 * k][0], rows[2 * k][1], radius);
        const glm::vec3 b = SkySphere::sphVertex3D(rows[2 * k + 1][0], rows[2 * k + 1][1], radius);
        // The gaps are cut from the straight chord between the stars, leaving its middle 80
        // percent, so the ends lie slightly inside the sphere.
        const glm::vec3 d = (b - a) * offset;
        vertices.push_back(a + d);
        vertices.push_back(b - d);
    }
}

// Keeps one vertex per row in the order of the table, duplicates included, so vertex i belongs to
// catalogue row i.
void SkyLayers::catalogueVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) {
    vertices.clear();
    for(GLuint i = 0; i < count; ++i) {
        vertices.push_back(SkySphere::sphVertex3D(rows[i][0], rows[i][1], SkySphere::SPHERE_RADIUS));
    }
}

// Builds the grid from shared vertices: the north pole, the rings from north to south, the south
// pole. The indices then join them as line pairs, first the meridians and then the parallels.
void SkyLayers::gridGeometry(std::vector<glm::vec3>& vertices, std::vector<GLuint>& indices) {
    // Just outside the sphere, so that the catalogue points do not cover the grid.
    const GLfloat globe_radius = SkySphere::SPHERE_RADIUS + 0.1f;
    // Both steps are integer divisions. The layer and slice constants must divide evenly, or the
    // rings and meridians would be spaced unequally.
    const GLuint LAT_STEP = 180 / (GRID_LATITUDE_LAYERS - 1);
    const GLuint LONG_STEP = 360 / GRID_LONGITUDE_SLICES;
    // The two poles count as latitude layers but are single points, not rings.
    const GLuint rings = GRID_LATITUDE_LAYERS - 2;
    const GLuint north_pole_index = 0;
    // Follows the north pole and all ring vertices; the order of the pushes below must match this
    // number.
    const GLuint south_pole_index = 1 + rings * GRID_LONGITUDE_SLICES;

    vertices.clear();
    // At a pole the right ascension makes no difference, so one vertex serves all meridians.
    vertices.push_back(SkySphere::sphVertex3D(0, 90, globe_radius));
    for(GLuint i = 1; i <= rings; ++i) {
        for(GLuint j = 0; j < GRID_LONGITUDE_SLICES; ++j) {
            vertices.push_back(SkySphere::sphVertex3D(static_cast<GLfloat>(LONG_STEP * j),
                                                      90.0f - static_cast<GLfloat>(LAT_STEP * i), globe_radius));
        }
    }
    vertices.push_back(SkySphere::sphVertex3D(0, -90, globe_radius));

    indices.clear();
    // One meridian per slice, from pole to pole. Ring vertices are pushed twice because each ends
    // one segment and starts the next: with two rings the indices run N v1 v1 v2 v2 S, three
    // segments.
    for(GLuint j = 0; j < GRID_LONGITUDE_SLICES; ++j) {
        indices.push_back(north_pole_index);
        for(GLuint i = 1; i <= rings; ++i) {
            // Skips the pole and the rings before this one. With 12 slices, slice 3 of ring 2
            // would be 1 + 12 + 3 = 16.
            const GLuint vertex = 1 + GRID_LONGITUDE_SLICES * (i - 1) + j;
            indices.push_back(vertex);
            indices.push_back(vertex);
        }
        indices.push_back(south_pole_index);
    }
    // One closed circle per ring, starting at its first vertex b.
    for(GLuint i = 1; i <= rings; ++i) {
        const GLuint b = 1 + GRID_LONGITUDE_SLICES * (i - 1);
        indices.push_back(b);
        for(GLuint k = 1; k < GRID_LONGITUDE_SLICES; ++k) {
            indices.push_back(b + k);
            indices.push_back(b + k);
        }
        // Pairs with the last b + k pushed and closes the circle, giving as many segments as there
        // are slices.
        indices.push_back(b);
    }
}
