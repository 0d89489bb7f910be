// The head-up texts: credits and CPU times that cannot be true stand as "—" with one WARN line
// each, and a line fitted to its column is cut at a whole character with an ellipsis; with a
// measure of the test's own and with the scene's font.
#include "HUDText.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const char* const kDash = "\u2014";

// Runs `body` in a scratch directory (the log file goes there) and returns the WARN lines it
// wrote to standard error.
template <typename Body> std::vector<std::string> warnings(Body body) {
    orvtest::ScratchDir dir;
    orvtest::WorkingDirectory cwd(dir.path());
    testing::internal::CaptureStderr();
    body();
    return orvtest::splitLines(testing::internal::GetCapturedStderr());
}

struct ValueCase {
    double value;
    const char* line;
};

TEST(HUDText, CreditsOutsideZeroTo1e15AreADashWithOneLine) {
    const ValueCase cases[] = {{0.0, "Project RAC: 0.00"},
                               {123.456, "Project RAC: 123.46"},
                               {1e15, "Project RAC: 1000000000000000.00"},
                               {1.0000001e15, "Project RAC: \u2014"},
                               {-0.01, "Project RAC: \u2014"},
                               {-1e300, "Project RAC: \u2014"},
                               {kNaN, "Project RAC: \u2014"},
                               {kInf, "Project RAC: \u2014"},
                               {-kInf, "Project RAC: \u2014"}};
    for(const ValueCase& c : cases) {
        SCOPED_TRACE(c.line);
        HUDText text;
        std::string line;
        const std::vector<std::string> said = warnings([&] {
            line = text.creditLine("Project RAC: ", c.value);
            text.creditLine("Project RAC: ", c.value);
        });
        EXPECT_EQ(line, c.line);
        const bool dash = line.find(kDash) != std::string::npos;
        ASSERT_EQ(said.size(), dash ? 1u : 0u) << ::testing::PrintToString(said);
        if(dash) {
            EXPECT_EQ(said[0].rfind("WARN : HUDText::creditLine() : Project RAC: ", 0), 0u) << said[0];
        }
    }
}

TEST(HUDText, EachNewImplausibleValueIsSaidOnceAndAGoodOneEndsIt) {
    HUDText text;
    const std::vector<std::string> said = warnings([&] {
        for(double value : {kNaN, kNaN, -1e300, -1e300, 5.0, -1e300}) text.creditLine("Project RAC: ", value);
        // Another label is its own.
        text.creditLine("Project Credit: ", -1e300);
    });
    EXPECT_EQ(said, (std::vector<std::string>{
                        "WARN : HUDText::creditLine() : Project RAC: nan is not believable; shown as \u2014",
                        "WARN : HUDText::creditLine() : Project RAC: -1e+300 is not believable; shown as \u2014",
                        "WARN : HUDText::creditLine() : Project RAC: -1e+300 is not believable; shown as \u2014",
                        "WARN : HUDText::creditLine() : Project Credit: -1e+300 is not believable; shown as \u2014"}));
}

TEST(HUDText, CpuTimesBeyondAHundredYearsAreADash) {
    const ValueCase cases[] = {{0.0, "CPU Time: 00:00:00"},
                               {3725.9, "CPU Time: 01:02:05"},
                               {HUDText::CPU_SECONDS_LIMIT, "CPU Time: 876600:00:00"},
                               {HUDText::CPU_SECONDS_LIMIT * 1.001, "CPU Time: \u2014"},
                               {1e300, "CPU Time: \u2014"},
                               {-1.0, "CPU Time: \u2014"},
                               {kNaN, "CPU Time: \u2014"}};
    for(const ValueCase& c : cases) {
        SCOPED_TRACE(c.line);
        HUDText text;
        std::string line;
        const std::vector<std::string> said = warnings([&] { line = text.cpuTimeLine("CPU Time: ", c.value); });
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(said.size(), line.find(kDash) != std::string::npos ? 1u : 0u);
    }
    EXPECT_NEAR(HUDText::CPU_SECONDS_LIMIT, 3.15576e9, 1e4);
}

// Ten pixels a character, whatever its bytes.
int tenPerCharacter(const std::string& text) {
    int characters = 0;
    for(unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return 10 * characters;
}

TEST(HUDText, FitCutsAtWholeCharactersWithAnEllipsis) {
    struct FitCase {
        std::string text;
        int width;
        std::string fitted;
    };
    const FitCase cases[] = {{"User: Ada", 90, "User: Ada"},
                             {"User: Ada", 89, "User: A\u2026"},
                             {"User: Ada", 20, "U\u2026"},
                             {"User: Ada", 10, "\u2026"},
                             {"User: Ada", 9, ""},
                             {"", 0, ""},
                             // Two-, three- and four-byte characters are never split.
                             {"J\u00fcrgen \u661f\U0001F600x", 100, "J\u00fcrgen \u661f\U0001F600x"},
                             {"J\u00fcrgen \u661f\U0001F600x", 99, "J\u00fcrgen \u661f\u2026"},
                             {"\u00fc\u00fc\u00fc", 20, "\u00fc\u2026"}};
    for(const FitCase& c : cases) {
        EXPECT_EQ(HUDText::fit(c.text, c.width, tenPerCharacter), c.fitted) << c.text << " in " << c.width;
    }
}

class HUDTextFont : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        m_resource.reset(m_factory.createInstance("FontSansSerif"));
        ASSERT_TRUE(m_resource);
        SDL_RWops* stream =
            SDL_RWFromConstMem(m_resource->data()->data(), static_cast<int>(m_resource->data()->size()));
        m_font = TTF_OpenFontRW(stream, 1, 11);
        ASSERT_NE(m_font, nullptr);
    }
    void TearDown() override {
        if(m_font != nullptr) TTF_CloseFont(m_font);
        TTF_Quit();
    }
    int width(const std::string& text) const {
        int w = 0, h = 0;
        return TTF_SizeUTF8(m_font, text.c_str(), &w, &h) == 0 ? w : -1;
    }

    ResourceFactory m_factory;
    std::unique_ptr<const Resource> m_resource;
    TTF_Font* m_font = nullptr;
};

// BOINC's longest name fitted to a column in the scene's font: as wide as the column allows,
// no wider, ending in an ellipsis that the font draws; the dash has a glyph too.
TEST_F(HUDTextFont, ALongNameFitsItsColumnInPixels) {
    EXPECT_TRUE(TTF_GlyphIsProvided(m_font, 0x2026));
    EXPECT_TRUE(TTF_GlyphIsProvided(m_font, 0x2014));
    const std::string name = "User: " + std::string(255, 'W');
    for(int column : {50, 200, 417}) {
        SCOPED_TRACE(column);
        const std::string fitted = HUDText::fit(name, column, m_font);
        ASSERT_GT(fitted.size(), 6u);
        EXPECT_EQ(fitted.substr(fitted.size() - 3), "\u2026");
        EXPECT_LE(width(fitted), column);
        // One more character would not have fitted.
        EXPECT_GT(width(fitted.substr(0, fitted.size() - 3) + "W\u2026"), column);
    }
    EXPECT_EQ(HUDText::fit("User: Ada", 1000, m_font), "User: Ada");
}

} // namespace
