// The label atlas drawn for real: labels appear at the positions given, texel for pixel, in their
// colour and alpha; a label at alpha 0 is not drawn; all of them come from one texture in one draw
// call; a frame that changes nothing uploads nothing, and no frame allocates.
#include "AllocationCounter.h"
#include "MemoryFont.h"
#include "ResourceFactory.h"
#include "SkyLabelAtlas.h"
#include "TestSupport.h"
#include "TextRenderer.h"

#include <dlfcn.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using orvtest::RGBA;

const int kPointSize = 16;

// Counts the calls that draw: this program's own glDrawArrays and glDrawElements stand before
// the GL library's (the drawing code is linked into it) and hand each call on to the library's.
int g_draws = 0;
// Counts the uploads of vertex data, through GLEW's entry points.
int g_vertexUploads = 0;
PFNGLBUFFERSUBDATAPROC g_bufferSubData = nullptr;
PFNGLBUFFERDATAPROC g_bufferData = nullptr;
void GLAPIENTRY countedBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    ++g_vertexUploads;
    g_bufferSubData(target, offset, size, data);
}
void GLAPIENTRY countedBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    ++g_vertexUploads;
    g_bufferData(target, size, data, usage);
}

// The texture names that exist (a test program's context holds few).
int textureCount() {
    int count = 0;
    for(GLuint name = 1; name < 4096; ++name) count += glIsTexture(name) ? 1 : 0;
    return count;
}

class SkyLabelAtlasGLTest : public orvtest::GLTest {
protected:
    static void SetUpTestSuite() {
        orvtest::GLTest::SetUpTestSuite();
        ASSERT_EQ(TTF_Init(), 0);
    }
    static void TearDownTestSuite() { TTF_Quit(); }
    void SetUp() override {
        orvtest::GLTest::SetUp();
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(ResourceFactory::storeBytes("FontSansSerif", data, size));
        ASSERT_TRUE(m_font.open(data, size, kPointSize));
        m_renderer.open(m_font.get(), kPointSize);
        m_width = orvtest::GLContext::width();
        m_height = orvtest::GLContext::height();
        m_camera = glm::ortho(0.0f, static_cast<float>(m_width), 0.0f, static_cast<float>(m_height), -1.0f, 1.0f);
        glViewport(0, 0, m_width, m_height);
        // The scene's drawing state: depth test on, blending over what is there.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        g_bufferSubData = __glewBufferSubData;
        g_bufferData = __glewBufferData;
        __glewBufferSubData = countedBufferSubData;
        __glewBufferData = countedBufferData;
    }
    void TearDown() override {
        __glewBufferSubData = g_bufferSubData;
        __glewBufferData = g_bufferData;
        m_renderer.close();
    }

    // A frame of the labels alone over black, read back whole.
    std::vector<RGBA> frame(SkyLabelAtlas& atlas) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        atlas.draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return orvtest::readPixels(0, 0, m_width, m_height);
    }
    const RGBA& at(const std::vector<RGBA>& pixels, int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * m_width + x];
    }
    // Compares label `label`'s texels with the pixels of a quad whose lower left corner is at
    // (x, y): the red channel of `colour` times alpha times coverage, within a step of rounding.
    // Returns the inked pixels.
    int expectLabelAt(const SkyLabelAtlas& atlas, const std::vector<RGBA>& pixels, std::size_t label, int x, int y,
                      float red, float alpha) {
        const SkyLabelAtlas::Rectangle& r = atlas.rectangle(label);
        int wrong = 0, inked = 0;
        for(int row = 0; row < r.height; ++row) {
            for(int column = 0; column < r.width; ++column) {
                const int texel =
                    atlas.texels()[static_cast<std::size_t>(r.y + row) * SkyLabelAtlas::WIDTH + r.x + column];
                const RGBA& p = at(pixels, x + column, y + r.height - 1 - row);
                const int expected = static_cast<int>(red * alpha * static_cast<float>(texel) + 0.5f);
                wrong += std::abs(p.r - expected) > 2;
                inked += p.r > 60;
            }
        }
        EXPECT_EQ(wrong, 0) << "label " << label << " at " << x << ", " << y;
        return inked;
    }
    // Pixels that are not black outside the given boxes (x, y, width, height).
    int litOutside(const std::vector<RGBA>& pixels, const std::vector<glm::ivec4>& boxes) const {
        int lit = 0;
        for(int y = 0; y < m_height; ++y) {
            for(int x = 0; x < m_width; ++x) {
                const RGBA& p = at(pixels, x, y);
                if(p.r == 0 && p.g == 0 && p.b == 0) continue;
                const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const glm::ivec4& b) {
                    return x >= b.x && x < b.x + b.z && y >= b.y && y < b.y + b.w;
                });
                lit += inside ? 0 : 1;
            }
        }
        return lit;
    }

    MemoryFont m_font;
    TextRenderer m_renderer;
    glm::mat4 m_camera{1.0f};
    int m_width = 0, m_height = 0;
};

} // namespace

extern "C" {
void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using DrawArrays = void(GLAPIENTRY*)(GLenum, GLint, GLsizei);
    static const DrawArrays library = reinterpret_cast<DrawArrays>(dlsym(RTLD_NEXT, "glDrawArrays"));
    ++g_draws;
    library(mode, first, count);
}
void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using DrawElements = void(GLAPIENTRY*)(GLenum, GLsizei, GLenum, const void*);
    static const DrawElements library = reinterpret_cast<DrawElements>(dlsym(RTLD_NEXT, "glDrawElements"));
    ++g_draws;
    library(mode, count, type, indices);
}
}

namespace {

TEST_F(SkyLabelAtlasGLTest, LabelsAppearAtTheirProjectedPositionsFromOneTextureInOneDraw) {
    SkyLabelAtlas atlas(&m_camera);
    ASSERT_EQ(atlas.build(std::vector<std::string>{"Orion", "Betelgeuse", "Sirius"}, m_renderer), 3u);
    const int texturesBefore = textureCount();
    const SkyLabelAtlas::Rectangle orion = atlas.rectangle(0), betelgeuse = atlas.rectangle(1);
    // Two points of a sky sphere of radius 5 seen from 10.5 units, projected into the window.
    const glm::mat4 sky = glm::perspective(glm::radians(45.0f), static_cast<float>(m_width) / m_height, 0.1f, 100.0f) *
                          glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -10.5f));
    const glm::vec2 units(static_cast<float>(m_width), static_cast<float>(m_height));
    glm::vec2 orionAt(0.0f), betelgeuseAt(0.0f);
    ASSERT_TRUE(SkyLabelAtlas::project(sky, glm::vec3(-2.2f, 1.1f, 4.4f), units, orionAt));
    ASSERT_TRUE(SkyLabelAtlas::project(sky, glm::vec3(1.8f, -1.5f, 4.4f), units, betelgeuseAt));
    ASSERT_GT(glm::length(orionAt - betelgeuseAt), 300.0f) << "two places well apart";
    atlas.clear();
    // Orion centred on its point; Betelgeuse's left end at its point; Sirius at alpha 0.
    ASSERT_TRUE(atlas.add(0, orionAt, glm::vec4(1.0f)));
    ASSERT_TRUE(atlas.add(1, betelgeuseAt, glm::vec4(1.0f, 0.5f, 0.25f, 1.0f), SkyLabelAtlas::RIGHT_OF));
    EXPECT_FALSE(atlas.add(2, glm::vec2(500.0f, 150.0f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)));
    g_draws = 0;
    const std::vector<RGBA> pixels = frame(atlas);
    EXPECT_EQ(g_draws, 1) << "every label in one draw call";
    EXPECT_EQ(textureCount(), texturesBefore + 1) << "the atlas is one texture";

    // Each quad's lower left corner on a whole pixel next to where the anchor puts it.
    const int orionLeft = static_cast<int>(std::round(orionAt.x - 0.5f * orion.width));
    const int orionY = static_cast<int>(std::round(orionAt.y - 0.5f * orion.height));
    EXPECT_GT(expectLabelAt(atlas, pixels, 0, orionLeft, orionY, 1.0f, 1.0f), 30);
    const int betelgeuseX = static_cast<int>(std::round(betelgeuseAt.x));
    const int betelgeuseY = static_cast<int>(std::round(betelgeuseAt.y - 0.5f * betelgeuse.height));
    EXPECT_GT(expectLabelAt(atlas, pixels, 1, betelgeuseX, betelgeuseY, 1.0f, 1.0f), 30);
    // Betelgeuse in its colour: green and blue at a half and a quarter of red.
    int colourChecked = 0;
    for(int y = betelgeuseY; y < betelgeuseY + betelgeuse.height; ++y) {
        for(int x = betelgeuseX; x < betelgeuseX + betelgeuse.width; ++x) {
            const RGBA& p = at(pixels, x, y);
            if(p.r < 200) continue;
            EXPECT_NEAR(p.g, p.r / 2, 2);
            EXPECT_NEAR(p.b, p.r / 4, 2);
            ++colourChecked;
        }
    }
    EXPECT_GT(colourChecked, 5);
    // Nothing anywhere else: not Sirius at alpha 0, nor any other texel of the atlas.
    EXPECT_EQ(litOutside(pixels, {{orionLeft, orionY, orion.width, orion.height},
                                  {betelgeuseX, betelgeuseY, betelgeuse.width, betelgeuse.height}}),
              0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test is restored";
    atlas.release();
    EXPECT_EQ(textureCount(), texturesBefore);
}

TEST_F(SkyLabelAtlasGLTest, AlphaFadesALabelOverWhatIsThere) {
    SkyLabelAtlas atlas(&m_camera);
    ASSERT_EQ(atlas.build(std::vector<std::string>{"Vega"}, m_renderer), 1u);
    const SkyLabelAtlas::Rectangle vega = atlas.rectangle(0);
    for(const float alpha : {1.0f, 0.5f, 0.2f}) {
        SCOPED_TRACE(alpha);
        atlas.clear();
        ASSERT_TRUE(atlas.add(0, glm::vec2(400.0f, 400.0f), glm::vec4(1.0f, 1.0f, 1.0f, alpha), glm::vec2(0.0f)));
        const std::vector<RGBA> pixels = frame(atlas);
        EXPECT_GT(expectLabelAt(atlas, pixels, 0, 400, 400, 1.0f, alpha), alpha > 0.3f ? 10 : -1);
        EXPECT_EQ(litOutside(pixels, {{400, 400, vega.width, vega.height}}), 0);
    }
    // At alpha 0 it is not drawn at all.
    atlas.clear();
    EXPECT_FALSE(atlas.add(0, glm::vec2(400.0f, 400.0f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)));
    g_draws = 0;
    const std::vector<RGBA> pixels = frame(atlas);
    EXPECT_EQ(g_draws, 0);
    EXPECT_EQ(litOutside(pixels, {}), 0);
}

// A label moved, the frame after it uploads the quads once; the same labels again upload nothing;
// and two hundred frames of moving labels allocate nothing.
TEST_F(SkyLabelAtlasGLTest, FramesUploadOnlyChangesAndAllocateNothing) {
    std::vector<std::string> names;
    for(int i = 0; i < 120; ++i) names.push_back("Label " + std::to_string(i));
    SkyLabelAtlas atlas(&m_camera);
    ASSERT_EQ(atlas.build(names, m_renderer), names.size());
    const auto place = [&](float shift) {
        atlas.clear();
        for(std::size_t i = 0; i < names.size(); ++i) {
            const glm::vec2 anchor(40.0f + 80.0f * static_cast<float>(i % 12) + shift,
                                   40.0f + 60.0f * static_cast<float>(i / 12));
            atlas.add(i, anchor, glm::vec4(1.0f, 1.0f, 1.0f, 0.3f + 0.005f * static_cast<float>(i)));
        }
    };
    place(0.0f);
    frame(atlas); // the first draw makes the GL objects
    g_vertexUploads = 0;
    place(0.0f);
    frame(atlas);
    EXPECT_EQ(g_vertexUploads, 0) << "the same labels: nothing to upload";
    place(3.0f);
    frame(atlas);
    EXPECT_EQ(g_vertexUploads, 1) << "moved: the quads once";

    const long before = g_allocations.load();
    g_draws = 0;
    for(int f = 0; f < 200; ++f) {
        place(static_cast<float>(f % 7));
        glClear(GL_COLOR_BUFFER_BIT);
        atlas.draw();
    }
    glFinish();
    const long allocations = g_allocations.load() - before;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(g_draws, 200);
    std::printf("200 frames of %zu moving labels: %ld allocations, %d draw calls\n", names.size(), allocations,
                g_draws);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A new set of names replaces the atlas (a new texture of its own height); the old one is freed.
TEST_F(SkyLabelAtlasGLTest, ABuildReplacesTheAtlas) {
    SkyLabelAtlas atlas(&m_camera);
    ASSERT_EQ(atlas.build(std::vector<std::string>{"Deneb"}, m_renderer), 1u);
    const int texturesBefore = textureCount();
    atlas.clear();
    atlas.add(0, glm::vec2(300.0f, 300.0f), glm::vec4(1.0f), glm::vec2(0.0f));
    frame(atlas);
    EXPECT_EQ(textureCount(), texturesBefore + 1);
    ASSERT_EQ(atlas.build(std::vector<std::string>{"Altair", "Rigel"}, m_renderer), 2u);
    atlas.clear();
    atlas.add(1, glm::vec2(600.0f, 200.0f), glm::vec4(1.0f), glm::vec2(0.0f));
    const std::vector<RGBA> pixels = frame(atlas);
    EXPECT_EQ(textureCount(), texturesBefore + 1) << "still one texture";
    const SkyLabelAtlas::Rectangle rigel = atlas.rectangle(1);
    EXPECT_GT(expectLabelAt(atlas, pixels, 1, 600, 200, 1.0f, 1.0f), 20);
    EXPECT_EQ(litOutside(pixels, {{600, 200, rigel.width, rigel.height}}), 0) << "nothing of Deneb's atlas";
}

} // namespace
