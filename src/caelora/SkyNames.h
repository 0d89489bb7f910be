// The names on the sky: the constellations' names at their figures' label points, the names of
// the figures' bright stars, and the names of the pulsars, remnants and gamma-ray pulsars near the
// pointer; each a switch of the layer table (its key, its colour). All of them come from one
// SkyLabelAtlas: whole names, and for the catalogues' designations (thousands of them) the
// characters they are written with, put side by side. Only the side of the sphere that faces the
// camera is named, faded towards its limb, and no name is drawn over a head-up part. Building
// needs SDL_ttf; drawing needs the scene's GL context; no frame allocates.
#pragma once

#include "SkyLabelAtlas.h"

#include <GL/glew.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <vector>

class SceneCamera;

class SkyNames {
public:
    // The names' size at the head-up scale 1, in points (pixels of the head-up units).
    static constexpr int LABEL_POINT_SIZE = 11;
    // The figures' stars named: those at least this bright (visual magnitude).
    static constexpr float STAR_NAME_MAGNITUDE = 2.0f;
    // A star's name starts this far right of the star, in head-up units.
    static constexpr GLfloat STAR_NAME_OFFSET = 5.0f;
    // The objects named near the pointer: within this distance of it (head-up units), the
    // nearest first, at most POINTER_NAMES of them, each this far right of its object.
    static constexpr GLfloat POINTER_RADIUS = 12.0f;
    static constexpr std::size_t POINTER_NAMES = 4;
    static constexpr GLfloat POINTER_NAME_OFFSET = 6.0f;
    // The dark outline drawn round each of them: its shadows (a pixel away diagonally), their alpha.
    static constexpr std::size_t OUTLINE_SHADOWS = 4;
    static constexpr GLfloat SHADOW_ALPHA = 0.9f;
    // The longest name near the pointer, in characters (a designation is put together from them).
    static constexpr std::size_t POINTER_NAME_CHARACTERS = 24;
    // The head-up parts kept clear of names, at most.
    static constexpr std::size_t HUD_RECTANGLES = 8;
    // The sky's names are a little transparent, so that what they cross still shows.
    static constexpr GLfloat NAME_ALPHA = 0.85f;

    // What a name near the pointer names.
    enum Kind { PULSAR, REMNANT, GAMMA };
    struct NearObject {
        Kind kind = PULSAR;
        GLuint row = 0;       // in the kind's catalogue
        GLfloat distance = 0; // from the pointer, head-up units
    };
    // A rectangle of the head-up display: x, y of its lower left corner, width, height (units).
    using Rectangle = glm::vec4;

    // Drawn under `hudCamera` (the scene's orthographic matrix, head-up units over the whole
    // window; it must outlive the names). No GL call.
    explicit SkyNames(const glm::mat4* hudCamera);
    ~SkyNames();
    SkyNames(const SkyNames&) = delete;
    SkyNames& operator=(const SkyNames&) = delete;

    // Renders every name into the atlas with the font of `size` bytes at `data` (which must outlive
    // the call only), at the head-up scale `hudScale`: a texel per pixel. Again only when the scale
    // changes (rebuild()). No GL call; the next draw uploads.
    void build(const unsigned char* data, std::size_t size, GLfloat hudScale);
    bool built() const { return m_built; }
    GLfloat builtScale() const { return m_scale; }
    // The head-up parts shown now; names that would cross them are left out. No allocation.
    void setHudRectangles(const Rectangle* rectangles, std::size_t count);
    // The pointer at `position` (head-up units, origin at the lower left), or gone from the window;
    // the objects near it are found again under the camera's last frame, among the layers of
    // `features` that are on. True when they changed (a frame shows it). No allocation.
    bool pointAt(glm::vec2 position, bool inside, const SceneCamera& camera, glm::vec2 hudSize, int features);
    // The frame's names of the layers on in `features` under the camera's frame, in a head-up
    // area of `hudSize` units, in one draw call (none when nothing is named). No allocation.
    void draw(const SceneCamera& camera, glm::vec2 hudSize, int features);
    // Frees the GL objects; safe twice and without a context.
    void release() { m_atlas.release(); }

    // The objects named near the pointer now, the nearest first.
    std::size_t nearCount() const { return m_nearCount; }
    const NearObject& nearObject(std::size_t index) const { return m_near[index]; }
    // The name shown for an object near the pointer: its common name, else its designation.
    static const char* nearName(const NearObject& object);
    // The scene position of a catalogue object, of a constellation's label point, of a named star.
    static glm::vec3 objectPosition(Kind kind, GLuint row);
    static glm::vec3 constellationPoint(GLuint constellation);
    // The atlas's label of constellation `constellation`'s name, and of the bright star names
    // (star_names rows, in the order of their labels).
    static std::size_t constellationLabel(GLuint constellation) { return constellation; }
    const std::vector<GLuint>& brightStars() const { return m_brightStars; }
    std::size_t starLabel(std::size_t brightStar) const { return m_firstStarLabel + brightStar; }
    const SkyLabelAtlas& atlas() const { return m_atlas; }
    // The labels drawn by the last frame, and whether a name of it covers `point` (head-up units).
    std::size_t drawnCount() const { return m_atlas.count(); }
    bool covers(glm::vec2 point) const;

private:
    // Adds label `label` at `anchor` unless its quad is outside the window or crosses a head-up
    // part; its quad's rectangle in `box`. True when added.
    bool place(std::size_t label, glm::vec2 anchor, glm::vec4 colour, glm::vec2 pivot, glm::vec2 offset,
               glm::vec2 hudSize, Rectangle* box = nullptr);
    bool clear(const Rectangle& box, glm::vec2 hudSize) const;
    // The width of an object's name near the pointer, in head-up units (its whole label, or the
    // sum of its characters).
    GLfloat nameWidth(const NearObject& object) const;
    // Adds an object's name from `corner` (its lower left); false when it could not be drawn.
    bool addNearName(const NearObject& object, glm::vec2 corner, glm::vec4 colour);
    void findNear(const SceneCamera& camera, glm::vec2 hudSize, int features);
    // The names of the objects near the pointer, each clear of those placed before it.
    void placePointerNames(const SceneCamera& camera, glm::vec2 hudSize, int features);
    // Every text of the atlas, in the order the labels' indices take.
    void collectTexts(std::vector<std::string>& texts);

    SkyLabelAtlas m_atlas;
    bool m_built = false;
    GLfloat m_scale = 1.0f;
    GLfloat m_lineHeight = 0;
    // The scene points of the constellations' label points and of the bright stars.
    std::vector<glm::vec3> m_constellationPoints;
    std::vector<GLuint> m_brightStars;
    std::vector<glm::vec3> m_starPoints;
    std::size_t m_firstStarLabel = 0;
    // The scene points of the catalogues' objects, by kind.
    std::vector<glm::vec3> m_objects[3];
    // The label of an object's common name, by kind; -1 where it has none.
    std::vector<int> m_commonLabels[3];
    // The label of each character a designation is written with; -1 for none.
    std::array<int, 128> m_characterLabels{};

    // The rectangles of the names the last frame drew (room for all at build: no frame grows it).
    std::vector<Rectangle> m_drawn;
    std::array<Rectangle, HUD_RECTANGLES> m_hud{};
    std::size_t m_hudCount = 0;

    glm::vec2 m_pointer{0.0f};
    bool m_pointerInside = false;
    // The sky's matrix and the features the objects near the pointer were found under.
    glm::mat4 m_nearCamera{0.0f};
    int m_nearFeatures = -1;
    std::array<NearObject, POINTER_NAMES> m_near{};
    std::size_t m_nearCount = 0;
};
