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

const GLuint LOGO_WIDTH = 178;
const GLuint LOGO_HEIGHT = 115;
const GLuint LOGO_BYTES_PER_PIXEL = 4;
// The search marker's colour while the status is current, and while it is stale.
const glm::vec3 MARKER_COLOR(0.0f, 1.0f, 1.0f);
const glm::vec3 MARKER_STALE_COLOR(0.0f, 0.35f, 0.4f);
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

    m_skyLayers.setSmoothInShaders(RendererKind::currentIsSoftware());
    // One copy of the store for all builders of this initialisation.
    ResourceFactory factory;
    m_skyLayers.setResources(&factory);
    make_logo();
    refreshLocalBOINCInformation();
    make_user_info();
    for(const SkyLayer& layer : layerTable()) m_skyLayers.build(layer.key);
    make_search_marker(static_cast<GLfloat>(m_CurrentRightAscension), static_cast<GLfloat>(m_CurrentDeclination),
                       SEARCH_MARKER_SIZE);
    m_skyLayers.setResources(nullptr);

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
    glPointSize(m_skyLayers.smoothInShaders() ? SMOOTH_POINT_SPAN : DEFAULT_POINT_SIZE);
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
        m_sceneCamera.setAspect(static_cast<float>(width) / static_cast<float>(height));
        std::ostringstream message;
        message << "m_aspect = " << width << "/" << height << " = " << m_sceneCamera.aspect();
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
    // The head-up display in its own units over the whole window (the client size before the first
    // resize has set them).
    const GLfloat width = m_HudWidth > 0 ? m_HudWidth : static_cast<GLfloat>(TransformGlobals::getClientScreenWidth());
    const GLfloat height =
        m_HudHeight > 0 ? m_HudHeight : static_cast<GLfloat>(TransformGlobals::getClientScreenHeight());
    m_sceneCamera.project(width, height);
}

void Caelora::render(double timeOfDay) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    m_sceneCamera.frame(timeOfDay, isFeature(ROLL_STOP), EarthGlobe::earthTurnDegrees(timeOfDay));
    m_earth.setDrawnAt(timeOfDay);

    GLsizei earthFirst = 0;
    GLsizei earthCount = 0;
    EarthGlobe::levelRange(earthLevel(), earthFirst, earthCount);
    m_skyLayers.draw(featureFlags, earthFirst, earthCount);
    // Last of the sky layers, so that it stays on top of those at the same depth.
    if(isFeature(MARKER)) drawSearchMarker();

    if(isFeature(LOGO) && m_logo) m_logo->utilise();
    TexturedHUDParallelogram* hud[] = {m_user_info.get(), m_team_info.get(), m_total_info.get(), m_RAC_info.get()};
    for(TexturedHUDParallelogram* element : hud) {
        if(element) element->utilise();
    }
}

void Caelora::setFaceCulling(bool on) { m_skyLayers.setFaceCulling(on); }

void Caelora::drawSearchMarker() {
    // No status yet: no position to show.
    if(m_render_task_marker == nullptr || m_StatusState == STATUS_WAITING) return;
    if(m_RefreshSearchMarker) {
        make_search_marker(static_cast<GLfloat>(m_CurrentRightAscension), static_cast<GLfloat>(m_CurrentDeclination),
                           SEARCH_MARKER_SIZE);
        m_RefreshSearchMarker = false;
    }
    m_marker_color = m_StatusState == STATUS_CURRENT ? MARKER_COLOR : MARKER_STALE_COLOR;
    m_marker_camera = m_sceneCamera.sky() * m_marker_model;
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

void Caelora::mouseWheelEvent(int pos) { m_sceneCamera.viewCamera().wheel(static_cast<float>(pos)); }

void Caelora::rotateSphere(int relativeRotation, int relativeElevation) {
    m_sceneCamera.viewCamera().drag(relativeRotation, relativeElevation, m_CurrentWidth);
}

void Caelora::zoomSphere(int relativeZoom) { m_sceneCamera.viewCamera().dragZoom(relativeZoom); }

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

double Caelora::earthTurnVisibleSeconds() const {
    return EarthGlobe::turnVisibleSeconds(m_sceneCamera.perspective(), m_sceneCamera.viewCamera().distance(),
                                          m_CurrentHeight);
}

double Caelora::earthDiscPixels() const {
    return EarthGlobe::discPixels(m_sceneCamera.perspective(), m_sceneCamera.viewCamera().distance(), m_CurrentHeight);
}

std::size_t Caelora::earthLevel() const { return m_earth.level(earthDiscPixels()); }

void Caelora::setEarthLevel(int level) { m_earth.setLevel(level); }

double Caelora::nextChangeTime(double now) const {
    // The sky rolling, or the wheel's zoom easing to its target: every frame differs.
    if(!isFeature(ROLL_STOP) || m_sceneCamera.viewCamera().moving()) return now;
    // The start hint goes after a while.
    const double hint = m_help.hintEnd();
    if(!isFeature(EARTH) && !isFeature(OBSERVATORIES)) return hint;
    return std::min(hint, m_earth.drawnAt() + earthTurnVisibleSeconds());
}

void Caelora::searchMarkerVertices(std::vector<glm::vec3>& vertices) {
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

void Caelora::make_search_marker(GLfloat RAdeg, GLfloat DEdeg, GLfloat size) {
    // The geometry is built once; a new position or size only changes the model matrix, so
    // that following the search costs neither an allocation nor an upload.
    if(m_render_task_marker == nullptr) {
        std::vector<glm::vec3> vertices;
        searchMarkerVertices(vertices);
        m_marker_vertices = static_cast<GLuint>(vertices.size());
        m_render_task_marker = std::make_unique<RenderTask>(
            m_skyLayers.shaderPair("make_search_marker", "VertexShader_Stars"), positionBuffer(vertices));
        SkyLayers::acquire(*m_render_task_marker, {SkyLayers::positionSpec()}, &m_marker_camera, &m_marker_color);
    }
    // Marker units (x, y, 1) map to the tangent plane at the position: x east, y north, on the
    // sphere's radius, one unit being `size` degrees.
    const glm::vec3 centre = SkySphere::sphVertex3D(RAdeg, DEdeg, SPHERE_RADIUS);
    const glm::vec3 east = SkySphere::sphVertex3D(RAdeg + 90.0f, 0.0f, 1.0f);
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
        m_sceneCamera.orthographicMatrix());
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
        hudTexture(pixels.data(), static_cast<GLuint>(pixels.size()), w, h, GL_RGBA),
        m_sceneCamera.orthographicMatrix());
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

std::string Caelora::cpuTimeLine(const std::string& label, double totalSeconds) {
    return HUDText::cpuTimeText(label, totalSeconds);
}
