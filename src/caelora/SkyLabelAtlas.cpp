// Labels on the sky from one texture atlas; see SkyLabelAtlas.h.
#include "SkyLabelAtlas.h"

#include "ErrorHandler.h"
#include "RenderTask.h"
#include "TextRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Attribute slots and names, used by both the vertex layout and the shader text.
const GLuint ATTRIBUTE_POSITION = 0;
const GLuint ATTRIBUTE_TEXTURE = 1;
const GLuint ATTRIBUTE_COLOUR = 2;
const char* const UNIFORM_CAMERA = "CameraMatrix";
// Two floats of position, two of texture and four of colour. add() writes them in this order, and
// the attributes in makeTask() must be listed in the same order.
const std::size_t FLOATS_PER_VERTEX = 8;
const std::size_t VERTICES_PER_LABEL = 6;
const std::size_t FLOATS_PER_LABEL = FLOATS_PER_VERTEX * VERTICES_PER_LABEL;

const std::string VERTEX_SHADER =
    "#version 330\n"
    "\n"
    "uniform mat4 CameraMatrix;\n"
    "\n"
    "in vec2 position;\n"
    "in vec2 texture_coords;\n"
    "in vec4 colour;\n"
    "\n"
    "out vec2 pass_texture_coords;\n"
    "out vec4 pass_colour;\n"
    "\n"
    "void main() {\n"
    "    gl_Position = CameraMatrix * vec4(position, 0.0, 1.0);\n"
    "    pass_texture_coords = texture_coords;\n"
    "    pass_colour = colour;\n"
    "}\n";

// The atlas holds coverage alone (its alpha): the label's colour comes with its vertices.
const std::string FRAGMENT_SHADER =
    "#version 330\n"
    "\n"
    "in vec2 pass_texture_coords;\n"
    "in vec4 pass_colour;\n"
    "\n"
    "uniform sampler2D atlas;\n"
    "\n"
    "out vec4 out_color;\n"
    "\n"
    "void main() {\n"
    "    float coverage = texture(atlas, pass_texture_coords).a;\n"
    "    out_color = vec4(pass_colour.rgb, pass_colour.a * coverage);\n"
    "}\n";

// One rendered text: its coverage, row after row from the top.
struct Rendered {
    int width = 0, height = 0;
    std::vector<unsigned char> coverage;
};

// Draws the text in opaque white and keeps its alpha as coverage. On null or empty text, or when
// rendering or locking fails, the result has zero size, which pack() turns into an empty
// rectangle.
Rendered renderText(TextRenderer& renderer, const char* text) {
    Rendered out;
    if(text == nullptr || *text == '\0') return out;
    SDL_Surface* surface = renderer.render(text, SDL_Color{255, 255, 255, 255});
    if(surface == nullptr) return out;
    // The loop below reads whole 32-bit pixels, so other pixel sizes are passed over. The surface
    // is freed in either case.
    if(surface->format->BytesPerPixel == 4 && SDL_LockSurface(surface) == 0) {
        out.width = surface->w;
        out.height = surface->h;
        out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
        for(int y = 0; y < out.height; ++y) {
            // Rows are stepped by the pitch, in bytes, because a surface row may be padded beyond
            // width * 4.
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(surface->pixels) +
                                                                static_cast<std::size_t>(surface->pitch) * y);
            for(int x = 0; x < out.width; ++x) {
                // The mask and shift come from the surface's own format, so the position of alpha
                // within the pixel does not matter.
                out.coverage[static_cast<std::size_t>(y) * out.width + x] =
                    static_cast<unsigned char>((row[x] & surface->format->Amask) >> surface->format->Ashift);
            }
        }
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return out;
}

} // namespace

const glm::vec2 SkyLabelAtlas::CENTRED(0.5f, 0.5f);
const glm::vec2 SkyLabelAtlas::RIGHT_OF(0.0f, 0.5f);

// Stores just the address; makeTask() later hands it to the drawing as the camera uniform.
SkyLabelAtlas::SkyLabelAtlas(const glm::mat4* camera) : m_camera(camera) {
    if(m_camera == nullptr) {
        ErrorHandler::record("SkyLabelAtlas::SkyLabelAtlas() : Camera matrix not provided!", ErrorHandler::FATAL);
    }
}

SkyLabelAtlas::~SkyLabelAtlas() = default;

// The pointers refer to the strings in `texts`, which stay alive for the length of the call.
std::size_t SkyLabelAtlas::build(const std::vector<std::string>& texts, TextRenderer& renderer, std::size_t capacity) {
    std::vector<const char*> pointers(texts.size());
    for(std::size_t i = 0; i < texts.size(); ++i) pointers[i] = texts[i].c_str();
    return build(pointers.data(), pointers.size(), renderer, capacity);
}

// Runs in three steps: render each text to find its size, pack the sizes into rectangles, then
// copy the coverage into place. The quads start again from an empty set, so labels must be added
// anew after a build.
std::size_t SkyLabelAtlas::build(const char* const* texts, std::size_t count, TextRenderer& renderer,
                                 std::size_t capacity) {
    std::vector<Rendered> rendered(count);
    std::vector<int> widths(count), heights(count);
    for(std::size_t i = 0; i < count; ++i) {
        rendered[i] = renderText(renderer, texts[i]);
        widths[i] = rendered[i].width;
        heights[i] = rendered[i].height;
    }
    pack(widths, heights);

    // The height is known only after pack(). Zeroing the texels also leaves the padding around the
    // labels transparent.
    m_texels.assign(static_cast<std::size_t>(WIDTH) * static_cast<std::size_t>(m_height), 0);
    std::size_t placed = 0;
    for(std::size_t i = 0; i < count; ++i) {
        const Rectangle& r = m_rectangles[i];
        if(r.empty()) continue;
        ++placed;
        for(int y = 0; y < r.height; ++y) {
            // Copies one label row. The source is tightly packed at the label's width, while the
            // target advances by the full atlas width.
            std::copy_n(rendered[i].coverage.data() + static_cast<std::size_t>(y) * r.width, r.width,
                        m_texels.data() + static_cast<std::size_t>(r.y + y) * WIDTH + r.x);
        }
    }

    m_capacity = std::max(count, capacity);
    // Sized once: the GL buffer reads from here, and no frame grows it.
    m_vertices.assign(std::max<std::size_t>(1, m_capacity) * FLOATS_PER_LABEL, 0.0f);
    m_count = 0;
    // Tells draw() to replace the task, whose pointers refer to the previous texel and vertex
    // storage.
    m_atlasChanged = true;
    m_quadsChanged = true;
    return placed;
}

// Fills shelves from left to right and opens a new one when a label does not fit in the rest of
// the width. Three labels of 500 by 18 take 502 by 20 with padding: two start at (1, 1) and (503,
// 1), the third at (1, 21).
void SkyLabelAtlas::pack(const std::vector<int>& widths, const std::vector<int>& heights) {
    const std::size_t count = widths.size();
    m_rectangles.assign(count, Rectangle());
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Tallest first, so that each shelf wastes little above its shorter labels.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return heights[a] > heights[b]; });
    int x = 0, y = 0, shelf = 0, used = 0;
    std::size_t left = 0;
    for(std::size_t i : order) {
        const int w = widths[i], h = heights[i];
        // Texts without texels keep an empty rectangle and are not counted as left out.
        if(w <= 0 || h <= 0) continue;
        const int outerWidth = w + 2 * PADDING, outerHeight = h + 2 * PADDING;
        if(x + outerWidth > WIDTH) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        // Skips this label and carries on: a later, shorter one may still fit in the height that
        // remains.
        if(outerWidth > WIDTH || y + outerHeight > MAX_HEIGHT) {
            ++left;
            continue;
        }
        // The rectangle covers the label alone; the padding lies outside it, so the texture
        // coordinates do not include it.
        m_rectangles[i] = Rectangle{x + PADDING, y + PADDING, w, h};
        x += outerWidth;
        shelf = std::max(shelf, outerHeight);
        used = std::max(used, y + outerHeight);
    }
    if(left > 0) {
        ErrorHandler::record("SkyLabelAtlas::pack() : " + std::to_string(left) + " of " + std::to_string(count) +
                                 " labels do not fit the atlas and are left out",
                             ErrorHandler::WARN);
    }
    // At least the smallest texture there is.
    m_height = std::max(2, (used + HEIGHT_STEP - 1) / HEIGHT_STEP * HEIGHT_STEP);
}

// Ignores zero, negative and non-finite values and keeps the old size, because add() divides by
// it.
void SkyLabelAtlas::setTexelSize(float units) {
    if(std::isfinite(units) && units > 0.0f) m_texelSize = units;
}

void SkyLabelAtlas::clear() {
    // The quads stay in place: the next frame's add() compares against them, and the GL buffer
    // holds what they held at the last upload (only add() changes them, each below the count).
    m_count = 0;
}

// Builds the label's quad in the next free slot and marks the quads as changed only if the slot's
// contents differ. A scene that adds the same labels in the same order with the same values
// therefore leads to no upload.
bool SkyLabelAtlas::add(std::size_t label, glm::vec2 anchor, glm::vec4 colour, glm::vec2 pivot, glm::vec2 offset) {
    if(label >= m_rectangles.size() || m_rectangles[label].empty() || m_count >= m_capacity) return false;
    // Written as a negation so that a NaN alpha is rejected too.
    if(!(colour.a > 0.0f)) return false;
    const Rectangle& r = m_rectangles[label];
    const glm::vec2 size(static_cast<float>(r.width) * m_texelSize, static_cast<float>(r.height) * m_texelSize);
    // The lower left corner. A label of 40 by 10 units, centred on (100, 50) without offset,
    // starts at (80, 45).
    glm::vec2 corner = anchor + offset - pivot * size;
    if(!std::isfinite(corner.x) || !std::isfinite(corner.y)) return false;
    // On whole texels of the screen, so that each texel meets one pixel where a texel is a pixel.
    corner = glm::vec2(std::round(corner.x / m_texelSize), std::round(corner.y / m_texelSize)) * m_texelSize;
    // Texture coordinates are shares of the whole atlas. The vertical ones depend on m_height, so
    // quads made for one build do not suit an atlas of another height.
    const float s0 = static_cast<float>(r.x) / WIDTH, s1 = static_cast<float>(r.x + r.width) / WIDTH;
    const float t0 = static_cast<float>(r.y) / static_cast<float>(m_height);
    const float t1 = static_cast<float>(r.y + r.height) / static_cast<float>(m_height);
    const float left = corner.x, right = corner.x + size.x, bottom = corner.y, top = corner.y + size.y;
    // Two triangles; the atlas's top row (t0) is the label's top.
    const GLfloat corners[VERTICES_PER_LABEL][4] = {{left, bottom, s0, t1}, {right, bottom, s1, t1},
                                                    {right, top, s1, t0},   {left, bottom, s0, t1},
                                                    {right, top, s1, t0},   {left, top, s0, t0}};
    GLfloat quad[FLOATS_PER_LABEL];
    for(std::size_t v = 0; v < VERTICES_PER_LABEL; ++v) {
        std::copy_n(corners[v], 4, quad + v * FLOATS_PER_VERTEX);
        for(int c = 0; c < 4; ++c) quad[v * FLOATS_PER_VERTEX + 4 + c] = colour[c];
    }
    GLfloat* slot = m_vertices.data() + m_count * FLOATS_PER_LABEL;
    // The comparison is exact and covers position, texture and colour, so a change in alpha alone
    // also triggers an upload.
    if(!std::equal(quad, quad + FLOATS_PER_LABEL, slot)) {
        std::copy_n(quad, FLOATS_PER_LABEL, slot);
        m_quadsChanged = true;
    }
    ++m_count;
    return true;
}

// Hands over the full vertex capacity, not just the labels added so far, so later frames can fill
// more slots without a new buffer.
void SkyLabelAtlas::makeTask() {
    const RenderTask::vertex_buffer_group vertices{
        m_vertices.data(), static_cast<GLuint>(m_vertices.size() * sizeof(GLfloat)),
        static_cast<GLuint>(m_vertices.size() / FLOATS_PER_VERTEX), GL_DYNAMIC_DRAW, VertexBuffer::BY_VERTEX};
    // One byte per texel, matching the coverage in m_texels; both directions clamp at the edge.
    const RenderTask::texture_buffer_group texture{m_texels.data(),
                                                   static_cast<GLuint>(m_texels.size()),
                                                   WIDTH,
                                                   m_height,
                                                   GL_ALPHA,
                                                   GL_UNSIGNED_BYTE,
                                                   GL_CLAMP_TO_EDGE,
                                                   GL_CLAMP_TO_EDGE,
                                                   false};
    m_task = std::make_unique<RenderTask>(RenderTask::shader_group{VERTEX_SHADER, FRAGMENT_SHADER}, vertices, texture);
    m_task->addSpecification({ATTRIBUTE_POSITION, "position", 2, GL_FLOAT, GL_FALSE});
    m_task->addSpecification({ATTRIBUTE_TEXTURE, "texture_coords", 2, GL_FLOAT, GL_FALSE});
    m_task->addSpecification({ATTRIBUTE_COLOUR, "colour", 4, GL_FLOAT, GL_FALSE});
    m_task->setUniform(UNIFORM_CAMERA, m_camera);
    m_task->acquire();
}

void SkyLabelAtlas::draw() {
    if(m_count == 0 || m_rectangles.empty()) return;
    if(m_atlasChanged || m_task == nullptr) {
        // A new atlas may have a new height: new objects, made from the current data.
        m_task.reset();
        makeTask();
        m_atlasChanged = false;
        m_quadsChanged = false;
    } else if(m_quadsChanged) {
        // Uploads the slots in use: 10 labels are 480 floats, or 1920 bytes.
        m_task->reloadVertices(static_cast<GLuint>(m_count * FLOATS_PER_LABEL * sizeof(GLfloat)));
        m_quadsChanged = false;
    }
    // The previous state is read first, so a caller that had the depth test off gets it back off.
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    if(depth) glDisable(GL_DEPTH_TEST);
    m_task->render(GL_TRIANGLES, static_cast<GLsizei>(m_count * VERTICES_PER_LABEL));
    if(depth) glEnable(GL_DEPTH_TEST);
}

// Marks the atlas as changed, so the next draw() with labels builds the objects again from the
// texels and quads still held in memory.
void SkyLabelAtlas::release() {
    m_task.reset();
    m_atlasChanged = true;
}

// Divides by w and maps −1..1 to 0..units. A clip position with x = 1, y = 0, w = 2 in a window of
// 800 by 600 lands at (600, 300). Points outside the window still return true, with coordinates
// beyond its edges.
bool SkyLabelAtlas::project(const glm::mat4& clipFromScene, const glm::vec3& point, glm::vec2 units,
                            glm::vec2& position) {
    const glm::vec4 clip = clipFromScene * glm::vec4(point, 1.0f);
    if(!(clip.w > 0.0f)) return false;
    position = glm::vec2((clip.x / clip.w + 1.0f) * 0.5f * units.x, (clip.y / clip.w + 1.0f) * 0.5f * units.y);
    return std::isfinite(position.x) && std::isfinite(position.y);
}

float SkyLabelAtlas::limbAlpha(const glm::vec3& point, const glm::vec3& centre) {
    const glm::vec3 outward = point - centre;
    const float outwardLength = std::sqrt(outward.x * outward.x + outward.y * outward.y + outward.z * outward.z);
    const float eyeLength = std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z);
    // Without a normal or a line of sight there is no angle to measure, and the division below
    // would fail; NaN lengths end here as well.
    if(!(outwardLength > 0.0f) || !(eyeLength > 0.0f)) return 0.0f;
    // The eye is at the origin: the line to it is -point.
    const float facing =
        -(outward.x * point.x + outward.y * point.y + outward.z * point.z) / (outwardLength * eyeLength);
    if(!(facing > 0.0f)) return 0.0f;
    const float x = std::min(1.0f, facing / LIMB_FADE_FACING);
    // A smoothstep, level at both ends so that the fade has no visible edge. A facing of 0.125
    // gives x = 0.5 and alpha 0.5; from 0.25 upwards the alpha is 1.
    return x * x * (3.0f - 2.0f * x);
}
