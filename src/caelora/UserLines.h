// The volunteer's lines at the upper right: user, team, credit and RAC, each rendered in any
// script (a TextRenderer over the lines' own font and the fallback fonts) at the size it is
// shown at, a texel for every window pixel on whole pixels, right-aligned below each other in the
// head-up layout. The fonts are set to a new size only when the head-up scale changes. A line
// whose text changes is rendered again into the texture of its quad, which stays: no new render
// task, no shader built again. Rendering needs SDL_ttf; drawing needs the scene's GL context.
#pragma once

#include "HudLayout.h"
#include "TextRenderer.h"

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TexturedHUDParallelogram;

class UserLines {
public:
    enum Line { USER, TEAM, CREDIT, RAC, LINE_COUNT };
    // The lines' font is this many times the size of the scene's text font; a line's top stands
    // this many of the previous line's heights below the previous line's top.
    static constexpr GLfloat SCALE = 2.0f;
    static constexpr GLfloat LINE_DROP = 0.9f;

    // Drawn under `camera` (the scene's orthographic matrix, which must outlive the lines); no GL call.
    explicit UserLines(const glm::mat4* camera);
    ~UserLines();
    UserLines(const UserLines&) = delete;
    UserLines& operator=(const UserLines&) = delete;

    // The lines' font (not owned, used by nothing else: its size follows the head-up scale; null
    // while there is none), opened at `pointSize` at the library's own resolution; the fallback
    // fonts are opened once, at that size.
    void setFont(TTF_Font* font, int pointSize);
    // Their place and scale in the head-up layout; no GL call (a built line moves at its next
    // draw; build() renders them at a new scale).
    void place(const HudLayout& layout);
    // Line `line`'s text; true when it changed. A built line is rendered again at once.
    bool setText(std::size_t line, const std::string& text);
    // Renders every line (at start and after a resize); a line that cannot be rendered ends the process.
    void build();
    bool built() const { return m_quads[USER] != nullptr; }
    // Draws the built lines.
    void draw();

    const std::string& text(std::size_t line) const { return m_texts[line]; }
    const TexturedHUDParallelogram* quad(std::size_t line) const { return m_quads[line].get(); }
    // Tightly packed RGBA rows of the line as rendered, read by its texture.
    const std::vector<unsigned char>& pixels(std::size_t line) const { return m_pixels[line]; }
    // How many times a line has been rendered, for the record.
    unsigned builds() const { return m_builds; }
    TextRenderer& renderer() { return m_renderer; }

private:
    // Renders line `line` from its text into its texture (a new quad only for the first time).
    void render(std::size_t line);
    // Sets the fonts to the layout's scale where they are at another.
    void scaleFonts();
    // Puts the lines below each other, as high as each was rendered; no GL call.
    void arrange();

    TextRenderer m_renderer;
    TTF_Font* m_font = nullptr;
    int m_pointSize = 0;
    const glm::mat4* m_camera;
    HudLayout m_layout;
    // The resolution the fonts are set to (the library's own, 72 per inch, times the scale).
    unsigned m_dpi = BASE_DPI;
    static constexpr unsigned BASE_DPI = 72;
    std::string m_texts[LINE_COUNT];
    std::unique_ptr<TexturedHUDParallelogram> m_quads[LINE_COUNT];
    std::vector<unsigned char> m_pixels[LINE_COUNT];
    // Each line's size in texels, which are window pixels.
    glm::ivec2 m_sizes[LINE_COUNT] = {};
    unsigned m_builds = 0;
};
