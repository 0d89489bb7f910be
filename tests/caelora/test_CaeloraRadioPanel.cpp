// The radio scene's search information, read back from real frames: the power-spectrum bars'
// heights following a status with known bins, the axes and label, the eight lines at their
// places, the waiting state, implausible numbers.
#include "BoincSlot.h"
#include "CaeloraRadio.h"
#include "HudTextCheck.h"
#include "RadioStatus.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "StatusText.h"
#include "TestSupport.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using orvtest::RGBA;

namespace {

// One fixed time goes to every render call, so the frames do not depend on the clock.
const double T = 946728000.0;

class RadioPanelProbe : public CaeloraRadio {
public:
};

// A status whose 40 bins are `bins`, and whose other values are those of the lines below.
std::string document(const std::vector<int>& bins, const std::string& dispersion = "48.7",
                     const std::string& radius = "1.23456") {
    std::vector<unsigned char> spectrum(bins.begin(), bins.end());
    namespace r = orvstatus::radio;
    return orvstatus::StatusText(r::SCHEMA)
        .text(r::SKYPOS_RAC, "1")
        .text(r::SKYPOS_DEC, "-0.5")
        .text(r::DISPERSION, dispersion)
        .text(r::ORB_RADIUS, radius)
        .text(r::ORB_PERIOD, "512.6")
        .text(r::ORB_PHASE, "3.14159")
        .text(r::POWER_SPECTRUM, orvstatus::spectrumText(spectrum.data(), spectrum.size()))
        .text(r::FRACTION_DONE, "0.25")
        .text(r::CPU_TIME, "725.9")
        .str();
}

// No pixel passes both colour tests: a bar needs red above 200 with blue below 60, while an axis
// needs all three channels equal.
bool isBar(const RGBA& p) { return p.r > 200 && p.g > 140 && p.g < 220 && p.b < 60; }
bool isAxis(const RGBA& p) { return p.r > 180 && p.r == p.g && p.g == p.b; }

class RadioPanel : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        m_slot.writeInitData(orvtest::BoincInitData());
        m_font.reset(ResourceFactory().createInstance("FontSansSerif"));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_scene->initialize(1024, 768, m_font.get());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        m_scene->setFeatures(Caelora::SEARCHINFO | Caelora::ROLL_STOP);
    }
    void TearDown() override {
        m_scene.reset();
        TTF_Quit();
    }
    std::string update(const std::string& text) {
        m_slot.writeSegment("OrvantaRadio", text);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        m_scene->refreshBOINCInformation();
        testing::internal::GetCapturedStdout();
        return testing::internal::GetCapturedStderr();
    }
    // The height of bar `bin` in pixels above the horizontal axis, read from the frame.
    int barHeight(int bin) {
        const int x = static_cast<int>(m_scene->chartOrigin().x) + 4 + 5 * bin + 1;
        const int base = static_cast<int>(m_scene->chartOrigin().y) + 2;
        int height = 0;
        for(const RGBA& p : orvtest::readPixels(x, base, 1, 110)) {
            if(!isBar(p)) break;
            ++height;
        }
        return height;
    }
    void expectLine(const std::string& text, GLfloat x, GLfloat baseline, RGBA background = RGBA{0, 0, 0, 0}) {
        SCOPED_TRACE(text);
        int inked = 0;
        const int top = orvtest::textTop(m_scene->textFont().get(), static_cast<int>(baseline));
        EXPECT_EQ(orvtest::compareText(m_scene->textFont().get(), text, static_cast<int>(x), top, inked, background),
                  0);
        EXPECT_GT(inked, 20);
    }

    orvtest::BoincSlot m_slot;
    std::unique_ptr<const Resource> m_font;
    // Declared after the font and the slot, so it is destroyed before them even if TearDown has
    // not released it.
    std::unique_ptr<RadioPanelProbe> m_scene = std::make_unique<RadioPanelProbe>();
};

} // namespace

TEST_F(RadioPanel, BarsFollowTheBinsOfEachStatus) {
    std::vector<int> rising(40), falling(40);
    for(int bin = 0; bin < 40; ++bin) rising[bin] = bin * 6, falling[bin] = 255 - bin * 6;
    for(const std::vector<int>* bins : {&rising, &falling, &rising}) {
        EXPECT_EQ(update(document(*bins)), "");
        m_scene->render(T);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        for(int bin = 0; bin < 40; ++bin) {
            // 98 pixels above the axis carry the 255 bin units.
            EXPECT_NEAR(barHeight(bin), 98.0 * (*bins)[bin] / 255.0, 1.0) << "bin " << bin;
        }
    }
    // The axes: 2 pixels wide, 100 up and 204 along from the origin, in grey.
    const int x = static_cast<int>(m_scene->chartOrigin().x), y = static_cast<int>(m_scene->chartOrigin().y);
    const orvtest::Box axes = orvtest::inkBox(x - 5, y - 5, x + 215, y + 110, isAxis);
    EXPECT_EQ(axes.x0, x);
    EXPECT_EQ(axes.y0, y);
    EXPECT_EQ(axes.x1, x + 204);
    EXPECT_EQ(axes.y1, y + 100);
    // The label on the chart's panel (its colour over the black sky).
    expectLine("Power Spectrum", m_scene->chartLabel().x, m_scene->chartLabel().y, RGBA{15, 18, 30, 0});
}

TEST_F(RadioPanel, EightLinesSitOnTheColumnAndGiveWayToTheStateLine) {
    // Before any status: the state line, the axes and no bar.
    update("");
    m_scene->render(T);
    expectLine("Waiting for the science application\xE2\x80\xA6",
               1024 - Caelora::HUD_MARGIN - static_cast<GLfloat>([&] {
                   int w = 0, h = 0;
                   TTF_SizeUTF8(m_scene->textFont().get(), "Waiting for the science application\xE2\x80\xA6", &w, &h);
                   return w;
               }()),
               m_scene->panel().layout().baseline(1) + SearchPanel::LINE_SPACING);
    for(int bin = 0; bin < 40; ++bin) EXPECT_EQ(barHeight(bin), 0);

    std::vector<int> bins(40, 128);
    update(document(bins));
    m_scene->render(T);
    const std::string lines[] = {"Right ascension 3h 49m 11s", "Declination \u221228\u00b0 38\u2032 52\u2033",
                                 "DM: 48.70 pc/cm3",           "Orb. Radius: 1.235 ls",
                                 "Orb. Period: 513 s",         "Orb. Phase: 3.14 rad",
                                 "WU Completed: 25.00 %",      "WU CPU Time: 00:12:05"};
    for(int line = 0; line < 8; ++line) {
        expectLine(lines[line], m_scene->panelColumn(),
                   m_scene->panel().layout().baseline(1) + SearchPanel::LINE_SPACING * static_cast<GLfloat>(1 - line));
    }
    EXPECT_NEAR(barHeight(20), 98.0 * 128 / 255, 1.0);
    // The lines stay below the chart's label.
    EXPECT_LT(orvtest::textTop(m_scene->textFont().get(),
                               static_cast<int>(m_scene->panel().layout().baseline(1) + SearchPanel::LINE_SPACING)),
              m_scene->chartLabel().y - 5);
}

TEST_F(RadioPanel, ImplausibleNumbersLeaveTheLastGoodLines) {
    std::vector<int> bins(40, 10);
    EXPECT_EQ(update(document(bins)), "");
    EXPECT_EQ(m_scene->panel().text(2), "DM: 48.70 pc/cm3");
    // The decoder itself refuses what a stream cannot read as a number; the scene what is out
    // of range.
    const std::pair<const char*, const char*> cases[] = {
        {"nan", "Error converting XML reader node content!"},
        {"inf", "Error converting XML reader node content!"},
        {"-3", "CaeloraRadio::refreshBOINCInformation() : implausible search status ignored"},
        {"1e308", "CaeloraRadio::refreshBOINCInformation() : implausible search status ignored"},
    };
    for(const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string err = update(document(bins, c.first));
        EXPECT_NE(err.find(c.second), std::string::npos) << err;
        EXPECT_EQ(m_scene->panel().text(2), "DM: 48.70 pc/cm3");
        m_scene->render(T);
        expectLine("DM: 48.70 pc/cm3", m_scene->panelColumn(), m_scene->panel().layout().baseline(2));
        // A good status between the cases: a decoder's line that came just before would
        // otherwise be counted as a repeat, not written again.
        EXPECT_EQ(update(document(bins)), "");
    }
}

TEST_F(RadioPanel, TheChartStandsOnADarkPanelUnderItsBars) {
    // The grid's lines run behind the chart at this turn; the panel must cover them.
    m_scene->setFeatures(Caelora::SEARCHINFO | Caelora::GRID | Caelora::ROLL_STOP);
    update(document(std::vector<int>(40, 128)));
    m_scene->render(T);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Dark blue-grey: the panel over black (15, 18, 30) or over a grid line.
    auto isPanel = [](const RGBA& p) { return p.b >= p.r + 8 && p.b >= p.g + 5 && p.r < 40 && p.b < 70; };
    const int x = static_cast<int>(m_scene->chartOrigin().x), y = static_cast<int>(m_scene->chartOrigin().y);
    const int bottom = static_cast<int>(m_scene->chartLabel().y) - 5 - 8, top = y + 100 + 8;
    struct Strip {
        const char* what;
        int x0, y0, width, height;
    };
    const Strip margins[] = {{"left margin", x - 8, bottom, 7, top - bottom},
                             {"right margin", x + 205, bottom, 7, top - bottom},
                             {"above the chart", x - 8, y + 101, 220, 7},
                             {"between the axis and the label", x + 120, y - 6, 80, 4}};
    for(const Strip& strip : margins) {
        int panel = 0, other = 0;
        for(const RGBA& p : orvtest::readPixels(strip.x0, strip.y0, strip.width, strip.height))
            (isPanel(p) ? panel : other)++;
        EXPECT_EQ(other, 0) << strip.what;
        EXPECT_GT(panel, 0) << strip.what;
    }
    // Beyond the margin the sky is as it was: no panel colour.
    for(const RGBA& p : orvtest::readPixels(x - 12, bottom, 2, top - bottom)) EXPECT_FALSE(isPanel(p));
    for(const RGBA& p : orvtest::readPixels(x - 8, top + 2, 220, 2)) EXPECT_FALSE(isPanel(p));
    // The bars and axes are drawn over the panel in their own colours.
    EXPECT_NEAR(barHeight(20), 98.0 * 128 / 255, 1.0);
    EXPECT_TRUE(isAxis(orvtest::readPixels(x, y + 50, 1, 1)[0]));
}

// The longest radius believed makes a line wider than the column: it ends in an ellipsis at the
// right margin instead of running off the window.
TEST_F(RadioPanel, ALineWiderThanItsColumnIsCutWithAnEllipsis) {
    const std::vector<int> bins(40, 10);
    EXPECT_EQ(update(document(bins, "48.7", "999999999.999")), "");
    const std::string line = m_scene->panel().lines().text(3);
    ASSERT_GT(line.size(), 3u);
    EXPECT_EQ(line.rfind("Orb. Radius: 99", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 3), "\u2026") << line;
    EXPECT_LE(m_scene->panelColumn() + static_cast<GLfloat>(m_scene->panel().lines().width(3)), 1024.0f - 10.0f);
    EXPECT_EQ(update(document(bins)), "");
    EXPECT_EQ(m_scene->panel().lines().text(3), "Orb. Radius: 1.235 ls");
}
