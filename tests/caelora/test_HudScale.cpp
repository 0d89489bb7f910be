// The head-up display's scale: the window's height over 768 (never below 1 unless the parts would
// not fit the width), and from pixels, the user lines the same share of the window's height at
// 1024 x 768, 1920 x 1080 and 3840 x 2160 (drawn into framebuffers of those sizes), rendered at
// the window's resolution.
#include "CaeloraTestScene.h"
#include "TexturedHUDParallelogram.h"

#include <algorithm>
#include <cmath>

using orvtest::RGBA;
using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

const double T = 946728000.0;

TEST(HudScale, FollowsTheHeightNeverBelowOneUnlessTooNarrowAndTheDisplaysScale) {
    const struct {
        int width, height;
        float display, scale;
        const char* why;
    } cases[] = {
        {1024, 768, 1.0f, 1.0f, "the reference height"},
        {800, 600, 1.0f, 1.0f, "smaller: never below 1"},
        {640, 480, 1.0f, 1.0f, "as narrow as the parts fit"},
        {1920, 1080, 1.0f, 1.40625f, "full HD"},
        {3840, 2160, 1.0f, 2.8125f, "4K"},
        {8192, 8192, 1.0f, 8192.0f / 768.0f, "the largest texture size"},
        {480, 360, 1.0f, 0.75f, "too narrow at 1: as large as fits"},
        {200, 150, 1.0f, 0.5f, "never below half"},
        {1024, 768, 1.5f, 1.5f, "a display at 150 %"},
        {1920, 1080, 2.0f, 2.8125f, "full HD at 200 %"},
        {800, 3000, 1.0f, 1.25f, "tall and narrow: held to the width"},
    };
    for(const auto& c : cases) EXPECT_FLOAT_EQ(Caelora::hudScale(c.width, c.height, c.display), c.scale) << c.why;
}

class HudScaleFrames : public SceneTest {
protected:
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, orvtest::GLContext::width(), orvtest::GLContext::height());
        SceneTest::TearDown();
    }
    // The head-up display alone drawn into a framebuffer of that size; returns the height of the
    // first user line's ink in pixels (rows with a bright pixel in the upper right quarter, the
    // first run of them from the top).
    int firstLineInk(int width, int height) {
        GLuint framebuffer = 0, colour = 0, depth = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        testing::internal::CaptureStdout();
        m_scene.resize(width, height);
        testing::internal::GetCapturedStdout();
        m_scene.onlyFeatures(Caelora::ROLL_STOP);
        m_scene.render(T);
        const std::vector<RGBA> pixels = orvtest::readPixels(width / 2, height / 2, width / 2, height / 2);
        int first = -1, last = -1;
        // Rows from the top of the window down.
        for(int row = height / 2 - 1; row >= 0; --row) {
            bool ink = false;
            for(int x = 0; x < width / 2 && !ink; ++x) ink = pixels[static_cast<size_t>(row) * (width / 2) + x].r > 128;
            if(ink && first < 0) first = row;
            if(!ink && first >= 0) {
                last = row;
                break;
            }
        }
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depth);
        glDeleteFramebuffers(1, &framebuffer);
        return first >= 0 && last >= 0 ? first - last : 0;
    }

    TestScene m_scene;
};

TEST_F(HudScaleFrames, AUserLineIsTheSameShareOfTheWindowAtThreeSizes) {
    testing::internal::CaptureStdout();
    m_scene.initialize(1024, 768, font());
    testing::internal::GetCapturedStdout();
    const int sizes[][2] = {{1024, 768}, {1920, 1080}, {3840, 2160}};
    double shares[3] = {0, 0, 0};
    std::size_t texels[3] = {0, 0, 0};
    for(int i = 0; i < 3; ++i) {
        const int ink = firstLineInk(sizes[i][0], sizes[i][1]);
        texels[i] = m_scene.userLines().pixels(UserLines::USER).size();
        shares[i] = static_cast<double>(ink) / sizes[i][1];
        std::printf("[ figures  ] %d x %d: the first user line's ink %d pixels high, %.4f of the window\n", sizes[i][0],
                    sizes[i][1], ink, shares[i]);
        EXPECT_GT(ink, 10);
    }
    for(int i = 1; i < 3; ++i) EXPECT_NEAR(shares[i] / shares[0], 1.0, 0.1) << sizes[i][0] << " x " << sizes[i][1];
    // The line is rendered at the window's resolution, not magnified: at 4K its texture has about
    // 2.8^2 times the texels.
    EXPECT_GT(static_cast<double>(texels[2]) / static_cast<double>(texels[0]), 6.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
