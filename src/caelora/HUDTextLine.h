// One line of head-up text in white, drawn at its pixel size with its left end and baseline at
// a window position. Its texture has a fixed size, so that a new text is only uploaded again,
// never rebuilt: changing the text costs a font rendering, drawing it costs no allocation.
#pragma once

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/vec2.hpp>

#include <string>
#include <vector>

class TexturedHUDParallelogram;

class HUDTextLine {
public:
    // The widest text a line holds, in pixels; what is wider is cut at the right.
    static constexpr int CAPACITY_WIDTH = 256;

    HUDTextLine() = default;
    ~HUDTextLine();
    HUDTextLine(const HUDTextLine&) = delete;
    HUDTextLine& operator=(const HUDTextLine&) = delete;

    // Renders `text` in `font` when either differs from what the line holds; true when the
    // line changed. A null font or a text the font cannot render leaves the line as it was.
    // No GL call.
    bool setText(const std::string& text, TTF_Font* font);
    // The left end of the baseline in window pixels (origin at the lower left), rounded to
    // whole pixels so that texels meet pixels; no GL call.
    void place(GLfloat x, GLfloat baseline);
    // Draws the line; builds its GL objects at the first draw and uploads a changed text.
    // Needs the GL context; allocates nothing after the first draw.
    void draw();
    // Forgets the GL objects without a context of their own (the scene is being rebuilt).
    void release();

    const std::string& text() const { return m_text; }
    // The width of the text in pixels (at most CAPACITY_WIDTH).
    int width() const { return m_width; }
    // The lower left corner of the line's box and its height, in window pixels.
    glm::vec2 boxOrigin() const;
    int height() const { return m_height; }

private:
    std::string m_text;
    TTF_Font* m_font = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_ascent = 0;
    glm::vec2 m_baseline{0.0f, 0.0f};
    // CAPACITY_WIDTH x m_height RGBA texels, first row at the top of the text.
    std::vector<unsigned char> m_pixels;
    bool m_upload = false;
    TexturedHUDParallelogram* m_quad = nullptr;
};
