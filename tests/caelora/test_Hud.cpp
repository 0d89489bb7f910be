// The head-up display: the logo and the four user lines, read back from a 1024 x 768 frame
// and compared with what the logo image and the font give.
#include "CaeloraTestScene.h"
#include "TexturedHUDParallelogram.h"

#include <SDL_ttf.h>
#include <algorithm>

#include <algorithm>
#include <cmath>
#include <iostream>

using orvtest::BoincInitData;
using orvtest::RGBA;
using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

const double T = 946728000.0;

// A text rendered the way the scene renders it, as alpha values in tight rows.
struct TextImage {
    int w = 0, h = 0, pitch = 0;
    std::vector<int> alpha;
    int at(int x, int y) const {
        x = std::max(0, std::min(w - 1, x));
        y = std::max(0, std::min(h - 1, y));
        return alpha[static_cast<size_t>(y) * w + x];
    }
    // The texture's bilinear sample at texel coordinates (texel centres at i + 0.5), edges clamped.
    double sample(double u, double v) const {
        const double x = u - 0.5, y = v - 0.5;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        return (1 - fx) * (1 - fy) * at(x0, y0) + fx * (1 - fy) * at(x0 + 1, y0) + (1 - fx) * fy * at(x0, y0 + 1) +
               fx * fy * at(x0 + 1, y0 + 1);
    }
};

TextImage renderText(TTF_Font* font, const std::string& text) {
    TextImage image;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if(surface == nullptr) return image;
    image.w = surface->w;
    image.h = surface->h;
    image.pitch = surface->pitch;
    const SDL_PixelFormat* format = surface->format;
    for(int y = 0; y < image.h; ++y) {
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for(int x = 0; x < image.w; ++x)
            image.alpha.push_back(static_cast<int>((row[x] & format->Amask) >> format->Ashift));
    }
    SDL_FreeSurface(surface);
    return image;
}

// Compares the screen with `image` drawn a texel per pixel, its right edge at `right` and its
// top at `top`; only the part of the box no neighbouring line overlaps. Returns the number of
// pixels off by more than 4 and counts the compared and inked ones.
int compareLine(const TextImage& image, double right, double top, int& compared, int& inked) {
    const double left = right - image.w;
    const double height = image.h;
    const int x0 = static_cast<int>(std::floor(left)), x1 = static_cast<int>(std::ceil(right));
    const int y0 = static_cast<int>(std::floor(top - 0.9 * height)),
              y1 = static_cast<int>(std::ceil(top - 0.1 * height));
    const std::vector<RGBA> pixels = orvtest::readPixels(x0, y0, x1 - x0, y1 - y0);
    int wrong = 0;
    for(int py = y0; py < y1; ++py) {
        for(int px = x0; px < x1; ++px) {
            const double s = (px + 0.5 - left) / image.w;
            const double t = (top - (py + 0.5)) / height;
            if(s < 0 || s > 1 || t < 0.1 || t > 0.9) continue;
            const double expected = image.sample(s * image.w, t * image.h);
            const RGBA& p = pixels[static_cast<size_t>(py - y0) * (x1 - x0) + (px - x0)];
            ++compared;
            if(p.r > 40) ++inked;
            if(std::fabs(p.r - expected) > 4 || p.r != p.g || p.g != p.b) ++wrong;
        }
    }
    return wrong;
}

class Hud : public SceneTest {
protected:
    void SetUp() override {
        m_initData.userName = "Jürgen Müßig";
        m_initData.teamName = "Équipe Ñandú";
        m_initData.userTotalCredit = 0;
        m_initData.userExpavgCredit = 1234.5;
        SceneTest::SetUp();
    }

    void initialize(int width, int height, const Resource* fontResource) {
        testing::internal::CaptureStdout();
        m_scene.initialize(width, height, fontResource);
        testing::internal::GetCapturedStdout();
    }

    // Draws the head-up elements alone.
    void renderHudOnly() {
        m_scene.onlyFeatures(Caelora::LOGO | Caelora::ROLL_STOP);
        m_scene.render(T);
    }

    // Checks the four lines on the screen against the scene's texts.
    void expectLines(double right, double top) {
        const std::string texts[] = {
            m_scene.userLines().text(UserLines::USER), m_scene.userLines().text(UserLines::TEAM),
            m_scene.userLines().text(UserLines::CREDIT), m_scene.userLines().text(UserLines::RAC)};
        const TexturedHUDParallelogram* elements[] = {
            m_scene.userLines().quad(UserLines::USER), m_scene.userLines().quad(UserLines::TEAM),
            m_scene.userLines().quad(UserLines::CREDIT), m_scene.userLines().quad(UserLines::RAC)};
        double drop = 0;
        for(int line = 0; line < 4; ++line) {
            // The lines' font at the scene's scale (1 here): the text at the size it is shown at.
            const TextImage image = renderText(m_scene.linesFont().get(), texts[line]);
            ASSERT_GT(image.w, 1) << texts[line];
            ASSERT_NE(elements[line], nullptr);
            EXPECT_FLOAT_EQ(elements[line]->position().x + elements[line]->widthOffset().x, right) << line;
            EXPECT_NEAR(elements[line]->position().y, top - drop, 1e-3) << line;
            EXPECT_EQ(elements[line]->heightOffset(), glm::vec2(0, -static_cast<GLfloat>(image.h)));
            int compared = 0, inked = 0;
            EXPECT_EQ(compareLine(image, right, top - drop, compared, inked), 0) << texts[line];
            EXPECT_GT(inked, 20) << texts[line];
            std::cout << "'" << texts[line] << "': surface " << image.w << " x " << image.h << ", pitch " << image.pitch
                      << " bytes (" << 4 * image.w << " tight)" << std::endl;
            drop += std::lround(UserLines::LINE_DROP * image.h);
        }
    }

    TestScene m_scene;
};

} // namespace

TEST_F(Hud, LogoSitsInTheTopLeftCorner) {
    initialize(1024, 768, font());
    renderHudOnly();
    ASSERT_NE(m_scene.logo(), nullptr);
    std::unique_ptr<const Resource> logo(ResourceFactory().createInstance("Logo_ORV"));
    ASSERT_EQ(logo->data()->size(), 81880u);
    const unsigned char* bgra = logo->data()->data();
    // x 10 to 188, y 643 to 758, texel for pixel, first data row at the bottom; blended over black.
    const std::vector<RGBA> pixels = orvtest::readPixels(9, 642, 180, 117);
    int wrong = 0, lit = 0;
    for(int y = 0; y < 117; ++y) {
        for(int x = 0; x < 180; ++x) {
            const RGBA& p = pixels[static_cast<size_t>(y) * 180 + x];
            const int i = x - 1, j = y - 1;
            if(i < 0 || j < 0 || i >= 178 || j >= 115) {
                if(p.r || p.g || p.b) ++wrong; // nothing outside the box
                continue;
            }
            const unsigned char* texel = bgra + (static_cast<size_t>(j) * 178 + i) * 4;
            const int a = texel[3];
            const int expected[3] = {texel[2] * a / 255, texel[1] * a / 255, texel[0] * a / 255};
            if(std::abs(p.r - expected[0]) > 2 || std::abs(p.g - expected[1]) > 2 || std::abs(p.b - expected[2]) > 2)
                ++wrong;
            if(p.r + p.g + p.b > 60) ++lit;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, 500);
}

TEST_F(Hud, UserLinesStandRightAlignedBelowEachOther) {
    initialize(1024, 768, font());
    EXPECT_EQ(m_scene.userLines().text(UserLines::USER), "User: Jürgen Müßig");
    EXPECT_EQ(m_scene.userLines().text(UserLines::TEAM), "Team: Équipe Ñandú");
    EXPECT_EQ(m_scene.userLines().text(UserLines::CREDIT), "Project Credit: 0.00");
    EXPECT_EQ(m_scene.userLines().text(UserLines::RAC), "Project RAC: 1234.50");
    renderHudOnly();
    expectLines(1014, 758);
    // Nothing right of the boxes' edge nor above their top.
    for(const RGBA& p : orvtest::readPixels(1014, 500, 10, 268)) ASSERT_EQ(p.r + p.g + p.b, 0);
    for(const RGBA& p : orvtest::readPixels(600, 758, 424, 10)) ASSERT_EQ(p.r + p.g + p.b, 0);
}

TEST_F(Hud, NamesAreRenderedAsUtf8) {
    initialize(1024, 768, font());
    renderHudOnly();
    // Taken as Latin-1, each of the non-ASCII letters would become two glyphs and widen the line.
    TTF_Font* lines = m_scene.linesFont().get();
    int utf8Width = 0, latin1Width = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(lines, m_scene.userLines().text(UserLines::USER).c_str(), &utf8Width, &h), 0);
    ASSERT_EQ(TTF_SizeText(lines, m_scene.userLines().text(UserLines::USER).c_str(), &latin1Width, &h), 0);
    EXPECT_LT(utf8Width, latin1Width);
    EXPECT_FLOAT_EQ(m_scene.userLines().quad(UserLines::USER)->widthOffset().x, static_cast<GLfloat>(utf8Width));
    // The leftmost ink of the user line starts within a glyph's bearing of the UTF-8 box.
    const int top = 758, bottom = 758 - h;
    int leftmost = 1024;
    // The right half of the window, over the top part of the line that the next one leaves free.
    const std::vector<RGBA> band = orvtest::readPixels(512, bottom + 1 + h / 2, 512, top - bottom - 1 - h / 2);
    for(size_t k = 0; k < band.size(); ++k)
        if(band[k].r > 60) leftmost = std::min(leftmost, 512 + static_cast<int>(k % 512));
    EXPECT_GE(leftmost, 1014 - utf8Width);
    EXPECT_LE(leftmost, 1014 - utf8Width + 8);
}

TEST_F(Hud, CreditIsShownWithTwoDecimals) {
    TestScene& scene = m_scene;
    const struct {
        double total, average;
        const char* totalText;
        const char* averageText;
    } cases[] = {{0, 1234.5, "Project Credit: 0.00", "Project RAC: 1234.50"},
                 {12345.678, 0.004, "Project Credit: 12345.68", "Project RAC: 0.00"},
                 {1e6, 99.999, "Project Credit: 1000000.00", "Project RAC: 100.00"}};
    for(const auto& c : cases) {
        BoincInitData data = m_initData;
        data.userTotalCredit = c.total;
        data.userExpavgCredit = c.average;
        data.userName = "";
        m_slot->writeInitData(data);
        scene.refreshBOINCInformation();
        EXPECT_EQ(scene.userLines().text(UserLines::CREDIT), c.totalText);
        EXPECT_EQ(scene.userLines().text(UserLines::RAC), c.averageText);
        EXPECT_EQ(scene.userLines().text(UserLines::USER), "User: "); // an empty name keeps its prefix
    }
}

TEST_F(Hud, ReinitialisationKeepsTheFontsAndRebuildsEveryElement) {
    initialize(1024, 768, font());
    TTF_Font* header = m_scene.headerFont().get();
    TTF_Font* text = m_scene.textFont().get();
    ASSERT_NE(header, nullptr);
    ASSERT_NE(text, nullptr);

    BoincInitData data = m_initData;
    data.userName = "Zoë";
    data.userExpavgCredit = 7.25;
    m_slot->writeInitData(data);
    initialize(800, 600, nullptr);
    EXPECT_EQ(m_scene.headerFont().get(), header);
    EXPECT_EQ(m_scene.textFont().get(), text);
    EXPECT_EQ(m_scene.userLines().text(UserLines::USER), "User: Zoë");
    EXPECT_EQ(m_scene.userLines().text(UserLines::RAC), "Project RAC: 7.25");
    ASSERT_NE(m_scene.logo(), nullptr);
    EXPECT_EQ(m_scene.logo()->position(), glm::vec2(10, 590 - 115));
    renderHudOnly();
    // The new texts at the new anchors.
    expectLines(790, 590);
    // The logo moved with the top edge: its old place is empty now.
    EXPECT_EQ(orvtest::readPixel(100, 700).r + orvtest::readPixel(100, 700).g, 0);
}

TEST_F(Hud, FirstInitializeWithoutAFontEndsTheProcess) {
    EXPECT_EXIT(initialize(1024, 768, nullptr), ::testing::ExitedWithCode(1),
                "WARN : Caelora::initialize\\(\\) - no fontResource supplied!\n.*"
                "Caelora::make_user\\(\\) : can't make SDL_Surface for user!\n");
}

TEST_F(Hud, AFontThatCannotBeOpenedEndsTheProcess) {
    const Resource broken("FontSansSerif", std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EXIT(initialize(1024, 768, &broken), ::testing::ExitedWithCode(1),
                "Caelora::initialize\\(\\) : Could not construct header font face from in memory resource!\n");
}

TEST_F(Hud, AChangedCreditReachesThePixelsWithinTwoUpdatesAndAnUnchangedOneMakesNothing) {
    BoincInitData data = m_initData;
    data.userTotalCredit = 12345.67;
    m_slot->writeInitData(data);
    initialize(1024, 768, font());
    renderHudOnly();
    expectLines(1014, 758);
    EXPECT_EQ(m_scene.userLines().text(UserLines::CREDIT), "Project Credit: 12345.67");

    // Updates with nothing changed make no line again, so no texture and no GL call for them.
    const unsigned builds = m_scene.userLines().builds();
    for(int update = 0; update < 3; ++update) m_scene.refreshBOINCInformation();
    EXPECT_EQ(m_scene.userLines().builds(), builds);

    data.userTotalCredit = 21345.67;
    m_slot->writeInitData(data);
    int updates = 0;
    while(updates < 2 && m_scene.userLines().text(UserLines::CREDIT) != "Project Credit: 21345.67") {
        m_scene.refreshBOINCInformation();
        ++updates;
    }
    EXPECT_EQ(m_scene.userLines().text(UserLines::CREDIT), "Project Credit: 21345.67")
        << "after " << updates << " updates";
    EXPECT_EQ(m_scene.userLines().builds(), builds + 1) << "only the credit line is made again";
    renderHudOnly();
    // The frame shows the new credit where the old one stood, the other lines as they were.
    expectLines(1014, 758);
}

TEST_F(Hud, ANameChangedTwentyTimesIsDrawnInTheSameQuadWithAtMostALogLineForEachChange) {
    initialize(1024, 768, font());
    renderHudOnly();
    const TexturedHUDParallelogram* quad = m_scene.userLines().quad(UserLines::USER);
    ASSERT_NE(quad, nullptr);
    const auto lines = [this] {
        const std::string text = log();
        return std::count(text.begin(), text.end(), '\n');
    };
    const long before = lines();
    BoincInitData data = m_initData;
    for(int change = 0; change < 20; ++change) {
        // Names of other lengths, so that the texture's size changes too.
        data.userName = "Volunteer " + std::string(static_cast<std::size_t>(change % 7 + 1), 'x');
        m_slot->writeInitData(data);
        const std::string expected = "User: " + data.userName;
        for(int update = 0; update < 3 && m_scene.userLines().text(UserLines::USER) != expected; ++update) {
            m_scene.refreshBOINCInformation();
        }
        ASSERT_EQ(m_scene.userLines().text(UserLines::USER), expected) << change;
        renderHudOnly();
        EXPECT_EQ(m_scene.userLines().quad(UserLines::USER), quad) << change;
    }
    // A new quad would be a new render task: its shaders compiled and linked and their
    // uniforms looked up, a dozen lines each time.
    std::cout << "[ figures  ] log lines for 20 name changes: " << lines() - before << std::endl;
    EXPECT_LE(lines() - before, 20) << log().substr(log().size() > 4000 ? log().size() - 4000 : 0);
    // The last name stands where the first one stood, as the reference renders it.
    expectLines(1014, 758);
}

TEST_F(Hud, AResizeMovesTheLinesAndTheLogoToTheNewEdgesWithoutAWarning) {
    initialize(1024, 768, font());
    testing::internal::CaptureStdout();
    m_scene.resize(800, 600);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(m_scene.logo(), nullptr);
    EXPECT_EQ(m_scene.logo()->position(), glm::vec2(10, 590 - 115));
    renderHudOnly();
    expectLines(790, 590);
    EXPECT_EQ(log().find("WARN"), std::string::npos) << log();
}

// A long name in Chinese is measured with the glyphs that draw it (the fallback font's, wider
// than the main font's boxes for characters it lacks) before it is cut: the line, cut with an
// ellipsis, starts in its column right of the logo and fills most of it.
TEST_F(Hud, AFortyCharacterCJKNameStaysInItsColumnBesideTheLogo) {
    initialize(1024, 768, font());
    const char* const characters[] = {"\xe6\x98\x9f", "\xe9\xbe\x8d", "\xe5\xb0\x8f", "\xe6\x9d\x8e"};
    std::string name;
    for(int i = 0; i < 40; ++i) name += characters[i % 4];
    testing::internal::CaptureStdout();
    m_scene.userLines().setText(UserLines::USER, "User: " + name);
    testing::internal::GetCapturedStdout();
    // The logo switched off, so that only the line lights the top rows.
    m_scene.onlyFeatures(Caelora::ROLL_STOP);
    m_scene.render(T);
    const TexturedHUDParallelogram* line = m_scene.userLines().quad(UserLines::USER);
    ASSERT_NE(line, nullptr);
    const int top = static_cast<int>(line->position().y), height = static_cast<int>(-line->heightOffset().y);
    const std::vector<RGBA> pixels = orvtest::readPixels(0, top - height, 1024, height);
    int left = 1024, right = -1;
    for(int y = 0; y < height; ++y) {
        for(int x = 0; x < 1024; ++x) {
            if(pixels[static_cast<size_t>(y) * 1024 + x].r <= 40) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    std::cout << "a 40-character CJK name: drawn from x = " << left << " to " << right << std::endl;
    // The column: a margin right of the logo (10 + 178 + 10) to the right margin (1014).
    EXPECT_GE(left, 198) << "the line reaches over the logo";
    EXPECT_LE(right, 1014);
    // Cut, not shrunk to a few characters: less than two characters' width of the column is left.
    EXPECT_LT(left, 198 + 60);
}
