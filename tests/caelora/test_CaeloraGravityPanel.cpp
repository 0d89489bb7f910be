// The gravitational-wave scene's search information, read back from real frames: the panel's
// lines and clock at their places, as wide as the font makes them; the keys I, L and M; the
// search marker on the sky; the waiting and stale states; implausible statuses.
#include "BoincSlot.h"
#include "CaeloraGravity.h"
#include "CaeloraTestScene.h"
#include "GravityStatus.h"
#include "HudTextCheck.h"
#include "PrivateDisplay.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"
#include "TexturedHUDParallelogram.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using orvtest::Box;
using orvtest::RGBA;

namespace {

const double T = 946728000.0;

class PanelProbe : public CaeloraGravity {
public:
    // The status clock, turned by the tests.
    double statusClock() const override { return now; }
    double now = 1000.0;
};

// The status as the science application writes it.
std::string status(double rac, double dec, double fraction, double cpu) {
    return orvstatus::gravityStatus(rac, dec, fraction, cpu);
}

bool isCyan(const RGBA& p) { return p.r < 60 && p.g > 200 && p.b > 200; }
bool isDimCyan(const RGBA& p) { return p.r < 30 && p.g > 60 && p.g < 130 && p.b > 70 && p.b < 140; }

class GravityPanel : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        m_slot.writeInitData(orvtest::BoincInitData());
        m_font.reset(ResourceFactory().createInstance("FontSansSerif"));
    }
    void TearDown() override {
        m_scene.reset();
        TTF_Quit();
    }

    void initialize(int width = 1024, int height = 768) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_scene->initialize(width, height, m_font.get());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        m_width = width;
        m_height = height;
    }
    // Publishes `text` as the science application would and lets the scene read it.
    std::string update(const std::string& text) {
        m_slot.writeSegment("OrvantaHS", text);
        return refresh();
    }
    std::string refresh() {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        m_scene->refreshBOINCInformation();
        testing::internal::GetCapturedStdout();
        return testing::internal::GetCapturedStderr();
    }
    std::vector<RGBA> frame() {
        m_scene->render(T);
        return orvtest::readPixels(0, 0, m_width, m_height);
    }
    // Checks one line of the panel against its text in its font.
    void expectLine(TTF_Font* font, const std::string& text, GLfloat x, GLfloat baseline) {
        SCOPED_TRACE(text);
        int inked = 0;
        const int top = orvtest::textTop(font, static_cast<int>(std::lround(baseline)));
        EXPECT_EQ(orvtest::compareText(font, text, static_cast<int>(std::lround(x)), top, inked), 0);
        EXPECT_GT(inked, 20);
        // The ink spans the text's width in the font, within the glyphs' side bearings.
        int w = 0, h = 0;
        ASSERT_EQ(TTF_SizeUTF8(font, text.c_str(), &w, &h), 0);
        const int left = static_cast<int>(std::lround(x));
        const Box box = orvtest::inkBox(left - 4, top - h - 2, left + w + 4, top + 2, orvtest::isLitPixel);
        ASSERT_FALSE(box.empty());
        EXPECT_LE(std::abs(box.x0 - left), 2);
        EXPECT_LE(std::abs(box.x1 - (left + w)), 2);
    }
    // Cyan pixels' centre near the projection of the sky position; false when there are none.
    bool markerCentre(double ra, double dec, double& dx, double& dy, bool (*match)(const RGBA&) = isCyan) {
        const orvtest::WindowPoint p = orvtest::project(
            m_scene->sceneCamera().sky(),
            SkySphere::sphVertex3D(static_cast<GLfloat>(ra), static_cast<GLfloat>(dec), Caelora::SPHERE_RADIUS),
            m_width, m_height);
        if(!p.inside) return false;
        const int R = 40;
        const int x0 = static_cast<int>(p.x) - R, y0 = static_cast<int>(p.y) - R;
        const std::vector<RGBA> pixels = orvtest::readPixels(x0, y0, 2 * R, 2 * R);
        double sx = 0, sy = 0;
        int n = 0;
        for(int y = 0; y < 2 * R; ++y)
            for(int x = 0; x < 2 * R; ++x)
                if(match(pixels[static_cast<size_t>(y) * 2 * R + x])) sx += x0 + x + 0.5, sy += y0 + y + 0.5, ++n;
        if(n < 20) return false;
        dx = sx / n - p.x;
        dy = sy / n - p.y;
        return true;
    }

    orvtest::BoincSlot m_slot;
    std::unique_ptr<const Resource> m_font;
    std::unique_ptr<PanelProbe> m_scene = std::make_unique<PanelProbe>();
    int m_width = 1024, m_height = 768;
};

} // namespace

TEST_F(GravityPanel, LinesAndClockSitAtTheirPlacesInWhiteAtBothWindowSizes) {
    for(const auto& size : {std::make_pair(1024, 768), std::make_pair(640, 480)}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        m_scene = std::make_unique<PanelProbe>();
        initialize(size.first, size.second);
        EXPECT_EQ(update(status(1, -0.5, 0.123456, 725.9)), "");
        m_scene->setFeatures(Caelora::SEARCHINFO | Caelora::ROLL_STOP);
        const std::vector<RGBA> pixels = frame();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        const std::string lines[] = {"Right ascension 3h 49m 11s", "Declination \u221228\u00b0 38\u2032 52\u2033",
                                     "Completed: 12.35 %", "CPU Time: 00:12:05"};
        const GLfloat baselines[] = {m_scene->panel().layout().baseline(0), m_scene->panel().layout().baseline(1),
                                     m_scene->panel().layout().baseline(2), m_scene->panel().layout().baseline(3)};
        for(int line = 0; line < 4; ++line)
            expectLine(m_scene->textFont().get(), lines[line], m_scene->panelColumn(), baselines[line]);
        ASSERT_EQ(m_scene->clock().size(), 8u);
        expectLine(m_scene->headerFont().get(), m_scene->clock(), m_scene->clockColumn(),
                   m_scene->panel().layout().baseline(-1));

        // Everything lit in the lower half lies in the panel's block: right of its column, below
        // its clock's top, inside the window, clear of the logo (x < 230, y < 110) and of the
        // user lines above.
        const Box all = orvtest::inkBox(0, 0, m_width, m_height / 2, orvtest::isLitPixel);
        EXPECT_GE(all.x0, static_cast<int>(m_scene->panelColumn()) - 1);
        EXPECT_GT(all.x0, 230);
        EXPECT_LE(all.x1, m_width - 2);
        EXPECT_GE(all.y0, 1);
        EXPECT_LE(all.y1, orvtest::textTop(m_scene->headerFont().get(),
                                           static_cast<int>(m_scene->panel().layout().baseline(-1))) +
                              1);
        ASSERT_NE(m_scene->userLines().quad(UserLines::RAC), nullptr);
        const GLfloat lowestUserLine = m_scene->userLines().quad(UserLines::RAC)->position().y +
                                       m_scene->userLines().quad(UserLines::RAC)->heightOffset().y;
        EXPECT_LT(all.y1, lowestUserLine);
    }
}

TEST_F(GravityPanel, TheClockFollowsTheSecondsWithoutRebuildingItsTexture) {
    initialize();
    update(status(1, -0.5, 0.5, 10));
    m_scene->setFeatures(Caelora::SEARCHINFO | Caelora::ROLL_STOP);
    frame();
    const std::string first = m_scene->clock();
    const std::string logBefore = orvtest::readFile(m_slot.file("orvss_stderr.txt"));

    // The next second comes; the next update shows it.
    const std::time_t start = std::time(nullptr);
    ASSERT_TRUE(orvtest::waitUntil([&] { return std::time(nullptr) != start; }, 5.0));
    refresh();
    ASSERT_NE(m_scene->clock(), first);
    frame();
    expectLine(m_scene->headerFont().get(), m_scene->clock(), m_scene->clockColumn(),
               m_scene->panel().layout().baseline(-1));
    // Uploaded into the texture it had: no render task was built for it.
    EXPECT_EQ(orvtest::readFile(m_slot.file("orvss_stderr.txt")), logBefore);
}

TEST_F(GravityPanel, KeysIAndLAndMHideAndShowTheirElementsAndNothingElse) {
    initialize();
    update(status(1, 0.3, 0.5, 10));
    const std::vector<RGBA> all = frame();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    struct Element {
        AbstractGraphicsEngine::KeyBoardKey key;
        const char* name;
        // Whether a pixel may change when the element goes.
        bool (*mayChange)(int x, int y, const PanelProbe& scene);
    };
    const Element elements[] = {
        {AbstractGraphicsEngine::KeyI, "panel",
         [](int x, int y, const PanelProbe& s) {
             return x >= s.panelColumn() - 1 && y < s.panel().layout().baseline(-1) + 20;
         }},
        {AbstractGraphicsEngine::KeyL, "logos",
         [](int x, int y, const PanelProbe& s) {
             (void)s;
             return (x >= 10 && x < 230 && y >= 10 && y < 110) || (x >= 10 && x < 188 && y >= 643 && y < 758);
         }},
        {AbstractGraphicsEngine::KeyM, "marker", nullptr},
    };
    double dx = 0, dy = 0;
    ASSERT_TRUE(markerCentre(57.29577957855229, 0.3 * 57.29577957855229, dx, dy));
    const orvtest::WindowPoint marker =
        orvtest::project(m_scene->sceneCamera().sky(),
                         SkySphere::sphVertex3D(57.29578f, 17.18873f, Caelora::SPHERE_RADIUS), m_width, m_height);

    // The panel lies over the sky: blended over it, each of its pixels is at least as bright as
    // over black.
    const int flags = m_scene->features();
    m_scene->setFeatures(Caelora::SEARCHINFO | Caelora::ROLL_STOP);
    const std::vector<RGBA> panelOnly = frame();
    m_scene->setFeatures(flags);
    int inked = 0, covered = 0;
    for(size_t i = 0; i < panelOnly.size(); ++i) {
        if(panelOnly[i].r < 40) continue;
        ++inked;
        if(all[i].r < panelOnly[i].r || all[i].g < panelOnly[i].g || all[i].b < panelOnly[i].b) ++covered;
    }
    EXPECT_GT(inked, 300);
    EXPECT_EQ(covered, 0);

    for(const Element& element : elements) {
        SCOPED_TRACE(element.name);
        m_scene->keyboardPressEvent(element.key);
        const std::vector<RGBA> without = frame();
        int changed = 0, outside = 0;
        for(int y = 0; y < m_height; ++y) {
            for(int x = 0; x < m_width; ++x) {
                const RGBA& a = all[static_cast<size_t>(y) * m_width + x];
                const RGBA& b = without[static_cast<size_t>(y) * m_width + x];
                if(a.r == b.r && a.g == b.g && a.b == b.b) continue;
                ++changed;
                const bool allowed =
                    element.mayChange ? element.mayChange(x, y, *m_scene) : std::hypot(x - marker.x, y - marker.y) < 40;
                if(!allowed) ++outside;
            }
        }
        EXPECT_GT(changed, 200);
        EXPECT_EQ(outside, 0);
        m_scene->keyboardPressEvent(element.key);
        const std::vector<RGBA> again = frame();
        EXPECT_EQ(std::memcmp(again.data(), all.data(), all.size() * sizeof(RGBA)), 0);
    }
}

TEST_F(GravityPanel, TheMarkerSitsOnTheSkyPositionAndMovesWithTheStatus) {
    initialize();
    // Only the marker, over the constellation lines and the pulsars for its visibility.
    const double degrees = 57.29577957855229;
    struct Position {
        double rac, dec;
    };
    for(const Position& p : {Position{1.0, -0.5}, Position{1.2, 0.2}, Position{4.0, 0.6}}) {
        SCOPED_TRACE(std::to_string(p.rac) + " " + std::to_string(p.dec));
        update(status(p.rac, p.dec, 0.5, 10));
        EXPECT_TRUE(m_scene->marker().moveDue());
        m_scene->setFeatures(Caelora::MARKER | Caelora::ROLL_STOP);
        frame();
        EXPECT_FALSE(m_scene->marker().moveDue());
        double dx = 0, dy = 0;
        // The rings and cross-hair are symmetric about the position: their centre is on it.
        ASSERT_TRUE(markerCentre(p.rac * degrees, p.dec * degrees, dx, dy));
        EXPECT_LT(std::hypot(dx, dy), 2.0);

        // Drawn over the constellation lines and the pulsars, it stays cyan and in place.
        m_scene->setFeatures(Caelora::MARKER | Caelora::CONSTELLATIONS | Caelora::PULSARS | Caelora::ROLL_STOP);
        frame();
        ASSERT_TRUE(markerCentre(p.rac * degrees, p.dec * degrees, dx, dy));
        EXPECT_LT(std::hypot(dx, dy), 2.5);
    }
}

TEST_F(GravityPanel, WaitingAndStaleStatesReplaceTheNumbersAndGoWhenAStatusComes) {
    initialize();
    m_scene->setFeatures(Caelora::SEARCHINFO | Caelora::MARKER | Caelora::ROLL_STOP);
    const GLfloat x = m_scene->panelColumn();
    const GLfloat y = m_scene->panel().layout().baseline(0);
    // The state line ends at the margin when it is wider than the column.
    auto stateLeft = [&](const std::string& line) {
        int w = 0, h = 0;
        TTF_SizeUTF8(m_scene->textFont().get(), line.c_str(), &w, &h);
        return std::min(x, static_cast<GLfloat>(m_width) - Caelora::HUD_MARGIN - static_cast<GLfloat>(w));
    };
    auto onlyTheStateLine = [&](const std::string& line) {
        SCOPED_TRACE(line);
        frame();
        EXPECT_EQ(m_scene->status().line(), line);
        expectLine(m_scene->textFont().get(), line, stateLeft(line), y);
        // No number line below it.
        EXPECT_TRUE(orvtest::inkBox(m_width - 250, 0, m_width,
                                    static_cast<int>(m_scene->panel().layout().baseline(1)) + 11, orvtest::isLitPixel)
                        .empty());
    };

    // No segment yet: waiting, no marker.
    refresh();
    EXPECT_EQ(m_scene->status().state(), Caelora::STATUS_WAITING);
    onlyTheStateLine("Waiting for the science application\xE2\x80\xA6");
    double dx = 0, dy = 0;
    EXPECT_TRUE(orvtest::inkBox(0, 100, m_width, m_height, isCyan).empty());

    // A status: the numbers and the marker.
    const std::string first = status(1, -0.5, 0.5, 10);
    update(first);
    EXPECT_EQ(m_scene->status().state(), Caelora::STATUS_CURRENT);
    frame();
    expectLine(m_scene->textFont().get(), "Right ascension 3h 49m 11s", x, y);
    EXPECT_TRUE(markerCentre(57.29577957855229, -28.647889789276146, dx, dy));

    // The same status for ten seconds is still current; a little longer, and it is stale.
    m_scene->now += 10.0;
    update(first);
    EXPECT_EQ(m_scene->status().state(), Caelora::STATUS_CURRENT);
    m_scene->now += 1.5;
    update(first);
    EXPECT_EQ(m_scene->status().state(), Caelora::STATUS_STALE);
    onlyTheStateLine("No status for 11 s");
    // The marker stays where it was, dimmed.
    EXPECT_FALSE(markerCentre(57.29577957855229, -28.647889789276146, dx, dy));
    EXPECT_TRUE(markerCentre(57.29577957855229, -28.647889789276146, dx, dy, isDimCyan));
    m_scene->now += 120.0;
    refresh();
    onlyTheStateLine("No status for 2 min");
    m_scene->now += 7200.0;
    refresh();
    onlyTheStateLine("No status for 2 h");

    // A new status brings the numbers and the bright marker back.
    update(status(1, -0.5, 0.6, 20));
    EXPECT_EQ(m_scene->status().state(), Caelora::STATUS_CURRENT);
    EXPECT_EQ(m_scene->status().line(), "");
    frame();
    expectLine(m_scene->textFont().get(), "Completed: 60.00 %", x, m_scene->panel().layout().baseline(2));
    EXPECT_TRUE(markerCentre(57.29577957855229, -28.647889789276146, dx, dy));
}

TEST_F(GravityPanel, ImplausibleNumbersAreReportedOnceThenCountedAndLeaveTheLastGoodLines) {
    initialize();
    update(status(1, -0.5, 0.5, 10));
    const double inf = std::numeric_limits<double>::infinity();
    const std::string bad[] = {
        status(std::nan(""), -0.5, 0.5, 10),
        status(1, inf, 0.5, 10),
        status(1, -0.5, 1e308, 10),
        status(1, -0.5, 0.5, -5),
        status(1, -0.5, 0.5, 1e308),
        status(1e308, -0.5, 0.5, 10),
        // The decoder's own spelling of what a number cannot be.
        orvstatus::gravityStatusText("nan", "-inf", "0.5", "10"),
    };
    bool first = true;
    for(const std::string& text : bad) {
        SCOPED_TRACE(text);
        m_scene->now += 1.0;
        const std::string err = update(text) + refresh();
        // One report, however often a status is read; the statuses after it, another text at
        // every update, are counted, not written each.
        EXPECT_EQ(orvtest::splitLines(err).size(), first ? 1u : 0u) << err;
        if(first) {
            EXPECT_NE(err.find("implausible search status ignored"), std::string::npos) << err;
        }
        first = false;
        EXPECT_EQ(m_scene->panel().text(0), "Right ascension 3h 49m 11s");
        EXPECT_EQ(m_scene->panel().text(1), "Declination \u221228\u00b0 38\u2032 52\u2033");
        EXPECT_EQ(m_scene->panel().text(2), "Completed: 50.00 %");
        EXPECT_EQ(m_scene->panel().text(3), "CPU Time: 00:00:10");
        frame();
    }
    // Rejected statuses are no news: after long enough the last good one is stale.
    EXPECT_EQ(m_scene->status().state(), Caelora::STATUS_CURRENT);
    m_scene->now += 20.0;
    refresh();
    EXPECT_EQ(m_scene->status().state(), Caelora::STATUS_STALE);
    // A good status again writes the count of those that were not written.
    const std::string err = update(status(1, -0.5, 0.6, 20));
    EXPECT_NE(err.find("implausible search status ignored (a value is not a number or out of range); the last "
                       "good values stay \u2026 repeated " +
                       std::to_string(std::size(bad) - 1) + " times in the last"),
              std::string::npos)
        << err;
}
