// A block of head-up text lines; see HUDTextPanel.h.
#include "HUDTextPanel.h"

#include "RenderTask.h"
#include "TexturedHUDParallelogram.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Renders each line once into texels of its own, copies the shown ones into a single canvas and
// draws that canvas as one textured quad. The setters only alter the stored lines and raise
// m_changed, or m_resized as well when the canvas takes another size. draw() acts on both flags:
// it composes first, then rebuilds the quad or reloads its texture, and draws it.
const int BYTES_PER_TEXEL = 4;
} // namespace

// The camera matrix is kept as a pointer, so it must outlive the panel.
HUDTextPanel::HUDTextPanel(int width, int height, std::size_t lines, const glm::mat4* camera)
    : m_width(width), m_height(height), m_texelWidth(width), m_texelHeight(height), m_camera(camera), m_lines(lines),
      m_canvas(static_cast<size_t>(width) * static_cast<size_t>(height) * BYTES_PER_TEXEL, 0) {}

HUDTextPanel::~HUDTextPanel() = default;

void HUDTextPanel::setScale(GLfloat scale) {
    // The negated test also turns away NaN; zero must not pass because draw() divides by the
    // scale.
    if(scale == m_scale || !(scale > 0.0f)) return;
    m_scale = scale;
    m_texelWidth = std::max(1, pixel(static_cast<GLfloat>(m_width)));
    m_texelHeight = std::max(1, pixel(static_cast<GLfloat>(m_height)));
    // Made at the first draw: a panel that is never shown (the help) holds no canvas.
    m_canvas.clear();
    m_canvas.shrink_to_fit();
    // The rendered lines are of the old scale's fonts.
    for(Line& line : m_lines) {
        // With the font cleared, the next setLine() renders even an unchanged text again. Until
        // then the line draws nothing, but it keeps its place and its shown flag.
        line.text.clear();
        line.font = nullptr;
        line.width = line.height = line.ascent = 0;
        line.pixels.clear();
    }
    m_resized = true;
    m_changed = true;
}

void HUDTextPanel::setSize(int width, int height) {
    if(width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    m_texelWidth = std::max(1, pixel(static_cast<GLfloat>(m_width)));
    m_texelHeight = std::max(1, pixel(static_cast<GLfloat>(m_height)));
    m_resized = true;
    m_changed = true;
}

void HUDTextPanel::setLine(std::size_t index, const std::string& text, TTF_Font* font) {
    // The index must be below the line count given to the constructor.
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
            // Red and blue may stand in either order in the surface, since the text is white.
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

void HUDTextPanel::setSwatch(std::size_t index, GLfloat width, GLfloat height, glm::vec3 colour) {
    Line& line = m_lines[index];
    // Forgetting text and font makes a later setLine() replace the swatch, whatever its text.
    line.text.clear();
    line.font = nullptr;
    line.width = std::max(0, pixel(width));
    line.height = std::max(0, pixel(height));
    // An ascent equal to the height stands the swatch on its baseline.
    line.ascent = line.height;
    // Rounded to the nearest byte: 0.5 gives 127.5 and so 128.
    const unsigned char texel[BYTES_PER_TEXEL] = {
        static_cast<unsigned char>(std::lround(255.0f * glm::clamp(colour.r, 0.0f, 1.0f))),
        static_cast<unsigned char>(std::lround(255.0f * glm::clamp(colour.g, 0.0f, 1.0f))),
        static_cast<unsigned char>(std::lround(255.0f * glm::clamp(colour.b, 0.0f, 1.0f))), 255};
    line.pixels.resize(static_cast<size_t>(line.width) * static_cast<size_t>(line.height) * BYTES_PER_TEXEL);
    for(size_t i = 0; i < line.pixels.size(); i += BYTES_PER_TEXEL)
        std::memcpy(&line.pixels[i], texel, BYTES_PER_TEXEL);
    m_changed = true;
}

void HUDTextPanel::showLine(std::size_t index, bool shown) {
    if(m_lines[index].shown == shown) return;
    m_lines[index].shown = shown;
    m_changed = true;
}

void HUDTextPanel::placeLine(std::size_t index, GLfloat x, GLfloat baseline) {
    glm::vec2& position = m_lines[index].baseline;
    // Moves within one pixel leave the canvas as it is and cost no upload.
    if(pixel(x) != pixel(position.x) || pixel(baseline) != pixel(position.y)) m_changed = true;
    position = glm::vec2(x, baseline);
}

void HUDTextPanel::place(GLfloat x, GLfloat y) {
    // Lines are placed in the window, not relative to the panel, so a moved origin shifts them
    // within the canvas.
    if(pixel(x) != pixel(m_origin.x) || pixel(y) != pixel(m_origin.y)) m_changed = true;
    m_origin = glm::vec2(x, y);
}

void HUDTextPanel::compose() {
    const size_t bytes = static_cast<size_t>(m_texelWidth) * static_cast<size_t>(m_texelHeight) * BYTES_PER_TEXEL;
    if(m_canvas.size() != bytes) m_canvas.resize(bytes);
    // Clears to transparent, or texels of moved and hidden lines would remain.
    std::fill(m_canvas.begin(), m_canvas.end(), 0);
    // In window pixels, which are the canvas's texels.
    const int canvasTop = pixel(m_origin.y) + m_texelHeight;
    for(const Line& line : m_lines) {
        if(!line.shown || line.pixels.empty()) continue;
        // Canvas column and row of the line's top left texel.
        const int column = pixel(line.baseline.x) - pixel(m_origin.x);
        // Canvas rows run downwards, window heights upwards: with the canvas top at 150, a
        // baseline at 130 and an ascent of 12, the line starts at row 8.
        const int row = canvasTop - pixel(line.baseline.y) - line.ascent;
        const int x0 = std::max(0, column), x1 = std::min(m_texelWidth, column + line.width);
        // A negative width would become a huge size in the copy below.
        if(x1 <= x0) continue;
        for(int y = std::max(0, row); y < std::min(m_texelHeight, row + line.height); ++y) {
            // Texels are replaced, not blended: where lines overlap, the later one wins, even with
            // its transparent texels.
            std::memcpy(m_canvas.data() + (static_cast<size_t>(y) * m_texelWidth + x0) * BYTES_PER_TEXEL,
                        line.pixels.data() +
                            (static_cast<size_t>(y - row) * line.width + (x0 - column)) * BYTES_PER_TEXEL,
                        static_cast<size_t>(x1 - x0) * BYTES_PER_TEXEL);
        }
    }
}

void HUDTextPanel::draw() {
    // The canvas's top left corner on a whole window pixel, in head-up units; its texels one a pixel.
    const glm::vec2 top(static_cast<GLfloat>(pixel(m_origin.x)) / m_scale,
                        static_cast<GLfloat>(pixel(m_origin.y) + m_texelHeight) / m_scale);
    const bool changed = m_changed;
    if(changed) {
        // Must come before the quad is built, as composing may resize the canvas and move its
        // data.
        compose();
        m_changed = false;
    }
    if(m_resized) {
        // A quad is built for one canvas size, so a resize drops it and the next step makes
        // another.
        m_quad.reset();
        m_resized = false;
    }
    if(m_quad == nullptr) {
        const GLuint bytes = static_cast<GLuint>(m_canvas.size());
        const RenderTask::texture_buffer_group texture{
            m_canvas.data(),  bytes, m_texelWidth, m_texelHeight, GL_RGBA, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE,
            GL_CLAMP_TO_EDGE, false};
        // The first draw at a scale uploads the canvas as it is.
        m_quad = std::make_unique<TexturedHUDParallelogram>(
            top, glm::vec2(static_cast<GLfloat>(m_texelWidth) / m_scale, 0.0f),
            glm::vec2(0.0f, -static_cast<GLfloat>(m_texelHeight) / m_scale), texture, m_camera);
    } else if(changed) {
        // Only for a quad kept from an earlier draw; a new one was just given the composed canvas.
        m_quad->reloadTexture();
    }
    m_quad->moveTo(top);
    m_quad->utilise();
}
