// Every constructor check of the object layer, in its order: each case ends the process with
// exit code 1 and exactly one FATAL entry. Cases with several bad inputs show which check wins.
#include "AttributeInputAdapter.h"
#include "FragmentShader.h"
#include "IndexBuffer.h"
#include "LayerTestSupport.h"
#include "Pipeline.h"
#include "Program.h"
#include "RenderTask.h"
#include "TextureBuffer.h"
#include "TexturedHUDParallelogram.h"
#include "TransformGlobals.h"
#include "VertexBuffer.h"
#include "VertexFetch.h"
#include "VertexShader.h"

#include <functional>

namespace {

// One row of the table: the label becomes the test's name, the action runs in the process expected
// to end, and the message is what that process must report. Labels must be unique and made of
// characters allowed in a test name.
struct FatalCase {
    const char* label;
    std::function<void()> action;
    std::string message;
};

// The constructor checks look at the pointer and the size and not at the contents. The 16 bytes of
// texels are exactly 2 by 2 pixels of 4 bytes.
const float kData[12] = {};
const unsigned char kTexels[16] = {};
// This group and the three after it are accepted as they stand. A case copies one and spoils a
// single field, so the message can be traced to that field; being constant, they cannot carry a
// change from one case to another.
const RenderTask::shader_group kShaders{layertest::FLAT_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER};
const RenderTask::vertex_buffer_group kVertices{kData, sizeof kData, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX};
const RenderTask::index_buffer_group kIndices{kData, sizeof kData, 6, GL_STATIC_DRAW, GL_UNSIGNED_SHORT};
// Two by two is the smallest accepted size, since a width or height of 1 is refused.
const RenderTask::texture_buffer_group kTexture{kTexels,          sizeof kTexels, 2,         2,    GL_RGBA,
                                                GL_UNSIGNED_BYTE, GL_REPEAT,      GL_REPEAT, false};

// Constructs and drops the buffer without acquiring it, so only constructor checks are exercised.
// The layout is fixed, as it is not checked at this stage.
void vertexBuffer(const GLvoid* data, GLuint bytes, GLuint vertices, GLenum usage) {
    VertexBuffer buffer(data, bytes, vertices, usage, VertexBuffer::BY_VERTEX);
}

// The pointer and size are always good ones, so the checks of the base class pass and those for
// count, usage and type are reached.
void indexBuffer(GLuint indices, GLenum usage, GLenum type) {
    IndexBuffer buffer(kData, sizeof kData, indices, usage, type);
}

// The parameters stand in the order in which they are checked, so in a call with several bad
// values the leftmost bad one is reported.
void texture(GLsizei width, GLsizei height, GLenum format, GLenum type, GLenum wrap_s, GLenum wrap_t) {
    TextureBuffer buffer(kTexels, sizeof kTexels, width, height, format, type, wrap_s, wrap_t, false);
}

// A vertex fetch over one attribute of the given type, configured.
void configureFetch(GLenum attribute_type, VertexBuffer::data_mix mix) {
    AttributeInputAdapter adapter;
    adapter.addSpecification({0, "position", 3, attribute_type, GL_FALSE});
    VertexBuffer vertices(kData, sizeof kData, 1, GL_STATIC_DRAW, mix);
    VertexFetch fetch(&adapter, &vertices);
    // The attribute type and the layout are judged only here. The objects built above accept both
    // as given.
    fetch.configure();
}

// Works on a copy, so the shared constant stays intact. The type of the group selects between this
// and the overload for textures.
RenderTask::vertex_buffer_group withData(RenderTask::vertex_buffer_group group, const GLvoid* data) {
    group.buffer_data = data;
    return group;
}

RenderTask::texture_buffer_group withData(RenderTask::texture_buffer_group group, const GLvoid* data) {
    group.texture_data = data;
    return group;
}

// The table is built at the first call and shared afterwards, so an index means the same case when
// the tests are counted, named and run. Building it only stores the actions; none is executed
// here.
const std::vector<FatalCase>& cases() {
    static const std::vector<FatalCase> all = {
        // Buffer: pointer, then size.
        {"BufferNullDataBeforeZeroSize", [] { vertexBuffer(nullptr, 0, 1, GL_STATIC_DRAW); },
         "Buffer::Buffer() : NULL data pointer provided."},
        {"BufferZeroSizeBeforeVertexCount", [] { vertexBuffer(kData, 0, 0, GL_STATIC_DRAW); },
         "Buffer::Buffer() : Invalid data size provided."},
        // VertexBuffer: vertex count, then usage.
        {"VertexCountBeforeUsage", [] { vertexBuffer(kData, sizeof kData, 0, GL_STATIC_READ); },
         "VertexBuffer::VertexBuffer() : Strictly positive vertex count required."},
        {"VertexUsageStreamCopy", [] { vertexBuffer(kData, sizeof kData, 1, GL_STREAM_COPY); },
         "VertexBuffer::VertexBuffer() : Bad usage type provided."},
        {"VertexUsageStaticRead", [] { vertexBuffer(kData, sizeof kData, 1, GL_STATIC_READ); },
         "VertexBuffer::VertexBuffer() : Bad usage type provided."},
        {"VertexUsageDynamicCopy", [] { vertexBuffer(kData, sizeof kData, 1, GL_DYNAMIC_COPY); },
         "VertexBuffer::VertexBuffer() : Bad usage type provided."},
        // IndexBuffer: index count, usage, index type.
        {"IndexCountBeforeUsage", [] { indexBuffer(0, GL_STATIC_COPY, GL_INT); },
         "IndexBuffer::IndexBuffer() : Strictly positive index count required."},
        {"IndexUsageBeforeType", [] { indexBuffer(6, GL_STATIC_COPY, GL_INT); },
         "IndexBuffer::IndexBuffer() : Bad usage type provided."},
        {"IndexTypeInt", [] { indexBuffer(6, GL_DYNAMIC_DRAW, GL_INT); },
         "IndexBuffer::IndexBuffer() : Bad index type provided."},
        {"IndexTypeFloat", [] { indexBuffer(6, GL_STREAM_DRAW, GL_FLOAT); },
         "IndexBuffer::IndexBuffer() : Bad index type provided."},
        // TextureBuffer: width, height, format, data type, s wrap, t wrap.
        {"TextureWidthOneBeforeHeight", [] { texture(1, 0, 0, 0, 0, 0); },
         "TextureBuffer::TextureBuffer() : Insufficient texel width."},
        {"TextureWidthZero", [] { texture(0, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT); },
         "TextureBuffer::TextureBuffer() : Insufficient texel width."},
        {"TextureWidthNegative", [] { texture(-3, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT); },
         "TextureBuffer::TextureBuffer() : Insufficient texel width."},
        {"TextureHeightBeforeFormat", [] { texture(2, 1, GL_RED, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT); },
         "TextureBuffer::TextureBuffer() : Insufficient texel height."},
        {"TextureHeightNegative", [] { texture(2, -1, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT); },
         "TextureBuffer::TextureBuffer() : Insufficient texel height."},
        {"TextureFormatBeforeDataType", [] { texture(2, 2, GL_RED, GL_FLOAT, GL_REPEAT, GL_REPEAT); },
         "TextureBuffer::TextureBuffer() : Bad format type provided."},
        {"TextureFormatDepth", [] { texture(2, 2, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT); },
         "TextureBuffer::TextureBuffer() : Bad format type provided."},
        {"TextureDataTypeBeforeWrap", [] { texture(2, 2, GL_RGBA, GL_FLOAT, GL_MIRRORED_REPEAT, GL_REPEAT); },
         "TextureBuffer::TextureBuffer() : Bad data type provided."},
        {"TextureDataTypeShort", [] { texture(2, 2, GL_RGBA, GL_UNSIGNED_SHORT, GL_REPEAT, GL_REPEAT); },
         "TextureBuffer::TextureBuffer() : Bad data type provided."},
        {"TextureWrapSBeforeWrapT",
         [] { texture(2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT); },
         "TextureBuffer::TextureBuffer() : Bad horizontal wrap type provided."},
        {"TextureWrapT", [] { texture(2, 2, GL_BGR, GL_UNSIGNED_BYTE, GL_CLAMP, GL_MIRRORED_REPEAT); },
         "TextureBuffer::TextureBuffer() : Bad vertical wrap type provided."},
        // Shader: type, then source.
        {"ShaderTypeBeforeSource", [] { Shader shader(GL_GEOMETRY_SHADER, ""); },
         "Shader::Shader() : bad switch case ( default )!"},
        {"ShaderEmptySource", [] { VertexShader shader(""); }, "Shader::Shader() : no shader source code provided !"},
        {"FragmentShaderEmptySource", [] { FragmentShader shader(""); },
         "Shader::Shader() : no shader source code provided !"},
        // Program: vertex shader, fragment shader, adapter.
        {"ProgramVertexShaderFirst", [] { Program program(nullptr, nullptr, nullptr); },
         "Program::Program() : No vertex shader provided."},
        {"ProgramFragmentShader",
         [] {
             // Not valid GLSL, but construction asks only that the source is not empty, and
             // nothing is compiled before the missing fragment shader is reported.
             VertexShader vertex("x");
             Program program(&vertex, nullptr, nullptr);
         },
         "Program::Program() : No fragment shader provided."},
        {"ProgramAdapter",
         [] {
             VertexShader vertex("x");
             FragmentShader fragment("y");
             // With both shaders present the adapter is the only bad argument left.
             Program program(&vertex, &fragment, nullptr);
         },
         "Program::Program() : No attribute adapter provided."},
        // VertexFetch: adapter, vertex buffer, index buffer.
        {"FetchAdapterFirst", [] { VertexFetch fetch(nullptr, nullptr); },
         "VertexFetch::VertexFetch() : NULL AttributeInputAdapter pointer provided !"},
        {"FetchVertexBuffer",
         [] {
             AttributeInputAdapter adapter;
             // The adapter is good now, so the check moves on to the second argument.
             VertexFetch fetch(&adapter, nullptr);
         },
         "VertexFetch::VertexFetch() : NULL VertexBuffer pointer provided !"},
        {"IndexedFetchAdapterFirst", [] { VertexFetch fetch(nullptr, nullptr, nullptr); },
         "VertexFetch::VertexFetch() : NULL AttributeInputAdapter pointer provided !"},
        {"IndexedFetchVertexBuffer",
         [] {
             AttributeInputAdapter adapter;
             VertexFetch fetch(&adapter, nullptr, nullptr);
         },
         "VertexFetch::VertexFetch() : NULL VertexBuffer pointer provided !"},
        {"IndexedFetchIndexBuffer",
         [] {
             AttributeInputAdapter adapter;
             VertexBuffer vertices(kData, sizeof kData, 1, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
             // A null index buffer is an error in this constructor. A fetch without indices is
             // made with the form that takes two arguments.
             VertexFetch fetch(&adapter, &vertices, nullptr);
         },
         "VertexFetch::VertexFetch() : NULL IndexBuffer pointer provided !"},
        // Vertex fetch configuration.
        {"AttributeTypeInt", [] { configureFetch(GL_INT, VertexBuffer::BY_VERTEX); },
         "VertexFetch::processAttributeDescriptions() : Bad switch case ( default )"},
        {"AttributeTypeUnsignedInt", [] { configureFetch(GL_UNSIGNED_INT, VertexBuffer::BY_VERTEX); },
         "VertexFetch::processAttributeDescriptions() : Bad switch case ( default )"},
        {"AttributeTypeDouble", [] { configureFetch(GL_DOUBLE, VertexBuffer::BY_ATTRIBUTE); },
         "VertexFetch::processAttributeDescriptions() : Bad switch case ( default )"},
        {"VertexLayoutOutsideTheEnum", [] { configureFetch(GL_FLOAT, static_cast<VertexBuffer::data_mix>(2)); },
         "VertexBuffer::prepareAttributeMapping() : bad switch case ( default ) !"},
        // A GL that hands out no name: here, no current context.
        {"ShaderWithoutAName",
         [] {
             // Done inside the action, and so in the process that ends; the context of the other
             // tests stays current.
             SDL_GL_MakeCurrent(orvtest::GLContext::window(), nullptr);
             VertexShader shader(layertest::FLAT_VERTEX_SHADER);
             shader.acquire();
         },
         "Shader::acquire() : OpenGL handle acquisition failure !"},
        {"ProgramWithoutAName",
         [] {
             // The context is taken away before the program asks for its name.
             SDL_GL_MakeCurrent(orvtest::GLContext::window(), nullptr);
             VertexShader vertex("x");
             FragmentShader fragment("y");
             AttributeInputAdapter adapter;
             Program program(&vertex, &fragment, &adapter);
             // The message comes from the program and not from a shader, so the program's name is
             // requested before any shader is compiled. That is why the sources "x" and "y" are
             // enough.
             program.acquire();
         },
         "Program::acquire() : OpenGL handle acquisition failure !"},
        {"FetchWithoutAName",
         [] {
             SDL_GL_MakeCurrent(orvtest::GLContext::window(), nullptr);
             // A default fetch has neither adapter nor buffers, and asking for its name does not
             // need them.
             VertexFetch fetch;
             fetch.acquire();
         },
         "VertexFetch::acquire() : failure to obtain identifier"},
        // Pipeline: program, then vertex fetch.
        {"PipelineProgramFirst", [] { Pipeline pipeline(nullptr, nullptr, nullptr); },
         "Pipeline::Pipeline() : No program provided."},
        {"PipelineVertexFetch",
         [] {
             VertexShader vertex("x");
             FragmentShader fragment("y");
             AttributeInputAdapter adapter;
             Program program(&vertex, &fragment, &adapter);
             // The third argument is null here too, yet the vertex fetch is what gets reported.
             Pipeline pipeline(&program, nullptr, nullptr);
         },
         "Pipeline::Pipeline() : No vertex fetch provided."},
        // RenderTask: its own checks, then those of the objects in creation order.
        {"TaskVertexDataMissing", [] { RenderTask task(kShaders, withData(kVertices, nullptr)); },
         "RenderTask::RenderTask(): Vertex data not provided!"},
        {"TaskTextureMissing", [] { RenderTask task(kShaders, withData(kTexture, nullptr)); },
         "RenderTask::RenderTask(): Texture not provided!"},
        {"TaskVerticesWithTextureMissing", [] { RenderTask task(kShaders, kVertices, withData(kTexture, nullptr)); },
         "RenderTask::RenderTask: Texture not provided!"},
        {"TaskFourGroupsTextureMissing",
         [] { RenderTask task(kShaders, kVertices, kIndices, withData(kTexture, nullptr)); },
         "Buffer::Buffer() : NULL data pointer provided."},
        {"TaskVertexGroupBeforeShaderText",
         [] {
             // A copy of the good group with one field spoiled.
             RenderTask::vertex_buffer_group bad = kVertices;
             bad.vertices = 0;
             // Both the vertex count and the shader texts are bad. The message about the count
             // shows that the vertex buffer is created before the shaders.
             RenderTask task(RenderTask::shader_group{"", ""}, bad);
         },
         "VertexBuffer::VertexBuffer() : Strictly positive vertex count required."},
        {"TaskIndexGroupBeforeShaderText",
         [] {
             RenderTask::index_buffer_group bad = kIndices;
             bad.index_type = GL_FLOAT;
             // The index buffer, too, is created before the shaders: its bad type is reported
             // although both shader texts are empty.
             RenderTask task(RenderTask::shader_group{"", ""}, kVertices, bad);
         },
         "IndexBuffer::IndexBuffer() : Bad index type provided."},
        {"TaskShaderTextBeforeTexture",
         [] {
             RenderTask::texture_buffer_group bad = kTexture;
             bad.width = 1;
             // Without vertex data the order is different: the empty fragment shader is reported
             // before the texture width of 1, so the shaders are created first here.
             RenderTask task(RenderTask::shader_group{layertest::FLAT_VERTEX_SHADER, ""}, bad);
         },
         "Shader::Shader() : no shader source code provided !"},
        {"TaskFourGroupsTextureBeforeShaderText",
         [] {
             RenderTask::texture_buffer_group bad = kTexture;
             bad.height = 0;
             // With all four groups the texture comes before the shaders, the opposite of the case
             // above. Moving the creation of one object in either constructor would change which
             // message wins.
             RenderTask task(RenderTask::shader_group{"", ""}, kVertices, kIndices, bad);
         },
         "TextureBuffer::TextureBuffer() : Insufficient texel height."},
        // TransformGlobals.
        {"ScreenHeightZero", [] { TransformGlobals::setClientScreenDimensions(0, 600); },
         "TransformGlobals::setClientScreenDimensions() : non-strictly positive dimensions \theight = 0\twidth = "
         "600"},
        {"ScreenWidthZero", [] { TransformGlobals::setClientScreenDimensions(768, 0); },
         "TransformGlobals::setClientScreenDimensions() : non-strictly positive dimensions \theight = 768\twidth = "
         "0"},
        // HUD quad: its texture, then its camera at construction, the rest at the first draw.
        {"QuadTextureMissing",
         [] {
             // The camera matrix is null as well, so this also shows that the texture is checked
             // first.
             TexturedHUDParallelogram quad(glm::vec2(0.f), glm::vec2(1.f, 0.f), glm::vec2(0.f, 1.f),
                                           withData(kTexture, nullptr), nullptr);
         },
         "TexturedParallelogram::TexturedParallelogram() : Texture not provided!"},
        {"QuadNeedsACameraMatrix",
         [] {
             // The texture is good, which leaves the camera as the only thing to report.
             TexturedHUDParallelogram quad(glm::vec2(0.f), glm::vec2(1.f, 0.f), glm::vec2(0.f, 1.f), kTexture, nullptr);
         },
         "TexturedParallelogram::TexturedParallelogram() : Camera matrix not provided!"},
        {"QuadNarrowTextureAtFirstDraw",
         [] {
             // A valid camera lets the quad pass its own construction checks.
             static const glm::mat4 orthographic(1.f);
             RenderTask::texture_buffer_group narrow = kTexture;
             narrow.width = 1;
             TexturedHUDParallelogram quad(glm::vec2(0.f), glm::vec2(1.f, 0.f), glm::vec2(0.f, 1.f), narrow,
                                           &orthographic);
             // Construction accepted the width of 1, because the quad looked only at whether a
             // texture was given. The texture buffer is created at this first use, and its own
             // check ends the process.
             quad.utilise();
         },
         "TextureBuffer::TextureBuffer() : Insufficient texel width."},
    };
    return all;
}

// The parameter is an index into cases() and not the case itself, which keeps it cheap to copy and
// print. The plain test at the end shares this fixture and must not call GetParam(), as it has no
// parameter.
class ValidationTest : public layertest::LayerTest, public ::testing::WithParamInterface<size_t> {};

} // namespace

TEST_P(ValidationTest, EndsTheProcessWithItsMessage) {
    // A reference is enough, since the table lives until the program ends.
    const FatalCase& c = cases()[GetParam()];
    EXPECT_FATAL(c.action(), c.message);
}

// The range excludes its end, so the indices run from 0 to size - 1, and a row added to the table
// is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Checks, ValidationTest, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Appends the label in place of the bare index, so a failure reads as
                             // ".../IndexTypeInt" and stays recognisable when rows are inserted.
                             return std::string(cases()[info.param].label);
                         });

// The accepted limits and values pass construction.
TEST_F(ValidationTest, LimitsAndAcceptedValuesConstruct) {
    // Each value is tested by itself and not against the others. GL_RGB with
    // GL_UNSIGNED_SHORT_5_5_5_1 is accepted here, although the GL wants four components for that
    // type.
    const GLenum formats[] = {GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_BGR, GL_RGBA, GL_BGRA};
    const GLenum types[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_5_6_5, GL_UNSIGNED_SHORT_4_4_4_4,
                            GL_UNSIGNED_SHORT_5_5_5_1};
    const GLenum wraps[] = {GL_REPEAT, GL_CLAMP, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER};
    // Seven formats, four types and four wraps make 112 textures, each at the minimum size of 2 by
    // 2.
    for(GLenum format : formats)
        for(GLenum type : types)
            for(GLenum wrap : wraps) texture(2, 2, format, type, wrap, wrap);
    for(GLenum usage : {GL_STREAM_DRAW, GL_STATIC_DRAW, GL_DYNAMIC_DRAW}) {
        // One byte and one vertex are the lower limits. The size is not compared with the count,
        // or a single byte would be too little for a vertex.
        vertexBuffer(kData, 1, 1, usage);
        for(GLenum type : {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT}) indexBuffer(1, usage, type);
    }
    // 7 is no value of the enum, yet construction stores it unchanged. The table above shows such
    // a layout ending the process once a fetch is configured with it.
    VertexBuffer odd_layout(kData, sizeof kData, 1, GL_STATIC_DRAW, static_cast<VertexBuffer::data_mix>(7));
    EXPECT_EQ(static_cast<int>(odd_layout.mix()), 7) << "the layout is checked only at configuration";
    // Accepted input is silent: none of the constructions in this test may have logged a line.
    EXPECT_EQ(log(), "");
}
