// A head-up text line; see HUDTextLine.h.
#include "HUDTextLine.h"

#include "RenderTask.h"
#include "TexturedHUDParallelogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Turns a string into pixels on the CPU first and into a texture only when drawn. setText() fills
// m_pixels and sets m_upload, place() records a position, and draw() builds or updates the quad
// from both. After release() the pixels remain, so the next draw() can rebuild the quad without
// rendering the font again.
const int BYTES_PER_TEXEL = 4;
} // namespace

HUDTextLine::~HUDTextLine() { delete m_quad; }

void HUDTextLine::release() {
    delete m_quad;
    m_quad = nullptr;
}

bool HUDTextLine::setText(const std::string& text, TTF_Font* font) {
    if(font == nullptr || (text == m_text && font == m_font && !m_pixels.empty())) return false;
    // Names and status texts are UTF-8.
    SDL_Surface* surface = text.empty() ? nullptr : TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255});
    // Nothing has been modified up to here, so a failed rendering keeps the old line whole. An
    // empty text is no failure: it goes on and blanks the line.
    if(surface == nullptr && !text.empty()) return false;

    const int height = TTF_FontHeight(font);
    if(height != m_height || m_pixels.empty()) {
        // A new size needs a new texture: the quad is rebuilt at the next draw.
        delete m_quad;
        m_quad = nullptr;
        m_height = height;
        m_pixels.assign(static_cast<size_t>(CAPACITY_WIDTH) * BYTES_PER_TEXEL * static_cast<size_t>(m_height), 0);
    } else {
        // Wiped first, or the end of a longer old text would show behind a shorter new one.
        std::fill(m_pixels.begin(), m_pixels.end(), 0);
    }
    m_ascent = TTF_FontAscent(font);
    m_width = 0;
    if(surface != nullptr) {
        // The surface's rows are padded and may be taller than the font: copy what fits.
        m_width = std::min(surface->w, CAPACITY_WIDTH);
        const int rows = std::min(surface->h, m_height);
        const size_t rowBytes = static_cast<size_t>(m_width) * BYTES_PER_TEXEL;
        SDL_LockSurface(surface);
        for(int y = 0; y < rows; ++y) {
            // The strides differ: a target row is always 256 x 4 = 1024 bytes, a source row is
            // `pitch` bytes.
            std::memcpy(m_pixels.data() + static_cast<size_t>(y) * CAPACITY_WIDTH * BYTES_PER_TEXEL,
                        static_cast<const unsigned char*>(surface->pixels) + static_cast<size_t>(surface->pitch) * y,
                        rowBytes);
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
    }
    m_text = text;
    m_font = font;
    m_upload = true;
    return true;
}

void HUDTextLine::place(GLfloat x, GLfloat baseline) { m_baseline = glm::vec2(std::round(x), std::round(baseline)); }

// With the baseline at 70, an ascent of 12 and a height of 15, the box runs from 67 up to 82.
glm::vec2 HUDTextLine::boxOrigin() const {
    return glm::vec2(m_baseline.x, m_baseline.y + static_cast<GLfloat>(m_ascent - m_height));
}

void HUDTextLine::draw() {
    if(m_pixels.empty()) return;
    const glm::vec2 top(m_baseline.x, m_baseline.y + static_cast<GLfloat>(m_ascent));
    if(m_quad == nullptr) {
        const GLuint bytes = static_cast<GLuint>(m_pixels.size());
        // SDL_ttf's blended surfaces are ARGB words, yet GL_RGBA fits on little-endian machines:
        // the text is white, so swapping red and blue changes nothing.
        const RenderTask::texture_buffer_group texture{m_pixels.data(), bytes, CAPACITY_WIDTH, m_height, GL_RGBA,
                                                       GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, false};
        // The height vector points down from the top edge, which puts the first pixel row at the
        // top.
        m_quad = new TexturedHUDParallelogram(top, glm::vec2(static_cast<GLfloat>(CAPACITY_WIDTH), 0.0f),
                                              glm::vec2(0.0f, -static_cast<GLfloat>(m_height)), texture);
        m_upload = false; // the first draw uploads the pixels as they are
    }
    m_quad->moveTo(top);
    if(m_upload) {
        m_quad->reloadTexture();
        m_upload = false;
    }
    m_quad->utilise();
}
