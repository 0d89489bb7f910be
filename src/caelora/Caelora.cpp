#include "Caelora.h"

#include "AttributeInputAdapter.h"
#include "ErrorHandler.h"
#include "HUDTextPanel.h"
#include "RenderTask.h"
#include "RendererKind.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TexturedHUDParallelogram.h"
#include "TransformGlobals.h"
#include "VertexBuffer.h"
#include "gamma_list.h"
#include "pulsar_list.h"
#include "snr_list.h"
#include "starlist.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// The angle factor of the scene's coordinate mapping (not a longer value of 2 pi).
const double TWO_PI = 6.2831853;

// The uniforms the sky layers' shaders read.
const char* const UNIFORM_CAMERA = "CameraMatrix";
const char* const UNIFORM_COLOR = "color";
const char* const UNIFORM_SIZE = "point_size";

// The four observatories: latitude, longitude, x arm azimuth, y arm azimuth (degrees).
const GLfloat OBSERVATORIES_TABLE[Caelora::OBSERVATORY_COUNT][4] = {{30.5f, 269.3f, 252.3f, 162.3f},
                                                                    {46.5f, 240.6f, 324.0f, 234.0f},
                                                                    {52.3f, 9.8f, 337.5f, 67.5f},
                                                                    {43.6f, 10.5f, 19.0f, 289.0f}};

const GLuint EARTH_TEXTURE_WIDTH = 2048;
const GLuint EARTH_TEXTURE_HEIGHT = 1024;
const GLuint EARTH_TEXTURE_COLOR_DEPTH = 3;
const GLuint EARTHBUMP_WIDTH = 1000;
const GLuint EARTHBUMP_HEIGHT = 500;

const GLuint LOGO_WIDTH = 178;
const GLuint LOGO_HEIGHT = 115;
const GLuint LOGO_BYTES_PER_PIXEL = 4;
// The search marker's colour while the status is current, and while it is stale.
const glm::vec3 MARKER_COLOR(0.0f, 1.0f, 1.0f);
const glm::vec3 MARKER_STALE_COLOR(0.0f, 0.35f, 0.4f);
// The observatories' local axes and detector arms.
const glm::vec3 GEODE_AXES_COLOR(0.5f, 0.5f, 1.0f);
const glm::vec3 ARMS_COLOR(1.0f, 0.5f, 0.5f);

// Where the renderer draws in software it gets no multisampling (WindowManager): the layers that
// multisampling smoothed then take shaders that smooth their own edges, by fragment shader (a
// null vertex shader keeps the layer's own).
struct SmoothShaders {
    const char* fragment;
    const char* smoothVertex;
    const char* smoothFragment;
};
const SmoothShaders SMOOTH_SHADERS[] = {
    {Caelora::SHADER_POINT, nullptr, "FragmentShader_Point_Smooth"},
    {"FragmentShader_Texture", "VertexShader_Texture_Smooth", "FragmentShader_Texture_Smooth"},
};

AttributeInputAdapter::attribute_spec positionSpec() { return {0, "position", 3, GL_FLOAT, GL_FALSE}; }

// `text` cut to `width` pixels of `font`. A window too narrow for even an ellipsis shows the
// text as it is: there is no column to keep to.
std::string fittedLine(const std::string& text, GLfloat width, TTF_Font* font) {
    const std::string fitted = HUDText::fit(text, static_cast<int>(std::max(0.0f, width)), font);
    return fitted.empty() ? text : fitted;
}
// The same, measured in the fonts that draw it.
std::string fittedLine(const std::string& text, GLfloat width, TextRenderer& fonts) {
    const std::string fitted = HUDText::fit(text, static_cast<int>(std::max(0.0f, width)), fonts);
    return fitted.empty() ? text : fitted;
}

// The display's scale where the window's pixels do not carry it already: on Windows, whose
// DPI-aware windows get physical pixels, the display's DPI over 96; 1 elsewhere.
GLfloat displayScale() {
#ifdef _WIN32
    float dpi = 0.0f;
    if(SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0 && dpi > 96.0f) return dpi / 96.0f;
#endif
    return 1.0f;
}

// One line of this scene's log: "Caelora::<operation>() : <text>".
void record(const std::string& operation, const std::string& text, ErrorHandler::message_type type) {
    ErrorHandler::record("Caelora::" + operation + "() : " + text, type);
}

// A vertex buffer of plain positions.
RenderTask::vertex_buffer_group positionBuffer(const std::vector<glm::vec3>& vertices) {
    const GLuint count = static_cast<GLuint>(vertices.size());
    return {vertices.data(), count * Caelora::COORDS_PER_VERTEX_BARE * GLuint(sizeof(GLfloat)), count, GL_STATIC_DRAW,
            VertexBuffer::BY_VERTEX};
}

// Image bytes for the GL, read in the store itself (never copied, valid for the whole run), and
// their number; a missing resource ends the process (the store always holds the scene's images).
const unsigned char* storeResource(const std::string& identifier, std::size_t& size, const char* operation) {
    const unsigned char* data = nullptr;
    if(!ResourceFactory::storeBytes(identifier, data, size)) {
        record(operation, "resource " + identifier + " not found!", ErrorHandler::FATAL);
    }
    return data;
}

// Writes one line vertex: position, then colour.
void putColouredVertex(GLfloat* out, const glm::vec3& position, const glm::vec3& color) {
    out[0] = position.x;
    out[1] = position.y;
    out[2] = position.z;
    out[3] = color.r;
    out[4] = color.g;
    out[5] = color.b;
}

} // namespace

Caelora::Caelora(std::string sharedMemoryAreaIdentifier)
    : AbstractGraphicsEngine(std::move(sharedMemoryAreaIdentifier)) {}

Caelora::~Caelora() = default;

void Caelora::initialize(int width, int height, const Resource* font) {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));

    TransformGlobals::setClientScreenDimensions(height, width);
    configTransformMatrices();

    m_CurrentWidth = width;
    m_CurrentHeight = height;
    resize(m_CurrentWidth, m_CurrentHeight);

    m_FontResource = font;
    if(font == nullptr) {
        // The one line of this scene with a dash after the operation.
        ErrorHandler::record("Caelora::initialize() - no fontResource supplied!", ErrorHandler::WARN);
    } else {
        openFont(m_FontHeader, TTF_FONT_LOAD_HEADER_POINT_SIZE,
                 "Could not construct header font face from in memory resource!", "Caelora");
        openFont(m_FontText, TTF_FONT_LOAD_TEXT_POINT_SIZE,
                 "Could not construct text font face from in memory resource!", "Caelora");
        if(m_TextRenderer.mainFont() != m_FontText.get()) {
            m_TextRenderer.open(m_FontText.get(), TTF_FONT_LOAD_TEXT_POINT_SIZE);
        }
        m_help.setFont(m_FontText.get());
        m_help.place(m_HudWidth, m_HudHeight);
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, PIXEL_UNPACK_BOUNDARY);

    m_smooth_in_shaders = RendererKind::currentIsSoftware();
    // One copy of the store for all builders of this initialisation.
    ResourceFactory factory;
    m_resources = &factory;
    make_logo();
    refreshLocalBOINCInformation();
    make_user_info();
    for(const SkyLayer& layer : layerTable()) makeLayer(static_cast<Features>(layer.key));
    make_search_marker(static_cast<GLfloat>(m_CurrentRightAscension), static_cast<GLfloat>(m_CurrentDeclination),
                       SEARCH_MARKER_SIZE);
    m_resources = nullptr;

    featureFlags = defaultFeatures();
    configureDrawingState();
}

void Caelora::configureDrawingState() {
    glActiveTexture(GL_TEXTURE0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(DEFAULT_CLEAR_DEPTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The smoothing point shader shades a round point inside a larger square.
    glPointSize(m_smooth_in_shaders ? SMOOTH_POINT_SPAN : DEFAULT_POINT_SIZE);
    // A core context rejects point smoothing, a forward-compatible one also wide lines:
    // ask for them only where they are valid, so that no GL error is left pending.
    GLint profile = 0;
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if((flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) == 0) glLineWidth(DEFAULT_LINE_WIDTH);
    if((profile & GL_CONTEXT_CORE_PROFILE_BIT) == 0) glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glFrontFace(GL_CCW);
}

void Caelora::openFont(MemoryFont& font, GLuint pointSize, const char* failure, const char* logSource) {
    if(font) return;
    const std::vector<unsigned char>* bytes = m_FontResource->data();
    if(!font.open(bytes->data(), bytes->size(), static_cast<int>(pointSize))) {
        ErrorHandler::record(std::string(logSource) + "::initialize() : " + failure + "\n", ErrorHandler::FATAL);
    }
}

void Caelora::resize(int width, int height) {
    m_CurrentWidth = width;
    m_CurrentHeight = height;

    if(width > 0 && height > 0) {
        m_aspect = static_cast<float>(width) / static_cast<float>(height);
        std::ostringstream message;
        message << "m_aspect = " << width << "/" << height << " = " << m_aspect;
        record("resize", message.str(), ErrorHandler::INFORM);
    } else {
        std::ostringstream message;
        message << "screen height = " << height << " and width = " << width;
        record("resize", message.str(), ErrorHandler::WARN);
        record("resize", "invalid screen dimensions!", ErrorHandler::FATAL);
    }

    TransformGlobals::setClientScreenDimensions(height, width);
    m_HudScale = hudScale(width, height, displayScale());
    m_HudWidth = static_cast<GLfloat>(width) / m_HudScale;
    m_HudHeight = static_cast<GLfloat>(height) / m_HudScale;
    m_YStartPosTop = m_HudHeight - HUD_MARGIN;
    m_XStartPosRight = m_HudWidth - HUD_MARGIN;
    m_RefreshSearchMarker = true;

    glViewport(0, 0, width, height);
    configTransformMatrices();
    m_help.place(m_HudWidth, m_HudHeight);
    // A resize after the start: the head-up parts move to the new edges; everything else stays.
    if(m_user_info != nullptr) {
        make_logo();
        make_user_info();
    }
}

GLfloat Caelora::hudScale(int width, int height, GLfloat displayScale) {
    GLfloat scale = std::max(1.0f, static_cast<GLfloat>(height) / HUD_REFERENCE_HEIGHT) * std::max(1.0f, displayScale);
    // Too narrow for the head-up parts at that scale: as large as they fit, down to half.
    const GLfloat fitting = static_cast<GLfloat>(width) / HUD_MIN_WIDTH;
    if(scale > fitting) scale = std::max(0.5f, fitting);
    return scale;
}

void Caelora::configTransformMatrices() {
    // The field-of-view value is taken as radians and w gets 1 - z_eye: together they give
    // the wide, slightly flattened view the project's users know.
    m_perspective_projection =
        glm::perspective(m_viewpt_fov, m_aspect, PERSPECTIVE_NEAR_FRUSTUM_DISTANCE, PERSPECTIVE_FAR_FRUSTUM_DISTANCE);
    m_perspective_projection[3][3] = 1.0f;
    // The head-up display in its own units over the whole window (the client size before the first
    // resize has set them).
    const GLfloat width = m_HudWidth > 0 ? m_HudWidth : static_cast<GLfloat>(TransformGlobals::getClientScreenWidth());
    const GLfloat height =
        m_HudHeight > 0 ? m_HudHeight : static_cast<GLfloat>(TransformGlobals::getClientScreenHeight());
    m_orthographic_projection = glm::ortho(0.0f, width, 0.0f, height, -1.0f, 1.0f);
}

void Caelora::render(double timeOfDay) {
    const GLuint AUTO_ROTATE_FRAME_COUNT = 300;
    const GLfloat RANDOM_ROLL_RATE = 0.0025f;
    const GLfloat AUTO_ROTATE_TRIGGER_RADIUS = 0.4f;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    m_view_camera.advance(timeOfDay);
    m_view = m_view_camera.view();
    m_view_earth = m_view;

    if(m_view_camera.distance() >= AUTO_ROTATE_TRIGGER_RADIUS) {
        if(m_framecount % AUTO_ROTATE_FRAME_COUNT == 0) {
            // Components in [-1, 1] from draws in 0 ... 32767, x first.
            const GLfloat x = 2.0f * static_cast<GLfloat>(std::rand() % 32768) / 32767.0f - 1.0f;
            const GLfloat y = 2.0f * static_cast<GLfloat>(std::rand() % 32768) / 32767.0f - 1.0f;
            const GLfloat z = 2.0f * static_cast<GLfloat>(std::rand() % 32768) / 32767.0f - 1.0f;
            m_axis = glm::vec3(x, y, z);
        }
        if(!isFeature(ROLL_STOP)) m_rotation = rollStep(m_rotation, RANDOM_ROLL_RATE, m_axis);
    }

    m_camera = m_perspective_projection * m_view * m_rotation;
    m_rotation_earth =
        m_rotation * glm::rotate(glm::mat4(1.0f), glm::radians(earthTurnDegrees(timeOfDay)), glm::vec3(0, 1, 0));
    m_earth_drawn_at = timeOfDay;
    m_camera_earth = m_perspective_projection * m_view_earth * m_rotation_earth;

    renderLayers();
    // Last of the sky layers, so that it stays on top of those at the same depth.
    if(isFeature(MARKER)) drawSearchMarker();

    if(isFeature(LOGO) && m_logo) m_logo->utilise();
    TexturedHUDParallelogram* hud[] = {m_user_info.get(), m_team_info.get(), m_total_info.get(), m_RAC_info.get()};
    for(TexturedHUDParallelogram* element : hud) {
        if(element) element->utilise();
    }

    ++m_framecount;
}

void Caelora::renderLayers() {
    const std::vector<SkyLayer>& table = layerTable();
    for(std::size_t row = 0; row < m_layers.size(); ++row) {
        const SkyLayer& layer = table[row];
        const LayerDrawing& drawing = m_layers[row];
        if(!drawing.task || !isFeature(static_cast<Features>(layer.key))) continue;
        // The globe is closed and wound counter-clockwise seen from outside; the projection's
        // centre (w = 1 - z_eye) stays outside it at every zoom, so no back face is ever seen.
        // The HUD quads wind the other way: culling is for this draw only.
        const bool cull = layer.cullBackFaces && m_cull_closed_meshes;
        if(cull) {
            glCullFace(GL_BACK);
            glEnable(GL_CULL_FACE);
        }
        GLsizei first = 0;
        GLsizei count = drawing.count;
        if(layer.key == KeyE) earthRange(first, count);
        drawing.task->render(layer.primitive, count, first);
        if(cull) glDisable(GL_CULL_FACE);
    }
}

void Caelora::setFaceCulling(bool on) { m_cull_closed_meshes = on; }

void Caelora::drawSearchMarker() {
    // No status yet: no position to show.
    if(m_render_task_marker == nullptr || m_StatusState == STATUS_WAITING) return;
    if(m_RefreshSearchMarker) {
        make_search_marker(static_cast<GLfloat>(m_CurrentRightAscension), static_cast<GLfloat>(m_CurrentDeclination),
                           SEARCH_MARKER_SIZE);
        m_RefreshSearchMarker = false;
    }
    m_marker_color = m_StatusState == STATUS_CURRENT ? MARKER_COLOR : MARKER_STALE_COLOR;
    m_marker_camera = m_camera * m_marker_model;
    m_render_task_marker->render(GL_LINES, static_cast<GLsizei>(m_marker_vertices));
}

void Caelora::mouseButtonEvent(int positionX, int positionY, MouseButton buttonPressed) {
    (void)positionX;
    (void)positionY;
    (void)buttonPressed;
}

void Caelora::mouseMoveEvent(int deltaX, int deltaY, MouseButton buttonPressed) {
    switch(buttonPressed) {
    case MouseButtonLeft: rotateSphere(deltaX, deltaY); break;
    case MouseButtonRight: zoomSphere(deltaY); break;
    default: break;
    }
}

void Caelora::mouseWheelEvent(int pos) { m_view_camera.wheel(static_cast<float>(pos)); }

void Caelora::rotateSphere(int relativeRotation, int relativeElevation) {
    m_view_camera.drag(relativeRotation, relativeElevation, m_CurrentWidth);
}

void Caelora::zoomSphere(int relativeZoom) { m_view_camera.dragZoom(relativeZoom); }

void Caelora::keyboardPressEvent(KeyBoardKey keyPressed) {
    if(HelpOverlay::isHelpKey(keyPressed)) {
        m_help.toggle();
        return;
    }
    const SkyLayer* layer = layerOf(keyPressed);
    if(layer == nullptr) return;
    const Features feature = static_cast<Features>(layer->key);
    setFeature(feature, !isFeature(feature));
}

void Caelora::setHelpHint(bool shown) { m_help.setHint(shown); }

RenderTask::texture_buffer_group Caelora::darkPanelTexture() {
    // A dark blue-grey at three quarters opacity (RGBA).
    static const unsigned char TEXELS[16] = {20, 24, 40, 192, 20, 24, 40, 192, 20, 24, 40, 192, 20, 24, 40, 192};
    return hudTexture(TEXELS, sizeof TEXELS, 2, 2, GL_RGBA);
}

void Caelora::setFeature(Features feature, bool enable) {
    if(enable) {
        featureFlags |= feature;
    } else {
        featureFlags &= ~feature;
    }
}

bool Caelora::isFeature(Features feature) const { return (featureFlags & feature) == feature; }

void Caelora::renderAdditionalObservatories() {}

glm::vec3 Caelora::sphVertex3D(GLfloat RAdeg, GLfloat DEdeg, GLfloat radius) {
    const double alpha = RAdeg * TWO_PI / 360.0;
    const double delta = DEdeg * TWO_PI / 360.0;
    const double r = radius;
    return glm::vec3(static_cast<float>(std::cos(alpha) * (r * std::cos(delta))),
                     static_cast<float>(r * std::sin(delta)),
                     static_cast<float>(std::sin(alpha) * (-r * std::cos(delta))));
}

glm::vec3 Caelora::sphVertex(GLfloat RAdeg, GLfloat DEdeg) const { return sphVertex3D(RAdeg, DEdeg, SPHERE_RADIUS); }

double Caelora::RAofZenithGreenwich(double T) const {
    // 1982 mean sidereal time from J2000, day ratio 1.002738: the sky's placement rests on these exact values.
    const double T_0 = 946728000.0;
    const double T_s = std::fmod(T, 86400.0);
    const double T_c = (T - T_s - T_0) / 3155760000.0;
    const double GMST0 = 24110.54841 + T_c * (8640184.812866 + T_c * 0.093104);
    const double GMST = GMST0 + T_s * 1.002738;
    return GMST / 86400.0 * 360.0;
}

GLfloat Caelora::earthTurnDegrees(double T) const {
    const double turn = std::fmod(RAofZenithGreenwich(T), 360.0);
    return static_cast<GLfloat>(turn < 0.0 ? turn + 360.0 : turn);
}

double Caelora::earthTurnVisibleSeconds() const {
    // The fastest point is on the equator, as far out as anything turns with the Earth (relief, an
    // observatory's zenith axis), where it faces the viewer: there it is farthest from the axis
    // and nearest, where the perspective enlarges most. The projection's w at that depth gives
    // its pixels per scene unit (w = 1 - z_eye here).
    const double LEAST_W = 0.05;
    const double radius = EARTH_RADIUS + std::max(EARTH_RELIEF_HEIGHT, GEODE_AXIS_LENGTH);
    const glm::vec4 nearest = m_perspective_projection *
                              glm::vec4(0.0f, 0.0f, -(m_view_camera.distance() - static_cast<float>(radius)), 1.0f);
    const double w = std::max(static_cast<double>(nearest.w), LEAST_W);
    const double pixelsPerUnit = m_perspective_projection[1][1] * 0.5 * m_CurrentHeight / w;
    const double pixelsPerSecond = glm::radians(EARTH_TURN_DEGREES_PER_SECOND) * radius * pixelsPerUnit;
    return EARTH_TURN_VISIBLE_PIXELS / pixelsPerSecond;
}

double Caelora::nextChangeTime(double now) const {
    // The sky rolling, or the wheel's zoom easing to its target: every frame differs.
    if(!isFeature(ROLL_STOP) || m_view_camera.moving()) return now;
    // The start hint goes after a while.
    const double hint = m_help.hintEnd();
    if(!isFeature(EARTH) && !isFeature(OBSERVATORIES)) return hint;
    return std::min(hint, m_earth_drawn_at + earthTurnVisibleSeconds());
}

const Resource* Caelora::takeResource(const std::string& identifier, const char* operation) {
    std::unique_ptr<ResourceFactory> local;
    ResourceFactory* factory = m_resources;
    if(factory == nullptr) {
        local.reset(new ResourceFactory());
        factory = local.get();
    }
    const Resource* resource = factory->createInstance(identifier);
    if(resource == nullptr) {
        record(operation, "resource " + identifier + " not found!", ErrorHandler::FATAL);
    }
    return resource;
}

RenderTask::shader_group Caelora::shaderPair(const char* operation, const std::string& vertexShader,
                                             const std::string& fragmentShader) {
    std::string vertex = vertexShader;
    std::string fragment = fragmentShader;
    for(const SmoothShaders& smooth : SMOOTH_SHADERS) {
        if(m_smooth_in_shaders && fragmentShader == smooth.fragment) {
            if(smooth.smoothVertex != nullptr) vertex = smooth.smoothVertex;
            fragment = smooth.smoothFragment;
        }
    }
    std::unique_ptr<const Resource> vertexText(takeResource(vertex, operation));
    std::unique_ptr<const Resource> fragmentText(takeResource(fragment, operation));
    return {vertexText->std_string(), fragmentText->std_string()};
}

void Caelora::acquireLayer(RenderTask& task, const std::vector<AttributeInputAdapter::attribute_spec>& attributes,
                           glm::mat4* camera, glm::vec3* color, GLfloat* size) {
    for(const AttributeInputAdapter::attribute_spec& attribute : attributes) task.addSpecification(attribute);
    task.setUniform(UNIFORM_CAMERA, camera);
    if(color) task.setUniform(UNIFORM_COLOR, color);
    if(size) task.setUniform(UNIFORM_SIZE, size);
    task.acquire();
}

void Caelora::starVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) {
    vertices.clear();
    for(GLuint i = 0; i < count; ++i) {
        bool seen = false;
        for(GLuint j = 0; j < i && !seen; ++j) {
            seen = rows[j][0] == rows[i][0] && rows[j][1] == rows[i][1];
        }
        if(!seen) vertices.push_back(sphVertex3D(rows[i][0], rows[i][1], SPHERE_RADIUS));
    }
}

void Caelora::constellationVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) {
    // Each line stops a tenth of its length short of both stars.
    const GLfloat offset = 0.1f;
    vertices.clear();
    for(GLuint k = 0; k < count / VERTICES_PER_LINE; ++k) {
        const glm::vec3 a = sphVertex3D(rows[2 * k][0], rows[2 * k][1], SPHERE_RADIUS);
        const glm::vec3 b = sphVertex3D(rows[2 * k + 1][0], rows[2 * k + 1][1], SPHERE_RADIUS);
        const glm::vec3 d = (b - a) * offset;
        vertices.push_back(a + d);
        vertices.push_back(b - d);
    }
}

void Caelora::catalogueVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) {
    vertices.clear();
    for(GLuint i = 0; i < count; ++i) vertices.push_back(sphVertex3D(rows[i][0], rows[i][1], SPHERE_RADIUS));
}

void Caelora::gridGeometry(std::vector<glm::vec3>& vertices, std::vector<GLuint>& indices) {
    // Just outside the sphere, so that the catalogue points do not cover the grid.
    const GLfloat globe_radius = SPHERE_RADIUS + 0.1f;
    const GLuint LAT_STEP = 180 / (GRID_LATITUDE_LAYERS - 1);
    const GLuint LONG_STEP = 360 / GRID_LONGITUDE_SLICES;
    const GLuint rings = GRID_LATITUDE_LAYERS - 2;
    const GLuint north_pole_index = 0;
    const GLuint south_pole_index = 1 + rings * GRID_LONGITUDE_SLICES;

    vertices.clear();
    vertices.push_back(sphVertex3D(0, 90, globe_radius));
    for(GLuint i = 1; i <= rings; ++i) {
        for(GLuint j = 0; j < GRID_LONGITUDE_SLICES; ++j) {
            vertices.push_back(sphVertex3D(static_cast<GLfloat>(LONG_STEP * j),
                                           90.0f - static_cast<GLfloat>(LAT_STEP * i), globe_radius));
        }
    }
    vertices.push_back(sphVertex3D(0, -90, globe_radius));

    indices.clear();
    for(GLuint j = 0; j < GRID_LONGITUDE_SLICES; ++j) {
        indices.push_back(north_pole_index);
        for(GLuint i = 1; i <= rings; ++i) {
            const GLuint vertex = 1 + GRID_LONGITUDE_SLICES * (i - 1) + j;
            indices.push_back(vertex);
            indices.push_back(vertex);
        }
        indices.push_back(south_pole_index);
    }
    for(GLuint i = 1; i <= rings; ++i) {
        const GLuint b = 1 + GRID_LONGITUDE_SLICES * (i - 1);
        indices.push_back(b);
        for(GLuint k = 1; k < GRID_LONGITUDE_SLICES; ++k) {
            indices.push_back(b + k);
            indices.push_back(b + k);
        }
        indices.push_back(b);
    }
}

void Caelora::searchMarkerVertices(std::vector<glm::vec3>& vertices) {
    // Two close rings read as one bold ring with one-pixel lines; the ticks point at it from outside.
    const GLfloat RING_RADII[] = {1.0f, 0.85f};
    const GLfloat TICK_INNER = 1.3f;
    const GLfloat TICK_OUTER = 2.0f;
    vertices.clear();
    for(GLfloat radius : RING_RADII) {
        for(GLuint k = 0; k < SEARCH_MARKER_RING_SEGMENTS; ++k) {
            const double a = TWO_PI * k / SEARCH_MARKER_RING_SEGMENTS;
            const double b = TWO_PI * (k + 1) / SEARCH_MARKER_RING_SEGMENTS;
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

void Caelora::make_search_marker(GLfloat RAdeg, GLfloat DEdeg, GLfloat size) {
    // The geometry is built once; a new position or size only changes the model matrix, so
    // that following the search costs neither an allocation nor an upload.
    if(m_render_task_marker == nullptr) {
        std::vector<glm::vec3> vertices;
        searchMarkerVertices(vertices);
        m_marker_vertices = static_cast<GLuint>(vertices.size());
        m_render_task_marker = std::make_unique<RenderTask>(shaderPair("make_search_marker", "VertexShader_Stars"),
                                                            positionBuffer(vertices));
        acquireLayer(*m_render_task_marker, {positionSpec()}, &m_marker_camera, &m_marker_color);
    }
    // Marker units (x, y, 1) map to the tangent plane at the position: x east, y north, on the
    // sphere's radius, one unit being `size` degrees.
    const glm::vec3 centre = sphVertex3D(RAdeg, DEdeg, SPHERE_RADIUS);
    const glm::vec3 east = sphVertex3D(RAdeg + 90.0f, 0.0f, 1.0f);
    const glm::vec3 north = glm::cross(glm::normalize(centre), east);
    const GLfloat unit = SPHERE_RADIUS * std::tan(glm::radians(size));
    m_marker_model = glm::mat4(glm::vec4(east * unit, 0.0f), glm::vec4(north * unit, 0.0f), glm::vec4(centre, 0.0f),
                               glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

void Caelora::drawSearchPanel(HUDTextPanel& panel, int panelWidth, GLfloat column, const GLfloat* baselines,
                              std::size_t count, std::size_t stateLine) {
    // Placing costs nothing when nothing moved; the panel uploads only what changed.
    const GLfloat width = m_HudWidth;
    panel.place(width - static_cast<GLfloat>(panelWidth), 0.0f);
    const bool current = m_StatusState == STATUS_CURRENT;
    for(std::size_t line = 0; line < count; ++line) {
        panel.placeLine(line, column, baselines[line]);
        panel.showLine(line, current);
    }
    const GLfloat stateWidth = static_cast<GLfloat>(panel.width(stateLine));
    panel.placeLine(stateLine, std::min(column, width - HUD_MARGIN - stateWidth), baselines[0]);
    panel.showLine(stateLine, !current);
    panel.draw();
}

std::string Caelora::fitToRightMargin(const std::string& text, GLfloat column) const {
    return fittedLine(text, m_HudWidth - HUD_MARGIN - column, m_FontText.get());
}

void Caelora::setSearchPanelLines(HUDTextPanel& panel, const std::string* const* texts, std::size_t count,
                                  std::size_t stateLine, GLfloat column) {
    for(std::size_t line = 0; line < count; ++line) {
        panel.setLine(line, fitToRightMargin(*texts[line], column), m_FontText.get());
    }
    panel.setLine(stateLine, m_StatusLine, m_FontText.get());
}

void Caelora::requestFrameOnPanelChange(const HUDTextPanel& panel) {
    // Hidden, the panel shows nothing of it; shown again (a key), it is drawn as it is then.
    if(panel.changed() && isFeature(SEARCHINFO)) requestFrame();
}

bool Caelora::inRange(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

bool Caelora::searchValuesPlausible(double rightAscension, double declination, double fraction, double cpuSeconds) {
    return inRange(rightAscension, -SKY_ANGLE_LIMIT, SKY_ANGLE_LIMIT) &&
           inRange(declination, -DECLINATION_LIMIT, DECLINATION_LIMIT) && inRange(fraction, 0.0, FRACTION_LIMIT) &&
           inRange(cpuSeconds, 0.0, CPU_SECONDS_LIMIT);
}

double Caelora::statusClock() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Caelora::noteStatus(const char* logSource, bool decoded, bool plausible) {
    const std::string text = m_BoincAdapter.applicationInformation();
    const double now = statusClock();
    std::vector<std::string> reports;
    if(!plausible && text != m_RejectedStatusText) {
        m_RejectedStatusText = text;
        reports = m_ImplausibleReports.pass(std::string(logSource) +
                                                "::refreshBOINCInformation() : implausible search status ignored "
                                                "(a value is not a number or out of range); the last good values stay",
                                            now);
    } else if(plausible) {
        reports = m_ImplausibleReports.settle(now);
    }
    for(const std::string& report : reports) ErrorHandler::record(report, ErrorHandler::WARN);
    const StatusState before = m_StatusState;
    if(decoded && plausible && (m_StatusState == STATUS_WAITING || text != m_LastStatusText)) {
        m_LastStatusText = text;
        m_LastStatusTime = now;
        m_StatusState = STATUS_CURRENT;
    } else if(m_StatusState != STATUS_WAITING && now - m_LastStatusTime > STATUS_STALE_SECONDS) {
        m_StatusState = STATUS_STALE;
    }
    // The marker's colour and the panel's state line follow the state.
    if(m_StatusState != before) requestFrame();

    if(m_StatusState == STATUS_STALE) {
        const long seconds = static_cast<long>(now - m_LastStatusTime);
        std::ostringstream line;
        line << "No status for ";
        if(seconds < 120) {
            line << seconds << " s";
        } else if(seconds < 120 * 60) {
            line << seconds / 60 << " min";
        } else {
            line << seconds / 3600 << " h";
        }
        m_StatusLine = line.str();
    } else if(m_StatusState == STATUS_CURRENT) {
        m_StatusLine.clear();
    }
    return plausible;
}

void Caelora::earthGeometry(const unsigned char* bump, std::vector<GLfloat>& vertices, std::vector<GLuint>& indices) {
    const GLfloat LAT_STEP = 180.0f / static_cast<GLfloat>(GLOBE_LATITUDE_LAYERS - 1);
    const GLfloat LONG_STEP = 360.0f / static_cast<GLfloat>(GLOBE_LONGITUDE_SLICES);
    const GLfloat LAT_TEXTURE_STEP = 1.0f / static_cast<GLfloat>(GLOBE_LATITUDE_LAYERS - 1);
    const GLfloat LONG_TEXTURE_STEP = 1.0f / static_cast<GLfloat>(GLOBE_LONGITUDE_SLICES);
    // A relief byte's levels: 0 is sea level, a full byte nearly the highest offset.
    const GLfloat RELIEF_LEVELS = 256.0f;
    const GLuint ROW = GLOBE_LONGITUDE_SLICES + 1;
    const GLuint NUM_VERTICES = GLOBE_LATITUDE_LAYERS * ROW;

    vertices.resize(static_cast<size_t>(NUM_VERTICES) * COORDS_PER_VERTEX_TEXTURE);
    GLfloat* out = vertices.data();
    for(GLuint i = 0; i < GLOBE_LATITUDE_LAYERS; ++i) {
        for(GLuint j = 0; j < ROW; ++j) {
            const GLfloat texture_s = static_cast<GLfloat>(j) * LONG_TEXTURE_STEP;
            const GLfloat texture_t = 1.0f - static_cast<GLfloat>(i) * LAT_TEXTURE_STEP;
            // The last column reads the relief of the first one.
            const GLfloat s_wrapped = texture_s - std::floor(texture_s);
            const GLuint bump_s = static_cast<GLuint>(static_cast<GLfloat>(EARTHBUMP_WIDTH - 1) * s_wrapped);
            const GLuint bump_t = static_cast<GLuint>((1.0f - texture_t) * static_cast<GLfloat>(EARTHBUMP_HEIGHT - 1));
            const GLfloat relief = bump[bump_t * EARTHBUMP_WIDTH + bump_s];
            const GLfloat radius = EARTH_RADIUS + relief / RELIEF_LEVELS * EARTH_RELIEF_HEIGHT;
            const GLuint L = (j == GLOBE_LONGITUDE_SLICES) ? 0 : j;
            const glm::vec3 position = sphVertex3D(static_cast<GLfloat>(L) * LONG_STEP + GLOBE_TEXTURE_OFFSET,
                                                   90.0f - LAT_STEP * static_cast<GLfloat>(i), radius);
            *out++ = position.x;
            *out++ = position.y;
            *out++ = position.z;
            *out++ = texture_s;
            *out++ = texture_t;
        }
    }

    indices.clear();
    earthLevelIndices(1, indices);
}

void Caelora::earthLevelIndices(GLuint step, std::vector<GLuint>& indices) {
    // Every step-th row and column of the full grid: the same vertices, fewer triangles.
    const GLuint ROW = GLOBE_LONGITUDE_SLICES + 1;
    const GLuint down = step * ROW;
    indices.reserve(indices.size() + earthLevelIndexCount(step));
    for(GLuint i = 0; i + step < GLOBE_LATITUDE_LAYERS; i += step) {
        for(GLuint j = 0; j < GLOBE_LONGITUDE_SLICES; j += step) {
            const GLuint a = ROW * i + j;
            const GLuint quad[] = {a, a + down, a + down + step, a, a + down + step, a + step};
            indices.insert(indices.end(), quad, quad + 6);
        }
    }
}

GLsizei Caelora::earthLevelIndexCount(GLuint step) {
    return static_cast<GLsizei>(((GLOBE_LATITUDE_LAYERS - 1) / step) * (GLOBE_LONGITUDE_SLICES / step) * 2 *
                                VERTICES_PER_TRIANGLE);
}

double Caelora::earthDiscPixels() const {
    // The disc's radius in pixels where the Earth's centre lies (w = 1 - z_eye there).
    const double LEAST_W = 0.05;
    const glm::vec4 centre = m_perspective_projection * glm::vec4(0.0f, 0.0f, -m_view_camera.distance(), 1.0f);
    const double w = std::max(static_cast<double>(centre.w), LEAST_W);
    return m_perspective_projection[1][1] * 0.5 * m_CurrentHeight * EARTH_RADIUS / w;
}

std::size_t Caelora::earthLevel() const {
    if(m_earth_level_fixed >= 0) return static_cast<std::size_t>(m_earth_level_fixed);
    const double disc = earthDiscPixels();
    std::size_t level = 0;
    while(level + 1 < EARTH_LEVELS && disc < EARTH_LEVEL_LARGEST_DISC[level + 1]) ++level;
    return level;
}

void Caelora::setEarthLevel(int level) { m_earth_level_fixed = level; }

void Caelora::earthRange(GLsizei& first, GLsizei& count) const {
    const std::size_t level = earthLevel();
    first = 0;
    for(std::size_t coarser = 0; coarser < level; ++coarser) first += earthLevelIndexCount(EARTH_LEVEL_STEPS[coarser]);
    count = earthLevelIndexCount(EARTH_LEVEL_STEPS[level]);
}

glm::vec3 Caelora::localNorth(GLfloat latitude, GLfloat longitude, GLfloat r) {
    GLfloat lon = longitude;
    if(latitude > 0) {
        lon = longitude + 180.0f;
        if(lon > 360.0f) lon -= 360.0f;
    }
    return sphVertex3D(lon, 90.0f - std::fabs(latitude), r);
}

void Caelora::make_local_geode_axes(GLfloat latitude, GLfloat longitude, glm::vec3 color, GLfloat vertex_data[],
                                    GLuint array_offset) {
    const GLfloat ZENITH_DELTA = GEODE_AXIS_LENGTH;
    const glm::vec3 corner = sphVertex3D(longitude, latitude, EARTH_RADIUS);
    const glm::vec3 local_zenith = corner;
    const glm::vec3 local_zenith_tip = sphVertex3D(longitude, latitude, EARTH_RADIUS + ZENITH_DELTA);
    const glm::vec3 local_north = localNorth(latitude, longitude, ZENITH_DELTA);
    const glm::vec3 local_north_tip = corner + local_north;
    const glm::vec3 local_east = glm::normalize(glm::cross(local_north, local_zenith)) * ZENITH_DELTA;
    const glm::vec3 local_east_tip = corner + local_east;

    const glm::vec3 ends[] = {corner, local_zenith_tip, corner, local_north_tip, corner, local_east_tip};
    GLfloat* out = vertex_data + array_offset;
    for(const glm::vec3& end : ends) {
        putColouredVertex(out, end, color);
        out += COORDS_PER_VERTEX_COLOR;
    }
}

void Caelora::make_local_arms(GLfloat latitude, GLfloat longitude, GLfloat x_arm_azimuth, GLfloat y_arm_azimuth,
                              glm::vec3 color, GLfloat vertex_data[], GLuint array_offset) {
    const GLfloat ARM_DELTA = 0.05f;
    const glm::vec3 corner = sphVertex3D(longitude, latitude, EARTH_RADIUS);
    const glm::vec3 local_zenith = glm::normalize(corner);
    const glm::vec3 local_north = localNorth(latitude, longitude, EARTH_RADIUS);
    const glm::vec3 local_east = glm::normalize(glm::cross(local_north, local_zenith));

    GLfloat* out = vertex_data + array_offset;
    const GLfloat azimuths[] = {x_arm_azimuth, y_arm_azimuth};
    for(GLfloat azimuth : azimuths) {
        const double a = azimuth * TWO_PI / 360.0;
        const glm::vec3 arm = glm::normalize(local_north * static_cast<float>(std::cos(a)) +
                                             local_east * static_cast<float>(std::sin(a))) *
                              ARM_DELTA;
        putColouredVertex(out, corner, color);
        putColouredVertex(out + COORDS_PER_VERTEX_COLOR, corner + arm, color);
        out += VERTICES_PER_ARM * COORDS_PER_VERTEX_COLOR;
    }
}

void Caelora::observatoryVertices(std::vector<GLfloat>& vertices) {
    const GLuint axesFloats = GEODE_AXES_PER_OBSERVATORY * VERTICES_PER_LINE * COORDS_PER_VERTEX_COLOR;
    const GLuint armsFloats = ARMS_PER_OBSERVATORY * VERTICES_PER_ARM * COORDS_PER_VERTEX_COLOR;
    vertices.assign(static_cast<size_t>(OBSERVATORY_COUNT) * (axesFloats + armsFloats), 0.0f);
    GLuint array_offset = 0;
    for(const GLfloat* observatory : OBSERVATORIES_TABLE) {
        make_local_geode_axes(observatory[0], observatory[1], GEODE_AXES_COLOR, vertices.data(), array_offset);
        array_offset += axesFloats;
        make_local_arms(observatory[0], observatory[1], observatory[2], observatory[3], ARMS_COLOR, vertices.data(),
                        array_offset);
        array_offset += armsFloats;
    }
}

void Caelora::refreshLocalBOINCInformation() {
    AbstractGraphicsEngine::refreshLocalBOINCInformation();

    const std::string texts[] = {"User: " + m_BoincAdapter.userName(), "Team: " + m_BoincAdapter.teamName(),
                                 m_HUDText.creditLine("Project Credit: ", m_BoincAdapter.userCredit()),
                                 m_HUDText.creditLine("Project RAC: ", m_BoincAdapter.userRACredit())};
    std::string* lines[] = {&m_UserName, &m_TeamName, &m_UserCredit, &m_UserRACredit};
    for(int line = 0; line < 4; ++line) {
        if(*lines[line] == texts[line]) continue;
        *lines[line] = texts[line];
        // The user lines follow the init data: a line's texture is made again only when its text
        // changed (none before the first make_user_info).
        if(m_user_info != nullptr) makeUserLine(line);
        requestFrame();
    }
}

void Caelora::make_logo() {
    m_logo.reset();

    // The pixels in the store itself: no copy, valid for every rebuild of the quad.
    size_t size = 0;
    const unsigned char* pixels = storeResource("Logo_ORV", size, "make_logo");
    const GLuint bytes = LOGO_WIDTH * LOGO_HEIGHT * LOGO_BYTES_PER_PIXEL;
    if(size != bytes) {
        record("make_logo", "logo resource has the wrong size!", ErrorHandler::FATAL);
    }
    const RenderTask::texture_buffer_group texture =
        hudTexture(pixels, bytes, static_cast<GLsizei>(LOGO_WIDTH), static_cast<GLsizei>(LOGO_HEIGHT), GL_BGRA);
    m_logo = std::make_unique<TexturedHUDParallelogram>(
        glm::vec2(HUD_MARGIN, m_YStartPosTop - static_cast<GLfloat>(LOGO_HEIGHT)),
        glm::vec2(static_cast<GLfloat>(LOGO_WIDTH), 0.0f), glm::vec2(0.0f, static_cast<GLfloat>(LOGO_HEIGHT)), texture,
        &m_orthographic_projection);
}

void Caelora::make_user_info() {
    for(int line = 0; line < 4; ++line) makeUserLine(line);
}

void Caelora::makeUserLine(int line) {
    ++m_user_info_builds;
    const SDL_Color white = {255, 255, 255, 255};
    // The lines are drawn twice their rendered size (placeUserLines).
    const GLfloat SCALE = 2.0f;
    const std::string* texts[] = {&m_UserName, &m_TeamName, &m_UserCredit, &m_UserRACredit};
    std::unique_ptr<TexturedHUDParallelogram>* elements[] = {&m_user_info, &m_team_info, &m_total_info, &m_RAC_info};
    const char* lineNames[] = {"user", "team", "total", "RAC"};
    elements[line]->reset();

    // The lines' column: from the logo's right (and a margin) to the right margin. Names are
    // UTF-8 in BOINC's data, in any script.
    const GLfloat column = m_XStartPosRight - static_cast<GLfloat>(LOGO_WIDTH) - 2.0f * HUD_MARGIN;
    // Rendered at the head-up scale's size, so that a tall window gets sharp texts, and drawn at
    // the base size in head-up units; the fonts go back to the base size at once.
    const int base = static_cast<int>(TTF_FONT_LOAD_TEXT_POINT_SIZE);
    const int size = std::max(base, static_cast<int>(std::lround(static_cast<GLfloat>(base) * m_HudScale)));
    if(m_FontText && size != base) m_TextRenderer.setSize(size);
    const std::string shown = fittedLine(
        *texts[line], column * static_cast<GLfloat>(size) / (SCALE * static_cast<GLfloat>(base)), m_TextRenderer);
    SDL_Surface* surface = m_FontText ? m_TextRenderer.render(shown, white) : nullptr;
    if(m_FontText && size != base) m_TextRenderer.setSize(base);
    if(surface == nullptr) {
        record("make_user", std::string("can't make SDL_Surface for ") + lineNames[line] + "!", ErrorHandler::FATAL);
    }

    // The surface's rows are padded: pack them tightly, as the texture upload reads them.
    const int w = surface->w;
    const int h = surface->h;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<unsigned char>& pixels = m_text_pixels[line];
    pixels.assign(rowBytes * static_cast<size_t>(h), 0);
    SDL_LockSurface(surface);
    for(int y = 0; y < h; ++y) {
        std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y),
                    static_cast<const unsigned char*>(surface->pixels) + static_cast<size_t>(surface->pitch) * y,
                    rowBytes);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);

    m_user_line_sizes[line] = glm::vec2(static_cast<GLfloat>(w), static_cast<GLfloat>(h)) *
                              (static_cast<GLfloat>(base) / static_cast<GLfloat>(size));
    *elements[line] = std::make_unique<TexturedHUDParallelogram>(
        glm::vec2(0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, 1.0f),
        hudTexture(pixels.data(), static_cast<GLuint>(pixels.size()), w, h, GL_RGBA), &m_orthographic_projection);
    placeUserLines();
}

void Caelora::placeUserLines() {
    // Twice their rendered size, right-aligned; consecutive lines overlap by a tenth of their height.
    const GLfloat SCALE = 2.0f;
    const GLfloat LINE_DROP = 1.8f;
    TexturedHUDParallelogram* elements[] = {m_user_info.get(), m_team_info.get(), m_total_info.get(), m_RAC_info.get()};
    GLfloat drop = 0;
    for(int line = 0; line < 4; ++line) {
        const glm::vec2 size = SCALE * m_user_line_sizes[line];
        if(elements[line]) {
            elements[line]->reshape(glm::vec2(m_XStartPosRight - size.x, m_YStartPosTop - drop),
                                    glm::vec2(size.x, 0.0f), glm::vec2(0.0f, -size.y));
        }
        drop += LINE_DROP * m_user_line_sizes[line].y;
    }
}

void Caelora::updateSearchPosition(double rightAscension, double declination, std::string& rightAscensionLine,
                                   std::string& declinationLine) {
    updateSearchCoordinate(rightAscension, m_CurrentRightAscension, "Ascension: ", rightAscensionLine);
    updateSearchCoordinate(declination, m_CurrentDeclination, "Declination: ", declinationLine);
}

void Caelora::updateSearchCoordinate(double value, double& current, const char* label, std::string& text) {
    if(current == value) return;
    current = value;
    m_RefreshSearchMarker = true;
    requestFrame();
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << label << current << " deg";
    text = line.str();
}

RenderTask::texture_buffer_group Caelora::hudTexture(const GLvoid* pixels, GLuint bytes, GLsizei width, GLsizei height,
                                                     GLenum format) {
    return {pixels, bytes, width, height, format, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, false};
}

std::string Caelora::percentLine(const std::string& label, double fraction) {
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << std::setfill('0') << std::right << label << 100.0 * fraction << " %";
    return line.str();
}

glm::mat4 Caelora::rollStep(const glm::mat4& rotation, GLfloat angle, const glm::vec3& axis) {
    const glm::mat4 turned = glm::rotate(rotation, angle, axis);
    // Gram-Schmidt on the three columns; the translation part stays as it is.
    const glm::vec3 x = glm::normalize(glm::vec3(turned[0]));
    glm::vec3 y = glm::vec3(turned[1]);
    y = glm::normalize(y - glm::dot(y, x) * x);
    const glm::vec3 z = glm::cross(x, y);
    glm::mat4 result = turned;
    result[0] = glm::vec4(x, 0.0f);
    result[1] = glm::vec4(y, 0.0f);
    result[2] = glm::vec4(z, 0.0f);
    return result;
}

std::string Caelora::cpuTimeLine(const std::string& label, double totalSeconds) {
    return HUDText::cpuTimeText(label, totalSeconds);
}

// ---- The layer table: a sky layer is its row and its geometry function, nothing else. ----

namespace {

void takePositions(Caelora::LayerMesh& mesh, const std::vector<glm::vec3>& positions) {
    mesh.vertices.reserve(positions.size() * Caelora::COORDS_PER_VERTEX_BARE);
    for(const glm::vec3& position : positions) mesh.addPosition(position);
}

void catalogueMesh(Caelora::LayerMesh& mesh, const float (*rows)[2], GLuint count) {
    std::vector<glm::vec3> positions;
    Caelora::catalogueVertices(rows, count, positions);
    takePositions(mesh, positions);
}

void gammaMesh(Caelora::LayerMesh& mesh) { catalogueMesh(mesh, gamma_info, Ngammas); }
void pulsarMesh(Caelora::LayerMesh& mesh) { catalogueMesh(mesh, pulsar_info, Npulsars); }
void supernovaMesh(Caelora::LayerMesh& mesh) { catalogueMesh(mesh, SNR_info, NSNRs); }

void starMesh(Caelora::LayerMesh& mesh) {
    std::vector<glm::vec3> positions;
    Caelora::starVertices(star_info, Nstars, positions);
    takePositions(mesh, positions);
}

void constellationMesh(Caelora::LayerMesh& mesh) {
    std::vector<glm::vec3> positions;
    Caelora::constellationVertices(star_info, Nstars, positions);
    takePositions(mesh, positions);
}

void gridMesh(Caelora::LayerMesh& mesh) {
    std::vector<glm::vec3> positions;
    Caelora::gridGeometry(positions, mesh.indices);
    takePositions(mesh, positions);
}

void axesMesh(Caelora::LayerMesh& mesh) {
    const GLfloat length = static_cast<GLfloat>(Caelora::AXES_LINE_LENGTH);
    takePositions(mesh, {glm::vec3(0, 0, 0), glm::vec3(length, 0, 0), glm::vec3(0, 0, 0), glm::vec3(0, length, 0),
                         glm::vec3(0, 0, 0), glm::vec3(0, 0, length)});
}

void observatoryMesh(Caelora::LayerMesh& mesh) { Caelora::observatoryVertices(mesh.vertices); }

void earthMesh(Caelora::LayerMesh& mesh) {
    // These two fixed lines stand around the Earth's build: part of the start-up log format.
    std::cout << "Apparently an error" << std::endl;
    // Read in the store itself: the relief only feeds the geometry, the map goes to the GL.
    const size_t mapBytes = static_cast<size_t>(EARTH_TEXTURE_WIDTH) * EARTH_TEXTURE_HEIGHT * EARTH_TEXTURE_COLOR_DEPTH;
    size_t bumpSize = 0;
    size_t mapSize = 0;
    const unsigned char* bump = storeResource("EarthmapBump", bumpSize, "make_globe_mesh_texture");
    const unsigned char* map = storeResource("Earthmap", mapSize, "make_globe_mesh_texture");
    if(bumpSize != static_cast<size_t>(EARTHBUMP_WIDTH) * EARTHBUMP_HEIGHT || mapSize != mapBytes) {
        record("make_globe_mesh_texture", "Earth image resources have the wrong size!", ErrorHandler::FATAL);
    }
    const GLuint vertices = Caelora::GLOBE_LATITUDE_LAYERS * (Caelora::GLOBE_LONGITUDE_SLICES + 1);
    std::cout << "NUM_VERTICES = " << vertices << "\n";
    std::cout << "m_earth_triangles = " << (Caelora::GLOBE_LATITUDE_LAYERS - 1) * Caelora::GLOBE_LONGITUDE_SLICES * 2
              << "\n";
    std::cout << "sizeof(globe_vertex_data) = " << vertices * Caelora::COORDS_PER_VERTEX_TEXTURE * sizeof(GLfloat)
              << "\n";
    Caelora::earthGeometry(bump, mesh.vertices, mesh.indices);
    // The coarser levels after the full one, on the same vertices; the full one is the count.
    mesh.drawnIndices = static_cast<GLsizei>(mesh.indices.size());
    for(std::size_t level = 1; level < Caelora::EARTH_LEVELS; ++level)
        Caelora::earthLevelIndices(Caelora::EARTH_LEVEL_STEPS[level], mesh.indices);
    mesh.texture = {map,
                    static_cast<GLuint>(mapBytes),
                    static_cast<GLsizei>(EARTH_TEXTURE_WIDTH),
                    static_cast<GLsizei>(EARTH_TEXTURE_HEIGHT),
                    GL_RGB,
                    GL_UNSIGNED_BYTE,
                    GL_REPEAT,
                    GL_REPEAT,
                    true};
    // The GL holds its own copy of the map once uploaded, and the relief has become geometry.
    mesh.releasedAfterUpload[0] = "Earthmap";
    mesh.releasedAfterUpload[1] = "EarthmapBump";
    std::cout << "Apparently an error or two" << std::endl;
}

GLuint floatsPerVertex(Caelora::VertexLayout layout) {
    switch(layout) {
    case Caelora::POSITION_COLOUR: return Caelora::COORDS_PER_VERTEX_COLOR;
    case Caelora::POSITION_TEXTURE: return Caelora::COORDS_PER_VERTEX_TEXTURE;
    default: return Caelora::COORDS_PER_VERTEX_BARE;
    }
}

std::vector<AttributeInputAdapter::attribute_spec> layoutAttributes(Caelora::VertexLayout layout) {
    switch(layout) {
    case Caelora::POSITION_COLOUR: return {positionSpec(), {1, "color", 3, GL_FLOAT, GL_FALSE}};
    case Caelora::POSITION_TEXTURE: return {positionSpec(), {1, "aTexCoord", 2, GL_FLOAT, GL_FALSE}};
    default: return {positionSpec()};
    }
}

// The drawing of a mesh: plain, indexed, or indexed and textured.
std::unique_ptr<RenderTask> meshTask(RenderTask::shader_group shaders, const Caelora::LayerMesh& mesh,
                                     GLuint vertices) {
    const RenderTask::vertex_buffer_group data = {mesh.vertices.data(),
                                                  static_cast<GLuint>(mesh.vertices.size() * sizeof(GLfloat)), vertices,
                                                  GL_STATIC_DRAW, VertexBuffer::BY_VERTEX};
    if(mesh.indices.empty()) return std::make_unique<RenderTask>(std::move(shaders), data);
    const GLuint count = static_cast<GLuint>(mesh.indices.size());
    const RenderTask::index_buffer_group index = {mesh.indices.data(), count * GLuint(sizeof(GLuint)), count,
                                                  GL_STATIC_DRAW, GL_UNSIGNED_INT};
    if(mesh.texture.texture_data == nullptr) return std::make_unique<RenderTask>(std::move(shaders), data, index);
    return std::make_unique<RenderTask>(std::move(shaders), data, index, mesh.texture);
}

const char* const PASS_COLOR = Caelora::SHADER_PASS_COLOR3;

} // namespace

const std::vector<Caelora::SkyLayer>& Caelora::layerTable() {
    // A row: key, label (the help's and the README's), on at start; geometry, primitive, vertex
    // layout, camera, colour, point size, shader pair, back faces culled, words of the state.
    // clang-format off
    static const std::vector<SkyLayer> table = {
        {KeyE, "the Earth", true, earthMesh, GL_TRIANGLES, POSITION_TEXTURE, EARTH_FRAME, {}, 0,
            "VertexShader_Texture", "FragmentShader_Texture", true, ON_OFF},
        {KeyO, "observatories (local axes and detector arms)", true, observatoryMesh, GL_LINES, POSITION_COLOUR,
            EARTH_FRAME, {}, 0, "VertexShader_Geode_Axes", PASS_COLOR, false, ON_OFF},
        {KeyU, "gamma-ray pulsars", true, gammaMesh, GL_POINTS, POSITION, SKY_FRAME, {0.0f, 1.0f, 0.0f}, 3,
            "VertexShader_Gammas", Caelora::SHADER_POINT, false, ON_OFF},
        {KeyP, "radio pulsars", true, pulsarMesh, GL_POINTS, POSITION, SKY_FRAME, {0.8f, 0.0f, 0.85f}, 3,
            "VertexShader_Pulsars", Caelora::SHADER_POINT, false, ON_OFF},
        {KeyR, "supernova remnants", true, supernovaMesh, GL_POINTS, POSITION, SKY_FRAME, {1.0f, 0.4f, 0.0f}, 3,
            "VertexShader_Supernovae", Caelora::SHADER_POINT, false, ON_OFF},
        {KeyS, "constellation stars", true, starMesh, GL_POINTS, POSITION, SKY_FRAME, {1.0f, 1.0f, 1.0f}, 4,
            "VertexShader_Stars", Caelora::SHADER_POINT, false, ON_OFF},
        {KeyC, "constellation lines", true, constellationMesh, GL_LINES, POSITION, SKY_FRAME, {0.2f, 0.2f, 0.0f}, 0,
            "VertexShader_Stars", PASS_COLOR, false, ON_OFF},
        {KeyG, "equatorial grid", false, gridMesh, GL_LINES, POSITION, SKY_FRAME, {0.15f, 0.15f, 0.15f}, 0,
            "VertexShader_Stars", PASS_COLOR, false, ON_OFF},
        {KeyA, "coordinate axes", false, axesMesh, GL_LINES, POSITION, SKY_FRAME, {1.0f, 0.0f, 0.0f}, 0,
            "VertexShader_Axes", PASS_COLOR, false, ON_OFF},
        // Switches drawn elsewhere: the marker after the sky layers, the head-up parts over
        // everything; the roll; and a flag that nothing draws yet.
        {KeyM, "the search marker on the sky", true, nullptr, 0, POSITION, SKY_FRAME, {}, 0,
            nullptr, nullptr, false, ON_OFF},
        {KeyL, "the two logos", true, nullptr, 0, POSITION, SKY_FRAME, {}, 0,
            nullptr, nullptr, false, ON_OFF},
        {KeyI, "search information (lower right; the radio search's chart too)", true, nullptr, 0, POSITION,
            SKY_FRAME, {}, 0, nullptr, nullptr, false, ON_OFF},
        {KeyH, "stops / starts the slow random roll of the sky", true, nullptr, 0, POSITION, SKY_FRAME, {}, 0,
            nullptr, nullptr, false, STOPPED_ROLLING},
        {KeyX, "a flag that nothing draws yet", true, nullptr, 0, POSITION, SKY_FRAME, {}, 0,
            nullptr, nullptr, false, ON_OFF},
    };
    // clang-format on
    return table;
}

const Caelora::SkyLayer* Caelora::layerOf(KeyBoardKey key) {
    for(const SkyLayer& layer : layerTable()) {
        if(layer.key == key) return &layer;
    }
    return nullptr;
}

std::size_t Caelora::layerIndex(Features feature) {
    const SkyLayer* layer = layerOf(static_cast<KeyBoardKey>(feature));
    if(layer == nullptr) record("layerIndex", "no layer for feature " + std::to_string(feature), ErrorHandler::FATAL);
    return static_cast<std::size_t>(layer - layerTable().data());
}

int Caelora::defaultFeatures() {
    int flags = 0;
    for(const SkyLayer& layer : layerTable()) {
        if(layer.atStart) flags |= layer.key;
    }
    return flags;
}

char Caelora::keyLetter(KeyBoardKey key) {
    for(int letter = 0; letter < 26; ++letter) {
        if(key == (KeyA << letter)) return static_cast<char>('A' + letter);
    }
    return '?';
}

const char* Caelora::startState(const SkyLayer& layer) {
    if(layer.words == STOPPED_ROLLING) return layer.atStart ? "stopped" : "rolling";
    return layer.atStart ? "on" : "off";
}

void Caelora::LayerMesh::addPosition(const glm::vec3& position) {
    vertices.insert(vertices.end(), {position.x, position.y, position.z});
}

void Caelora::makeLayer(Features feature) {
    const std::size_t row = layerIndex(feature);
    const SkyLayer& layer = layerTable()[row];
    m_layers.resize(layerTable().size());
    LayerDrawing& drawing = m_layers[row];
    drawing.task.reset();
    if(layer.geometry == nullptr) return;
    LayerMesh mesh;
    layer.geometry(mesh);
    drawing.vertices = static_cast<GLuint>(mesh.vertices.size() / floatsPerVertex(layer.layout));
    drawing.count = mesh.drawnIndices != 0
                        ? mesh.drawnIndices
                        : static_cast<GLsizei>(mesh.indices.empty() ? drawing.vertices : mesh.indices.size());
    drawing.colour = layer.colour;
    drawing.pointSize = layer.pointSize;
    drawing.task = meshTask(shaderPair("initialize", layer.vertexShader, layer.fragmentShader), mesh, drawing.vertices);
    acquireLayer(*drawing.task, layoutAttributes(layer.layout),
                 layer.frame == EARTH_FRAME ? &m_camera_earth : &m_camera,
                 layer.layout == POSITION ? &drawing.colour : nullptr,
                 layer.primitive == GL_POINTS ? &drawing.pointSize : nullptr);
    for(const char* resource : mesh.releasedAfterUpload) {
        if(resource) ResourceFactory::releaseStorePages(resource);
    }
}

const Caelora::LayerDrawing& Caelora::layerDrawing(Features feature) const {
    static const LayerDrawing none;
    const std::size_t row = layerIndex(feature);
    return row < m_layers.size() ? m_layers[row] : none;
}
