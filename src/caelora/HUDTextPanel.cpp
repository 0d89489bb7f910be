// A block of head-up text lines; see HUDTextPanel.h.
#include "HUDTextPanel.h"

#include "RenderTask.h"
#include "TexturedHUDParallelogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
const int BYTES_PER_TEXEL = 4;
} // namespace

HUDTextPanel::HUDTextPanel(int width, int height, std::size_t lines, const glm::mat4* camera)
    : m_width(width), m_height(height), m_camera(camera), m_lines(lines),
      m_canvas(static_cast<size_t>(width) * static_cast<size_t>(height) * BYTES_PER_TEXEL, 0) {}

HUDTextPanel::~HUDTextPanel() = default;

void HUDTextPanel::setLine(std::size_t index, const std::string& text, TTF_Font* font) {
    Line& line = m_lines[index];
    if(font == nullptr || (text == line.text && font == line.font)) return;
    line.width = line.height = 0;
    line.pixels.clear();
    // Names and status texts are UTF-8.
    SDL_Surface* surface = text.empty() ? nullptr : TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255});
    if(surface == nullptr && !text.empty()) return;
    if(surface != nullptr) {
        // The surface's rows are padded: keep them tight.
        line.width = surface->w;
        line.height = surface->h;
        const size_t rowBytes = static_cast<size_t>(line.width) * BYTES_PER_TEXEL;
        line.pixels.resize(rowBytes * static_cast<size_t>(line.height));
        SDL_LockSurface(surface);
        for(int y = 0; y < line.height; ++y) {
            std::memcpy(line.pixels.data() + rowBytes * static_cast<size_t>(y),
                        static_cast<const unsigned char*>(surface->pixels) + static_cast<size_t>(surface->pitch) * y,
                        rowBytes);
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
    }
    line.text = text;
    line.font = font;
    line.ascent = TTF_FontAscent(font);
    m_changed = true;
}

void HUDTextPanel::showLine(std::size_t index, bool shown) {
    if(m_lines[index].shown == shown) return;
    m_lines[index].shown = shown;
    m_changed = true;
}

void HUDTextPanel::placeLine(std::size_t index, GLfloat x, GLfloat baseline) {
    const glm::vec2 position(std::round(x), std::round(baseline));
    if(m_lines[index].baseline == position) return;
    m_lines[index].baseline = position;
    m_changed = true;
}

void HUDTextPanel::place(GLfloat x, GLfloat y) {
    const glm::vec2 origin(std::round(x), std::round(y));
    if(origin == m_origin) return;
    m_origin = origin;
    m_changed = true;
}

void HUDTextPanel::compose() {
    std::fill(m_canvas.begin(), m_canvas.end(), 0);
    const int canvasTop = static_cast<int>(m_origin.y) + m_height;
    for(const Line& line : m_lines) {
        if(!line.shown || line.pixels.empty()) continue;
        // Canvas column and row of the line's top left texel.
        const int column = static_cast<int>(line.baseline.x - m_origin.x);
        const int row = canvasTop - static_cast<int>(line.baseline.y) - line.ascent;
        const int x0 = std::max(0, column), x1 = std::min(m_width, column + line.width);
        if(x1 <= x0) continue;
        for(int y = std::max(0, row); y < std::min(m_height, row + line.height); ++y) {
            std::memcpy(m_canvas.data() + (static_cast<size_t>(y) * m_width + x0) * BYTES_PER_TEXEL,
                        line.pixels.data() +
                            (static_cast<size_t>(y - row) * line.width + (x0 - column)) * BYTES_PER_TEXEL,
                        static_cast<size_t>(x1 - x0) * BYTES_PER_TEXEL);
        }
    }
}

void HUDTextPanel::draw() {
    const glm::vec2 top(m_origin.x, m_origin.y + static_cast<GLfloat>(m_height));
    const bool changed = m_changed;
    if(changed) {
        compose();
        m_changed = false;
    }
    if(m_quad == nullptr) {
        const GLuint bytes = static_cast<GLuint>(m_canvas.size());
        const RenderTask::texture_buffer_group texture{
            m_canvas.data(),  bytes, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE,
            GL_CLAMP_TO_EDGE, false};
        // The first draw uploads the canvas as it is.
        m_quad = std::make_unique<TexturedHUDParallelogram>(top, glm::vec2(static_cast<GLfloat>(m_width), 0.0f),
                                                            glm::vec2(0.0f, -static_cast<GLfloat>(m_height)), texture,
                                                            m_camera);
    } else if(changed) {
        m_quad->reloadTexture();
    }
    m_quad->moveTo(top);
    m_quad->utilise();
}
