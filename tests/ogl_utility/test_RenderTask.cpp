// The six forms of a render task: their log entries, which data each uploads when, and whole
// drawables drawn into the framebuffer.
#include "LayerTestSupport.h"
#include "RenderTask.h"

#include <glm/vec3.hpp>

#include <cstring>

namespace {

using layertest::LayerTest;

// Draws small scenes through render tasks built from different sets of data groups, then checks
// the pixels, the log and the GL names that result. A typical test builds a task, adds attribute
// specifications and uniform addresses where its shaders need them, and calls acquire() and
// render(), or render() alone to exercise configuration at the first draw. Client arrays are
// changed between these calls in several tests, so the pixels reveal when the data was read. The
// log gathers across a test, and clearLog() marks the start of the phase being checked.
class RenderTaskTest : public LayerTest {};

// Full-window fan from the vertex number; texture coordinates from the corners.
const char* const BARE_TEXTURED_VERTEX_SHADER =
    "#version 330\n"
    "const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));\n"
    "out vec2 uv;\n"
    "void main() {\n"
    "    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);\n"
    "    uv = corners[gl_VertexID] * 0.5 + 0.5;\n"
    "}\n";
const char* const TEXTURED_FRAGMENT_SHADER =
    "#version 330\n"
    "in vec2 uv;\n"
    "uniform sampler2D color_map;\n"
    "out vec4 out_color;\n"
    "void main() {\n"
    "    out_color = texture(color_map, uv);\n"
    "}\n";
// The bare form without a texture: a flat colour over the lower left half of the window.
const char* const BARE_VERTEX_SHADER =
    "#version 330\n"
    "const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));\n"
    "void main() {\n"
    "    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);\n"
    "}\n";

// A full-window square, interleaved position and texture coordinates, as a fan.
const float kTexturedSquare[4 * 4] = {
    -1.f, -1.f, 0.f, 0.f, //
    1.f,  -1.f, 1.f, 0.f, //
    1.f,  1.f,  1.f, 1.f, //
    -1.f, 1.f,  0.f, 1.f, //
};
// Two triangles of the same square by index: lower right, then upper left.
const GLuint kSquareIndices[6] = {0, 1, 2, 0, 2, 3};

// Row 0: red, green; row 1: blue, white.
const unsigned char kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// The size is the literal 16, 2 x 2 texels of 4 bytes, because sizeof would give the size of the
// pointer here. Clamping to the edge keeps a corner pixel from blending with the texel on the
// opposite side, as repeating could under linear filtering.
RenderTask::texture_buffer_group textureOf(const unsigned char* texels) {
    return {texels, 16, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, false};
}

RenderTask::vertex_buffer_group squareOf(const float* data) {
    return {data, sizeof kTexturedSquare, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX};
}

RenderTask::index_buffer_group squareIndices(const GLuint* data) {
    return {data, sizeof kSquareIndices, 6, GL_STATIC_DRAW, GL_UNSIGNED_INT};
}

// Each vertex holds 4 floats, so the order and the component counts must follow the array:
// position at byte 0, texture coordinates at byte 2 * 4 = 8, the next vertex at byte 16.
void addTexturedSpecifications(RenderTask& task) {
    task.addSpecification({0, "position", 2, GL_FLOAT, GL_FALSE});
    task.addSpecification({1, "texture_coordinates", 2, GL_FLOAT, GL_FALSE});
}

bool near(const orvtest::RGBA& p, int r, int g, int b) {
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

// The four corner pixels of the window show the four texels: lower left red, lower right green,
// upper left blue, upper right white.
void expectTextureCorners(const char* label) {
    // Window rows count from the bottom and the first texel row lies at t = 0, so row 0 appears at
    // the bottom. Pixel (0, 0) has its centre at s = 0.5 / 1024, far below the first texel's
    // centre at 0.25, so clamping yields that texel unblended.
    EXPECT_TRUE(near(orvtest::readPixel(0, 0), 255, 0, 0)) << label;
    EXPECT_TRUE(near(orvtest::readPixel(1023, 0), 0, 255, 0)) << label;
    EXPECT_TRUE(near(orvtest::readPixel(0, 767), 0, 0, 255)) << label;
    EXPECT_TRUE(near(orvtest::readPixel(1023, 767), 255, 255, 255)) << label;
}

std::vector<std::string> taskLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for(const std::string& line : lines) {
        if(line.rfind("INFO : RenderTask::", 0) == 0) out.push_back(line);
    }
    return out;
}

} // namespace

TEST_F(RenderTaskTest, TheShaderOnlyFormDrawsWithABareFetch) {
    RenderTask task(RenderTask::shader_group{BARE_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER});
    EXPECT_EQ(log(), "INFO : RenderTask::RenderTask(): MINUMUM\n");
    glm::vec3 colour(0.f, 0.f, 1.f);
    task.setUniform("colour", &colour);
    task.acquire();
    task.render(GL_TRIANGLES, 3);
    EXPECT_TRUE(near(orvtest::readPixel(10, 10), 0, 0, 255));
    // The triangle's long edge runs from the lower right to the upper left corner, so a pixel near
    // the upper right keeps the clear colour.
    EXPECT_TRUE(near(orvtest::readPixel(1010, 750), 0, 0, 0));
}

TEST_F(RenderTaskTest, TheTextureFormUploadsAtAcquire) {
    unsigned char texels[16];
    std::memcpy(texels, kTexels, sizeof texels);
    RenderTask task(RenderTask::shader_group{BARE_TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER}, textureOf(texels));
    const std::vector<std::string> expected = {"INFO : RenderTask::RenderTask(): MINUMUM",
                                               "INFO : RenderTask::RenderTask(): MINUMUM + TEXTURE"};
    EXPECT_EQ(logLines(), expected);
    // Not read yet: a change before acquire() is what gets drawn.
    texels[0] = 0;
    // The first texel goes from (255, 0, 0, 255) to (0, 255, 0, 255), so green in the lower left
    // pixel proves the late read, while the white corner shows that the last texel arrived
    // unchanged.
    texels[1] = 255;
    task.acquire();
    task.render(GL_TRIANGLE_FAN, 4);
    EXPECT_TRUE(near(orvtest::readPixel(0, 0), 0, 255, 0));
    EXPECT_TRUE(near(orvtest::readPixel(1023, 767), 255, 255, 255));
}

TEST_F(RenderTaskTest, TheVertexFormDrawsATriangleFromDataReadAtAcquire) {
    float triangle[9] = {-1.f, -1.f, 0.f, 1.f, -1.f, 0.f, -1.f, 1.f, 0.f};
    RenderTask task(
        RenderTask::shader_group{layertest::FLAT_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER},
        RenderTask::vertex_buffer_group{triangle, sizeof triangle, 3, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX});
    EXPECT_EQ(log(), "INFO : RenderTask::RenderTask(): MINUMUM + VERTICES\n");
    task.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    glm::vec3 colour(1.f, 1.f, 0.f);
    task.setUniform("colour", &colour);
    // Mirror the triangle to the upper right before the upload.
    for(float& value : triangle) value = -value;
    // Negating x and y turns the triangle by 180 degrees about the centre: its right angle moves
    // from (-1, -1) to (1, 1) and its winding stays the same. The lower left pixel is now the
    // uncovered one.
    task.acquire();
    task.render(GL_TRIANGLES, 3);
    EXPECT_TRUE(near(orvtest::readPixel(1010, 750), 255, 255, 0));
    EXPECT_TRUE(near(orvtest::readPixel(10, 10), 0, 0, 0));
}

TEST_F(RenderTaskTest, TheVertexAndTextureFormUploadsTheTextureAtConstruction) {
    unsigned char texels[16];
    std::memcpy(texels, kTexels, sizeof texels);
    float square[16];
    std::memcpy(square, kTexturedSquare, sizeof square);
    RenderTask task(RenderTask::shader_group{layertest::TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                    squareOf(square), textureOf(texels));
    const std::vector<std::string> expected = {"INFO : RenderTask::RenderTask(): MINUMUM + VERTICES",
                                               "INFO : RenderTask::RenderTask(): MINUMUM + VERTICES + TEXTURE"};
    EXPECT_EQ(logLines(), expected);
    addTexturedSpecifications(task);
    // The texture was read by the constructor: this change is not drawn. The vertices were not:
    // this flip of the texture coordinates along s is drawn.
    std::memset(texels, 0, sizeof texels);
    // Element 2 of each group of 4 floats is s, and 1 - s swaps 0 and 1. The lower left vertex
    // goes from (0, 0) to (1, 0) and shows green instead of red; the other corners swap in the
    // same way.
    for(int vertex = 0; vertex < 4; ++vertex) square[vertex * 4 + 2] = 1.f - square[vertex * 4 + 2];
    task.acquire();
    task.render(GL_TRIANGLE_FAN, 4);
    EXPECT_TRUE(near(orvtest::readPixel(0, 0), 0, 255, 0));
    EXPECT_TRUE(near(orvtest::readPixel(1023, 0), 255, 0, 0));
    EXPECT_TRUE(near(orvtest::readPixel(0, 767), 255, 255, 255));
    EXPECT_TRUE(near(orvtest::readPixel(1023, 767), 0, 0, 255));
}

TEST_F(RenderTaskTest, TheIndexedFormDrawsAnIndexedQuad) {
    const float square[12] = {-0.5f, -0.5f, 0.f, 0.5f, -0.5f, 0.f, 0.5f, 0.5f, 0.f, -0.5f, 0.5f, 0.f};
    RenderTask task(RenderTask::shader_group{layertest::FLAT_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER},
                    RenderTask::vertex_buffer_group{square, sizeof square, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX},
                    squareIndices(kSquareIndices));
    EXPECT_EQ(log(), "INFO : RenderTask::RenderTask(): MINUMUM + VERTICES + INDICES\n");
    task.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    glm::vec3 colour(0.f, 1.f, 1.f);
    task.setUniform("colour", &colour);
    task.acquire();
    task.render(GL_TRIANGLES, 6);
    // The quad covers exactly the pixels 256..767 by 192..575.
    const std::vector<orvtest::RGBA> pixels = orvtest::readPixels(0, 0, 1024, 768);
    int covered = 0, outside_lit = 0;
    for(int y = 0; y < 768; ++y) {
        for(int x = 0; x < 1024; ++x) {
            const bool lit = pixels[static_cast<size_t>(y * 1024 + x)].g > 0;
            const bool inside = x >= 256 && x < 768 && y >= 192 && y < 576;
            covered += (lit && inside) ? 1 : 0;
            outside_lit += (lit && !inside) ? 1 : 0;
        }
    }
    EXPECT_EQ(covered, 512 * 384);
    EXPECT_EQ(outside_lit, 0);
}

TEST_F(RenderTaskTest, TheFourGroupFormUploadsVerticesAndIndicesAtConstruction) {
    float square[16];
    std::memcpy(square, kTexturedSquare, sizeof square);
    GLuint indices[6];
    std::memcpy(indices, kSquareIndices, sizeof indices);
    RenderTask task(RenderTask::shader_group{layertest::TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                    squareOf(square), squareIndices(indices), textureOf(kTexels));
    EXPECT_EQ(log(), "INFO : RenderTask::RenderTask(): MINUMUM + VERTICES + INDICES + TEXTURE\n");
    addTexturedSpecifications(task);
    // Both were read already: neither change is drawn.
    std::memset(square, 0, sizeof square);
    // All-zero indices would name vertex 0 three times per triangle, which has no area, so a late
    // read would leave the window empty.
    std::memset(indices, 0, sizeof indices);
    task.acquire();
    // The count is in indices: the first 3 of the 6 use vertices 0, 1 and 2, the half below the
    // diagonal from lower left to upper right.
    task.render(GL_TRIANGLES, 3);
    EXPECT_TRUE(near(orvtest::readPixel(1023, 0), 0, 255, 0)) << "the lower right triangle is drawn";
    EXPECT_TRUE(near(orvtest::readPixel(0, 767), 0, 0, 0)) << "three indices draw one triangle";
    // Without this the first triangle would still be in the frame and could stand in for half of
    // the second draw.
    clearFrame();
    task.render(GL_TRIANGLES, 6);
    expectTextureCorners("six indices");
}

TEST_F(RenderTaskTest, TheFourGroupFormWithoutVerticesDrawsBare) {
    // Only the null data pointers set these groups apart from filled ones, so the task has to
    // decide by the pointer and not by the size or the count.
    RenderTask::vertex_buffer_group no_vertices = squareOf(nullptr);
    RenderTask::index_buffer_group no_indices = squareIndices(nullptr);
    {
        RenderTask task(RenderTask::shader_group{BARE_TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER}, no_vertices,
                        no_indices, textureOf(kTexels));
        task.acquire();
        task.render(GL_TRIANGLE_FAN, 4);
        expectTextureCorners("no vertices, no indices");
    }
    // The cases expect the same four corners, so the frame is cleared between them to keep an
    // earlier image from passing for a new one.
    clearFrame();
    {
        // The index buffer is made and filled, but a bare fetch never draws from it.
        RenderTask task(RenderTask::shader_group{BARE_TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER}, no_vertices,
                        squareIndices(kSquareIndices), textureOf(kTexels));
        task.acquire();
        task.render(GL_TRIANGLE_FAN, 4);
        expectTextureCorners("no vertices, indices");
    }
    clearFrame();
    {
        RenderTask task(RenderTask::shader_group{layertest::TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                        squareOf(kTexturedSquare), no_indices, textureOf(kTexels));
        // Only this case's shader has attribute inputs, so only this case needs specifications.
        // With no indices the count of 4 means vertices, taken in array order as a fan.
        addTexturedSpecifications(task);
        task.acquire();
        task.render(GL_TRIANGLE_FAN, 4);
        expectTextureCorners("vertices, no indices");
    }
}

TEST_F(RenderTaskTest, ADrawBeforeAcquireConfiguresEverythingThenLogsNothing) {
    RenderTask task(RenderTask::shader_group{layertest::TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                    squareOf(kTexturedSquare), squareIndices(kSquareIndices));
    addTexturedSpecifications(task);
    clearLog();
    task.render(GL_TRIANGLES, 6);
    EXPECT_EQ(count("INFO : Pipeline::trigger() : program needs configuring ..."), 1);
    EXPECT_EQ(count("INFO : Pipeline::trigger() : vertex fetch needs configuring ..."), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    clearLog();
    task.render(GL_TRIANGLES, 6);
    EXPECT_EQ(log(), "");
}

TEST_F(RenderTaskTest, ADrawBeforeAcquireAlsoUploadsTheTexture) {
    RenderTask task(RenderTask::shader_group{BARE_TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                    textureOf(kTexels));
    // With no acquire() before it, this draw has to upload the texels as well; the right corner
    // colours could not appear otherwise.
    task.render(GL_TRIANGLE_FAN, 4);
    expectTextureCorners("first draw before acquire");
    EXPECT_EQ(count("INFO : Pipeline::trigger() : program needs configuring ..."), 1);
    EXPECT_EQ(count("INFO : Pipeline::trigger() : vertex fetch needs configuring ..."), 1);
}

TEST_F(RenderTaskTest, ASecondAcquireCreatesNothingAndDoesNotLinkAgain) {
    RenderTask task(RenderTask::shader_group{layertest::TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                    squareOf(kTexturedSquare), textureOf(kTexels));
    addTexturedSpecifications(task);
    task.acquire();
    const std::vector<std::string> first = logLines();
    // Position takes 2 floats, so the second attribute starts at byte 8 (0x8), and 4 floats per
    // vertex give the stride of 16.
    EXPECT_EQ(count("INFO : VertexFetch::prepareAttributeMapping() : For attribute with index 1, the pointer = 0x8 "
                    "and the stride = 16"),
              1);
    // The two lines are the constructor's; a failed link would make RenderTask::acquire() add a
    // third.
    EXPECT_EQ(taskLines(first).size(), 2u) << "no link failure entry";
    clearLog();
    task.acquire();
    EXPECT_EQ(log(), "");
    task.render(GL_TRIANGLE_FAN, 4);
    expectTextureCorners("after a second acquire");
    EXPECT_EQ(log(), "") << "drawing an acquired task logs nothing";
}

TEST_F(RenderTaskTest, DeletingANeverAcquiredTaskRaisesNoError) {
    {
        RenderTask bare(RenderTask::shader_group{BARE_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER});
        RenderTask textured(RenderTask::shader_group{BARE_TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                            textureOf(kTexels));
        RenderTask vertices(RenderTask::shader_group{layertest::TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                            squareOf(kTexturedSquare));
        RenderTask indexed(RenderTask::shader_group{layertest::TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                           squareOf(kTexturedSquare), squareIndices(kSquareIndices));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The bare task logs 1 line, the textured one 2, the other two 1 each, which makes 5. The
    // total below is the same number, so destruction, which took place at the closing brace, wrote
    // nothing.
    EXPECT_EQ(taskLines(logLines()).size(), 5u);
    EXPECT_EQ(logLines().size(), 5u) << "nothing but the constructor entries";
}

TEST_F(RenderTaskTest, DeletingAnAcquiredTaskDeletesItsGLObjects) {
    GLuint first_free_buffer = 0, first_free_texture = 0;
    {
        RenderTask task(RenderTask::shader_group{layertest::TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER},
                        squareOf(kTexturedSquare), squareIndices(kSquareIndices), textureOf(kTexels));
        addTexturedSpecifications(task);
        task.acquire();
        task.render(GL_TRIANGLES, 6);
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        // A draw must leave no program in use: deleting a program that is current only marks it,
        // and the object would outlive the task.
        EXPECT_EQ(program, 0);
        // These names serve only as upper bounds for the loops below and are freed at once. The
        // loops start at 1 because GL reserves 0, and they demand that nothing else, the fixture
        // included, holds a name in that range.
        glGenBuffers(1, &first_free_buffer);
        glGenTextures(1, &first_free_texture);
        glDeleteBuffers(1, &first_free_buffer);
        glDeleteTextures(1, &first_free_texture);
    }
    // Every buffer and texture name below the first free one at draw time that the task held is gone.
    for(GLuint name = 1; name < first_free_buffer; ++name) EXPECT_FALSE(glIsBuffer(name)) << "buffer " << name;
    for(GLuint name = 1; name < first_free_texture; ++name) EXPECT_FALSE(glIsTexture(name)) << "texture " << name;
}

TEST_F(RenderTaskTest, AShaderThatDoesNotCompileEndsTheProcessInAcquire) {
    clearLog();
    // The statement runs in a child process, so its exit does not end the test run. The pattern is
    // a regular expression: the parentheses are escaped, and [0-9]+ accepts whatever name the GL
    // hands out there.
    EXPECT_EXIT(
        {
            RenderTask task(RenderTask::shader_group{BARE_VERTEX_SHADER, "#version 330\nvoid main() { oops }\n"});
            task.acquire();
        },
        ::testing::ExitedWithCode(1), "GL_FRAGMENT_SHADER \\( ID = [0-9]+ \\) did not compile !!");
    EXPECT_NE(fatalEntry().find("Shader source code is as follows :"), std::string::npos);
}
