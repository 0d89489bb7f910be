// The volunteer's lines; see UserLines.h.
#include "UserLines.h"

#include "ErrorHandler.h"
#include "HUDText.h"
#include "RenderTask.h"
#include "TexturedHUDParallelogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const LINE_NAMES[UserLines::LINE_COUNT] = {"user", "team", "total", "RAC"};

// `text` cut to `width` pixels as the fonts that draw it measure it. A window too narrow for
// even an ellipsis shows the text as it is: there is no column to keep to.
std::string fittedLine(const std::string& text, GLfloat width, TextRenderer& fonts) {
    const std::string fitted = HUDText::fit(text, static_cast<int>(std::max(0.0f, width)), fonts);
    return fitted.empty() ? text : fitted;
}

} // namespace

UserLines::UserLines(const glm::mat4* camera) : m_camera(camera) {}

UserLines::~UserLines() = default;

void UserLines::setFont(TTF_Font* font, int pointSize) {
    m_font = font;
    m_pointSize = pointSize;
    if(font != nullptr && m_renderer.mainFont() != font) m_renderer.open(font, pointSize);
}

void UserLines::place(GLfloat right, GLfloat top, GLfloat column, GLfloat hudScale) {
    m_right = right;
    m_top = top;
    m_column = column;
    m_hudScale = hudScale;
    arrange();
}

bool UserLines::setText(std::size_t line, const std::string& text) {
    if(m_texts[line] == text) return false;
    m_texts[line] = text;
    // The lines follow the init data: a line is rendered again only when its text changed (none
    // before the first build).
    if(built()) render(line);
    return true;
}

void UserLines::build() {
    for(std::size_t line = 0; line < LINE_COUNT; ++line) render(line);
}

void UserLines::draw() {
    for(const std::unique_ptr<TexturedHUDParallelogram>& quad : m_quads) {
        if(quad) quad->utilise();
    }
}

void UserLines::render(std::size_t line) {
    ++m_builds;
    const SDL_Color white = {255, 255, 255, 255};
    // Rendered at the head-up scale's size, so that a tall window gets sharp texts, and drawn at
    // the base size in head-up units; the fonts go back to the base size at once. Names are
    // UTF-8 in BOINC's data, in any script.
    const int base = m_pointSize;
    const int size = std::max(base, static_cast<int>(std::lround(static_cast<GLfloat>(base) * m_hudScale)));
    if(m_font && size != base) m_renderer.setSize(size);
    const std::string shown = fittedLine(
        m_texts[line], m_column * static_cast<GLfloat>(size) / (SCALE * static_cast<GLfloat>(base)), m_renderer);
    SDL_Surface* surface = m_font ? m_renderer.render(shown, white) : nullptr;
    if(m_font && size != base) m_renderer.setSize(base);
    if(surface == nullptr) {
        // The lines log under the scene's name, as they did inside it.
        ErrorHandler::record(std::string("Caelora::make_user() : can't make SDL_Surface for ") + LINE_NAMES[line] + "!",
                             ErrorHandler::FATAL);
    }

    // The surface's rows are padded: pack them tightly, as the texture upload reads them.
    const int w = surface->w;
    const int h = surface->h;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<unsigned char>& pixels = m_pixels[line];
    pixels.assign(rowBytes * static_cast<size_t>(h), 0);
    SDL_LockSurface(surface);
    for(int y = 0; y < h; ++y) {
        std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y),
                    static_cast<const unsigned char*>(surface->pixels) + static_cast<size_t>(surface->pitch) * y,
                    rowBytes);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);

    m_sizes[line] = glm::vec2(static_cast<GLfloat>(w), static_cast<GLfloat>(h)) *
                    (static_cast<GLfloat>(base) / static_cast<GLfloat>(size));
    const RenderTask::texture_buffer_group texture = {pixels.data(),
                                                      static_cast<GLuint>(pixels.size()),
                                                      w,
                                                      h,
                                                      GL_RGBA,
                                                      GL_UNSIGNED_BYTE,
                                                      GL_CLAMP_TO_EDGE,
                                                      GL_CLAMP_TO_EDGE,
                                                      false};
    if(m_quads[line]) {
        m_quads[line]->replaceTexture(texture);
    } else {
        m_quads[line] = std::make_unique<TexturedHUDParallelogram>(glm::vec2(0.0f), glm::vec2(1.0f, 0.0f),
                                                                   glm::vec2(0.0f, 1.0f), texture, m_camera);
    }
    arrange();
}

void UserLines::arrange() {
    // Right-aligned; consecutive lines overlap by a tenth of their height.
    GLfloat drop = 0;
    for(std::size_t line = 0; line < LINE_COUNT; ++line) {
        const glm::vec2 size = SCALE * m_sizes[line];
        if(m_quads[line]) {
            m_quads[line]->reshape(glm::vec2(m_right - size.x, m_top - drop), glm::vec2(size.x, 0.0f),
                                   glm::vec2(0.0f, -size.y));
        }
        drop += LINE_DROP * m_sizes[line].y;
    }
}
