// Construction and destruction make no GL call when no GL name was ever taken: this program never
// creates a GL context or loads the GL entry points, so any GL call would crash it.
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

#include <type_traits>

namespace {

const float kData[12] = {};
const unsigned char kTexels[16] = {};
const RenderTask::shader_group kShaders{"#version 330\nvoid main() {}\n", "#version 330\nvoid main() {}\n"};
const RenderTask::vertex_buffer_group kVertices{kData, sizeof kData, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX};
const RenderTask::index_buffer_group kIndices{kData, sizeof kData, 6, GL_STATIC_DRAW, GL_UNSIGNED_SHORT};
const RenderTask::texture_buffer_group kTexture{kTexels,          sizeof kTexels, 2,         2,    GL_RGBA,
                                                GL_UNSIGNED_BYTE, GL_REPEAT,      GL_REPEAT, false};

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
    VertexBuffer vertices(kData, sizeof kData, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
    IndexBuffer indices(kData, sizeof kData, 6, GL_STATIC_DRAW, GL_UNSIGNED_INT);
    TextureBuffer texture(kTexels, sizeof kTexels, 2, 2, GL_BGRA, GL_UNSIGNED_BYTE, GL_CLAMP, GL_REPEAT, true);
    VertexShader vertex_shader("void main() {}");
    FragmentShader fragment_shader("void main() {}");
    AttributeInputAdapter adapter;
    Program program(&vertex_shader, &fragment_shader, &adapter);
    VertexFetch fetch(&adapter, &vertices, &indices);
    Pipeline pipeline(&program, &fetch, &texture);
    EXPECT_FALSE(vertices.isAcquired());
    EXPECT_FALSE(texture.isAcquired());
    EXPECT_EQ(program.status(), Program::NEVER_LINKED);
    EXPECT_FALSE(fetch.isConfigured());

    RenderTask bare(kShaders);
    RenderTask textured(kShaders, kTexture);
    RenderTask with_vertices(kShaders, kVertices);
    RenderTask indexed(kShaders, kVertices, kIndices);
    bare.setUniform("colour", nullptr);
    textured.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    with_vertices.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    indexed.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
}

// Each kind that owns a GL name, released by hand (twice, as a caller tidying up might) and then
// destroyed: without a name there is nothing to delete, so neither step may reach the GL.
TEST(NoContext, GLObjectsWithoutANameAreReleasedAndDestroyedWithoutGL) {
    auto released = [](Acquirable* object) {
        object->release();
        object->release();
        EXPECT_FALSE(object->isAcquired());
        delete object;
    };
    auto* vertices = new VertexBuffer(kData, sizeof kData, 4, GL_STATIC_DRAW, VertexBuffer::BY_ATTRIBUTE);
    auto* indices = new IndexBuffer(kData, sizeof kData, 6, GL_DYNAMIC_DRAW, GL_UNSIGNED_BYTE);
    auto* vertex_shader = new VertexShader("void main() {}");
    auto* fragment_shader = new FragmentShader("void main() {}");
    AttributeInputAdapter adapter;
    released(new Program(vertex_shader, fragment_shader, &adapter));
    released(new VertexFetch(&adapter, vertices, indices));
    released(new VertexFetch());
    released(new TextureBuffer(kTexels, sizeof kTexels, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT, false));
    released(vertex_shader);
    released(fragment_shader);
    released(indices);
    released(vertices);
}

TEST(NoContext, AQuadThatWasNeverDrawnIsDeletedWithoutGL) {
    const glm::mat4 camera(1.f);
    auto* quad =
        new TexturedHUDParallelogram(glm::vec2(1.f), glm::vec2(2.f, 0.f), glm::vec2(0.f, 3.f), kTexture, &camera);
    EXPECT_FALSE(quad->isConfigured());
    delete quad;
}
