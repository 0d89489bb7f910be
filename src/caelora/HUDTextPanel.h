// A block of head-up text lines in white, drawn as one textured quad at its pixel size. Each
// line is rendered with its font only when its text changes, and the block's fixed-size
// texture is then uploaded again, never rebuilt: drawing costs one quad and no allocation.
#pragma once

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <vector>

class TexturedHUDParallelogram;

class HUDTextPanel {
public:
    // A panel of `lines` lines on a canvas of `width` x `height` pixels, drawn under `camera`
    // (the scene's orthographic matrix, which must outlive the panel); no GL call.
    HUDTextPanel(int width, int height, std::size_t lines, const glm::mat4* camera);
    ~HUDTextPanel();
    HUDTextPanel(const HUDTextPanel&) = delete;
    HUDTextPanel& operator=(const HUDTextPanel&) = delete;

    // Sets line `index`: `text` in `font`, shown or not. A null font or a text the font cannot
    // render leaves the line's text as it was. No GL call; a frame uploads what changed.
    void setLine(std::size_t index, const std::string& text, TTF_Font* font);
    void showLine(std::size_t index, bool shown);
    // The left end of line `index`'s baseline in window pixels (origin at the lower left),
    // rounded to whole pixels so that texels meet pixels. What falls off the canvas is cut.
    void placeLine(std::size_t index, GLfloat x, GLfloat baseline);
    // The canvas's lower left corner in window pixels, rounded; no GL call.
    void place(GLfloat x, GLfloat y);
    // Draws the panel; builds its GL objects at the first draw and uploads a changed canvas.
    // Needs the GL context; allocates nothing after the first draw.
    void draw();

    const std::string& text(std::size_t index) const { return m_lines[index].text; }
    // True when the next draw shows something the last one did not.
    bool changed() const { return m_changed; }
    // The width of line `index`'s text in pixels.
    int width(std::size_t index) const { return m_lines[index].width; }

private:
    struct Line {
        std::string text;
        TTF_Font* font = nullptr;
        bool shown = true;
        int width = 0, height = 0, ascent = 0;
        glm::vec2 baseline{0.0f, 0.0f};
        // width x height RGBA texels, first row at the top of the text.
        std::vector<unsigned char> pixels;
    };
    // Puts every shown line into the canvas.
    void compose();

    int m_width;
    int m_height;
    const glm::mat4* m_camera;
    std::vector<Line> m_lines;
    glm::vec2 m_origin{0.0f, 0.0f};
    // m_width x m_height RGBA texels, first row at the top.
    std::vector<unsigned char> m_canvas;
    bool m_changed = true;
    std::unique_ptr<TexturedHUDParallelogram> m_quad;
};
