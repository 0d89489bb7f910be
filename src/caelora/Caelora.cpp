#include "Caelora.h"

#include "AttributeInputAdapter.h"
#include "ErrorHandler.h"
#include "HUDTextPanel.h"
#include "RenderTask.h"
#include "RendererKind.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "SceneLog.h"
#include "TexturedHUDParallelogram.h"
#include "TransformGlobals.h"
#include "VertexBuffer.h"
#include "WindowDPI.h"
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

// The logo image's size in texels.
const GLuint LOGO_WIDTH = 178;
const GLuint LOGO_HEIGHT = 115;
const GLuint LOGO_BYTES_PER_PIXEL = 4;
// The display's scale where the window's pixels do not carry it already: on Windows, whose
// DPI-aware windows get physical pixels, the DPI of the window's monitor over 96; 1 elsewhere.
GLfloat displayScale() { return WindowDPI::scale(); }

} // namespace

Caelora::Caelora(std::string sharedMemoryAreaIdentifier)
    : AbstractGraphicsEngine(std::move(sharedMemoryAreaIdentifier)) {}

Caelora::~Caelora() = default;

void Caelora::initialize(int width, int height, const Resource* font) {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));

    TransformGlobals::setClientScreenDimensions(height, width);
    configTransformMatrices();

    resize(width, height);

    m_fonts.setResource(font);
    if(font == nullptr) {
        // The one line of this scene with a dash after the operation.
        ErrorHandler::record("Caelora::initialize() - no fontResource supplied!", ErrorHandler::WARN);
    } else {
        m_fonts.open(m_fonts.header(), TTF_FONT_LOAD_HEADER_POINT_SIZE,
                     "Could not construct header font face from in memory resource!", "Caelora");
        m_fonts.open(m_fonts.text(), TTF_FONT_LOAD_TEXT_POINT_SIZE,
                     "Could not construct text font face from in memory resource!", "Caelora");
        m_fonts.open(m_fonts.lines(), USER_LINES_POINT_SIZE,
                     "Could not construct text font face from in memory resource!", "Caelora");
        m_userLines.setFont(m_fonts.lines().get(), static_cast<int>(USER_LINES_POINT_SIZE));
        m_help.setFont(m_fonts.text().get());
        m_help.place(m_layout);
        scaleHudTexts();
        const std::vector<unsigned char>* bytes = font->data();
        m_names.build(bytes->data(), bytes->size(), m_layout.scale());
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, PIXEL_UNPACK_BOUNDARY);

    m_skyLayers.setSmoothInShaders(RendererKind::currentIsSoftware());
    // One copy of the store for all builders of this initialisation.
    ResourceFactory factory;
    m_skyLayers.setResources(&factory);
    make_logo();
    refreshLocalBOINCInformation();
    m_userLines.build();
    for(const SkyLayer& layer : layerTable()) m_skyLayers.build(layer.key);
    m_track.make(m_skyLayers);
    m_marker.make(m_skyLayers, static_cast<GLfloat>(m_status.rightAscension()),
                  static_cast<GLfloat>(m_status.declination()), SEARCH_MARKER_SIZE);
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
    applySkyScale();
    // A core context rejects point smoothing: ask for it only where it is valid, so that no GL
    // error is left pending.
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if((profile & GL_CONTEXT_CORE_PROFILE_BIT) == 0) glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glFrontFace(GL_CCW);
}

void Caelora::applySkyScale() {
    // The sky's lines and points grow with the head-up display, so that a tall window shows the
    // same sky, within the sizes the driver draws (a driver may offer no wide lines at all).
    const GLfloat scale = m_layout.scale();
    GLfloat points[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, points);
    // The smoothing point shader shades a round point inside a larger square.
    const GLfloat point = (m_skyLayers.smoothInShaders() ? SMOOTH_POINT_SPAN : DEFAULT_POINT_SIZE) * scale;
    m_skyPointSize = std::max(points[0], std::min(points[1], point));
    glPointSize(m_skyPointSize);
    // A forward-compatible context rejects wide lines: ask for them only where they are valid.
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    m_skyLineWidth = 1.0f;
    if((flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) == 0) {
        // The lines are smoothed where the driver can: the narrower of the two ranges holds.
        GLfloat aliased[2] = {1.0f, 1.0f}, smooth[2] = {1.0f, 1.0f};
        glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, aliased);
        glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, smooth);
        const GLfloat widest = std::max(1.0f, std::min(aliased[1], smooth[1]));
        m_skyLineWidth = std::max(1.0f, std::min(widest, DEFAULT_LINE_WIDTH * scale));
        glLineWidth(m_skyLineWidth);
    }
}

void Caelora::scaleHudTexts() {
    // The layout's scale, up to HUD_TEXT_MAX_TEXELS across the widest text (the help).
    const GLfloat widest = std::max(1.0f, m_help.width());
    if(m_fonts.setTextScale(std::min(m_layout.scale(), HUD_TEXT_MAX_TEXELS / widest))) {
        rescalePanels(m_fonts.panelScale());
    }
}

void Caelora::rescalePanels(GLfloat scale) {
    m_card.setScale(scale);
    m_card.dismiss();
    m_help.setScale(scale);
    m_help.setFont(hudTextFont());
    m_help.place(m_layout);
}

void Caelora::resize(int width, int height) {
    if(width > 0 && height > 0) {
        m_sceneCamera.setAspect(static_cast<float>(width) / static_cast<float>(height));
        std::ostringstream message;
        message << "m_aspect = " << width << "/" << height << " = " << m_sceneCamera.aspect();
        SceneLog::record("resize", message.str(), ErrorHandler::INFORM);
    } else {
        std::ostringstream message;
        message << "screen height = " << height << " and width = " << width;
        SceneLog::record("resize", message.str(), ErrorHandler::WARN);
        SceneLog::record("resize", "invalid screen dimensions!", ErrorHandler::FATAL);
    }

    TransformGlobals::setClientScreenDimensions(height, width);
    m_layout = HudLayout(width, height, m_displayScaleOverride > 0.0f ? m_displayScaleOverride : displayScale());
    m_marker.setMoveDue(true);
    m_userLines.place(m_layout);

    glViewport(0, 0, width, height);
    configTransformMatrices();
    m_help.place(m_layout);
    scaleHudTexts();
    // The names are rendered at the head-up scale: again only when it changed.
    if(m_names.built() && m_names.builtScale() != m_layout.scale() && m_fonts.resource() != nullptr) {
        const std::vector<unsigned char>* bytes = m_fonts.resource()->data();
        m_names.build(bytes->data(), bytes->size(), m_layout.scale());
    }
    // A resize after the start: the head-up parts move to the new edges (the lines rendered again
    // at a new scale); everything else stays.
    placeLogo();
    if(m_userLines.built()) m_userLines.build();
    applySkyScale();
}

void Caelora::configTransformMatrices() {
    // The head-up display in its own units over the whole window (the client size before the first
    // resize has set them).
    const GLfloat hudWidth = m_layout.width(), hudHeight = m_layout.height();
    const GLfloat width = hudWidth > 0 ? hudWidth : static_cast<GLfloat>(TransformGlobals::getClientScreenWidth());
    const GLfloat height = hudHeight > 0 ? hudHeight : static_cast<GLfloat>(TransformGlobals::getClientScreenHeight());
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
    if(isFeature(TRACK)) m_track.draw(m_sceneCamera.sky(), layerOf(KeyT)->colour);
    // Last of the sky layers, so that it stays on top of those at the same depth.
    if(isFeature(MARKER)) m_marker.draw(m_skyLayers, m_sceneCamera.sky(), m_status);
    SkyNames::Rectangle hud[SkyNames::HUD_RECTANGLES];
    m_names.setHudRectangles(hud, hudRectangles(hud, SkyNames::HUD_RECTANGLES));
    m_names.draw(m_sceneCamera, glm::vec2(m_layout.width(), m_layout.height()), featureFlags);

    if(isFeature(LOGO) && m_logo) m_logo->utilise();
    m_userLines.draw();
}

void Caelora::setFaceCulling(bool on) { m_skyLayers.setFaceCulling(on); }

void Caelora::mouseButtonEvent(int positionX, int positionY, MouseButton buttonPressed) {
    (void)positionX;
    (void)positionY;
    if(buttonPressed != MouseButtonLeft) return;
    m_leftPressed = true;
    m_leftMoved = 0;
}

void Caelora::mouseButtonReleased(int positionX, int positionY, MouseButton button) {
    (void)positionX;
    (void)positionY;
    if(button != MouseButtonLeft || !m_leftPressed) return;
    m_leftPressed = false;
    // A hand never holds quite still: a few pixels of motion are still a click.
    const int CLICK_SLACK_PIXELS = 3;
    if(m_leftMoved > CLICK_SLACK_PIXELS) return;
    if(m_card.click(m_sceneCamera, glm::vec2(m_layout.width(), m_layout.height()), featureFlags, m_status,
                    hudTextFont()))
        requestFrame();
}

void Caelora::mouseMoveEvent(int deltaX, int deltaY, MouseButton buttonPressed) {
    if(buttonPressed == MouseButtonLeft && m_leftPressed) m_leftMoved += std::abs(deltaX) + std::abs(deltaY);
    switch(buttonPressed) {
    case MouseButtonLeft: rotateSphere(deltaX, deltaY); break;
    case MouseButtonRight: zoomSphere(deltaY); break;
    default: break;
    }
}

void Caelora::mouseWheelEvent(int pos) { m_sceneCamera.viewCamera().wheel(static_cast<float>(pos)); }

void Caelora::rotateSphere(int relativeRotation, int relativeElevation) {
    m_sceneCamera.viewCamera().drag(relativeRotation, relativeElevation, m_layout.windowWidth());
}

void Caelora::zoomSphere(int relativeZoom) { m_sceneCamera.viewCamera().dragZoom(relativeZoom); }

void Caelora::keyboardPressEvent(KeyBoardKey keyPressed) {
    // The controls' commands first (HelpOverlay::CONTROLS), then the layer table's switches.
    if(m_help.perform(HelpOverlay::commandOf(keyPressed), m_sceneCamera.viewCamera())) return;
    const SkyLayer* layer = layerOf(keyPressed);
    if(layer == nullptr) return;
    const Features feature = static_cast<Features>(layer->key);
    setFeature(feature, !isFeature(feature));
}

void Caelora::pointerEvent(int positionX, int positionY, bool inside) {
    // Window pixels from the upper left to head-up units from the lower left.
    const glm::vec2 position(static_cast<GLfloat>(positionX) / m_layout.scale(),
                             m_layout.height() - static_cast<GLfloat>(positionY) / m_layout.scale());
    if(m_names.pointAt(position, inside, m_sceneCamera, glm::vec2(m_layout.width(), m_layout.height()), featureFlags)) {
        requestFrame();
    }
    if(m_card.pointerMoved(position, inside, pointerClock())) requestFrame();
}

SkyNames::Rectangle Caelora::quadRectangle(const TexturedHUDParallelogram& quad) {
    // The head-up quads are upright rectangles; their offsets may point down (the lines' do).
    const glm::vec2 a = quad.position(), b = a + quad.widthOffset() + quad.heightOffset();
    return SkyNames::Rectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

std::size_t Caelora::hudRectangles(SkyNames::Rectangle* out, std::size_t room) const {
    std::size_t count = 0;
    auto add = [&](const TexturedHUDParallelogram* quad) {
        if(quad != nullptr && count < room) out[count++] = quadRectangle(*quad);
    };
    if(isFeature(LOGO)) add(m_logo.get());
    for(std::size_t line = 0; line < UserLines::LINE_COUNT; ++line) add(m_userLines.quad(line));
    // The help over the middle of the window: the names under it would show through its panel.
    if(m_help.shown() && count < room) {
        const HudLayout::Box& box = m_help.box();
        out[count++] = SkyNames::Rectangle(box.x, box.y, box.width, box.height);
    }
    return count;
}

void Caelora::setHelpHint(bool shown) {
    m_help.setHint(shown);
    // The hint is wanted wherever the volunteer may use the mouse: there, and only there, cards.
    m_card.setEnabled(shown);
}

double Caelora::pointerClock() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Caelora::drawCard(double timeOfDay) {
    m_card.draw(timeOfDay, m_sceneCamera, glm::vec2(m_layout.width(), m_layout.height()), featureFlags, m_status,
                hudTextFont());
}

bool Caelora::dismissOverlay() {
    // A pinned card first: it is the last thing the volunteer asked for.
    if(m_card.pinned()) return m_card.dismiss();
    if(!m_help.shown()) return false;
    m_help.toggle();
    return true;
}

RenderTask::texture_buffer_group Caelora::darkPanelTexture() {
    // A dark blue-grey at three quarters opacity (RGBA).
    static const unsigned char TEXELS[16] = {20, 24, 40, 192, 20, 24, 40, 192, 20, 24, 40, 192, 20, 24, 40, 192};
    return hudTexture(TEXELS, sizeof TEXELS, 2, 2, GL_RGBA);
}

// Sets or clears just the bits of the given feature and leaves the others alone. Repeating a call
// changes nothing.
void Caelora::setFeature(Features feature, bool enable) {
    if(enable) {
        featureFlags |= feature;
    } else {
        featureFlags &= ~feature;
    }
}

// Compares with the feature rather than with zero, so a mask of several bits counts as on only
// when all of them are set.
bool Caelora::isFeature(Features feature) const { return (featureFlags & feature) == feature; }

void Caelora::renderAdditionalObservatories() {}

double Caelora::earthTurnVisibleSeconds() const {
    return EarthGlobe::turnVisibleSeconds(m_sceneCamera.perspective(), m_sceneCamera.viewCamera().distance(),
                                          m_layout.windowHeight());
}

double Caelora::earthDiscPixels() const {
    return EarthGlobe::discPixels(m_sceneCamera.perspective(), m_sceneCamera.viewCamera().distance(),
                                  m_layout.windowHeight());
}

std::size_t Caelora::earthLevel() const { return m_earth.level(earthDiscPixels()); }

void Caelora::setEarthLevel(int level) { m_earth.setLevel(level); }

double Caelora::nextChangeTime(double now) const {
    // The sky rolling, or the wheel's zoom easing to its target: every frame differs.
    if(!isFeature(ROLL_STOP) || m_sceneCamera.viewCamera().moving()) return now;
    // The start hint goes after a while; the resting pointer's card comes after a moment.
    const double hint = std::min(m_help.hintEnd(), m_card.restDue());
    if(!isFeature(EARTH) && !isFeature(OBSERVATORIES)) return hint;
    return std::min(hint, m_earth.drawnAt() + earthTurnVisibleSeconds());
}

void Caelora::requestFrameOnPanelChange(const HUDTextPanel& panel) {
    // Hidden, the panel shows nothing of it; shown again (a key), it is drawn as it is then.
    if(panel.changed() && isFeature(SEARCHINFO)) requestFrame();
}

// A steady clock does not jump when the system time is set, so the age of a status stays right.
// Its zero point is arbitrary: only differences of two readings mean anything.
double Caelora::statusClock() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Caelora::noteStatus(const char* logSource, bool decoded, bool plausible) {
    // The marker's colour and the panel's state line follow the state.
    if(m_status.note(m_BoincAdapter.applicationInformation(), statusClock(), logSource, decoded, plausible)) {
        requestFrame();
    }
    return plausible;
}

void Caelora::refreshLocalBOINCInformation() {
    AbstractGraphicsEngine::refreshLocalBOINCInformation();

    const std::string texts[] = {"User: " + m_BoincAdapter.userName(), "Team: " + m_BoincAdapter.teamName(),
                                 m_HUDText.creditLine("Project Credit: ", m_BoincAdapter.userCredit()),
                                 m_HUDText.creditLine("Project RAC: ", m_BoincAdapter.userRACredit())};
    for(std::size_t line = 0; line < UserLines::LINE_COUNT; ++line) {
        if(m_userLines.setText(line, texts[line])) requestFrame();
    }
}

void Caelora::make_logo() {
    m_logo.reset();

    // The pixels in the store itself: no copy, valid for every rebuild of the quad.
    size_t size = 0;
    const unsigned char* pixels = SceneLog::storeBytes("Logo_ORV", size, "make_logo");
    const GLuint bytes = LOGO_WIDTH * LOGO_HEIGHT * LOGO_BYTES_PER_PIXEL;
    if(size != bytes) {
        SceneLog::record("make_logo", "logo resource has the wrong size!", ErrorHandler::FATAL);
    }
    const RenderTask::texture_buffer_group texture =
        hudTexture(pixels, bytes, static_cast<GLsizei>(LOGO_WIDTH), static_cast<GLsizei>(LOGO_HEIGHT), GL_BGRA);
    m_logo = std::make_unique<TexturedHUDParallelogram>(glm::vec2(0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, 1.0f),
                                                        texture, m_sceneCamera.orthographicMatrix());
    placeLogo();
}

void Caelora::placeLogo() {
    if(!m_logo) return;
    const HudLayout::Box box = m_layout.logo();
    m_logo->reshape(glm::vec2(box.x, box.y), glm::vec2(box.width, 0.0f), glm::vec2(0.0f, box.height));
}

void Caelora::updateSearchPosition(double rightAscension, double declination) {
    if(!m_status.updatePosition(rightAscension, declination)) return;
    m_track.add(rightAscension, declination);
    m_marker.setMoveDue(true);
    requestFrame();
}

void Caelora::updateSearchProgress(double fraction) { m_status.setProgress(fraction); }

RenderTask::texture_buffer_group Caelora::hudTexture(const GLvoid* pixels, GLuint bytes, GLsizei width, GLsizei height,
                                                     GLenum format) {
    // Clamping keeps the filter from mixing in pixels from the opposite edge, which would show as
    // a thin line along the quad. The pixels are not copied here, so they must outlive the group.
    return {pixels, bytes, width, height, format, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, false};
}
