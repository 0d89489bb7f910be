// The sky scene engine: the celestial sphere with its catalogue layers, the turning Earth with
// its observatories, the camera with its optional roll, and the head-up logo and user texts.
// Abstract: the search-specific scenes supply the BOINC refresh and their own head-up parts.
// Every GL operation needs the scene's GL context current.
#pragma once

#include "AbstractGraphicsEngine.h"
#include "AttributeInputAdapter.h"
#include "HUDText.h"
#include "HelpOverlay.h"
#include "MemoryFont.h"
#include "RenderTask.h"
#include "RepeatLimiter.h"
#include "TextRenderer.h"
#include "ViewCamera.h"

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

class Resource;
class ResourceFactory;
class HUDTextPanel;
class TexturedHUDParallelogram;

class Caelora : public AbstractGraphicsEngine {
public:
    // One step of the slow roll: `rotation` turned by `angle` (radians) about `axis`, made a
    // rotation again (orthonormal columns) so that rounding cannot grow or shear the sky over
    // days of steps.
    static glm::mat4 rollStep(const glm::mat4& rotation, GLfloat angle, const glm::vec3& axis);

    // The scene's switches, each the bit of the letter key that toggles it (the letter keys are
    // bits already). The names serve the code outside the layer table; a row needs none.
    enum Features {
        AXES = KeyA,
        CONSTELLATIONS = KeyC,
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
    // The layer table, in drawing order.
    static const std::vector<SkyLayer>& layerTable();
    // The table's row for `key`; null when no switch has that key.
    static const SkyLayer* layerOf(KeyBoardKey key);
    // The switches on at start, from the table.
    static int defaultFeatures();
    // The key's letter ('A' for KeyA) and the words of a switch's state at start ("on", "stopped").
    static char keyLetter(KeyBoardKey key);
    static const char* startState(const SkyLayer& layer);

    // What the scene knows of the science application: no status yet, a status that keeps
    // changing, or one that has not changed for longer than STATUS_STALE_SECONDS.
    enum StatusState { STATUS_WAITING, STATUS_CURRENT, STATUS_STALE };

    static constexpr GLfloat DEFAULT_CLEAR_DEPTH = 1.0f;
    static constexpr GLfloat DEFAULT_LINE_WIDTH = 2.0f;
    static constexpr GLfloat DEFAULT_POINT_SIZE = 1.5f;
    // The square a point is drawn in where its shader smooths it (FragmentShader_Point_Smooth's
    // POINT_SPAN): the point and a pixel of soft rim around it.
    static constexpr GLfloat SMOOTH_POINT_SPAN = 3.6f;
    static constexpr GLuint PIXEL_UNPACK_BOUNDARY = 1;
    static constexpr GLfloat SPHERE_RADIUS = 5.0f;
    static constexpr GLfloat EARTH_RADIUS = 1.0f;
    // The highest relief above EARTH_RADIUS (a full relief byte).
    static constexpr GLfloat EARTH_RELIEF_HEIGHT = 0.04f;
    // The length of the observatories' local axes; the zenith axis reaches farthest from the Earth.
    static constexpr GLfloat GEODE_AXIS_LENGTH = 0.1f;
    // The Earth's turn in degrees per second of time, the rate of the sidereal angle below.
    static constexpr double EARTH_TURN_DEGREES_PER_SECOND = 360.0 * 1.002738 / 86400.0;
    // The Earth's mesh levels, made once: every step-th row and column of the full grid, chosen
    // by the disc's radius on screen: a level serves discs below its largest radius, in pixels,
    // where at most 0.35 % of the disc's pixels differ visibly from the full mesh (measured in
    // test_EarthLevels.cpp: 0.34 % at the default zoom for step 4, 0.31 % at 115 pixels for step 2).
    static constexpr std::size_t EARTH_LEVELS = 3;
    static constexpr GLuint EARTH_LEVEL_STEPS[EARTH_LEVELS] = {1, 2, 4};
    static constexpr double EARTH_LEVEL_LARGEST_DISC[EARTH_LEVELS] = {1e9, 120.0, 70.0};
    // How far the picture may lag behind the Earth's turn, in pixels, before it is drawn again.
    static constexpr double EARTH_TURN_VISIBLE_PIXELS = 0.5;
    // The camera's distance from the centre: at start, and its limits; the closest approach keeps
    // half an Earth radius between the camera and the globe.
    static constexpr GLfloat START_VIEWPOINT = 10.5f;
    static constexpr GLfloat CLOSEST_VIEWPOINT = 1.5f * EARTH_RADIUS;
    static constexpr GLfloat FARTHEST_VIEWPOINT = 20.0f;
    static constexpr GLuint TTF_FONT_LOAD_HEADER_POINT_SIZE = 13;
    static constexpr GLuint TTF_FONT_LOAD_TEXT_POINT_SIZE = 11;
    static constexpr GLfloat PERSPECTIVE_NEAR_FRUSTUM_DISTANCE = 0.1f;
    static constexpr GLfloat PERSPECTIVE_FAR_FRUSTUM_DISTANCE = 100.0f;
    static constexpr GLfloat PERSPECTIVE_FOV_DEFAULT = 45.0f;
    static constexpr GLuint GLOBE_LATITUDE_LAYERS = 145;
    static constexpr GLuint GLOBE_LONGITUDE_SLICES = 288;
    static constexpr GLfloat GLOBE_TEXTURE_OFFSET = 180.0f;
    static constexpr GLuint GRID_LATITUDE_LAYERS = 19;
    static constexpr GLuint GRID_LONGITUDE_SLICES = 36;
    static constexpr GLuint VERTICES_PER_TRIANGLE = 3;
    static constexpr GLuint AXES_LINE_LENGTH = 100;
    static constexpr GLuint OBSERVATORY_COUNT = 4;
    static constexpr GLuint GEODE_AXES_PER_OBSERVATORY = 3;
    static constexpr GLuint ARMS_PER_OBSERVATORY = 2;
    static constexpr GLuint COORDS_PER_VERTEX_BARE = 3;
    static constexpr GLuint COORDS_PER_VERTEX_COLOR = 6;
    static constexpr GLuint COORDS_PER_VERTEX_TEXTURE = 5;
    static constexpr GLuint VERTICES_PER_ARM = 2;
    static constexpr GLuint VERTICES_PER_LINE = 2;
    static constexpr GLuint NUMBER_OF_AXES = 3;
    // The search marker: its angular radius in degrees, and the segments of each of its rings.
    static constexpr GLfloat SEARCH_MARKER_SIZE = 2.5f;
    static constexpr GLuint SEARCH_MARKER_RING_SEGMENTS = 36;
    // A status unchanged for longer than this many seconds (a few update periods) is stale.
    static constexpr double STATUS_STALE_SECONDS = 10.0;
    // What a status may hold to be shown: angles in degrees (a right ascension may come
    // unreduced), a fraction done with room for rounding, the CPU seconds of a task (30 years).
    static constexpr double SKY_ANGLE_LIMIT = 720.0;
    static constexpr double DECLINATION_LIMIT = 90.001;
    static constexpr double FRACTION_LIMIT = 1.001;
    static constexpr double CPU_SECONDS_LIMIT = 1e9;
    // Distance of the head-up elements from the window's edges, in head-up units (pixels at the
    // reference height).
    static constexpr GLfloat HUD_MARGIN = 10.0f;
    // The head-up display is laid out for this window height and drawn bigger in a taller one; it
    // needs at least this width (its logos and columns side by side).
    static constexpr GLfloat HUD_REFERENCE_HEIGHT = 768.0f;
    static constexpr GLfloat HUD_MIN_WIDTH = 640.0f;
    // The head-up display's scale in a window of that size on a display of `displayScale` (its
    // DPI over 96): the window's height over the reference height, never below 1 unless the
    // head-up parts would not fit the window's width, times the display's scale.
    static GLfloat hudScale(int width, int height, GLfloat displayScale);
    // The fragment shader of the layers that pass their colour through.
    static constexpr const char* SHADER_PASS_COLOR3 = "FragmentShader_Pass_Color3";
    // The fragment shader of the point layers (the same text, but for a software renderer).
    static constexpr const char* SHADER_POINT = "FragmentShader_Point";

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
    void mouseWheelEvent(int pos) override;
    void keyboardPressEvent(KeyBoardKey keyPressed) override;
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
    // The texture of the dark, slightly transparent panels behind head-up parts (the help, the
    // radio chart): 2 x 2 texels, the smallest texture, of one colour.
    static RenderTask::texture_buffer_group darkPanelTexture();
    // Back faces of the closed meshes (the Earth) are culled, which changes no pixel; off only
    // to compare frames with and without.
    void setFaceCulling(bool on);

    void setFeature(Features feature, bool enable);
    bool isFeature(Features feature) const;

protected:
    // Refreshes the client data and rebuilds the four user texts.
    void refreshLocalBOINCInformation() override;
    virtual void renderLogo() = 0;
    virtual void renderSearchInformation() = 0;
    virtual void renderAdditionalObservatories();

    void rotateSphere(int relativeRotation, int relativeElevation);
    void zoomSphere(int relativeZoom);
    void configTransformMatrices();

    glm::vec3 sphVertex(GLfloat RAdeg, GLfloat DEdeg) const;
    // Right ascension of Greenwich's zenith in degrees at `T` seconds since 1970 (not reduced).
    double RAofZenithGreenwich(double T) const;
    // The same reduced to [0, 360) before it becomes a float, so that the float's steps stay far
    // below what a pixel shows (near 10,000 degrees they would be 0.001 degrees).
    GLfloat earthTurnDegrees(double T) const;

    // The drawing of one row of the layer table; a row with no geometry has none.
    struct LayerDrawing {
        std::unique_ptr<RenderTask> task;
        glm::vec3 colour{0.0f};
        GLfloat pointSize = 0;
        GLuint vertices = 0;
        // Vertices drawn, or indices for an indexed drawing.
        GLsizei count = 0;
    };
    // Builds (again) the drawing of the table's row for `feature`.
    void makeLayer(Features feature);
    const LayerDrawing& layerDrawing(Features feature) const;

    void make_search_marker(GLfloat RAdeg, GLfloat DEdeg, GLfloat size);
    void make_logo();
    void make_user_info();
    // User line `line` (0 user, 1 team, 2 credit, 3 RAC) made again from its text; needs the text font.
    void makeUserLine(int line);
    // Puts the user lines at the upper right below each other, as high as each was rendered; no GL call.
    void placeUserLines();

    // Shared by the search scenes, once per update: takes note of the status text just read
    // (`decoded`: it matched the format; `plausible`: the decoder's values are finite and in
    // range) and rebuilds m_StatusLine. An implausible status is reported once per text.
    // True when the values may be shown. No GL call.
    bool noteStatus(const char* logSource, bool decoded, bool plausible);
    // Seconds on a monotonic clock; the tests' scenes set it by hand.
    virtual double statusClock() const;
    // Draws a search panel of `panelWidth` at the lower right: its `count` number lines at
    // `column` on `baselines` while the status is current, else its line `stateLine` on the
    // first baseline, ending at the margin where it is wider than the column.
    void drawSearchPanel(HUDTextPanel& panel, int panelWidth, GLfloat column, const GLfloat* baselines,
                         std::size_t count, std::size_t stateLine);
    // `text` cut with an ellipsis to what fits from `column` to the right margin in the text font.
    std::string fitToRightMargin(const std::string& text, GLfloat column) const;
    // Renders the panel's `count` number lines (each fitted from `column` to the margin) and its
    // line `stateLine` from m_StatusLine, in the text font; no GL call.
    void setSearchPanelLines(HUDTextPanel& panel, const std::string* const* texts, std::size_t count,
                             std::size_t stateLine, GLfloat column);
    // Asks for a frame when the panel's lines changed and it is shown.
    void requestFrameOnPanelChange(const HUDTextPanel& panel);
    // True when `value` is a finite number within [low, high].
    static bool inRange(double value, double low, double high);
    // The values both search scenes show, in range: degrees (from the science application's
    // radians), a fraction, seconds of one task.
    static bool searchValuesPlausible(double rightAscension, double declination, double fraction, double cpuSeconds);
    // The pairs of marker vertices in marker units, rings of radius 1 with a cross-hair outside.
    static void searchMarkerVertices(std::vector<glm::vec3>& vertices);

    // Shared by the search scenes: takes a new sky position (degrees) into the scene and
    // rebuilds the position lines ("Ascension: ... deg") only for a value that changed.
    void updateSearchPosition(double rightAscension, double declination, std::string& rightAscensionLine,
                              std::string& declinationLine);
    // One of the two: `value` into `current` and `text` ("<label><value> deg") when it changed.
    void updateSearchCoordinate(double value, double& current, const char* label, std::string& text);
    // `label` followed by the CPU time as hours:minutes:seconds, each at least two digits.
    static std::string cpuTimeLine(const std::string& label, double totalSeconds);
    // A head-up image's texture: bytes per texel, edge-clamped, no mipmaps.
    static RenderTask::texture_buffer_group hudTexture(const GLvoid* pixels, GLuint bytes, GLsizei width,
                                                       GLsizei height, GLenum format);
    // `label` followed by the fraction as a percentage with two decimals and " %".
    static std::string percentLine(const std::string& label, double fraction);

public:
    // The geometry behind the layers, kept apart from the GL upload so that it can be checked.
    // Each replaces the contents of its output arrays.
    static void starVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices);
    static void constellationVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices);
    static void catalogueVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices);
    static void gridGeometry(std::vector<glm::vec3>& vertices, std::vector<GLuint>& indices);
    // `bump` holds EARTHBUMP_WIDTH x EARTHBUMP_HEIGHT relief bytes, first row at the north pole.
    static void earthGeometry(const unsigned char* bump, std::vector<GLfloat>& vertices, std::vector<GLuint>& indices);
    // Appends the triangles of the level that takes every `step`-th row and column of the
    // Earth's grid; their number.
    static void earthLevelIndices(GLuint step, std::vector<GLuint>& indices);
    static GLsizei earthLevelIndexCount(GLuint step);
    static void observatoryVertices(std::vector<GLfloat>& vertices);
    // One observatory's three local axes (six coloured vertices) or its two arms (four), written
    // at `vertex_data + array_offset`.
    static void make_local_geode_axes(GLfloat latitude, GLfloat longitude, glm::vec3 color, GLfloat vertex_data[],
                                      GLuint array_offset);
    static void make_local_arms(GLfloat latitude, GLfloat longitude, GLfloat x_arm_azimuth, GLfloat y_arm_azimuth,
                                glm::vec3 color, GLfloat vertex_data[], GLuint array_offset);
    // Scene coordinates of (right ascension, declination) in degrees at that radius.
    static glm::vec3 sphVertex3D(GLfloat RAdeg, GLfloat DEdeg, GLfloat radius);

protected:
    // The shader pair of a layer, read from the store (the smoothing pair for a software renderer).
    RenderTask::shader_group shaderPair(const char* operation, const std::string& vertexShader,
                                        const std::string& fragmentShader = SHADER_PASS_COLOR3);
    // Records the attributes and the camera uniform every sky layer reads, the colour and the
    // point size where the layer has them, then acquires the task.
    void acquireLayer(RenderTask& task, const std::vector<AttributeInputAdapter::attribute_spec>& attributes,
                      glm::mat4* camera, glm::vec3* color = nullptr, GLfloat* size = nullptr);

    // Opens the font resource into `font` at that size unless it is open already; a failure ends
    // the process with a line of `logSource`'s initialisation.
    void openFont(MemoryFont& font, GLuint pointSize, const char* failure, const char* logSource);

    // Set at start, read by no drawing: kept as part of the scene's state, not dead code to remove.
    double m_ObservatoryDrawTimeLocal = 0;
    const Resource* m_FontResource = nullptr;
    // Declared before everything that renders with them, so closed after it. The logo fonts are
    // the gravity scene's.
    MemoryFont m_FontLogo1;
    MemoryFont m_FontLogo2;
    MemoryFont m_FontHeader;
    MemoryFont m_FontText;
    // The user texts in any script: m_FontText with the fallback fonts.
    TextRenderer m_TextRenderer;
    // The keys and the mouse, shown and hidden by F1 (or ?); the search scenes draw it last.
    HelpOverlay m_help{&m_orthographic_projection};
    int m_CurrentWidth = 0;
    int m_CurrentHeight = 0;
    // The head-up display's coordinates: the window's pixels over its scale (the window's size at
    // the reference height); the orthographic matrix maps them onto the whole window.
    GLfloat m_HudScale = 1.0f;
    GLfloat m_HudWidth = 0;
    GLfloat m_HudHeight = 0;
    GLfloat m_XStartPosLeft = 0;
    GLfloat m_XStartPosRight = 0;
    GLfloat m_YStartPosTop = 0;
    GLfloat m_YOffsetLarge = 0;
    std::string m_UserName;
    std::string m_TeamName;
    std::string m_UserCredit;
    std::string m_UserRACredit;
    // Checks and fits the head-up texts; remembers which implausible values it has reported.
    HUDText m_HUDText;
    // No position yet: the first status counts as a change.
    double m_CurrentRightAscension = -1.0;
    double m_CurrentDeclination = -1.0;
    bool m_RefreshSearchMarker = true;
    StatusState m_StatusState = STATUS_WAITING;
    // The one line the panels show in place of the numbers while not STATUS_CURRENT.
    std::string m_StatusLine = "Waiting for the science application\u2026";
    // The search marker: built once, moved by its model matrix; cyan, which no catalogue layer
    // uses, and dimmed while the status is stale.
    std::unique_ptr<RenderTask> m_render_task_marker;
    GLuint m_marker_vertices = 0;
    glm::mat4 m_marker_model{1.0f};
    glm::mat4 m_marker_camera{1.0f};
    glm::vec3 m_marker_color{0.0f, 1.0f, 1.0f};
    std::unique_ptr<TexturedHUDParallelogram> m_logo;
    std::unique_ptr<TexturedHUDParallelogram> m_user_info;
    // How many user lines have been made (a texture each), for the record.
    unsigned m_user_info_builds = 0;
    // Tightly packed RGBA rows of the four user texts (rendered at the head-up scale's font size),
    // read when each first draws.
    std::vector<unsigned char> m_text_pixels[4];
    // Each user line's size in head-up units at the base font size.
    glm::vec2 m_user_line_sizes[4] = {};
    std::unique_ptr<TexturedHUDParallelogram> m_team_info;
    std::unique_ptr<TexturedHUDParallelogram> m_total_info;
    std::unique_ptr<TexturedHUDParallelogram> m_RAC_info;
    GLuint m_framecount = 0;
    // One drawing per row of the layer table, in its order.
    std::vector<LayerDrawing> m_layers;
    glm::mat4 m_orthographic_projection{1.0f};
    glm::mat4 m_perspective_projection{1.0f};
    glm::mat4 m_view{1.0f};
    glm::mat4 m_rotation{1.0f};
    glm::vec3 m_axis{1.0f, 0.0f, 0.0f};
    glm::mat4 m_camera{1.0f};
    glm::mat4 m_view_earth{1.0f};
    glm::mat4 m_camera_earth{1.0f};
    glm::mat4 m_rotation_earth{1.0f};
    int featureFlags = 0;
    GLfloat m_viewpt_fov = PERSPECTIVE_FOV_DEFAULT;
    GLfloat m_aspect = 0;
    // Where the sky is seen from: turned by the left-button drag, zoomed by the wheel and the
    // right-button drag; the start is the view the project's users know (no turn).
    ViewCamera m_view_camera{START_VIEWPOINT, CLOSEST_VIEWPOINT, FARTHEST_VIEWPOINT};
    // The parameters of an automatic wobble and zoom that no drawing uses: kept as the scene's
    // state for a view that will use them; they are not dead code to remove.
    GLfloat wobble_amp = 37;
    GLfloat wobble_period = 17;
    GLfloat zoom_amp = 0;
    GLfloat zoom_period = 29;
    GLfloat rotation_speed = 180;

private:
    // A resource by name, from the factory of the running `initialize` or a short-lived one;
    // a missing one ends the process (the store always holds the scene's resources).
    const Resource* takeResource(const std::string& identifier, const char* operation);
    // The northward tangent at (latitude, longitude), of length `r`.
    static glm::vec3 localNorth(GLfloat latitude, GLfloat longitude, GLfloat r);
    // The table's row index of `feature`; ends the process for a feature no row has.
    static std::size_t layerIndex(Features feature);
    // The drawings of the table in its order, skipping those switched off.
    void renderLayers();
    // The GL state every frame draws with: depth test, blending, point and line sizes.
    void configureDrawingState();
    // Moves the marker where a new position calls for it, and draws it bright while the status
    // is current, dimmed while it is stale; not before a status came.
    void drawSearchMarker();

    // The status text last taken as new and when, and the last one reported as implausible.
    std::string m_LastStatusText;
    double m_LastStatusTime = 0;
    std::string m_RejectedStatusText;
    // A new implausible text at every update (a value that keeps changing) is counted, not
    // written each time.
    RepeatLimiter m_ImplausibleReports;

    // The factory shared by the builders while `initialize` runs; null otherwise.
    ResourceFactory* m_resources = nullptr;
    bool m_cull_closed_meshes = true;
    // A software renderer: points and the Earth's rim are smoothed in their shaders.
    bool m_smooth_in_shaders = false;
    // The index range of the Earth's level drawn now.
    void earthRange(GLsizei& first, GLsizei& count) const;
    // The fixed mesh level, or -1.
    int m_earth_level_fixed = -1;
    // render()'s time of the last frame that drew the Earth's turn.
    double m_earth_drawn_at = 0;
};
