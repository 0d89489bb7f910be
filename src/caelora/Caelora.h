// The sky scene engine: the celestial sphere with its catalogue layers, the turning Earth with
// its observatories, the camera with its optional roll, and the head-up logo and user texts.
// Abstract: the search-specific scenes supply the BOINC refresh and their own head-up parts.
// Every GL operation needs the scene's GL context current.
#pragma once

#include "AbstractGraphicsEngine.h"
#include "EarthGlobe.h"
#include "HUDText.h"
#include "HelpOverlay.h"
#include "HudLayout.h"
#include "MemoryFont.h"
#include "ObjectCard.h"
#include "RenderTask.h"
#include "SceneCamera.h"
#include "SceneFonts.h"
#include "SearchMarker.h"
#include "SearchStatus.h"
#include "SearchTrack.h"
#include "SkyLayers.h"
#include "SkyNames.h"
#include "SkySphere.h"
#include "TextRenderer.h"
#include "UserLines.h"

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

class Resource;
class HUDTextPanel;
class TexturedHUDParallelogram;

class Caelora : public AbstractGraphicsEngine {
public:
    // One step of the slow roll (SceneCamera's).
    static constexpr auto rollStep = &SceneCamera::rollStep;

    // The scene's switches, each the bit of the letter key that toggles it (the letter keys are
    // bits already). The names serve the code outside the layer table; a row needs none.
    enum Features {
        AXES = KeyA,
        CONSTELLATIONS = KeyC,
        CONSTELLATION_NAMES = KeyN,
        STAR_NAMES = KeyB,
        POINTER_NAMES = KeyD,
        TRACK = KeyT,
        GAMMAS = KeyU,
        GRID = KeyG,
        LOGO = KeyL,
        MARKER = KeyM,
        OBSERVATORIES = KeyO,
        PULSARS = KeyP,
        SEARCHINFO = KeyI,
        SNRS = KeyR,
        STARS = KeyS,
        XRAYS = KeyX,
        EARTH = KeyE,
        ROLL_STOP = KeyH
    };

    // The layer table and its rows (SkyLayers'): the names its readers know.
    using LayerMesh = SkyLayers::LayerMesh;
    using VertexLayout = SkyLayers::VertexLayout;
    using LayerFrame = SkyLayers::LayerFrame;
    using StateWords = SkyLayers::StateWords;
    using SkyLayer = SkyLayers::SkyLayer;
    using LayerDrawing = SkyLayers::LayerDrawing;
    static constexpr VertexLayout POSITION = SkyLayers::POSITION;
    static constexpr VertexLayout POSITION_COLOUR = SkyLayers::POSITION_COLOUR;
    static constexpr VertexLayout POSITION_TEXTURE = SkyLayers::POSITION_TEXTURE;
    static constexpr LayerFrame SKY_FRAME = SkyLayers::SKY_FRAME;
    static constexpr LayerFrame EARTH_FRAME = SkyLayers::EARTH_FRAME;
    static constexpr StateWords ON_OFF = SkyLayers::ON_OFF;
    static constexpr StateWords STOPPED_ROLLING = SkyLayers::STOPPED_ROLLING;
    static const std::vector<SkyLayer>& layerTable() { return SkyLayers::layerTable(); }
    static const SkyLayer* layerOf(KeyBoardKey key) { return SkyLayers::layerOf(key); }
    static int defaultFeatures() { return SkyLayers::defaultFeatures(); }
    static char keyLetter(KeyBoardKey key) { return SkyLayers::keyLetter(key); }
    static const char* startState(const SkyLayer& layer) { return SkyLayers::startState(layer); }

    // What the scene knows of the science application (SearchStatus's).
    using StatusState = SearchStatus::StatusState;
    static constexpr StatusState STATUS_WAITING = SearchStatus::STATUS_WAITING;
    static constexpr StatusState STATUS_CURRENT = SearchStatus::STATUS_CURRENT;
    static constexpr StatusState STATUS_STALE = SearchStatus::STATUS_STALE;

    static constexpr GLfloat DEFAULT_CLEAR_DEPTH = 1.0f;
    static constexpr GLfloat DEFAULT_LINE_WIDTH = 2.0f;
    static constexpr GLfloat DEFAULT_POINT_SIZE = 1.5f;
    // The square a point is drawn in where its shader smooths it (FragmentShader_Point_Smooth's
    // POINT_SPAN): the point and a pixel of soft rim around it.
    static constexpr GLfloat SMOOTH_POINT_SPAN = 3.6f;
    static constexpr GLuint PIXEL_UNPACK_BOUNDARY = 1;
    // The parts' constants under the names the scene's readers know.
    static constexpr GLfloat SPHERE_RADIUS = SkySphere::SPHERE_RADIUS;
    static constexpr GLfloat EARTH_RADIUS = EarthGlobe::EARTH_RADIUS;
    static constexpr GLfloat EARTH_RELIEF_HEIGHT = EarthGlobe::EARTH_RELIEF_HEIGHT;
    static constexpr GLfloat GEODE_AXIS_LENGTH = EarthGlobe::GEODE_AXIS_LENGTH;
    static constexpr double EARTH_TURN_DEGREES_PER_SECOND = EarthGlobe::EARTH_TURN_DEGREES_PER_SECOND;
    static constexpr std::size_t EARTH_LEVELS = EarthGlobe::EARTH_LEVELS;
    static constexpr const GLuint (&EARTH_LEVEL_STEPS)[EARTH_LEVELS] = EarthGlobe::EARTH_LEVEL_STEPS;
    static constexpr double EARTH_TURN_VISIBLE_PIXELS = EarthGlobe::EARTH_TURN_VISIBLE_PIXELS;
    static constexpr GLfloat START_VIEWPOINT = SceneCamera::START_VIEWPOINT;
    static constexpr GLfloat CLOSEST_VIEWPOINT = SceneCamera::CLOSEST_VIEWPOINT;
    static constexpr GLfloat FARTHEST_VIEWPOINT = SceneCamera::FARTHEST_VIEWPOINT;
    static constexpr GLuint TTF_FONT_LOAD_HEADER_POINT_SIZE = SceneFonts::HEADER_POINT_SIZE;
    static constexpr GLuint TTF_FONT_LOAD_TEXT_POINT_SIZE = SceneFonts::TEXT_POINT_SIZE;
    // The volunteer's lines' font: the text font UserLines::SCALE times as large.
    static constexpr GLuint USER_LINES_POINT_SIZE =
        static_cast<GLuint>(TTF_FONT_LOAD_TEXT_POINT_SIZE * UserLines::SCALE + 0.5f);
    static constexpr GLuint GLOBE_LATITUDE_LAYERS = EarthGlobe::GLOBE_LATITUDE_LAYERS;
    static constexpr GLuint GLOBE_LONGITUDE_SLICES = EarthGlobe::GLOBE_LONGITUDE_SLICES;
    static constexpr GLuint OBSERVATORY_COUNT = EarthGlobe::OBSERVATORY_COUNT;
    static constexpr GLuint AXES_LINE_LENGTH = SkyLayers::AXES_LINE_LENGTH;
    static constexpr GLuint COORDS_PER_VERTEX_BARE = SkyLayers::COORDS_PER_VERTEX_BARE;
    static constexpr GLuint COORDS_PER_VERTEX_COLOR = SkyLayers::COORDS_PER_VERTEX_COLOR;
    static constexpr GLuint COORDS_PER_VERTEX_TEXTURE = SkyLayers::COORDS_PER_VERTEX_TEXTURE;
    static constexpr GLfloat SEARCH_MARKER_SIZE = SearchMarker::SEARCH_MARKER_SIZE;
    static constexpr GLuint SEARCH_MARKER_RING_SEGMENTS = SearchMarker::SEARCH_MARKER_RING_SEGMENTS;
    static constexpr double STATUS_STALE_SECONDS = SearchStatus::STATUS_STALE_SECONDS;
    // The head-up layout's constants and scale (HudLayout's), under the names the scene's readers know.
    static constexpr GLfloat HUD_MARGIN = HudLayout::MARGIN;
    static constexpr GLfloat HUD_REFERENCE_HEIGHT = HudLayout::REFERENCE_HEIGHT;
    static constexpr GLfloat HUD_MIN_WIDTH = HudLayout::MIN_WIDTH;
    static GLfloat hudScale(int width, int height, GLfloat displayScale) {
        return HudLayout::scaleFor(width, height, displayScale);
    }
    // The panels' texts (search lines, clock, chart label, help, hint) get a texel per window pixel
    // up to this many texels across the widest of them (the help), magnified beyond.
    static constexpr GLfloat HUD_TEXT_MAX_TEXELS = 4096.0f;
    static constexpr const char* SHADER_PASS_COLOR3 = SkyLayers::SHADER_PASS_COLOR3;
    static constexpr const char* SHADER_POINT = SkyLayers::SHADER_POINT;

    // No GL call: the context need not exist yet.
    explicit Caelora(std::string sharedMemoryAreaIdentifier);
    ~Caelora() override;
    Caelora(const Caelora&) = delete;
    Caelora& operator=(const Caelora&) = delete;

    // Builds every layer and head-up element for that client size; `font` stays the caller's.
    void initialize(int width, int height, const Resource* font) override;
    void resize(int width, int height) override;
    // Draws one frame; allocates nothing.
    void render(double timeOfDay) override;
    void mouseButtonEvent(int positionX, int positionY, MouseButton buttonPressed) override;
    void mouseMoveEvent(int deltaX, int deltaY, MouseButton buttonPressed) override;
    // A left press and release with no drag between is a click: it pins the card of what the
    // pointer is on, or drops the card.
    void mouseButtonReleased(int positionX, int positionY, MouseButton button) override;
    void mouseWheelEvent(int pos) override;
    void keyboardPressEvent(KeyBoardKey keyPressed) override;
    // Names the objects near the pointer (a frame only when they change).
    void pointerEvent(int positionX, int positionY, bool inside) override;
    // Every frame while the sky rolls; else when the Earth's turn has moved it by half a pixel.
    double nextChangeTime(double now) const override;
    // Seconds the Earth's turn takes to move its fastest point on screen by
    // EARTH_TURN_VISIBLE_PIXELS at the current zoom and window size.
    double earthTurnVisibleSeconds() const;
    // The Earth's disc radius on screen in pixels, and the mesh level drawn for it.
    double earthDiscPixels() const;
    std::size_t earthLevel() const;
    // A fixed mesh level (for measurements); -1 chooses by the disc's size again.
    void setEarthLevel(int level);
    void setHelpHint(bool shown) override;
    // Closes the help when it is shown.
    bool dismissOverlay() override;
    // The texture of the dark, slightly transparent panels behind head-up parts (the help, the
    // radio chart): 2 x 2 texels, the smallest texture, of one colour.
    static RenderTask::texture_buffer_group darkPanelTexture();
    // Back faces of the closed meshes (the Earth) are culled, which changes no pixel; off only
    // to compare frames with and without.
    void setFaceCulling(bool on);
    // The sky's line width and point size in pixels, set at every resize: the defaults times the
    // head-up scale, within the driver's ranges (the lines 1 pixel wide where it has no wide lines).
    GLfloat skyLineWidth() const { return m_skyLineWidth; }
    GLfloat skyPointSize() const { return m_skyPointSize; }

    void setFeature(Features feature, bool enable);
    bool isFeature(Features feature) const;

    // The scene's parts, each with its own interface.
    SceneCamera& sceneCamera() { return m_sceneCamera; }
    const SceneCamera& sceneCamera() const { return m_sceneCamera; }
    EarthGlobe& earth() { return m_earth; }
    SkyLayers& skyLayers() { return m_skyLayers; }
    const SkyLayers& skyLayers() const { return m_skyLayers; }
    UserLines& userLines() { return m_userLines; }
    const SearchStatus& status() const { return m_status; }
    SearchMarker& marker() { return m_marker; }
    const SearchTrack& track() const { return m_track; }
    HelpOverlay& help() { return m_help; }
    const ObjectCard& card() const { return m_card; }
    SkyNames& names() { return m_names; }
    const SkyNames& names() const { return m_names; }
    // The switches on now, and all of them set at once.
    int features() const { return featureFlags; }
    void setFeatures(int flags) { featureFlags = flags; }
    // The project's logo at the upper left; null before the scene is initialised.
    const TexturedHUDParallelogram* logo() const { return m_logo.get(); }
    // Where every head-up element stands, made at every resize.
    const HudLayout& layout() const { return m_layout; }
    // The display's scale the layout is made for in place of the system's (tests, measurements);
    // 0 goes back to the system's. Takes effect at the next resize.
    void setDisplayScale(GLfloat scale) { m_displayScaleOverride = scale; }
    // The right end of the head-up columns and the top of the user lines, in head-up units.
    GLfloat hudRight() const { return m_layout.right(); }
    GLfloat hudTop() const { return m_layout.top(); }
    GLfloat hudWidth() const { return m_layout.width(); }
    // The fonts: the text font (the panels, the help), the header font (the
    // clock) and the gravity scene's logo fonts; closed before the scene is initialised.
    MemoryFont& textFont() { return m_fonts.text(); }
    // The volunteer's lines' own font, at the head-up scale's resolution once they are built.
    MemoryFont& linesFont() { return m_fonts.lines(); }
    MemoryFont& headerFont() { return m_fonts.header(); }
    MemoryFont& logoFont(int which) { return m_fonts.logo(which); }
    const Resource* fontResource() const { return m_fonts.resource(); }

protected:
    // Refreshes the client data and rebuilds the four user texts.
    void refreshLocalBOINCInformation() override;
    virtual void renderLogo() = 0;
    virtual void renderSearchInformation() = 0;
    virtual void renderAdditionalObservatories();
    // The head-up parts shown now, as rectangles in head-up units (x, y of the lower left corner,
    // width, height), at most `room` of them into `out`; the sky's names keep clear of them. The
    // search scenes add their own parts to the scene's (the logo, the volunteer's lines, the help
    // while it is shown).
    virtual std::size_t hudRectangles(SkyNames::Rectangle* out, std::size_t room) const;
    // The rectangle a head-up quad covers (its offsets may point down or left).
    static SkyNames::Rectangle quadRectangle(const TexturedHUDParallelogram& quad);

    void rotateSphere(int relativeRotation, int relativeElevation);
    void zoomSphere(int relativeZoom);
    void configTransformMatrices();

    // Builds the project's logo (once) and places it.
    void make_logo();
    // Moves the logo to its place in the layout; no GL call.
    void placeLogo();

    // Shared by the search scenes, once per update: takes note of the status text just read
    // (`decoded`: it matched the format; `plausible`: the decoder's values are finite and in
    // range) and rebuilds the status's state line. An implausible status is reported once per text.
    // True when the values may be shown. No GL call.
    bool noteStatus(const char* logSource, bool decoded, bool plausible);
    // Seconds on a monotonic clock; the tests' scenes set it by hand.
    virtual double statusClock() const;
    // The clock of render() and nextChangeTime() (seconds since 1970), read when the pointer
    // moves; the tests' scenes set it by hand.
    virtual double pointerClock() const;
    // Draws the card of what the pointer rests on (the search scenes: over their panels, under
    // the help).
    void drawCard(double timeOfDay);
    // Asks for a frame when the panel's lines changed and it is shown.
    void requestFrameOnPanelChange(const HUDTextPanel& panel);

    // Shared by the search scenes: takes a new sky position (degrees) into the status; the marker
    // moves at the next frame where it changed.
    void updateSearchPosition(double rightAscension, double declination);
    // The fraction of the task done with the same status, for the marker's card.
    void updateSearchProgress(double fraction);
    // A head-up image's texture: bytes per texel, edge-clamped, no mipmaps.
    static RenderTask::texture_buffer_group hudTexture(const GLvoid* pixels, GLuint bytes, GLsizei width,
                                                       GLsizei height, GLenum format);

public:
    // `label` followed by the CPU time as hours:minutes:seconds, each at least two digits.
    static constexpr auto cpuTimeLine = &HUDText::cpuTimeText;
    // The geometry behind the layers (the parts'), under the names the scene's readers know.
    static constexpr auto starVertices = &SkyLayers::starVertices;
    static constexpr auto constellationVertices = &SkyLayers::constellationVertices;
    static constexpr auto catalogueVertices = &SkyLayers::catalogueVertices;
    static constexpr auto gridGeometry = &SkyLayers::gridGeometry;
    static constexpr auto earthGeometry = &EarthGlobe::earthGeometry;
    static constexpr auto earthLevelIndices = &EarthGlobe::earthLevelIndices;
    static constexpr auto earthLevelIndexCount = &EarthGlobe::earthLevelIndexCount;
    static constexpr auto observatoryVertices = &EarthGlobe::observatoryVertices;
    static constexpr auto sphVertex3D = &SkySphere::sphVertex3D;

protected:
    // The panels' text and header fonts at their scale (SceneFonts'): the base fonts at 1.
    TTF_Font* hudTextFont() const { return m_fonts.hudText(); }
    TTF_Font* hudHeaderFont() const { return m_fonts.hudHeader(); }
    // After a resize (and once the fonts are open): where the layout gives the panels a new text
    // scale, opens the fonts at it and renders the panels' texts again (rescalePanels). No GL
    // call; rare, as a resize is.
    void scaleHudTexts();
    // Gives every head-up text panel `scale` and sets its texts again in hudTextFont() and
    // hudHeaderFont(); the search scenes add their panels. No GL call.
    virtual void rescalePanels(GLfloat scale);

    // The camera, declared before everything that draws under its matrices; the layer table's
    // drawings; the Earth's mesh level and turn.
    SceneCamera m_sceneCamera;
    SkyLayers m_skyLayers{m_sceneCamera.skyMatrix(), m_sceneCamera.earthMatrix()};
    EarthGlobe m_earth;
    // Set at start, read by no drawing: kept as part of the scene's state, not dead code to remove.
    double m_ObservatoryDrawTimeLocal = 0;
    // The font resource and every font opened from it. Declared before everything that renders
    // with them, so closed after it. The logo fonts are the gravity scene's.
    SceneFonts m_fonts;
    // The volunteer's lines, in the lines font with the fallback fonts.
    UserLines m_userLines{m_sceneCamera.orthographicMatrix()};
    // The keys and the mouse, shown and hidden by F1 (or ?); the search scenes draw it last.
    HelpOverlay m_help{m_sceneCamera.orthographicMatrix()};
    // The head-up display's coordinates: the window's pixels over its scale (the window's size at
    // the reference height); the orthographic matrix maps them onto the whole window. The window's
    // size, the scale and the head-up size are read from it.
    HudLayout m_layout;
    GLfloat m_displayScaleOverride = 0.0f;
    GLfloat m_skyLineWidth = DEFAULT_LINE_WIDTH;
    GLfloat m_skyPointSize = DEFAULT_POINT_SIZE;
    // Checks and fits the head-up texts; remembers which implausible values it has reported.
    HUDText m_HUDText;
    SearchStatus m_status;
    SearchMarker m_marker;
    ObjectCard m_card{m_sceneCamera.orthographicMatrix()};
    // A left button held, and whether the pointer has moved since it went down (a drag).
    bool m_leftPressed = false;
    int m_leftMoved = 0;
    // Where the marker has been since the start, drawn just under it.
    SearchTrack m_track;
    // The names on the sky, drawn after the marker and before the head-up parts.
    SkyNames m_names{m_sceneCamera.orthographicMatrix()};
    std::unique_ptr<TexturedHUDParallelogram> m_logo;
    int featureFlags = 0;

private:
    // The GL state every frame draws with: depth test, blending, point and line sizes.
    void configureDrawingState();
    // The sky's line width and point size for the layout's scale, within the driver's ranges.
    void applySkyScale();
};
