// The head-up display's scale: the window's height over 768 (never below 1 unless the parts would
// not fit the width), and from pixels, the user lines the same share of the window's height at
// 1024 x 768, 1920 x 1080 and 3840 x 2160 (drawn into framebuffers of those sizes), rendered at
// the window's resolution; and the panels' texts (search lines and clock, chart label, help, start
// hint) as sharp in the taller windows as at 1024 x 768, not magnified.
#include "CaeloraGravity.h"
#include "CaeloraRadio.h"
#include "CaeloraTestScene.h"
#include "HelpOverlay.h"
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
        texels[i] = m_scene.m_text_pixels[0].size();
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

namespace {

// A colour and depth framebuffer of that size, bound while it lives.
class Framebuffer {
public:
    Framebuffer(int width, int height) {
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glGenRenderbuffers(2, m_buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_buffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_buffers[1]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    ~Framebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, m_buffers);
        glDeleteFramebuffers(1, &m_framebuffer);
    }
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

private:
    GLuint m_framebuffer = 0;
    GLuint m_buffers[2] = {0, 0};
};

// The ink of white text in a region: lit pixels, and how many of them are intermediate grey (the
// glyphs' edges). A magnified texture spreads every edge over several pixels.
struct Ink {
    int lit = 0, grey = 0;
    double greyShare() const { return lit > 0 ? static_cast<double>(grey) / lit : 1.0; }
};

Ink inkOf(const std::vector<RGBA>& pixels) {
    Ink ink;
    for(const RGBA& p : pixels) {
        if(p.r <= 40) continue;
        ++ink.lit;
        if(p.r < 215) ++ink.grey;
    }
    return ink;
}

class SharpTexts : public SceneTest {
protected:
    void TearDown() override {
        glViewport(0, 0, orvtest::GLContext::width(), orvtest::GLContext::height());
        SceneTest::TearDown();
    }
};

// The region of a head-up text in head-up units (x, y of the lower left corner, width, height).
struct Region {
    GLfloat x, y, width, height;
};

TEST_F(SharpTexts, PanelLinesClockLabelHelpAndHintKeepSharpEdgesInATallWindow) {
    using Engine = AbstractGraphicsEngine;
    const struct {
        const char* what;
        bool radio;
        Engine::KeyBoardKey key;
        bool hint;
        // In a head-up area of that size.
        Region (*region)(GLfloat hudWidth, GLfloat hudHeight);
    } cases[] = {
        {"the search panel's lines and clock", false, Engine::KeyA, false,
         [](GLfloat w, GLfloat) {
             return Region{w - 256.0f, 0.0f, 256.0f, 96.0f};
         }},
        // The label's canvas: 210 units left of the right edge, its baseline 288 below the top
        // (see the radio scene's layout test), above it the chart's axis.
        {"the radio chart's label", true, Engine::KeyA, false,
         [](GLfloat w, GLfloat h) {
             return Region{w - 210.0f, h - 293.0f, 128.0f, 20.0f};
         }},
        {"the help", false, Engine::KeyF1, false,
         [](GLfloat w, GLfloat h) {
             return Region{(w - HelpOverlay::WIDTH) / 2.0f, (h - HelpOverlay::HEIGHT) / 2.0f,
                           static_cast<GLfloat>(HelpOverlay::WIDTH), static_cast<GLfloat>(HelpOverlay::HEIGHT)};
         }},
        {"the start hint", false, Engine::KeyA, true,
         [](GLfloat w, GLfloat) {
             return Region{(w - HelpOverlay::HINT_WIDTH) / 2.0f, Caelora::HUD_MARGIN,
                           static_cast<GLfloat>(HelpOverlay::HINT_WIDTH),
                           static_cast<GLfloat>(HelpOverlay::HINT_HEIGHT)};
         }},
    };
    const int sizes[][2] = {{1024, 768}, {1920, 1080}, {3840, 2160}};
    m_slot->writeSegment("OrvantaHS",
                         "<graphics_info>\n  <skypos_rac>1</skypos_rac>\n  <skypos_dec>-0.5</skypos_dec>\n"
                         "  <fraction_done>0.123456</fraction_done>\n  <cpu_time>725.9</cpu_time>\n"
                         "</graphics_info>\n");
    for(const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Caelora> scene;
        if(c.radio) {
            scene = std::make_unique<CaeloraRadio>();
        } else {
            scene = std::make_unique<CaeloraGravity>();
        }
        testing::internal::CaptureStdout();
        scene->initialize(1024, 768, font());
        scene->refreshBOINCInformation();
        testing::internal::GetCapturedStdout();
        // The search information alone, the sky still; the key shows the help or switches the
        // axes, which are off.
        for(const Caelora::SkyLayer& layer : Caelora::layerTable()) {
            const Caelora::Features feature = static_cast<Caelora::Features>(layer.key);
            scene->setFeature(feature, feature == Caelora::SEARCHINFO || feature == Caelora::ROLL_STOP);
        }
        if(c.key == Engine::KeyF1) scene->keyboardPressEvent(c.key);
        scene->setHelpHint(c.hint);
        Ink inks[3];
        for(int i = 0; i < 3; ++i) {
            const int width = sizes[i][0], height = sizes[i][1];
            Framebuffer framebuffer(width, height);
            testing::internal::CaptureStdout();
            scene->resize(width, height);
            testing::internal::GetCapturedStdout();
            scene->render(T);
            const GLfloat scale = Caelora::hudScale(width, height, 1.0f);
            const Region r = c.region(static_cast<GLfloat>(width) / scale, static_cast<GLfloat>(height) / scale);
            inks[i] = inkOf(orvtest::readPixels(static_cast<int>(r.x * scale), static_cast<int>(r.y * scale),
                                                static_cast<int>(r.width * scale), static_cast<int>(r.height * scale)));
            std::printf("[ figures  ] %s at %d x %d: %d lit pixels, %.3f of them grey edges\n", c.what, width, height,
                        inks[i].lit, inks[i].greyShare());
        }
        EXPECT_GT(inks[0].lit, 100);
        for(int i = 1; i < 3; ++i) {
            SCOPED_TRACE(sizes[i][1]);
            // The text is there, its ink grown with the square of the scale (1.4^2 at full HD, 2.8^2 at 4K).
            const double scale = sizes[i][1] / 768.0;
            EXPECT_GT(inks[i].lit, 0.6 * scale * scale * inks[0].lit);
            // Rendered at the window's resolution, the glyphs' strokes grow but their edges stay
            // a pixel wide: less of the ink is grey than at 1024 x 768. Magnified, every edge is
            // spread over as many pixels as the scale and nearly all of it is grey.
            EXPECT_LT(inks[i].greyShare(), inks[0].greyShare());
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

} // namespace
