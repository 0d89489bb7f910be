// The volunteer's lines; see UserLines.h.
#include "UserLines.h"

#include "HUDText.h"
#include "RenderTask.h"
#include "SceneLog.h"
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

void UserLines::place(const HudLayout& layout) {
    m_layout = layout;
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

void UserLines::scaleFonts() {
    const unsigned dpi = static_cast<unsigned>(std::max(1L, std::lround(BASE_DPI * m_layout.scale())));
    if(m_font == nullptr || dpi == m_dpi) return;
    m_renderer.setSize(m_pointSize, dpi);
    m_dpi = dpi;
}

void UserLines::render(std::size_t line) {
    ++m_builds;
    const SDL_Color white = {255, 255, 255, 255};
    // Rendered at the size the line is shown at, so that a texel meets a pixel; names are UTF-8 in
    // BOINC's data, in any script.
    scaleFonts();
    const std::string shown =
        fittedLine(m_texts[line], static_cast<GLfloat>(m_layout.pixels(m_layout.userLinesColumn())), m_renderer);
    SDL_Surface* surface = m_font ? m_renderer.render(shown, white) : nullptr;
    if(surface == nullptr) {
        SceneLog::record("make_user", std::string("can't make SDL_Surface for ") + LINE_NAMES[line] + "!",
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

    m_sizes[line] = glm::ivec2(w, h);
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
    // Right-aligned, on whole window pixels; consecutive lines overlap by a tenth of their height.
    const GLfloat scale = m_layout.scale();
    const int right = m_layout.pixels(m_layout.right());
    int top = m_layout.pixels(m_layout.top());
    for(std::size_t line = 0; line < LINE_COUNT; ++line) {
        const glm::ivec2 size = m_sizes[line];
        if(m_quads[line]) {
            m_quads[line]->reshape(glm::vec2(static_cast<GLfloat>(right - size.x), static_cast<GLfloat>(top)) / scale,
                                   glm::vec2(static_cast<GLfloat>(size.x) / scale, 0.0f),
                                   glm::vec2(0.0f, -static_cast<GLfloat>(size.y) / scale));
        }
        top -= static_cast<int>(std::lround(LINE_DROP * static_cast<GLfloat>(size.y)));
    }
}
