// Attribute layouts recorded in vertex array objects, and draws through a pipeline, with the
// results read back from the GL and from the framebuffer.
#include "AttributeInputAdapter.h"
#include "FragmentShader.h"
#include "IndexBuffer.h"
#include "LayerTestSupport.h"
#include "Pipeline.h"
#include "Program.h"
#include "VertexBuffer.h"
#include "VertexFetch.h"
#include "VertexShader.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace {

using layertest::LayerTest;

class VertexFetchTest : public LayerTest {};

// A snapshot by value, so it can be compared after the vertex array object has been unbound. The
// integer fields match what glGetVertexAttribiv writes.
struct AttributeState {
    GLint enabled, size, type, normalised, stride, buffer;
    // With a buffer attached, the attribute's pointer is a byte offset into that buffer, so it is
    // kept as a number.
    std::uintptr_t offset;
};

// What the bound vertex array object holds for one attribute index.
AttributeState attributeState(GLuint index) {
    // All fields start at zero, so a query the GL rejects leaves a defined value behind.
    AttributeState s{};
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.enabled);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &s.size);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &s.type);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &s.normalised);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &s.stride);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &s.buffer);
    GLvoid* pointer = nullptr;
    // The pointer has a query function of its own; glGetVertexAttribiv does not return it.
    glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    s.offset = reinterpret_cast<std::uintptr_t>(pointer);
    return s;
}

GLint binding(GLenum query) {
    // Starts at -1, so a query that writes nothing cannot be mistaken for 0, which means that
    // nothing is bound.
    GLint name = -1;
    glGetIntegerv(query, &name);
    return name;
}

// Lower left, lower right, upper right, upper left of the square [-0.5, 0.5]^2, interleaved
// with a colour each: red, green, blue, white.
const float kQuad[4 * 5] = {
    -0.5f, -0.5f, 1.f, 0.f, 0.f, //
    0.5f,  -0.5f, 0.f, 1.f, 0.f, //
    0.5f,  0.5f,  0.f, 0.f, 1.f, //
    -0.5f, 0.5f,  1.f, 1.f, 1.f, //
};
// The upper left triangle first, then the lower right one.
const GLushort kQuadIndices[6] = {0, 2, 3, 0, 1, 2};
// The same order as the short indices in half the space, 6 bytes against 12. A draw that read them
// with the wrong type would fetch other vertices.
const GLubyte kQuadByteIndices[6] = {0, 2, 3, 0, 1, 2};

// Pixels well inside the lower right and the upper left triangle of the square, and outside it.
const int kLowerRight[2] = {700, 250};
// Rows count upwards from the bottom, as glReadPixels does, so the upper left point has the larger
// second coordinate: 520 against 250.
const int kUpperLeft[2] = {320, 520};
const int kOutside[2] = {100, 100};

// Relies on a black background. Every corner of the square has at least one full colour channel,
// so a blend of them inside the square is never black. Alpha is ignored.
bool lit(const int at[2]) {
    const orvtest::RGBA p = orvtest::readPixel(at[0], at[1]);
    return p.r != 0 || p.g != 0 || p.b != 0;
}

// A program for the coloured square, with "position" at index 2 and "colour" at index 6.
struct ColouredProgram {
    // The order of the members matters: they are initialised from top to bottom, and the program
    // takes the addresses of the three above it. It is also destroyed before them.
    VertexShader vertex{layertest::COLOURED_VERTEX_SHADER};
    FragmentShader fragment{layertest::COLOURED_FRAGMENT_SHADER};
    AttributeInputAdapter adapter;
    Program program{&vertex, &fragment, &adapter};
    // The program already exists when this body runs and was given an empty adapter. The
    // specifications only have to be in place before the program or a fetch is configured.
    ColouredProgram() {
        // The order of these calls decides the layout, not the index. The position takes bytes 0
        // to 7 and the colour bytes 8 to 19, which matches the 20 bytes of a kQuad row.
        adapter.addSpecification({2, "position", 2, GL_FLOAT, GL_FALSE});
        adapter.addSpecification({6, "colour", 3, GL_FLOAT, GL_FALSE});
    }
};

} // namespace

// Two attributes of three floats make a vertex of 24 bytes, which is the stride of both. Index 4
// is added first and starts at 0; index 1 follows at 3 * 4 = 12, so the order of adding counts and
// not the index.
TEST_F(VertexFetchTest, InterleavedLayoutOfTheWorkedExample) {
    const float data[2 * 6] = {};
    AttributeInputAdapter adapter;
    adapter.addSpecification({4, "position", 3, GL_FLOAT, GL_FALSE});
    // Normalisation is switched on for this attribute alone, so the readback can tell whether each
    // flag reached its own index.
    adapter.addSpecification({1, "normal", 3, GL_FLOAT, GL_TRUE});
    VertexBuffer vertices(data, sizeof data, 2, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
    VertexFetch fetch(&adapter, &vertices);
    // Construction only stores the inputs. The GL name and the layout come with configure(), which
    // acquires the vertex buffer as well.
    EXPECT_FALSE(fetch.isConfigured());
    EXPECT_FALSE(fetch.isAcquired());
    fetch.configure();
    EXPECT_TRUE(fetch.isConfigured());
    EXPECT_TRUE(fetch.isAcquired());
    EXPECT_TRUE(vertices.isAcquired());
    // The lines must come in the order in which the attributes were added. The pointer is printed
    // in hexadecimal, so 0xc is the offset 12.
    const std::vector<std::string> expected = {
        "INFO : VertexFetch::prepareAttributeMapping() : For attribute with index 4, the pointer = 0 and the stride = 24",
        "INFO : VertexFetch::prepareAttributeMapping() : For attribute with index 1, the pointer = 0xc and the stride = 24",
    };
    EXPECT_EQ(logLines(), expected);

    // Everything is unbound again; the layout lives in the vertex array object.
    EXPECT_EQ(binding(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0);
    // The queries read the vertex array object bound at that moment, so both snapshots are taken
    // before unbind().
    fetch.bind();
    EXPECT_TRUE(fetch.isBound());
    const AttributeState position = attributeState(4);
    const AttributeState normal = attributeState(1);
    fetch.unbind();
    EXPECT_FALSE(fetch.isBound());
    EXPECT_EQ(position.enabled, GL_TRUE);
    EXPECT_EQ(position.size, 3);
    EXPECT_EQ(position.type, GL_FLOAT);
    EXPECT_EQ(position.normalised, GL_FALSE);
    EXPECT_EQ(position.stride, 24);
    EXPECT_EQ(position.offset, 0u);
    // The object remembers the buffer that was bound when the attribute was set up. This is why
    // the array buffer binding can be back at 0 without losing the link.
    EXPECT_EQ(position.buffer, static_cast<GLint>(vertices.ID()));
    EXPECT_EQ(normal.enabled, GL_TRUE);
    EXPECT_EQ(normal.normalised, GL_TRUE);
    EXPECT_EQ(normal.stride, 24);
    EXPECT_EQ(normal.offset, 12u);

    clearLog();
    fetch.configure();
    EXPECT_EQ(log(), "") << "the layout is computed once";
}

TEST_F(VertexFetchTest, BlockLayoutOfTheWorkedExample) {
    // One hundred vertices of six floats, 2400 bytes. The positions fill the first 100 * 12 = 1200
    // bytes and the normals start right after them, at 1200 or 0x4b0.
    std::vector<float> data(100 * 6, 0.f);
    AttributeInputAdapter adapter;
    adapter.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    adapter.addSpecification({3, "normal", 3, GL_FLOAT, GL_FALSE});
    VertexBuffer vertices(data.data(), static_cast<GLuint>(data.size() * sizeof(float)), 100, GL_STATIC_DRAW,
                          VertexBuffer::BY_ATTRIBUTE);
    VertexFetch fetch(&adapter, &vertices);
    fetch.configure();
    const std::vector<std::string> expected = {
        "INFO : VertexFetch::prepareAttributeMapping() : For attribute with index 0, the pointer = 0 and the stride = 12",
        "INFO : VertexFetch::prepareAttributeMapping() : For attribute with index 3, the pointer = 0x4b0 and the stride = 12",
    };
    EXPECT_EQ(logLines(), expected);
    fetch.bind();
    const AttributeState position = attributeState(0);
    const AttributeState normal = attributeState(3);
    fetch.unbind();
    // In the block layout, values of one attribute lie next to each other, so the stride is that
    // attribute's own 12 bytes and not the 24 of a whole vertex.
    EXPECT_EQ(position.stride, 12);
    EXPECT_EQ(position.offset, 0u);
    EXPECT_EQ(normal.stride, 12);
    EXPECT_EQ(normal.offset, 1200u);
}

TEST_F(VertexFetchTest, ASingleAttributeHasItsOwnLengthAsStride) {
    const unsigned char data[64] = {};
    // The length is the multiplicity times the size of the type: three unsigned shorts give 3 * 2
    // = 6, with no padding to a multiple of four.
    struct Case {
        GLenum type;
        GLint multiplicity;
        GLint length;
    } cases[] = {
        {GL_BYTE, 3, 3},           {GL_UNSIGNED_BYTE, 4, 4}, {GL_SHORT, 1, 2},
        {GL_UNSIGNED_SHORT, 3, 6}, {GL_FLOAT, 2, 8},         {GL_FIXED, 1, 4},
    };
    for(const Case& c : cases) {
        // With one attribute, a whole vertex and a single value have the same length, so both
        // layouts have to produce the same stride.
        for(VertexBuffer::data_mix mix : {VertexBuffer::BY_VERTEX, VertexBuffer::BY_ATTRIBUTE}) {
            // The log is compared as a whole below, so the line of the previous pass has to go
            // first.
            clearLog();
            AttributeInputAdapter adapter;
            adapter.addSpecification({7, "value", c.multiplicity, c.type, GL_TRUE});
            VertexBuffer vertices(data, sizeof data, 4, GL_STATIC_DRAW, mix);
            VertexFetch fetch(&adapter, &vertices);
            fetch.configure();
            EXPECT_EQ(log(),
                      "INFO : VertexFetch::prepareAttributeMapping() : For attribute with index 7, the "
                      "pointer = 0 and the stride = " +
                          std::to_string(c.length) + "\n")
                << "type " << c.type;
            fetch.bind();
            const AttributeState state = attributeState(7);
            fetch.unbind();
            EXPECT_EQ(state.stride, c.length) << "type " << c.type;
            EXPECT_EQ(state.type, static_cast<GLint>(c.type));
            // Catches a type that the context refuses, which would otherwise show up only as a
            // state that was not updated.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "type " << c.type;
        }
    }
}

TEST_F(VertexFetchTest, TheVertexArrayObjectKeepsItsIndexBuffer) {
    // Only the adapter is used here; nothing is drawn, so the program is never configured.
    ColouredProgram coloured;
    VertexBuffer vertices(kQuad, sizeof kQuad, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
    IndexBuffer indices(kQuadIndices, sizeof kQuadIndices, 6, GL_STATIC_DRAW, GL_UNSIGNED_SHORT);
    VertexFetch fetch(&coloured.adapter, &vertices, &indices);
    fetch.configure();
    EXPECT_TRUE(indices.isAcquired());
    // The index buffer binding belongs to the vertex array object. Once that is unbound, the query
    // no longer sees it, and binding the object brings it back without a separate bind.
    EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    fetch.bind();
    EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(indices.ID()));
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0) << "the array buffer binding is not part of the object";
    fetch.unbind();
    EXPECT_EQ(binding(GL_VERTEX_ARRAY_BINDING), 0);

    // Releasing the vertex array object leaves the buffers alone.
    const GLuint name = fetch.ID();
    fetch.release();
    EXPECT_FALSE(fetch.isAcquired());
    EXPECT_EQ(fetch.ID(), OGL_ID::NO_ID);
    EXPECT_FALSE(glIsVertexArray(name));
    EXPECT_TRUE(vertices.isAcquired());
    EXPECT_TRUE(glIsBuffer(vertices.ID()));
    EXPECT_TRUE(glIsBuffer(indices.ID()));
}

TEST_F(VertexFetchTest, IndexedDrawsCountIndicesAndPlainDrawsCountVertices) {
    // Vertices 0, 1, 2 form the lower right triangle, while the first three indices, 0, 2, 3, form
    // the upper left one. A draw that ignored its indices would therefore light the wrong half.
    struct Case {
        const char* label;
        bool indexed;
        // Plain cases leave this at 0. The index buffer below is constructed for them too, so it
        // gets GL_UNSIGNED_SHORT in its place.
        GLenum index_type;
        GLsizei count;
        bool lower_right, upper_left;
    } cases[] = {
        {"plain, 3 vertices", false, 0, 3, true, false},
        {"plain, 4 vertices as a fan", false, 0, 4, true, true},
        {"indexed short, 3 indices", true, GL_UNSIGNED_SHORT, 3, false, true},
        {"indexed short, 6 indices", true, GL_UNSIGNED_SHORT, 6, true, true},
        {"indexed byte, 3 indices", true, GL_UNSIGNED_BYTE, 3, false, true},
    };
    for(const Case& c : cases) {
        ColouredProgram coloured;
        VertexBuffer vertices(kQuad, sizeof kQuad, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
        const GLvoid* index_data = c.index_type == GL_UNSIGNED_BYTE ? static_cast<const GLvoid*>(kQuadByteIndices)
                                                                    : static_cast<const GLvoid*>(kQuadIndices);
        // The size is in bytes and depends on the type, whereas the count passed on to the buffer
        // is 6 indices for both.
        const GLuint index_bytes = c.index_type == GL_UNSIGNED_BYTE ? sizeof kQuadByteIndices : sizeof kQuadIndices;
        IndexBuffer indices(index_data, index_bytes, 6, GL_STATIC_DRAW, c.indexed ? c.index_type : GL_UNSIGNED_SHORT);
        VertexFetch plain(&coloured.adapter, &vertices);
        VertexFetch indexed(&coloured.adapter, &vertices, &indices);
        // Both fetches are constructed, but only the selected one reaches the pipeline and is
        // configured by it.
        VertexFetch& fetch = c.indexed ? indexed : plain;
        Pipeline pipeline(&coloured.program, &fetch, nullptr);
        // Without this, triangles of an earlier case would stay lit and hide a missing one.
        clearFrame();
        // Four vertices need a fan, which gives the triangles 0, 1, 2 and 0, 2, 3. As a plain
        // list, three vertices or indices make one triangle and six make two.
        pipeline.trigger(c.indexed ? GL_TRIANGLES : (c.count == 4 ? GL_TRIANGLE_FAN : GL_TRIANGLES), c.count);
        EXPECT_EQ(lit(kLowerRight), c.lower_right) << c.label;
        EXPECT_EQ(lit(kUpperLeft), c.upper_left) << c.label;
        EXPECT_FALSE(lit(kOutside)) << c.label;
        // After a draw every binding is back at 0.
        EXPECT_EQ(binding(GL_CURRENT_PROGRAM), 0) << c.label;
        EXPECT_EQ(binding(GL_VERTEX_ARRAY_BINDING), 0) << c.label;
        EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0) << c.label;
        EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0) << c.label;
        EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0) << c.label;
    }
    // Colours come from the second attribute: the lower left corner is red.
    const orvtest::RGBA corner = orvtest::readPixel(258, 194);
    // The bounds are loose because the colour is interpolated and already holds a little of the
    // other corners.
    EXPECT_GT(corner.r, 200);
    EXPECT_LT(corner.g, 60);
}

TEST_F(VertexFetchTest, APipelineConfiguresWhatIsNotConfiguredAndLogsOnlyThen) {
    ColouredProgram coloured;
    VertexBuffer vertices(kQuad, sizeof kQuad, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
    VertexFetch fetch(&coloured.adapter, &vertices);
    // Neither the program nor the fetch has been configured, so the first trigger has to do both
    // before it can draw.
    Pipeline pipeline(&coloured.program, &fetch, nullptr);
    pipeline.trigger(GL_TRIANGLE_FAN, 4);
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    // The program's message has to be the very first line, ahead of anything that configuring it
    // or the fetch may log.
    EXPECT_EQ(lines.front(), "INFO : Pipeline::trigger() : program needs configuring ...");
    EXPECT_EQ(count("INFO : Pipeline::trigger() : vertex fetch needs configuring ..."), 1);
    EXPECT_EQ(coloured.program.status(), Program::LINKAGE_SUCCEEDED);
    EXPECT_TRUE(fetch.isConfigured());
    EXPECT_TRUE(lit(kLowerRight));

    clearLog();
    // The frame is emptied so that the second trigger has to draw the square itself, this time
    // without configuring or logging anything.
    clearFrame();
    pipeline.trigger(GL_TRIANGLE_FAN, 4);
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(lit(kUpperLeft));
}

TEST_F(VertexFetchTest, ABareFetchDrawsFromTheVertexNumberAlone) {
    // The corner is looked up by gl_VertexID, so no attribute is read. The three points span the
    // lower left half of the viewport.
    const char* const vertex_source =
        "#version 330\n"
        "const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));\n"
        "void main() {\n"
        "    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);\n"
        "}\n";
    VertexShader vertex(vertex_source);
    FragmentShader fragment(layertest::FLAT_FRAGMENT_SHADER);
    // The program insists on an adapter, so an empty one is passed for a shader that has no
    // attributes.
    AttributeInputAdapter adapter;
    Program program(&vertex, &fragment, &adapter);
    glm::vec3 colour(0.f, 1.f, 0.f);
    // The program is given the address of the colour, so the variable has to live until the draw
    // is over.
    program.setUniformLoadPoint("colour", &colour);
    VertexFetch fetch;
    fetch.configure();
    EXPECT_TRUE(fetch.isConfigured());
    EXPECT_TRUE(fetch.isAcquired());
    EXPECT_NE(fetch.ID(), OGL_ID::NO_ID);
    EXPECT_EQ(log(), "") << "no attribute, no mapping line";
    fetch.bind();
    // A generated name becomes a vertex array object at its first bind.
    EXPECT_TRUE(glIsVertexArray(fetch.ID()));
    // Sixteen is the number of attributes every desktop GL of this level guarantees, so none of
    // these indices is out of range.
    for(GLuint index = 0; index < 16; ++index) EXPECT_EQ(attributeState(index).enabled, GL_FALSE) << index;
    fetch.unbind();

    Pipeline pipeline(&program, &fetch, nullptr);
    pipeline.trigger(GL_TRIANGLES, 3);
    // The pixel lies in the covered lower left half. The colour is the same for the whole
    // triangle, so full green can be compared exactly.
    EXPECT_EQ(orvtest::readPixel(100, 100).g, 255);
    EXPECT_EQ(orvtest::readPixel(1000, 700).g, 0) << "the upper right half is not covered";
}
