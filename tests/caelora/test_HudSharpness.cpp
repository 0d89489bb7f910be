// Head-up texts rendered at the size they are shown at and placed by the layout: frames of
// 1024 x 768 to 3840 x 2160 (and at display scales 1.25 and 2) read back, the texts compared pixel
// for pixel with a reference rendering of the same text at the size it is shown at (the font
// opened afresh at the scale), and the mean width of the glyphs' edges compared with the
// reference's. A texture drawn magnified spreads every edge over as many pixels as it is magnified.
#include "CaeloraGravity.h"
#include "CaeloraRadio.h"
#include "CaeloraTestScene.h"
#include "Framebuffer.h"
#include "GravityStatus.h"
#include "HudTextCheck.h"
#include "MemoryFont.h"
#include "TexturedHUDParallelogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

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

// The gravity scene's panel and clock in frames of each size, at each display scale: a scene
// started at that size (as the program starts in a window of it), no resize after.
class PanelSharpness : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        m_slot->writeSegment("OrvantaHS", orvstatus::gravityStatus(1.0, -0.5, 0.123456, 725.9));
    }
    void TearDown() override {
        m_scene.reset();
        SceneTest::TearDown();
    }
    // The frame at that size and display scale: the search information alone.
    void frame(int width, int height, GLfloat display) {
        m_scene = std::make_unique<CaeloraGravity>();
        m_scene->setDisplayScale(display);
        testing::internal::CaptureStdout();
        m_scene->initialize(width, height, font());
        m_scene->refreshBOINCInformation();
        testing::internal::GetCapturedStdout();
        m_scene->setFeatures(Caelora::SEARCHINFO | Caelora::ROLL_STOP);
        m_scene->render(T);
    }
    MemoryFont reference(int pointSize) {
        MemoryFont font;
        const std::vector<unsigned char>& bytes = *this->font()->data();
        const unsigned dpi = static_cast<unsigned>(std::lround(72.0f * m_scene->layout().scale()));
        EXPECT_TRUE(font.open(bytes.data(), bytes.size(), pointSize, dpi));
        return font;
    }
    std::unique_ptr<CaeloraGravity> m_scene;
};

const struct {
    int width, height;
    GLfloat display;
} PANEL_SIZES[] = {{1024, 768, 1.0f},  {1920, 1080, 1.0f},  {3840, 2160, 1.0f},
                   {1024, 768, 1.25f}, {1920, 1080, 1.25f}, {1920, 1080, 2.0f}};

TEST_F(PanelSharpness, TheClockAndTheRowsStandInTheWindowAsTheTextAtItsShownSize) {
    for(const auto& size : PANEL_SIZES) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " at " << size.display);
        orvtest::Framebuffer framebuffer(size.width, size.height);
        frame(size.width, size.height, size.display);
        const HudLayout& layout = m_scene->layout();
        EXPECT_FLOAT_EQ(layout.scale(), HudLayout::scaleFor(size.width, size.height, size.display));
        // The clock above the rows, its left end the clock's offset from the right edge.
        const MemoryFont header = reference(static_cast<int>(Caelora::TTF_FONT_LOAD_HEADER_POINT_SIZE));
        const int clockLeft = layout.pixels(m_scene->clockColumn());
        const int clockBaseline = layout.pixels(m_scene->panel().layout().baseline(-1));
        ASSERT_FALSE(m_scene->clock().empty());
        int inked = 0;
        const int top = orvtest::textTop(header.get(), clockBaseline);
        EXPECT_EQ(orvtest::compareText(header.get(), m_scene->clock(), clockLeft, top, inked), 0);
        EXPECT_GT(inked, 20) << "the clock is drawn";
        EXPECT_LT(clockLeft + 60 * layout.scale(), size.width) << "inside the window";
        EXPECT_LT(top, size.height);
        // Every row at its baseline in the column.
        const MemoryFont text = reference(static_cast<int>(Caelora::TTF_FONT_LOAD_TEXT_POINT_SIZE));
        for(std::size_t row = 0; row < m_scene->panel().rows(); ++row) {
            const int baseline = layout.pixels(m_scene->panel().layout().baseline(static_cast<int>(row)));
            EXPECT_EQ(orvtest::compareText(text.get(), m_scene->panel().lines().text(row),
                                           layout.pixels(m_scene->panelColumn()),
                                           orvtest::textTop(text.get(), baseline), inked),
                      0)
                << m_scene->panel().lines().text(row);
            EXPECT_GT(inked, 20);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PanelSharpness, ThePanelsEdgesAreThoseOfItsTextRenderedAtItsShownSize) {
    for(const auto& size : SIZES) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        orvtest::Framebuffer framebuffer(size[0], size[1]);
        frame(size[0], size[1], 1.0f);
        const HudLayout& layout = m_scene->layout();
        // The rows' box, from the column to the right margin, from under the lowest row's
        // descenders to over the top row's ascenders, against the same rows rendered alone.
        const MemoryFont text = reference(static_cast<int>(Caelora::TTF_FONT_LOAD_TEXT_POINT_SIZE));
        const int left = layout.pixels(m_scene->panelColumn());
        const int width = size[0] - left;
        double frameSum = 0.0, referenceSum = 0.0;
        int frameEdges = 0, referenceEdges = 0;
        for(std::size_t row = 0; row < m_scene->panel().rows(); ++row) {
            const std::string& line = m_scene->panel().lines().text(row);
            const orvtest::TextAlpha image = orvtest::renderAlpha(text.get(), line);
            ASSERT_GT(image.w, 0);
            const int baseline = layout.pixels(m_scene->panel().layout().baseline(static_cast<int>(row)));
            const int top = orvtest::textTop(text.get(), baseline);
            const int w = std::min(image.w, width);
            int edges = 0;
            const double f =
                orvtest::meanEdgeWidth(orvtest::frameGrey(left, top - image.h, w, image.h), w, image.h, edges);
            frameSum += f * edges;
            frameEdges += edges;
            std::vector<int> grey;
            for(int y = image.h - 1; y >= 0; --y) {
                for(int x = 0; x < w; ++x) grey.push_back(image.alpha[static_cast<size_t>(y) * image.w + x]);
            }
            const double r = orvtest::meanEdgeWidth(grey, w, image.h, edges);
            referenceSum += r * edges;
            referenceEdges += edges;
        }
        ASSERT_GT(frameEdges, 50);
        ASSERT_GT(referenceEdges, 50);
        const double frameWidth = frameSum / frameEdges, referenceWidth = referenceSum / referenceEdges;
        std::printf("[ figures  ] the panel's rows at %d x %d: mean edge width %.2f px (%d edges), reference %.2f px\n",
                    size[0], size[1], frameWidth, frameEdges, referenceWidth);
        EXPECT_NEAR(frameWidth, referenceWidth, 0.1);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The other texts (the radio chart's label, the help, the start hint) as sharp at 3840 x 2160 as at
// 1024 x 768: their glyphs' edges as wide at both sizes, where a texture of the base size drawn
// 2.8 times as large spreads them over about three pixels.
TEST_F(PanelSharpness, TheChartsLabelTheHelpAndTheHintAreAsSharpAt4KAsAt1024) {
    using Engine = AbstractGraphicsEngine;
    const struct {
        const char* what;
        bool radio;
        bool help;
        bool hint;
        // Its region in a head-up area of that size, for the scene.
        HudLayout::Box (*region)(Caelora& scene);
    } cases[] = {
        // The label's canvas: 210 units left of the right edge, its baseline 288 below the top.
        {"the radio chart's label", true, false, false,
         [](Caelora& scene) {
             return HudLayout::Box{scene.layout().width() - 210.0f, scene.layout().height() - 293.0f, 128.0f, 20.0f};
         }},
        {"the help", false, true, false, [](Caelora& scene) { return scene.help().box(); }},
        {"the start hint", false, false, true,
         [](Caelora& scene) {
             return HudLayout::Box{(scene.layout().width() - HelpOverlay::HINT_WIDTH) / 2.0f, HudLayout::MARGIN,
                                   static_cast<GLfloat>(HelpOverlay::HINT_WIDTH),
                                   static_cast<GLfloat>(HelpOverlay::HINT_HEIGHT)};
         }},
    };
    for(const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double widths[2] = {0.0, 0.0};
        for(int i = 0; i < 2; ++i) {
            const int width = SIZES[i][0], height = SIZES[i][1];
            orvtest::Framebuffer framebuffer(width, height);
            std::unique_ptr<Caelora> scene;
            if(c.radio) {
                scene = std::make_unique<CaeloraRadio>();
            } else {
                scene = std::make_unique<CaeloraGravity>();
            }
            testing::internal::CaptureStdout();
            scene->initialize(width, height, font());
            scene->refreshBOINCInformation();
            testing::internal::GetCapturedStdout();
            scene->setFeatures(c.radio ? Caelora::SEARCHINFO | Caelora::ROLL_STOP : Caelora::ROLL_STOP);
            if(c.help) scene->keyboardPressEvent(Engine::KeyF1);
            scene->setHelpHint(c.hint);
            scene->render(T);
            const HudLayout& layout = scene->layout();
            const HudLayout::Box r = c.region(*scene);
            const int x = layout.pixels(r.x), y = layout.pixels(r.y);
            const int w = std::min(layout.pixels(r.width), width - x),
                      h = std::min(layout.pixels(r.height), height - y);
            int edges = 0;
            widths[i] = orvtest::meanEdgeWidth(orvtest::frameGrey(x, y, w, h), w, h, edges);
            std::printf("[ figures  ] %s at %d x %d: mean edge width %.2f px (%d edges)\n", c.what, width, height,
                        widths[i], edges);
            EXPECT_GT(edges, 20);
        }
        EXPECT_NEAR(widths[1], widths[0], 0.4);
        EXPECT_LT(widths[1], 2.0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
