// The projection registry and the head-up textured parallelogram, drawn under an orthographic
// matrix in window pixels and checked pixel by pixel.
#include "LayerTestSupport.h"
#include "TexturedHUDParallelogram.h"
#include "TransformGlobals.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

using layertest::LayerTest;

// The projection maps one unit to one pixel with y upwards, so pixel (x, y) has its centre at (x +
// 0.5, y + 0.5). The same numbers size the read-back and index its rows.
const int W = 1024;
const int H = 768;

// Row 0: red, green; row 1: blue, white.
const unsigned char kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Clamping to the edge keeps the outermost pixels, which the tests probe, from mixing in texels of
// the opposite side.
RenderTask::texture_buffer_group texture(const GLvoid* texels, GLenum format) {
    return {texels, 16, 2, 2, format, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, false};
}

class HUDParallelogramTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        m_orthographic = glm::ortho(0.f, static_cast<float>(W), 0.f, static_cast<float>(H));
    }
    // A member because the quads are given its address: it has to outlive them, and a test changes
    // it in place to see a quad follow.
    glm::mat4 m_orthographic;
};

// Tells drawn from cleared pixels, since the background is black. It works only for textures
// without black texels, and it ignores alpha.
bool lit(const orvtest::RGBA& p) { return p.r != 0 || p.g != 0 || p.b != 0; }

// Allows 2 steps of 255 per channel for rounding and filtering; alpha is not compared.
bool near(const orvtest::RGBA& p, int r, int g, int b) {
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

// Compares the drawn pixels with the parallelogram: a pixel is covered when its centre is inside.
// Centres within `margin` of an edge may go either way.
void expectCoverage(glm::vec2 position, glm::vec2 width, glm::vec2 height, const char* label) {
    const std::vector<orvtest::RGBA> pixels = orvtest::readPixels(0, 0, W, H);
    // The signed area of the parallelogram, which must not be zero. It is negative for a flipped
    // one, such as 200 * -150 = -30000, and dividing by it below cancels that sign.
    const float det = width.x * height.y - width.y * height.x;
    const float margin = 0.01f;
    int wrong = 0, covered = 0;
    for(int y = 0; y < H; ++y) {
        for(int x = 0; x < W; ++x) {
            const glm::vec2 d = glm::vec2(x + 0.5f, y + 0.5f) - position;
            // Solves d = s * width + t * height by Cramer's rule; the pixel is inside when s and t
            // both lie between 0 and 1. For the sheared case, pixel (101, 101) has d = (1.5, 1.5)
            // and det = 60000, giving s = 120 / 60000 = 0.002 and t = 450 / 60000 = 0.0075.
            const float s = (d.x * height.y - d.y * height.x) / det;
            const float t = (width.x * d.y - width.y * d.x) / det;
            // The margin is in pixels while s and t are fractions of an edge, so it is divided by
            // each edge's length.
            const float ds = margin / glm::length(width), dt = margin / glm::length(height);
            const bool inside = s > ds && s < 1.f - ds && t > dt && t < 1.f - dt;
            // Not the opposite of inside: a centre in the thin band between the two is neither,
            // and counts as right whether drawn or not.
            const bool outside = s < -ds || s > 1.f + ds || t < -dt || t > 1.f + dt;
            const bool drawn = lit(pixels[static_cast<size_t>(y * W + x)]);
            covered += drawn ? 1 : 0;
            if((inside && !drawn) || (outside && drawn)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << label;
    // A second check that does not rest on s and t: the number of lit pixels in the whole window
    // must be within 5 percent of the area. The frame therefore has to hold nothing but this one
    // quad.
    EXPECT_NEAR(covered, std::fabs(det), std::fabs(det) * 0.05f) << label;
}

} // namespace

// Height comes first in the setter, and the unequal values would expose a swap. The store is
// static, so 1 and 2 remain set for later tests in the same process.
TEST(TransformGlobals, StoresTheClientSize) {
    TransformGlobals::setClientScreenDimensions(600, 800);
    EXPECT_EQ(TransformGlobals::getClientScreenHeight(), 600u);
    EXPECT_EQ(TransformGlobals::getClientScreenWidth(), 800u);
    TransformGlobals::setClientScreenDimensions(1, 2);
    EXPECT_EQ(TransformGlobals::getClientScreenHeight(), 1u);
    EXPECT_EQ(TransformGlobals::getClientScreenWidth(), 2u);
}

TEST_F(HUDParallelogramTest, CoversItsRectangleWithRowZeroAlongTheFirstEdge) {
    TexturedHUDParallelogram quad(glm::vec2(10.f, 20.f), glm::vec2(100.f, 0.f), glm::vec2(0.f, 50.f),
                                  texture(kTexels, GL_RGBA), &m_orthographic);
    EXPECT_EQ(quad.position(), glm::vec2(10.f, 20.f));
    EXPECT_EQ(quad.widthOffset(), glm::vec2(100.f, 0.f));
    EXPECT_EQ(quad.heightOffset(), glm::vec2(0.f, 50.f));
    // Configuring is left to the first utilise(), which the checks after it confirm.
    EXPECT_FALSE(quad.isConfigured());
    EXPECT_EQ(log(), "") << "construction does nothing more";

    quad.utilise();
    EXPECT_TRUE(quad.isConfigured());
    const std::vector<orvtest::RGBA> area = orvtest::readPixels(0, 0, 200, 100);
    int wrong = 0;
    for(int y = 0; y < 100; ++y) {
        for(int x = 0; x < 200; ++x) {
            // The edges lie on whole pixels, so no margin is needed: centres from 10.5 to 109.5
            // across and 20.5 to 69.5 up are inside, 100 by 50 pixels.
            const bool inside = x >= 10 && x < 110 && y >= 20 && y < 70;
            if(lit(area[static_cast<size_t>(y * 200 + x)]) != inside) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    // At this pixel u is 0.5 / 100 = 0.005, well before the first texel centre at 0.25, so
    // clamping gives pure red even with linear filtering. The other three corners work the same
    // way.
    EXPECT_TRUE(near(orvtest::readPixel(10, 20), 255, 0, 0)) << "(0, 0) at the position";
    EXPECT_TRUE(near(orvtest::readPixel(109, 20), 0, 255, 0)) << "row 0 along the width offset";
    EXPECT_TRUE(near(orvtest::readPixel(10, 69), 0, 0, 255)) << "row 1 along the height offset";
    EXPECT_TRUE(near(orvtest::readPixel(109, 69), 255, 255, 255)) << "(1, 1) at the far corner";

    clearLog();
    // Without this the last check could pass on pixels left from the first draw.
    clearFrame();
    quad.utilise();
    EXPECT_EQ(log(), "") << "later draws log nothing";
    EXPECT_TRUE(near(orvtest::readPixel(109, 69), 255, 255, 255));
}

TEST_F(HUDParallelogramTest, ShearedAndFlippedParallelograms) {
    struct Case {
        const char* label;
        glm::vec2 position, width, height;
        // red_at is a pixel just inside the corner at position, where row 0 starts; blue_at is
        // just inside the corner at position + height, where row 1 starts. Together they show that
        // the texture turns with the edges.
        int red_at[2], blue_at[2];
    } cases[] = {
        {"sheared", {100.f, 100.f}, {300.f, 0.f}, {120.f, 200.f}, {101, 101}, {221, 298}},
        {"both sheared", {500.f, 300.f}, {200.f, 100.f}, {-50.f, 250.f}, {501, 302}, {452, 546}},
        {"flipped vertically", {600.f, 500.f}, {200.f, 0.f}, {0.f, -150.f}, {601, 498}, {601, 351}},
        {"flipped horizontally", {900.f, 100.f}, {-200.f, 0.f}, {0.f, 100.f}, {898, 101}, {898, 198}},
    };
    for(const Case& c : cases) {
        // Each case needs an empty frame, because the coverage check counts every lit pixel in the
        // window.
        clearFrame();
        TexturedHUDParallelogram quad(c.position, c.width, c.height, texture(kTexels, GL_RGBA), &m_orthographic);
        // The two flipped cases reverse the winding of the quad's triangles, and they must still
        // be drawn in full.
        quad.utilise();
        expectCoverage(c.position, c.width, c.height, c.label);
        EXPECT_TRUE(near(orvtest::readPixel(c.red_at[0], c.red_at[1]), 255, 0, 0)) << c.label;
        EXPECT_TRUE(near(orvtest::readPixel(c.blue_at[0], c.blue_at[1]), 0, 0, 255)) << c.label;
    }
}

TEST_F(HUDParallelogramTest, ANewOrthographicMatrixMovesTheQuadAtItsNextDraw) {
    TexturedHUDParallelogram quad(glm::vec2(10.f, 20.f), glm::vec2(100.f, 0.f), glm::vec2(0.f, 50.f),
                                  texture(kTexels, GL_RGBA), &m_orthographic);
    quad.utilise();
    EXPECT_TRUE(lit(orvtest::readPixel(15, 30)));
    // The visible range starts at (-200, -100), so the corner at (10, 20) lands on pixel (210,
    // 120). Nothing is called on the quad: it has to read the matrix again through its pointer.
    m_orthographic = glm::ortho(-200.f, static_cast<float>(W) - 200.f, -100.f, static_cast<float>(H) - 100.f);
    clearFrame();
    quad.utilise();
    EXPECT_FALSE(lit(orvtest::readPixel(15, 30)));
    expectCoverage(glm::vec2(210.f, 120.f), glm::vec2(100.f, 0.f), glm::vec2(0.f, 50.f), "moved");
}

// The luminance and alpha formats, which a core context does not take, look as they would in a
// compatibility context: (L, L, L, 1), (0, 0, 0, A) and (L, L, L, A).
TEST_F(HUDParallelogramTest, LegacyFormatsExpandAsInACompatibilityContext) {
    // Rows are packed without padding: 40, 80 is row 0 and 120, 160 is row 1. The GL's default row
    // alignment of 4 bytes would look for row 1 at byte 4 instead of byte 2.
    const unsigned char one_channel[4] = {40, 80, 120, 160};
    const unsigned char two_channels[8] = {40, 200, 80, 210, 120, 220, 160, 230};
    struct Case {
        GLenum format;
        const unsigned char* data;
        orvtest::RGBA lower_left, upper_right;
    } cases[] = {
        {GL_LUMINANCE, one_channel, {40, 40, 40, 255}, {160, 160, 160, 255}},
        {GL_ALPHA, one_channel, {0, 0, 0, 40}, {0, 0, 0, 160}},
        {GL_LUMINANCE_ALPHA, two_channels, {40, 40, 40, 200}, {160, 160, 160, 230}},
    };
    for(const Case& c : cases) {
        clearFrame();
        TexturedHUDParallelogram quad(glm::vec2(0.f, 0.f), glm::vec2(100.f, 0.f), glm::vec2(0.f, 100.f),
                                      texture(c.data, c.format), &m_orthographic);
        quad.utilise();
        // Channels are compared one by one, alpha included, because the GL_ALPHA quad is black:
        // only its alpha of 40 or 160 tells it from the cleared frame, whose alpha is 255.
        for(const auto& probe : {std::make_pair(orvtest::readPixel(0, 0), c.lower_left),
                                 std::make_pair(orvtest::readPixel(99, 99), c.upper_right)}) {
            EXPECT_NEAR(probe.first.r, probe.second.r, 2) << "format " << c.format;
            EXPECT_NEAR(probe.first.g, probe.second.g, 2) << "format " << c.format;
            EXPECT_NEAR(probe.first.b, probe.second.b, 2) << "format " << c.format;
            EXPECT_NEAR(probe.first.a, probe.second.a, 2) << "format " << c.format;
        }
    }
}

TEST_F(HUDParallelogramTest, ASecondConfigureKeepsTheQuadAsItIs) {
    TexturedHUDParallelogram quad(glm::vec2(10.f, 20.f), glm::vec2(100.f, 0.f), glm::vec2(0.f, 50.f),
                                  texture(kTexels, GL_RGBA), &m_orthographic);
    EXPECT_TRUE(quad.configure());
    EXPECT_TRUE(quad.isConfigured());
    clearLog();
    // A repeated call reports success again, and the empty log shows that it sets up nothing anew.
    EXPECT_TRUE(quad.configure());
    EXPECT_EQ(log(), "");
    quad.utilise();
    EXPECT_TRUE(near(orvtest::readPixel(10, 20), 255, 0, 0));
}

// Other pixels of another size go into the same texture of the same quad, before its first draw
// and after: the new texels are drawn, and no render task (nor a log line) is made for them.
TEST_F(HUDParallelogramTest, AReplacedTextureOfAnotherSizeIsDrawnByTheSameQuad) {
    // Three columns, two like rows: green, blue, white.
    const unsigned char wide[24] = {0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255,
                                    0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const RenderTask::texture_buffer_group wider = {
        wide, 24, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, false};
    // Before the first draw: the first draw uploads the replacement.
    TexturedHUDParallelogram early(glm::vec2(0.f, 0.f), glm::vec2(300.f, 0.f), glm::vec2(0.f, 100.f),
                                   texture(kTexels, GL_RGBA), &m_orthographic);
    early.replaceTexture(wider);
    early.utilise();
    // u is 20.5 / 300 = 0.07, before the first of three texel centres at 1/6, so pure green is
    // due; the replaced texture has red and blue along this edge.
    EXPECT_TRUE(near(orvtest::readPixel(20, 50), 0, 255, 0));
    EXPECT_TRUE(near(orvtest::readPixel(280, 50), 255, 255, 255));

    // Placed above the first quad, which ends at y = 100, so the frame needs no clearing in
    // between.
    TexturedHUDParallelogram quad(glm::vec2(0.f, 200.f), glm::vec2(200.f, 0.f), glm::vec2(0.f, 100.f),
                                  texture(kTexels, GL_RGBA), &m_orthographic);
    quad.utilise();
    EXPECT_TRUE(near(orvtest::readPixel(20, 220), 255, 0, 0));
    clearLog();
    // Widening the quad from 200 to 300 pixels gives each of the three columns 100 pixels. The
    // white probe at x = 280 lies beyond the old width, so it checks the new shape as well as the
    // new texels.
    quad.reshape(glm::vec2(0.f, 200.f), glm::vec2(300.f, 0.f), glm::vec2(0.f, 100.f));
    quad.replaceTexture(wider);
    quad.utilise();
    EXPECT_EQ(log(), "") << "no new render task (its shaders, program and uniforms are logged)";
    EXPECT_TRUE(near(orvtest::readPixel(20, 250), 0, 255, 0));
    // u is 150.5 / 300 = 0.5017, just past the middle texel's centre. Linear filtering would mix
    // in about 0.5 percent of white, roughly 1 step of 255, which near() accepts.
    EXPECT_TRUE(near(orvtest::readPixel(150, 250), 0, 0, 255));
    EXPECT_TRUE(near(orvtest::readPixel(280, 250), 255, 255, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
