// The sky scene engine: the celestial sphere with its catalogue layers, the turning Earth with
// its observatories, the camera with its optional roll, and the head-up logo and user texts.
// Abstract: the search-specific scenes supply the BOINC refresh and their own head-up parts.
// Every GL operation needs the scene's GL context current.
#pragma once

#include "AbstractGraphicsEngine.h"

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/glm.hpp>

#include <string>
#include <vector>

class Resource;
class ResourceFactory;
class RenderTask;
class TexturedHUDParallelogram;

class Caelora : public AbstractGraphicsEngine {
public:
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

    static constexpr GLfloat DEFAULT_CLEAR_DEPTH = 1.0f;
    static constexpr GLfloat DEFAULT_LINE_WIDTH = 2.0f;
    static constexpr GLfloat DEFAULT_POINT_SIZE = 1.5f;
    static constexpr GLuint PIXEL_UNPACK_BOUNDARY = 1;
    static constexpr GLfloat SPHERE_RADIUS = 5.0f;
    static constexpr GLfloat EARTH_RADIUS = 1.0f;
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
    GLfloat RAofZenithGreenwich(double T) const;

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

    // Shared by the search scenes: takes a new sky position (degrees) into the scene and
    // rebuilds the position lines ("Ascension: ... deg") only for a value that changed.
    void updateSearchPosition(double rightAscension, double declination, std::string& rightAscensionLine,
                              std::string& declinationLine);
    // `label` followed by the CPU time as hours:minutes:seconds, each at least two digits.
    static std::string cpuTimeLine(const std::string& label, double totalSeconds);

    // The geometry behind the layers, kept apart from the GL upload so that it can be checked.
    // Each appends to or replaces the contents of its output arrays.
    void starVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) const;
    void constellationVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) const;
    void catalogueVertices(const float (*rows)[2], GLuint count, std::vector<glm::vec3>& vertices) const;
    void gridGeometry(std::vector<glm::vec3>& vertices, std::vector<GLuint>& indices) const;
    // `bump` holds EARTHBUMP_WIDTH x EARTHBUMP_HEIGHT relief bytes, first row at the north pole.
    void earthGeometry(const unsigned char* bump, std::vector<GLfloat>& vertices, std::vector<GLuint>& indices) const;
    void observatoryVertices(std::vector<GLfloat>& vertices);

    // Set at start, read by no drawing: kept as part of the scene's state, not dead code to remove.
    double m_ObservatoryDrawTimeLocal;
    const Resource* m_FontResource;
    Resource* m_vertex_shader_resource;
    Resource* m_fragment_shader_resource;
    TTF_Font* m_FontLogo1;
    TTF_Font* m_FontLogo2;
    TTF_Font* m_FontHeader;
    TTF_Font* m_FontText;
    int m_CurrentWidth;
    int m_CurrentHeight;
    GLfloat m_XStartPosLeft;
    GLfloat m_XStartPosRight;
    GLfloat m_YStartPosTop;
    GLfloat m_YOffsetLarge;
    std::string m_UserName;
    std::string m_TeamName;
    std::string m_UserCredit;
    std::string m_UserRACredit;
    double m_CurrentRightAscension;
    double m_CurrentDeclination;
    bool m_RefreshSearchMarker;
    TexturedHUDParallelogram* m_logo;
    TexturedHUDParallelogram* m_user_info;
    TexturedHUDParallelogram* m_team_info;
    TexturedHUDParallelogram* m_total_info;
    TexturedHUDParallelogram* m_RAC_info;
    GLuint m_framecount;
    RenderTask* m_render_task_cons;
    RenderTask* m_render_task_gammas;
    RenderTask* m_render_task_globe;
    RenderTask* m_render_task_earth;
    RenderTask* m_render_task_psr;
    RenderTask* m_render_task_snr;
    RenderTask* m_render_task_star;
    RenderTask* m_render_task_axes;
    RenderTask* m_render_task_arms;
    glm::vec3 m_axes_color;
    glm::vec3 m_geode_axes_color;
    glm::vec3 m_arms_color;
    glm::vec3 m_gamma_color;
    glm::vec3 m_grid_color;
    glm::vec3 m_earth_color;
    glm::vec3 m_pulsar_color;
    glm::vec3 m_star_color;
    glm::vec3 m_supernova_color;
    glm::vec3 m_constellation_line_color;
    GLfloat m_gamma_point_size;
    GLfloat m_globe_point_size;
    GLfloat m_pulsar_point_size;
    GLfloat m_star_point_size;
    GLfloat m_supernova_point_size;
    GLfloat m_constellation_line_width;
    GLfloat m_axes_line_width;
    GLfloat m_geode_line_width;
    GLfloat m_arms_line_width;
    GLuint m_distinct_stars;
    GLuint m_constellation_lines;
    GLuint m_arms_lines;
    GLuint m_geode_lines;
    GLuint m_globe_vertices;
    GLuint m_globe_lines;
    GLuint m_earth_triangles;
    glm::mat4 m_orthographic_projection;
    glm::mat4 m_perspective_projection;
    glm::mat4 m_view;
    glm::mat4 m_rotation;
    glm::vec3 m_axis;
    glm::mat4 m_camera;
    glm::mat4 m_view_earth;
    glm::mat4 m_camera_earth;
    glm::mat4 m_rotation_earth;
    int featureFlags;
    GLfloat m_viewpt_fov;
    GLfloat m_aspect;
    // Of the view's fields below only m_viewpt_radius reaches the drawing: the others (start values,
    // and the elevation and rotation that the right-button drag moves) are kept as the scene's
    // state for a view that will use them; they are not dead code to remove.
    GLfloat m_viewpt_azimuth;
    GLfloat m_viewpt_elev;
    GLfloat m_viewpt_radius;
    GLfloat wobble_amp;
    GLfloat wobble_period;
    GLfloat zoom_amp;
    GLfloat zoom_period;
    GLfloat m_rotation_offset;
    GLfloat rotation_speed;

private:
    // A resource by name, from the factory of the running `initialize` or a short-lived one;
    // a missing one ends the process (the store always holds the scene's resources).
    const Resource* takeResource(const std::string& identifier, const char* operation);
    // A layer of plain positions drawn with one colour and one size uniform.
    RenderTask* makeColouredLayer(const char* operation, const std::string& vertexShader,
                                  const std::vector<glm::vec3>& vertices, const glm::vec3* color,
                                  const GLfloat* size);
    // The northward tangent at (latitude, longitude), of length `r`.
    glm::vec3 localNorth(GLfloat latitude, GLfloat longitude, GLfloat r) const;
    TTF_Font* openFont(GLuint pointSize, const char* failure, SDL_RWops*& stream);
    void deleteHUD();

    // The factory shared by the builders while `initialize` runs; null otherwise.
    ResourceFactory* m_resources;
    // The memory streams the header and text fonts read from; closed after their fonts.
    SDL_RWops* m_FontHeaderStream;
    SDL_RWops* m_FontTextStream;
    // The logo's pixels, read when the logo first draws.
    const Resource* m_logo_resource;
    // Tightly packed RGBA rows of the four user texts, read when each first draws.
    std::vector<unsigned char> m_text_pixels[4];
};
