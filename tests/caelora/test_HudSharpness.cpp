// Head-up texts rendered at the size they are shown at: a frame of 1024 x 768 and one of
// 3840 x 2160 read back, and the mean width of the glyphs' edges in a text's box compared with
// that of a reference rendering of the same text at the size it is shown at (the font opened
// afresh at the scale). A texture drawn magnified spreads every edge over as many pixels as it
// is magnified.
#include "CaeloraTestScene.h"
#include "Framebuffer.h"
#include "HudTextCheck.h"
#include "MemoryFont.h"
#include "TexturedHUDParallelogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

const double T = 946728000.0;
const int SIZES[][2] = {{1024, 768}, {3840, 2160}};

// Grey values of a rendered text's rows [first, last), for meanEdgeWidth.
std::vector<int> rows(const orvtest::TextAlpha& image, int first, int last) {
    return std::vector<int>(image.alpha.begin() + static_cast<std::ptrdiff_t>(first) * image.w,
                            image.alpha.begin() + static_cast<std::ptrdiff_t>(last) * image.w);
}

// `image` magnified `factor` times with bilinear filtering, as the GL draws a texture magnified
// (texel centres at i + 0.5, edges clamped).
std::vector<int> magnified(const orvtest::TextAlpha& image, int factor, int& width, int& height) {
    width = image.w * factor;
    height = image.h * factor;
    auto at = [&](int x, int y) {
        x = std::max(0, std::min(image.w - 1, x));
        y = std::max(0, std::min(image.h - 1, y));
        return image.alpha[static_cast<size_t>(y) * image.w + x];
    };
    std::vector<int> out;
    for(int py = 0; py < height; ++py) {
        for(int px = 0; px < width; ++px) {
            const double u = (px + 0.5) / factor - 0.5, v = (py + 0.5) / factor - 0.5;
            const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
            const double fx = u - x0, fy = v - y0;
            out.push_back(
                static_cast<int>(std::lround((1 - fx) * (1 - fy) * at(x0, y0) + fx * (1 - fy) * at(x0 + 1, y0) +
                                             (1 - fx) * fy * at(x0, y0 + 1) + fx * fy * at(x0 + 1, y0 + 1))));
        }
    }
    return out;
}

class HudSharpness : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        m_scene.initialize(1024, 768, font());
        testing::internal::GetCapturedStdout();
    }
    void resize(int width, int height) {
        testing::internal::CaptureStdout();
        m_scene.resize(width, height);
        testing::internal::GetCapturedStdout();
    }
    // The resource's font at `pointSize` at the resolution of the scene's scale.
    MemoryFont reference(int pointSize) {
        MemoryFont font;
        const std::vector<unsigned char>& bytes = *this->font()->data();
        const unsigned dpi = static_cast<unsigned>(std::lround(72.0f * m_scene.layout().scale()));
        EXPECT_TRUE(font.open(bytes.data(), bytes.size(), pointSize));
        TTF_SetFontSizeDPI(font.get(), pointSize, dpi, dpi);
        return font;
    }
    TestScene m_scene;
};

TEST_F(HudSharpness, TheUserLinesEdgesAreThoseOfTheTextRenderedAtItsShownSize) {
    for(const auto& size : SIZES) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        orvtest::Framebuffer framebuffer(size[0], size[1]);
        resize(size[0], size[1]);
        m_scene.onlyFeatures(Caelora::ROLL_STOP);
        m_scene.render(T);
        const GLfloat scale = m_scene.layout().scale();
        for(std::size_t line : {std::size_t(UserLines::USER), std::size_t(UserLines::CREDIT)}) {
            const TexturedHUDParallelogram* quad = m_scene.userLines().quad(line);
            ASSERT_NE(quad, nullptr);
            const MemoryFont font = reference(static_cast<int>(Caelora::USER_LINES_POINT_SIZE));
            const orvtest::TextAlpha image = orvtest::renderAlpha(font.get(), m_scene.userLines().text(line));
            ASSERT_GT(image.w, 0);
            // The quad holds the text a texel per pixel, on whole pixels.
            const int left = static_cast<int>(std::lround(quad->position().x * scale));
            const int top = static_cast<int>(std::lround(quad->position().y * scale));
            EXPECT_NEAR(quad->widthOffset().x * scale, image.w, 1e-3);
            EXPECT_NEAR(-quad->heightOffset().y * scale, image.h, 1e-3);
            // The rows above the next line's top (a tenth of the line lower).
            const int shown = image.h * 8 / 10;
            int frameEdges = 0, referenceEdges = 0;
            const double frameWidth = orvtest::meanEdgeWidth(orvtest::frameGrey(left, top - shown, image.w, shown),
                                                             image.w, shown, frameEdges);
            const double referenceWidth = orvtest::meanEdgeWidth(rows(image, 0, shown), image.w, shown, referenceEdges);
            // What the lines were: the text at half the size drawn twice as large.
            const MemoryFont half = reference(static_cast<int>(Caelora::TTF_FONT_LOAD_TEXT_POINT_SIZE));
            int bigWidth = 0, bigHeight = 0, bigEdges = 0;
            const std::vector<int> big =
                magnified(orvtest::renderAlpha(half.get(), m_scene.userLines().text(line)), 2, bigWidth, bigHeight);
            const double magnifiedWidth = orvtest::meanEdgeWidth(big, bigWidth, bigHeight * 8 / 10, bigEdges);
            std::printf(
                "[ figures  ] user line %zu at %d x %d: mean edge width %.2f px (%d edges), reference %.2f px, "
                "magnified twice %.2f px\n",
                line, size[0], size[1], frameWidth, frameEdges, referenceWidth, magnifiedWidth);
            EXPECT_GT(frameEdges, 20);
            EXPECT_NEAR(frameWidth, referenceWidth, 0.1);
            EXPECT_LT(frameWidth, 0.8 * magnifiedWidth);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
