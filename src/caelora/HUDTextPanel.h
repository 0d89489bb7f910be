// A block of head-up text lines in white, drawn as one textured quad. Laid out in head-up units,
// it holds a texel for every window pixel it covers (its scale), so that a tall window gets
// sharp text from fonts opened at that scale. Each line is rendered with its font only when its
// text changes, and the block's texture is then uploaded again, rebuilt only when the scale
// changes: drawing costs one quad and no allocation.
#pragma once

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class TexturedHUDParallelogram;

class HUDTextPanel {
public:
    // A panel of `lines` lines on a canvas of `width` x `height` head-up units, drawn under
    // `camera` (the scene's orthographic matrix, which must outlive the panel); no GL call.
    HUDTextPanel(int width, int height, std::size_t lines, const glm::mat4* camera);
    ~HUDTextPanel();
    HUDTextPanel(const HUDTextPanel&) = delete;
    HUDTextPanel& operator=(const HUDTextPanel&) = delete;

    // Window pixels per head-up unit (1 at first): the canvas gets that many texels per unit.
    // A new scale forgets every line's text, to be set again in fonts of that scale; no GL call.
    void setScale(GLfloat scale);
    // A canvas of `width` x `height` head-up units from the next draw on; the lines stay. No GL call.
    void setSize(int width, int height);
    GLfloat scale() const { return m_scale; }
    // Sets line `index`: `text` in `font` (opened at the panel's scale), shown or not. A null
    // font or a text the font cannot render leaves the line's text as it was. No GL call; a
    // frame uploads what changed.
    void setLine(std::size_t index, const std::string& text, TTF_Font* font);
    // Makes line `index` a filled `width` x `height` rectangle (head-up units, at the panel's
    // scale) of `colour`, a legend's swatch, its lower edge on the line's baseline. No GL call.
    void setSwatch(std::size_t index, GLfloat width, GLfloat height, glm::vec3 colour);
    void showLine(std::size_t index, bool shown);
    // The left end of line `index`'s baseline in head-up units (origin at the lower left),
    // rounded to whole window pixels so that texels meet pixels. What falls off the canvas is cut.
    void placeLine(std::size_t index, GLfloat x, GLfloat baseline);
    // The canvas's lower left corner in head-up units, rounded to whole window pixels; no GL call.
    void place(GLfloat x, GLfloat y);
    // Draws the panel; builds its canvas and GL objects at the first draw at a scale and uploads
    // a changed canvas. Needs the GL context; allocates nothing after that first draw.
    void draw();

    const std::string& text(std::size_t index) const { return m_lines[index].text; }
    // True when the next draw shows something the last one did not.
    bool changed() const { return m_changed; }
    // The width of line `index`'s text in head-up units.
    GLfloat width(std::size_t index) const { return static_cast<GLfloat>(m_lines[index].width) / m_scale; }
    // The canvas's size in texels.
    int texelWidth() const { return m_texelWidth; }
    int texelHeight() const { return m_texelHeight; }

private:
    struct Line {
        std::string text;
        TTF_Font* font = nullptr;
        bool shown = true;
        // In texels.
        int width = 0, height = 0, ascent = 0;
        // In head-up units.
        glm::vec2 baseline{0.0f, 0.0f};
        // width x height RGBA texels, first row at the top of the text.
        std::vector<unsigned char> pixels;
    };
    // Puts every shown line into the canvas.
    void compose();
    // A position in head-up units as whole window pixels.
    int pixel(GLfloat units) const { return static_cast<int>(std::lround(units * m_scale)); }

    // In head-up units, then in texels.
    int m_width;
    int m_height;
    GLfloat m_scale = 1.0f;
    int m_texelWidth;
    int m_texelHeight;
    const glm::mat4* m_camera;
    std::vector<Line> m_lines;
    glm::vec2 m_origin{0.0f, 0.0f};
    // m_texelWidth x m_texelHeight RGBA texels, first row at the top.
    std::vector<unsigned char> m_canvas;
    bool m_changed = true;
    // The scale changed: the texture is made anew at the next draw.
    bool m_resized = false;
    std::unique_ptr<TexturedHUDParallelogram> m_quad;
};
