// Construction makes no GL call: this program never creates a GL context or loads the GL entry
// points, so any GL call through a loaded entry point would crash it. Objects that would release
// a GL name in their destructor are built in static storage and never destroyed.
#include "AttributeInputAdapter.h"
#include "FragmentShader.h"
#include "IndexBuffer.h"
#include "Pipeline.h"
#include "Program.h"
#include "RenderTask.h"
#include "TextureBuffer.h"
#include "TexturedHUDParallelogram.h"
#include "VertexBuffer.h"
#include "VertexFetch.h"
#include "VertexShader.h"

#include <gtest/gtest.h>

#include <new>
#include <type_traits>

namespace {

const float kData[12] = {};
const unsigned char kTexels[16] = {};
const RenderTask::shader_group kShaders{"#version 330\nvoid main() {}\n", "#version 330\nvoid main() {}\n"};
const RenderTask::vertex_buffer_group kVertices{kData, sizeof kData, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX};
const RenderTask::index_buffer_group kIndices{kData, sizeof kData, 6, GL_STATIC_DRAW, GL_UNSIGNED_SHORT};
const RenderTask::texture_buffer_group kTexture{kTexels, sizeof kTexels, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE,
                                                GL_REPEAT, GL_REPEAT, false};

// Builds a T that is never destroyed.
template <typename T, typename... Args> T& keep(Args&&... args) {
    static typename std::aligned_storage<sizeof(T), alignof(T)>::type storage;
    return *new(&storage) T(std::forward<Args>(args)...);
}

// Nothing that owns a GL name (or a render task) can be copied.
template <typename T> constexpr bool notCopyable() {
    return !std::is_copy_constructible<T>::value && !std::is_copy_assignable<T>::value;
}
static_assert(notCopyable<VertexBuffer>() && notCopyable<IndexBuffer>() && notCopyable<TextureBuffer>(), "");
static_assert(notCopyable<Shader>() && notCopyable<VertexShader>() && notCopyable<FragmentShader>(), "");
static_assert(notCopyable<Program>() && notCopyable<VertexFetch>() && notCopyable<Pipeline>(), "");
static_assert(notCopyable<RenderTask>() && notCopyable<TexturedHUDParallelogram>(), "");

} // namespace

TEST(NoContext, LayerObjectsConstructWithoutGL) {
    VertexBuffer& vertices = keep<VertexBuffer>(kData, sizeof kData, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
    IndexBuffer& indices = keep<IndexBuffer>(kData, sizeof kData, 6, GL_STATIC_DRAW, GL_UNSIGNED_INT);
    TextureBuffer& texture =
        keep<TextureBuffer>(kTexels, sizeof kTexels, 2, 2, GL_BGRA, GL_UNSIGNED_BYTE, GL_CLAMP, GL_REPEAT, true);
    VertexShader& vertex_shader = keep<VertexShader>("void main() {}");
    FragmentShader& fragment_shader = keep<FragmentShader>("void main() {}");
    AttributeInputAdapter adapter;
    Program& program = keep<Program>(&vertex_shader, &fragment_shader, &adapter);
    VertexFetch& fetch = keep<VertexFetch>(&adapter, &vertices, &indices);
    Pipeline pipeline(&program, &fetch, &texture);
    EXPECT_FALSE(vertices.isAcquired());
    EXPECT_FALSE(texture.isAcquired());
    EXPECT_EQ(program.status(), Program::NEVER_LINKED);
    EXPECT_FALSE(fetch.isConfigured());

    RenderTask& bare = keep<RenderTask>(kShaders);
    RenderTask& textured = keep<RenderTask>(kShaders, kTexture);
    RenderTask& with_vertices = keep<RenderTask>(kShaders, kVertices);
    RenderTask& indexed = keep<RenderTask>(kShaders, kVertices, kIndices);
    bare.setUniform("colour", nullptr);
    textured.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    with_vertices.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    indexed.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
}

TEST(NoContext, AQuadThatWasNeverDrawnIsDeletedWithoutGL) {
    auto* quad = new TexturedHUDParallelogram(glm::vec2(1.f), glm::vec2(2.f, 0.f), glm::vec2(0.f, 3.f), kTexture);
    EXPECT_FALSE(quad->isConfigured());
    delete quad;
}
