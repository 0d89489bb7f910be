// Many short texts on the sky (names of constellations, stars, catalogue objects) rendered once
// into one texture atlas, shelf by shelf, and drawn as screen-aligned quads, any subset of them
// at positions the scene projects, each with its own colour and alpha, in one draw call. A frame
// that changes nothing uploads nothing; no frame allocates after the first draw. Building needs
// SDL_ttf (no GL call); drawing needs the GL context current and blending on as the scene sets it
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
#pragma once

#include <GL/glew.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class RenderTask;
class TextRenderer;

class SkyLabelAtlas {
public:
    // The atlas is this wide; it is as tall as its shelves need, in steps of HEIGHT_STEP, at most
    // MAX_HEIGHT (a text that does not fit then is left out, with one line in the log).
    static constexpr int WIDTH = 1024;
    static constexpr int HEIGHT_STEP = 16;
    static constexpr int MAX_HEIGHT = 2048;
    // Empty texels around each label, so that filtering never reaches a neighbour.
    static constexpr int PADDING = 1;
    // Where a label stands against its anchor: the share of its width and height left of and
    // below the anchor.
    static const glm::vec2 CENTRED;
    static const glm::vec2 RIGHT_OF;
    // A label facing the viewer less than this (the cosine between the sphere's outward normal
    // there and the line to the eye) is faded towards the limb, where it is gone.
    static constexpr float LIMB_FADE_FACING = 0.25f;

    // One label's texels in the atlas (x to the right, y down from the top row); empty for a text
    // that rendered to nothing or did not fit.
    struct Rectangle {
        int x = 0, y = 0, width = 0, height = 0;
        bool empty() const { return width <= 0 || height <= 0; }
    };

    // Draws under `camera` (a matrix from the positions given to add() to clip space, the
    // scene's orthographic one; it must outlive the atlas and is read at every draw). No GL call.
    explicit SkyLabelAtlas(const glm::mat4* camera);
    ~SkyLabelAtlas();
    SkyLabelAtlas(const SkyLabelAtlas&) = delete;
    SkyLabelAtlas& operator=(const SkyLabelAtlas&) = delete;

    // Renders `count` texts (UTF-8) with `renderer` at its current size into a new atlas, label i
    // for texts[i], replacing what it held; room for `capacity` labels a frame (at least `count`).
    // No GL call: the next draw uploads. Returns the number of labels that have texels.
    std::size_t build(const char* const* texts, std::size_t count, TextRenderer& renderer, std::size_t capacity = 0);
    std::size_t build(const std::vector<std::string>& texts, TextRenderer& renderer, std::size_t capacity = 0);

    std::size_t size() const { return m_rectangles.size(); }
    const Rectangle& rectangle(std::size_t label) const { return m_rectangles[label]; }
    int height() const { return m_height; }
    // The atlas's texels, one byte of coverage each, row after row from the top.
    const std::vector<unsigned char>& texels() const { return m_texels; }
    // How many scene units a texel spans on the screen (1: one texel per unit).
    void setTexelSize(float units);

    // Starts the frame's set of labels (empty); no GL call, no allocation.
    void clear();
    // Adds label `label` with its quad placed so that `anchor` (in the camera's units) lies at
    // `pivot` of it (CENTRED, RIGHT_OF, or any share), moved by `offset` units, in `colour` (its
    // alpha the label's: a label at alpha 0 or less is left out). False (nothing added) for a
    // label out of range or empty, or when the frame holds its capacity. No GL call, no allocation.
    bool add(std::size_t label, glm::vec2 anchor, glm::vec4 colour, glm::vec2 pivot = CENTRED,
             glm::vec2 offset = glm::vec2(0.0f));
    // The labels added since clear().
    std::size_t count() const { return m_count; }
    // Draws the frame's labels in one call, uploading the atlas at the first draw after a build and
    // the quads only when they changed; the depth test is off for it and restored after. Needs the
    // GL context; nothing to draw costs no GL call.
    void draw();
    // Frees the GL objects; safe twice and without a context when none was made.
    void release();

    // Where `point` (scene coordinates, under `clipFromScene`) appears in a window of `units`
    // (the camera's units, origin at the lower left); false behind the eye.
    static bool project(const glm::mat4& clipFromScene, const glm::vec3& point, glm::vec2 units, glm::vec2& position);
    // The alpha of a label at `point` on a sphere centred at `centre`, both in eye coordinates (the
    // eye at the origin): 1 facing the eye, fading over LIMB_FADE_FACING to 0 at the limb, 0 on
    // the far side.
    static float limbAlpha(const glm::vec3& point, const glm::vec3& centre);

private:
    // Packs the rendered labels into shelves, tallest first; sets the rectangles and the height.
    void pack(const std::vector<int>& widths, const std::vector<int>& heights);
    void makeTask();

    const glm::mat4* m_camera;
    float m_texelSize = 1.0f;
    std::vector<Rectangle> m_rectangles;
    std::vector<unsigned char> m_texels;
    int m_height = 0;
    // Six vertices a label (two triangles): position x, y; texture s, t; colour r, g, b, a.
    std::vector<GLfloat> m_vertices;
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
    // A quad below the count differs from the GL buffer's; the atlas is not uploaded yet.
    bool m_quadsChanged = false;
    bool m_atlasChanged = false;
    std::unique_ptr<RenderTask> m_task;
};
