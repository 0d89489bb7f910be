// The per-frame draw path allocates nothing when nothing is logged: this program replaces the
// global allocation functions and counts their calls around a few hundred draws of every kind
// of drawable. It prints the figures it measured.
#include "LayerTestSupport.h"
#include "RenderTask.h"
#include "TexturedHUDParallelogram.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The allocation functions below read this flag on every call, so the test can count just the
// stretch it measures and leave out setup, warm-up and the test framework. Flag and counter are
// atomic because operator new serves every thread of the process; relaxed order is enough, as
// neither one publishes other data.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// A request for zero bytes asks malloc for one, because malloc(0) may return null and that would
// be taken for exhaustion and thrown as bad_alloc. The call is counted before it is tried, so a
// failed one counts too.
void* allocate(std::size_t size) {
    if(g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if(p == nullptr) throw std::bad_alloc();
    return p;
}

// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 20
// bytes at alignment 16 become (20 + 15) / 16 * 16 = 32, and 0 bytes become 16.
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if(g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
    void* p = std::aligned_alloc(a, ((size == 0 ? 1 : size) + a - 1) / a * a);
    if(p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The exception has to be caught here and turned into null: leaving a noexcept function would end
// the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch(...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch(...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
// Memory from malloc and from aligned_alloc both goes back through free, so every form of delete
// can ignore its size and alignment arguments. These must stay paired with the replacements of new
// above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using layertest::LayerTest;

class DrawAllocationTest : public LayerTest {};

const char* const TEXTURED_FRAGMENT_SHADER =
    "#version 330\n"
    "in vec2 uv;\n"
    "uniform sampler2D color_map;\n"
    "uniform vec2 tint;\n"
    "out vec4 out_color;\n"
    "void main() {\n"
    "    out_color = texture(color_map, uv) * vec4(tint, 1.0, 1.0);\n"
    "}\n";
// Needs no vertex buffer: gl_VertexID picks one of three constant corners in the lower left
// quarter of clip space.
const char* const BARE_VERTEX_SHADER =
    "#version 330\n"
    "const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(0.0, -1.0), vec2(-1.0, 0.0));\n"
    "void main() {\n"
    "    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);\n"
    "}\n";

const float kTriangle[9] = {-0.5f, -0.5f, 0.f, 0.5f, -0.5f, 0.f, 0.f, 0.5f, 0.f};
// Four corners of x, y, u, v, interleaved to match the two specifications of two floats each that
// the textured task adds.
const float kSquare[16] = {-1.f, -1.f, 0.f, 0.f, 1.f, -1.f, 1.f, 0.f, 1.f, 1.f, 1.f, 1.f, -1.f, 1.f, 0.f, 1.f};
const GLushort kIndices[6] = {0, 1, 2, 0, 2, 3};
const unsigned char kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

} // namespace

TEST_F(DrawAllocationTest, AFramesDrawPathAllocatesNothing) {
    glm::mat4 camera(1.f);
    glm::mat4 orthographic = glm::ortho(0.f, 1024.f, 0.f, 768.f);
    float scale = 1.f;
    glm::vec3 colour(1.f, 0.5f, 0.f);
    glm::vec2 tint(1.f, 1.f);
    const RenderTask::texture_buffer_group texture{
        kTexels, sizeof kTexels, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, true};

    RenderTask triangle(
        RenderTask::shader_group{layertest::CAMERA_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER},
        RenderTask::vertex_buffer_group{kTriangle, sizeof kTriangle, 3, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX});
    triangle.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    triangle.setUniform("CameraMatrix", &camera);
    triangle.setUniform("scale", &scale);
    triangle.setUniform("colour", &colour);
    triangle.acquire();

    RenderTask textured(
        RenderTask::shader_group{layertest::TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
        RenderTask::vertex_buffer_group{kSquare, sizeof kSquare, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX},
        RenderTask::index_buffer_group{kIndices, sizeof kIndices, 6, GL_STATIC_DRAW, GL_UNSIGNED_SHORT}, texture);
    textured.addSpecification({0, "position", 2, GL_FLOAT, GL_FALSE});
    textured.addSpecification({1, "texture_coordinates", 2, GL_FLOAT, GL_FALSE});
    textured.setUniform("tint", &tint);
    textured.acquire();

    RenderTask bare(RenderTask::shader_group{BARE_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER});
    bare.setUniform("colour", &colour);
    bare.acquire();

    TexturedHUDParallelogram quad(glm::vec2(10.f, 20.f), glm::vec2(100.f, 0.f), glm::vec2(0.f, 50.f), texture,
                                  &orthographic);

    // Captures by reference and is called directly, so the closure itself takes nothing from the
    // heap.
    auto frame = [&] {
        textured.render(GL_TRIANGLES, 6);
        triangle.render(GL_TRIANGLES, 3);
        bare.render(GL_TRIANGLES, 3);
        quad.utilise();
    };
    // The first frames configure the quad and let the driver build its shader variants.
    frame();
    frame();
    // Waits for the warm-up drawing, so that its cost does not fall into the timed stretch.
    glFinish();
    // Drops what setup and warm-up logged; the empty log expected later then speaks for the
    // counted frames alone.
    clearLog();

    const int frames = 300;
    const auto start = std::chrono::steady_clock::now();
    g_allocations = 0;
    g_counting = true;
    for(int i = 0; i < frames; ++i) {
        // Runs from 0.5 in the first frame to 0.799 in the last, so the frames do not all draw
        // from the same uniform value.
        scale = 0.5f + 0.001f * static_cast<float>(i);
        frame();
    }
    // Lowered before the printing and log reading below, which may allocate on their own account.
    g_counting = false;
    glFinish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long allocations = g_allocations.load();

    std::printf("draw path: %d frames x 4 drawables, %ld heap allocations, %.3f ms per frame (software GL)\n", frames,
                allocations, 1000.0 * seconds / frames);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(log(), "") << "nothing was logged while counting";
    // The middle pixel has red in it whether the orange triangle or the textured square shows
    // there, while the cleared background has none.
    EXPECT_TRUE(orvtest::readPixel(512, 384).r > 0) << "the frames were drawn";

    // The counter sees allocations: a logged line is one.
    g_allocations = 0;
    g_counting = true;
    ErrorHandler::record("DrawAllocationTest : a logged line allocates", ErrorHandler::INFORM);
    g_counting = false;
    // Without this, replacements that were not in effect would also yield the zero expected above.
    EXPECT_GT(g_allocations.load(), 0);
}
