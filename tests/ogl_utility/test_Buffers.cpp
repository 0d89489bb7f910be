// Lifecycle and uploads of vertex, index and texture buffers in a real core context.
#include "IndexBuffer.h"
#include "LayerTestSupport.h"
#include "TextureBuffer.h"
#include "VertexBuffer.h"

#include <array>
#include <cstring>

namespace {

using layertest::LayerTest;

class BufferTest : public LayerTest {};

// The -1 start value keeps a query that wrote nothing from passing for "nothing bound", which is
// 0.
GLint binding(GLenum query) {
    GLint name = -1;
    glGetIntegerv(query, &name);
    return name;
}

// Reads the bytes back through the given target and leaves that target at 0, so a caller's earlier
// binding is lost. For GL_ELEMENT_ARRAY_BUFFER in a core context, a vertex array object must be
// bound first.
std::vector<unsigned char> bufferContents(GLenum target, GLuint name, GLsizeiptr bytes) {
    std::vector<unsigned char> out(static_cast<size_t>(bytes), 0);
    glBindBuffer(target, name);
    glGetBufferSubData(target, 0, bytes, out.data());
    glBindBuffer(target, 0);
    return out;
}

// The result is four bytes per texel in RGBA order, row 0 first, whatever format was uploaded; a 2
// x 2 texture gives 16 bytes. The pack alignment affects only reads from the GL, so setting it
// here does not disturb the unpack alignment that RgbRowsAreReadTightlyPacked checks.
std::vector<unsigned char> textureContents(GLuint name, int width, int height) {
    std::vector<unsigned char> out(static_cast<size_t>(width * height * 4), 0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

GLint textureParameter(GLuint name, GLenum parameter) {
    GLint value = -1;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// A level that has no image reports width 0, which is how the mipmap test recognises a missing
// chain. The -1 start value keeps that apart from a query that failed.
GLint levelWidth(GLuint name, GLint level) {
    GLint value = -1;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

const float kVertices[6] = {0.f, 1.f, 2.f, 3.f, 4.f, 5.f};
const GLushort kIndices[4] = {3, 1, 2, 0};

} // namespace

TEST_F(BufferTest, FreshObjectsHoldNothingEvenWhenTheBindingPointHoldsZero) {
    VertexBuffer vertices(kVertices, sizeof kVertices, 2, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
    IndexBuffer indices(kIndices, sizeof kIndices, 4, GL_STATIC_DRAW, GL_UNSIGNED_SHORT);
    const unsigned char texels[16] = {};
    TextureBuffer texture(texels, sizeof texels, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT, false);
    // With 0 at the binding points, an isBound() that merely compared the object's missing name
    // with the current binding would answer true. These two checks make sure that the situation
    // really exists before the loop relies on it.
    ASSERT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0);
    ASSERT_EQ(binding(GL_TEXTURE_BINDING_2D), 0);
    // The loop works through Buffer pointers, so the same three expectations hold for every kind
    // of buffer through the common interface.
    for(Buffer* buffer : std::array<Buffer*, 3>{&vertices, &indices, &texture}) {
        EXPECT_FALSE(buffer->isAcquired());
        EXPECT_EQ(buffer->ID(), OGL_ID::NO_ID);
        EXPECT_FALSE(buffer->isBound());
    }
    EXPECT_EQ(vertices.size(), sizeof kVertices);
    EXPECT_EQ(vertices.vertexCount(), 2u);
    EXPECT_EQ(vertices.usage(), static_cast<GLenum>(GL_STATIC_DRAW));
    EXPECT_EQ(vertices.mix(), VertexBuffer::BY_VERTEX);
    EXPECT_EQ(indices.indexType(), static_cast<GLenum>(GL_UNSIGNED_SHORT));
}

TEST_F(BufferTest, AcquireTwiceCreatesOneNameAndUploadsOnce) {
    // A local copy is used because the test changes the source after the first upload, which the
    // constant kVertices would not allow.
    float data[6];
    std::memcpy(data, kVertices, sizeof data);
    VertexBuffer vertices(data, sizeof data, 2, GL_DYNAMIC_DRAW, VertexBuffer::BY_ATTRIBUTE);
    EXPECT_TRUE(vertices.acquire());
    const GLuint first = vertices.ID();
    EXPECT_NE(first, OGL_ID::NO_ID);
    EXPECT_TRUE(vertices.isAcquired());
    EXPECT_TRUE(glIsBuffer(first));
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0) << "the upload leaves the binding point at 0";

    // The data is read only by the first upload.
    data[0] = 99.f;
    // If this call uploaded again, the first stored float would become 99 and the comparison with
    // kVertices below would fail.
    EXPECT_TRUE(vertices.acquire());
    EXPECT_EQ(vertices.ID(), first);
    const std::vector<unsigned char> stored = bufferContents(GL_ARRAY_BUFFER, first, sizeof data);
    EXPECT_EQ(std::memcmp(stored.data(), kVertices, sizeof kVertices), 0);
    GLint usage = 0;
    // The usage hint is queried through a target, so the buffer has to be bound again; acquire()
    // and bufferContents() both leave the target at 0.
    glBindBuffer(GL_ARRAY_BUFFER, first);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(usage, GL_DYNAMIC_DRAW);
}

TEST_F(BufferTest, BindingANeverAcquiredVertexOrIndexBufferCreatesAndFillsIt) {
    VertexBuffer vertices(kVertices, sizeof kVertices, 3, GL_STREAM_DRAW, VertexBuffer::BY_VERTEX);
    // For vertex and index buffers bind() does the work of acquire() when there is no name yet, so
    // this one call creates, fills and binds. Textures behave differently, as
    // ANeverAcquiredTextureBindsNameZero shows.
    vertices.bind();
    EXPECT_TRUE(vertices.isAcquired());
    EXPECT_TRUE(vertices.isBound());
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(vertices.ID()));
    vertices.unbind();
    EXPECT_FALSE(vertices.isBound());
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0);
    std::vector<unsigned char> stored = bufferContents(GL_ARRAY_BUFFER, vertices.ID(), sizeof kVertices);
    EXPECT_EQ(std::memcmp(stored.data(), kVertices, sizeof kVertices), 0);

    // The element array binding belongs to a vertex array object in a core context.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    // The array object must stay bound from here until the contents have been read back, because
    // the bind, the binding query and bufferContents() all go through its element array slot.
    glBindVertexArray(vao);
    IndexBuffer indices(kIndices, sizeof kIndices, 4, GL_STATIC_DRAW, GL_UNSIGNED_SHORT);
    indices.bind();
    EXPECT_TRUE(indices.isAcquired());
    EXPECT_TRUE(indices.isBound());
    indices.unbind();
    EXPECT_FALSE(indices.isBound());
    EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    stored = bufferContents(GL_ELEMENT_ARRAY_BUFFER, indices.ID(), sizeof kIndices);
    EXPECT_EQ(std::memcmp(stored.data(), kIndices, sizeof kIndices), 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(BufferTest, UnbindResetsTheBindingPointWhateverIsBound) {
    GLuint other = 0;
    glGenBuffers(1, &other);
    glBindBuffer(GL_ARRAY_BUFFER, other);
    VertexBuffer vertices(kVertices, sizeof kVertices, 2, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
    // The object was never acquired and another buffer is bound, yet the target ends at 0:
    // unbind() does not check whose name it removes. Code that nests bindings therefore has to
    // restore the outer one itself.
    vertices.unbind();
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0);
    glDeleteBuffers(1, &other);

    GLuint other_texture = 0;
    glGenTextures(1, &other_texture);
    glBindTexture(GL_TEXTURE_2D, other_texture);
    const unsigned char texels[16] = {};
    TextureBuffer texture(texels, sizeof texels, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT, false);
    texture.unbind();
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0);
    glDeleteTextures(1, &other_texture);
}

TEST_F(BufferTest, ANeverAcquiredTextureBindsNameZero) {
    GLuint other_texture = 0;
    glGenTextures(1, &other_texture);
    // A foreign texture is bound first so that the effect of bind() is visible: the binding has to
    // change from that name to 0, not merely stay at 0.
    glBindTexture(GL_TEXTURE_2D, other_texture);
    const unsigned char texels[16] = {};
    TextureBuffer texture(texels, sizeof texels, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT, false);
    // Unlike a vertex or index buffer, a texture is not created by bind(). A caller must acquire()
    // it first, or it will draw with texture 0.
    texture.bind();
    EXPECT_FALSE(texture.isAcquired());
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_FALSE(texture.isBound());
    glDeleteTextures(1, &other_texture);
}

TEST_F(BufferTest, ReleaseDeletesTheNameAndTheObjectCanBeAcquiredAgain) {
    const unsigned char texels[16] = {};
    // The names are kept outside the inner scope because the objects are gone when the last checks
    // ask the GL about them.
    GLuint vertex_name = 0, index_name = 0, texture_name = 0;
    {
        VertexBuffer vertices(kVertices, sizeof kVertices, 2, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
        IndexBuffer indices(kIndices, sizeof kIndices, 4, GL_STATIC_DRAW, GL_UNSIGNED_SHORT);
        TextureBuffer texture(texels, sizeof texels, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT, false);
        vertices.acquire();
        indices.acquire();
        texture.acquire();
        // The names have to be copied before release(), since ID() returns NO_ID afterwards.
        vertex_name = vertices.ID();
        index_name = indices.ID();
        texture_name = texture.ID();
        EXPECT_TRUE(glIsBuffer(vertex_name));
        EXPECT_TRUE(glIsBuffer(index_name));
        EXPECT_TRUE(glIsTexture(texture_name));

        vertices.release();
        EXPECT_FALSE(vertices.isAcquired());
        EXPECT_EQ(vertices.ID(), OGL_ID::NO_ID);
        EXPECT_FALSE(glIsBuffer(vertex_name));
        vertices.release(); // a second release passes name 0, which the GL ignores
        EXPECT_TRUE(vertices.acquire());
        EXPECT_TRUE(vertices.isAcquired());
        // The name is read again because the GL may hand out a different one for the new buffer.
        vertex_name = vertices.ID();
        EXPECT_TRUE(glIsBuffer(vertex_name));
    }
    // The destructors released everything.
    EXPECT_FALSE(glIsBuffer(vertex_name));
    // Neither the index buffer nor the texture was released by hand, so only their destructors can
    // have deleted these two names.
    EXPECT_FALSE(glIsBuffer(index_name));
    EXPECT_FALSE(glIsTexture(texture_name));
}

TEST_F(BufferTest, DestroyingNeverAcquiredBuffersRaisesNoError) {
    const unsigned char texels[16] = {};
    {
        VertexBuffer vertices(kVertices, sizeof kVertices, 2, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX);
        IndexBuffer indices(kIndices, sizeof kIndices, 4, GL_STATIC_DRAW, GL_UNSIGNED_BYTE);
        TextureBuffer texture(texels, sizeof texels, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT, false);
    }
    // The check comes after the scope closes so that errors raised by the three destructors are
    // included.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(log(), "");
}

TEST_F(BufferTest, BgraBytesAreStoredAsRgba) {
    // Four texels, each given as blue, green, red, alpha.
    const unsigned char bgra[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The two wrap modes differ on purpose: if S and T were swapped, the last two checks would
    // fail.
    TextureBuffer texture(bgra, sizeof bgra, 2, 2, GL_BGRA, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER,
                          false);
    texture.acquire();
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0);
    const std::vector<unsigned char> stored = textureContents(texture.ID(), 2, 2);
    // The first texel is given as blue 1, green 2, red 3, alpha 4 and so reads back as 3, 2, 1, 4.
    // Red and blue change places while green and alpha stay.
    const std::vector<unsigned char> expected = {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16};
    EXPECT_EQ(stored, expected);
    GLint internal_format = 0;
    glBindTexture(GL_TEXTURE_2D, texture.ID());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal_format);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(internal_format, GL_RGBA);
    EXPECT_EQ(textureParameter(texture.ID(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(texture.ID(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_BORDER);
}

TEST_F(BufferTest, RgbRowsAreReadTightlyPacked) {
    // Three texels of three bytes per row: nine bytes, no padding to four.
    const unsigned char rgb[18] = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52, 60, 61, 62};
    // Under the default unpack alignment of 4 the GL would expect rows 12 bytes apart. The second
    // row would then start at byte 12 instead of 9, so its first texel would read 50, 51, 52
    // instead of 40, 41, 42, and the row would end at byte 21, past the 18 given.
    TextureBuffer texture(rgb, sizeof rgb, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT, false);
    texture.acquire();
    const std::vector<unsigned char> stored = textureContents(texture.ID(), 3, 2);
    for(int texel = 0; texel < 6; ++texel) {
        EXPECT_EQ(stored[texel * 4 + 0], rgb[texel * 3 + 0]) << "texel " << texel;
        EXPECT_EQ(stored[texel * 4 + 2], rgb[texel * 3 + 2]) << "texel " << texel;
        // A format without alpha reads back as fully opaque, 255.
        EXPECT_EQ(stored[texel * 4 + 3], 255) << "texel " << texel;
    }
    GLint alignment = 0;
    // The unpack alignment is context state shared by every later upload, so a leftover value of 1
    // would change how other code's rows are read.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "the unpack alignment is restored after the upload";
}

TEST_F(BufferTest, FiltersAndMipmapChainFollowTheMipmapFlag) {
    // Eight texels a side give levels 8, 4, 2 and 1 wide, so level 1 must be 4 wide and level 3 is
    // the last, with width 1.
    std::vector<unsigned char> texels(8 * 8 * 4, 128);
    TextureBuffer plain(texels.data(), static_cast<GLuint>(texels.size()), 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, GL_REPEAT,
                        GL_REPEAT, false);
    TextureBuffer mipmapped(texels.data(), static_cast<GLuint>(texels.size()), 8, 8, GL_RGBA, GL_UNSIGNED_BYTE,
                            GL_REPEAT, GL_REPEAT, true);
    plain.acquire();
    mipmapped.acquire();
    EXPECT_EQ(textureParameter(plain.ID(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(plain.ID(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(levelWidth(plain.ID(), 1), 0) << "no mipmap chain without the flag";
    EXPECT_EQ(textureParameter(mipmapped.ID(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // The trilinear minifying filter needs the complete chain; a texture with this filter but
    // without its levels would be incomplete and would not sample its image. Filter and chain
    // therefore have to follow the same flag.
    EXPECT_EQ(textureParameter(mipmapped.ID(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(levelWidth(mipmapped.ID(), 1), 4);
    EXPECT_EQ(levelWidth(mipmapped.ID(), 3), 1);
}

// Sixteen-bit packed types go with the formats the GL pairs them with.
TEST_F(BufferTest, PackedSixteenBitTypesUpload) {
    // 0xF800 sets just the top five bits, the red field of 5-6-5. Red is 31 of 31 and reads back
    // as 255, while green and blue are 0.
    const GLushort red565[4] = {0xF800, 0xF800, 0xF800, 0xF800};
    TextureBuffer texture(red565, sizeof red565, 2, 2, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_REPEAT, GL_REPEAT, false);
    texture.acquire();
    const std::vector<unsigned char> stored = textureContents(texture.ID(), 2, 2);
    EXPECT_EQ(stored[0], 255);
    EXPECT_EQ(stored[1], 0);
    EXPECT_EQ(stored[2], 0);
    EXPECT_EQ(stored[3], 255);
}

// A core context rejects GL_CLAMP; the texture clamps to its edge texels instead, without a GL error.
TEST_F(BufferTest, LegacyClampIsAcceptedAndClampsToTheEdge) {
    const unsigned char texels[16] = {};
    TextureBuffer texture(texels, sizeof texels, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_CLAMP, GL_CLAMP, false);
    texture.acquire();
    // The error is read before the parameter queries, so an error found here comes from the upload
    // and not from the checks.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(textureParameter(texture.ID(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(texture.ID(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

// A core context rejects the luminance and alpha formats; they upload without a GL error and
// sample as a compatibility context would expand them (drawn in test_HUDParallelogram).
TEST_F(BufferTest, LegacyFormatsUploadWithoutError) {
    const unsigned char one_channel[4] = {10, 20, 30, 40};
    const unsigned char two_channels[8] = {10, 200, 20, 210, 30, 220, 40, 230};
    // The swizzle names, for each sampled component, the stored channel or constant that it comes
    // from. For luminance with alpha, the pair 10, 200 is held in red and green, and sampling
    // returns 10, 10, 10, 200.
    struct Case {
        GLenum format;
        const unsigned char* data;
        GLint swizzle[4];
    } cases[] = {
        {GL_ALPHA, one_channel, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
        {GL_LUMINANCE, one_channel, {GL_RED, GL_RED, GL_RED, GL_ONE}},
        {GL_LUMINANCE_ALPHA, two_channels, {GL_RED, GL_RED, GL_RED, GL_GREEN}},
    };
    for(const Case& c : cases) {
        TextureBuffer texture(c.data, 8, 2, 2, c.format, GL_UNSIGNED_BYTE, GL_REPEAT, GL_REPEAT, false);
        texture.acquire();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "format " << c.format;
        GLint swizzle[4] = {};
        glBindTexture(GL_TEXTURE_2D, texture.ID());
        // This single query fills all four entries in the order red, green, blue, alpha, the same
        // order as in Case.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        glBindTexture(GL_TEXTURE_2D, 0);
        for(int i = 0; i < 4; ++i) EXPECT_EQ(swizzle[i], c.swizzle[i]) << "format " << c.format << " channel " << i;
    }
}
