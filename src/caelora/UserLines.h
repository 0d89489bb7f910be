// The volunteer's lines at the upper right: user, team, credit and RAC, each rendered in any
// script (a TextRenderer over the scene's text font and the fallback fonts) at the head-up
// scale's font size and drawn at twice the base size, right-aligned below each other. A line
// whose text changes is rendered again into the texture of its quad, which stays: no new render
// task, no shader built again. Rendering needs SDL_ttf; drawing needs the scene's GL context.
#pragma once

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
    // The lines are drawn at this many times their size at the base font size; a line's top
    // stands this many of the previous line's heights below the previous line's top.
    static constexpr GLfloat SCALE = 2.0f;
    static constexpr GLfloat LINE_DROP = 1.8f;

    // Drawn under `camera` (the scene's orthographic matrix, which must outlive the lines); no GL call.
    explicit UserLines(const glm::mat4* camera);
    ~UserLines();
    UserLines(const UserLines&) = delete;
    UserLines& operator=(const UserLines&) = delete;

    // The scene's text font (not owned; null while there is none) at its base `pointSize`; the
    // fallback fonts are opened once, at that size.
    void setFont(TTF_Font* font, int pointSize);
    // The lines' right end and top in head-up units, the width of their column, and the head-up
    // scale they are rendered at; no GL call (a built line moves at its next draw).
    void place(GLfloat right, GLfloat top, GLfloat column, GLfloat hudScale);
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
    // Puts the lines below each other, as high as each was rendered; no GL call.
    void arrange();

    TextRenderer m_renderer;
    TTF_Font* m_font = nullptr;
    int m_pointSize = 0;
    const glm::mat4* m_camera;
    GLfloat m_right = 0;
    GLfloat m_top = 0;
    GLfloat m_column = 0;
    GLfloat m_hudScale = 1.0f;
    std::string m_texts[LINE_COUNT];
    std::unique_ptr<TexturedHUDParallelogram> m_quads[LINE_COUNT];
    std::vector<unsigned char> m_pixels[LINE_COUNT];
    // Each line's size in head-up units at the base font size.
    glm::vec2 m_sizes[LINE_COUNT] = {};
    unsigned m_builds = 0;
};
