// The sky scene engine: the celestial sphere with its catalogue layers, the turning Earth with
// its observatories, the camera with its optional roll, and the head-up logo and user texts.
// Abstract: the search-specific scenes supply the BOINC refresh and their own head-up parts.
// Every GL operation needs the scene's GL context current.
#pragma once

#include "AbstractGraphicsEngine.h"
#include "AttributeInputAdapter.h"
#include "RenderTask.h"

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/glm.hpp>

#include <initializer_list>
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

    // Bit flags of the layers and switches, with the key that toggles each.
    enum Features {
        AXES = 1,
        CONSTELLATIONS = 2,
        GAMMAS = 4,
        GRID = 8,
        LOGO = 16,
        MARKER = 32,
        OBSERVATORIES = 64,
        PULSARS = 128,
        SEARCHINFO = 256,
        SNRS = 512,
        STARS = 1024,
        XRAYS = 2048,
        EARTH = 4096,
        ROLL_STOP = 8192
    };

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
    // How far the picture may lag behind the Earth's turn, in pixels, before it is drawn again.
    static constexpr double EARTH_TURN_VISIBLE_PIXELS = 0.5;
    static constexpr GLboolean TTF_FREE_SOURCE = 0;
    static constexpr GLuint TTF_FONT_LOAD_HEADER_POINT_SIZE = 13;
    static constexpr GLuint TTF_FONT_LOAD_TEXT_POINT_SIZE = 11;
    static constexpr GLfloat PERSPECTIVE_NEAR_FRUSTUM_DISTANCE = 0.1f;
    static constexpr GLfloat PERSPECTIVE_FAR_FRUSTUM_DISTANCE = 100.0f;
    static constexpr GLfloat FARTHEST_VIEWPOINT = 20.0f;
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
    // Distance of the head-up elements from the window's edges, in pixels.
    static constexpr GLfloat HUD_MARGIN = 10.0f;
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

    // Scene coordinates of (right ascension, declination) in degrees at that radius.
    glm::vec3 sphVertex3D(GLfloat RAdeg, GLfloat DEdeg, GLfloat radius) const;
    glm::vec3 sphVertex(GLfloat RAdeg, GLfloat DEdeg) const;
    // Right ascension of Greenwich's zenith in degrees at `T` seconds since 1970 (not reduced).
    double RAofZenithGreenwich(double T) const;
    // The same reduced to [0, 360) before it becomes a float, so that the float's steps stay far
    // below what a pixel shows (near 10,000 degrees they would be 0.001 degrees).
    GLfloat earthTurnDegrees(double T) const;

    void make_stars();
    void make_constellations();
    void make_pulsars();
    void make_snrs();
    void make_gammas();
    void make_globe_mesh_lat_long();
    void make_axes();
    void make_search_marker(GLfloat RAdeg, GLfloat DEdeg, GLfloat size);
    void make_globe_mesh_texture();
    void make_observatories();
    void make_local_geode_axes(GLfloat latitude, GLfloat longitude, glm::vec3 color, GLfloat vertex_data[],
                               GLuint array_offset);
    void make_local_arms(GLfloat latitude, GLfloat longitude, GLfloat x_arm_azimuth, GLfloat y_arm_azimuth,
                         glm::vec3 color, GLfloat vertex_data[], GLuint array_offset);
    void make_logo();
    void make_user_info();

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
    // True when `value` is a finite number within [low, high].
    static bool inRange(double value, double low, double high);
    // The pairs of marker vertices in marker units, rings of radius 1 with a cross-hair outside.
    static void searchMarkerVertices(std::vector<glm::vec3>& vertices);

    // Shared by the search scenes: takes a new sky position (degrees) into the scene and
    // rebuilds the position lines ("Ascension: ... deg") only for a value that changed.
    void updateSearchPosition(double rightAscension, double declination, std::string& rightAscensionLine,
                              std::string& declinationLine);
    // `label` followed by the CPU time as hours:minutes:seconds, each at least two digits.
    static std::string cpuTimeLine(const std::string& label, double totalSeconds);
    // A head-up image's texture: bytes per texel, edge-clamped, no mipmaps.
    static RenderTask::texture_buffer_group hudTexture(const GLvoid* pixels, GLuint bytes, GLsizei width,
                                                       GLsizei height, GLenum format);
    // `label` followed by the fraction as a percentage with two decimals and " %".
    static std::string percentLine(const std::string& label, double fraction);

    // The geometry behind the layers, kept apart from the GL upload so that it can be checked.
    // Each appends to or replaces the contents of its output arrays.
    void starVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) const;
    void constellationVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) const;
    void catalogueVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) const;
    void gridGeometry(std::vector<glm::vec3>& vertices, std::vector<GLuint>& indices) const;
    // `bump` holds EARTHBUMP_WIDTH x EARTHBUMP_HEIGHT relief bytes, first row at the north pole.
    void earthGeometry(const unsigned char* bump, std::vector<GLfloat>& vertices, std::vector<GLuint>& indices) const;
    void observatoryVertices(std::vector<GLfloat>& vertices);

    // The shader pair of a layer, read from the store (the smoothing pair for a software renderer).
    RenderTask::shader_group shaderPair(const char* operation, const std::string& vertexShader,
                                        const std::string& fragmentShader = SHADER_PASS_COLOR3);
    // Records the attributes, the camera and size uniforms every sky layer reads (and the colour
    // where the layer has one), then acquires the task.
    void acquireLayer(RenderTask& task, std::initializer_list<AttributeInputAdapter::attribute_spec> attributes,
                      glm::mat4* camera, GLfloat* size, glm::vec3* color = nullptr);
    // Replaces `task` by a layer of plain positions drawn with one colour and one size uniform,
    // under the sky's camera or the given one (the head-up matrix, for instance).
    void makeColouredLayer(RenderTask*& task, const char* operation, const std::string& vertexShader,
                           const std::vector<glm::vec3>& vertices, glm::vec3* color, GLfloat* size,
                           glm::mat4* camera = nullptr, const char* fragmentShader = SHADER_PASS_COLOR3);

    // Opens the font resource at that size over a new memory stream (the font does not close
    // it); a failure ends the process with a line of `logSource`'s initialisation.
    TTF_Font* openFont(GLuint pointSize, const char* failure, SDL_RWops*& stream, const char* logSource);

    // Set at start, read by no drawing: kept as part of the scene's state, not dead code to remove.
    double m_ObservatoryDrawTimeLocal = 0;
    const Resource* m_FontResource = nullptr;
    Resource* m_vertex_shader_resource = nullptr;
    Resource* m_fragment_shader_resource = nullptr;
    TTF_Font* m_FontLogo1 = nullptr;
    TTF_Font* m_FontLogo2 = nullptr;
    TTF_Font* m_FontHeader = nullptr;
    TTF_Font* m_FontText = nullptr;
    int m_CurrentWidth = 0;
    int m_CurrentHeight = 0;
    GLfloat m_XStartPosLeft = 0;
    GLfloat m_XStartPosRight = 0;
    GLfloat m_YStartPosTop = 0;
    GLfloat m_YOffsetLarge = 0;
    std::string m_UserName;
    std::string m_TeamName;
    std::string m_UserCredit;
    std::string m_UserRACredit;
    // No position yet: the first status counts as a change.
    double m_CurrentRightAscension = -1.0;
    double m_CurrentDeclination = -1.0;
    bool m_RefreshSearchMarker = true;
    StatusState m_StatusState = STATUS_WAITING;
    // The one line the panels show in place of the numbers while not STATUS_CURRENT.
    std::string m_StatusLine = "Waiting for the science application\u2026";
    // The search marker: built once, moved by its model matrix; cyan, which no catalogue layer
    // uses, and dimmed while the status is stale.
    RenderTask* m_render_task_marker = nullptr;
    GLuint m_marker_vertices = 0;
    glm::mat4 m_marker_model{1.0f};
    glm::mat4 m_marker_camera{1.0f};
    glm::vec3 m_marker_color{0.0f, 1.0f, 1.0f};
    GLfloat m_marker_line_width = 1;
    TexturedHUDParallelogram* m_logo = nullptr;
    TexturedHUDParallelogram* m_user_info = nullptr;
    TexturedHUDParallelogram* m_team_info = nullptr;
    TexturedHUDParallelogram* m_total_info = nullptr;
    TexturedHUDParallelogram* m_RAC_info = nullptr;
    GLuint m_framecount = 0;
    RenderTask* m_render_task_cons = nullptr;
    RenderTask* m_render_task_gammas = nullptr;
    RenderTask* m_render_task_globe = nullptr;
    RenderTask* m_render_task_earth = nullptr;
    RenderTask* m_render_task_psr = nullptr;
    RenderTask* m_render_task_snr = nullptr;
    RenderTask* m_render_task_star = nullptr;
    RenderTask* m_render_task_axes = nullptr;
    RenderTask* m_render_task_arms = nullptr;
    glm::vec3 m_axes_color{1.0f, 0.0f, 0.0f};
    glm::vec3 m_geode_axes_color{0.5f, 0.5f, 1.0f};
    glm::vec3 m_arms_color{1.0f, 0.5f, 0.5f};
    glm::vec3 m_gamma_color{0.0f, 1.0f, 0.0f};
    glm::vec3 m_grid_color{0.15f, 0.15f, 0.15f};
    glm::vec3 m_earth_color{1.0f, 1.0f, 0.5f};
    glm::vec3 m_pulsar_color{0.8f, 0.0f, 0.85f};
    glm::vec3 m_star_color{1.0f, 1.0f, 1.0f};
    glm::vec3 m_supernova_color{1.0f, 0.4f, 0.0f};
    glm::vec3 m_constellation_line_color{0.2f, 0.2f, 0.0f};
    GLfloat m_gamma_point_size = 3;
    GLfloat m_globe_point_size = 0.5f;
    GLfloat m_pulsar_point_size = 3;
    GLfloat m_star_point_size = 4;
    GLfloat m_supernova_point_size = 3;
    GLfloat m_constellation_line_width = 1;
    GLfloat m_axes_line_width = 2;
    GLfloat m_geode_line_width = 3;
    GLfloat m_arms_line_width = 5;
    GLuint m_distinct_stars = 0;
    GLuint m_constellation_lines = 0;
    GLuint m_arms_lines = 0;
    GLuint m_geode_lines = 0;
    GLuint m_globe_vertices = 0;
    GLuint m_globe_lines = 0;
    GLuint m_earth_triangles = 0;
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
    // Of the view's fields below only m_viewpt_radius reaches the drawing: the others (start values,
    // and the elevation and rotation that the right-button drag moves) are kept as the scene's
    // state for a view that will use them; they are not dead code to remove.
    GLfloat m_viewpt_azimuth = 30;
    GLfloat m_viewpt_elev = 23.6f;
    GLfloat m_viewpt_radius = 10.5f;
    GLfloat wobble_amp = 37;
    GLfloat wobble_period = 17;
    GLfloat zoom_amp = 0;
    GLfloat zoom_period = 29;
    GLfloat m_rotation_offset = 0;
    GLfloat rotation_speed = 180;

private:
    // A resource by name, from the factory of the running `initialize` or a short-lived one;
    // a missing one ends the process (the store always holds the scene's resources).
    const Resource* takeResource(const std::string& identifier, const char* operation);
    // Image bytes for the GL, read in the store itself (never copied, valid for the whole run),
    // and their number; a missing resource ends the process, as in `takeResource`.
    const unsigned char* storeResource(const std::string& identifier, std::size_t& size, const char* operation);
    // The Earth's draw, back faces culled.
    void renderEarth();
    // A coloured layer of a catalogue's (right ascension, declination) rows on the sphere.
    void makeCatalogueLayer(RenderTask*& task, const char* operation, const std::string& vertexShader,
                            const float (*rows)[2], GLuint count, glm::vec3* color, GLfloat* size);
    // The northward tangent at (latitude, longitude), of length `r`.
    glm::vec3 localNorth(GLfloat latitude, GLfloat longitude, GLfloat r) const;
    void deleteHUD();
    // The GL state every frame draws with: depth test, blending, point and line sizes.
    void configureDrawingState();
    // Moves the marker where a new position calls for it, and draws it bright while the status
    // is current, dimmed while it is stale; not before a status came.
    void drawSearchMarker();

    // The status text last taken as new and when, and the last one reported as implausible.
    std::string m_LastStatusText;
    double m_LastStatusTime = 0;
    std::string m_RejectedStatusText;

    // The factory shared by the builders while `initialize` runs; null otherwise.
    ResourceFactory* m_resources = nullptr;
    // The memory streams the header and text fonts read from; closed after their fonts.
    SDL_RWops* m_FontHeaderStream = nullptr;
    SDL_RWops* m_FontTextStream = nullptr;
    // Tightly packed RGBA rows of the four user texts, read when each first draws.
    std::vector<unsigned char> m_text_pixels[4];
    bool m_cull_closed_meshes = true;
    // A software renderer: points and the Earth's rim are smoothed in their shaders.
    bool m_smooth_in_shaders = false;
    // render()'s time of the last frame that drew the Earth's turn.
    double m_earth_drawn_at = 0;
};
