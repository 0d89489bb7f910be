// The sky's lines and points keep their look in a taller window: drawn alone in frames 768 and
// 2160 pixels high of the same shape (so that the picture is the same, 2.8125 times larger),
// a constellation line's width and a star's area grow with the head-up scale, within the sizes
// the driver draws. Widths come from the ink: a line's ink is its length times its width.
#include "CaeloraTestScene.h"
#include "Framebuffer.h"
#include "TexturedHUDParallelogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using orvtest::RGBA;
using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

const double T = 946728000.0;

class SkyScale : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        m_scene.initialize(1024, 768, font());
        testing::internal::GetCapturedStdout();
    }
    // The layer's ink (the sum of every pixel's brightest channel, in full pixels) in a frame of
    // that size with nothing else drawn but the user lines, whose box is left out.
    double ink(int width, int height, int feature) {
        orvtest::Framebuffer framebuffer(width, height);
        testing::internal::CaptureStdout();
        m_scene.resize(width, height);
        testing::internal::GetCapturedStdout();
        m_scene.onlyFeatures(feature | Caelora::ROLL_STOP);
        m_scene.render(T);
        const GLfloat scale = m_scene.layout().scale();
        int left = width, bottom = height;
        for(std::size_t line = 0; line < UserLines::LINE_COUNT; ++line) {
            const TexturedHUDParallelogram* quad = m_scene.userLines().quad(line);
            left = std::min(left, static_cast<int>(quad->position().x * scale));
            bottom = std::min(bottom, static_cast<int>((quad->position().y + quad->heightOffset().y) * scale));
        }
        const std::vector<RGBA> pixels = orvtest::readPixels(0, 0, width, height);
        double sum = 0.0;
        for(int y = 0; y < height; ++y) {
            for(int x = 0; x < width; ++x) {
                if(x >= left && y >= bottom) continue;
                const RGBA& p = pixels[static_cast<size_t>(y) * width + x];
                sum += std::max(p.r, std::max(p.g, p.b)) / 255.0;
            }
        }
        return sum;
    }
    TestScene m_scene;
};

TEST_F(SkyScale, AConstellationLinesWidthAndAStarsAreaGrowWithTheWindowsHeight) {
    const double factor = 2160.0 / 768.0;
    const struct {
        const char* what;
        int feature;
        // The ink grows with the picture's size to this power when the lines and points keep
        // their size in pixels; one more when they grow with it as well.
        double kept;
    } cases[] = {
        {"constellation lines", Caelora::CONSTELLATIONS, 1.0},
        {"stars", Caelora::STARS, 0.0},
    };
    for(const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double small = ink(1024, 768, c.feature);
        const GLfloat smallWidth = m_scene.skyLineWidth(), smallPoint = m_scene.skyPointSize();
        const double large = ink(2880, 2160, c.feature);
        const GLfloat largeWidth = m_scene.skyLineWidth(), largePoint = m_scene.skyPointSize();
        // The sizes the scene asked for: the defaults times the scale, where the driver has them.
        GLfloat lines[2] = {1, 1}, points[2] = {1, 1};
        glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, lines);
        glGetFloatv(GL_POINT_SIZE_RANGE, points);
        EXPECT_FLOAT_EQ(largeWidth, std::min(lines[1], static_cast<GLfloat>(smallWidth * factor)));
        EXPECT_FLOAT_EQ(largePoint, std::min(points[1], static_cast<GLfloat>(smallPoint * factor)));
        const double grown = c.feature == Caelora::STARS ? largePoint / smallPoint : largeWidth / smallWidth;
        // The line's width (the star's diameter) measured: what the ink grew beyond the picture.
        const double measured =
            std::pow(large / small / std::pow(factor, c.kept), c.feature == Caelora::STARS ? 0.5 : 1.0);
        std::printf(
            "[ figures  ] %s: ink %.0f at 768 px high, %.0f at 2160; widths asked %.2f and %.2f px (points "
            "%.2f and %.2f), grown %.2f times as measured, %.2f as asked\n",
            c.what, small, large, smallWidth, largeWidth, smallPoint, largePoint, measured, grown);
        EXPECT_GT(small, 100.0);
        EXPECT_NEAR(measured, grown, 0.2 * grown);
        // Not the size the lines and points kept before, in a window 2.8 times as tall.
        EXPECT_GT(measured, 2.0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
