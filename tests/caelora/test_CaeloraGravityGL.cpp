// The gravitational-wave search scene in a real GL context: layout values, the OpenCL logo's
// quad, its pixels over the sky, its rebuild after a window resize, and the logo fonts.
#include "BoincSlot.h"
#include "CaeloraGravity.h"
#include "ErrorHandler.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"
#include "TexturedHUDParallelogram.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using orvtest::BoincSlot;
using orvtest::RGBA;

namespace {

class GravityProbe : public CaeloraGravity {
public:
    GLfloat baseXStartPosRight() const { return hudRight(); }
    // The frame without the OpenCL logo.
    void renderBase(double timeOfDay) { Caelora::render(timeOfDay); }
};

// Live texture names whose level 0 has this size.
std::vector<GLuint> texturesOfSize(GLint width, GLint height) {
    // The current binding is saved and put back at the end, so that looking for textures does not
    // change what the scene draws with next.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    std::vector<GLuint> found;
    // The GL offers no list of live textures, so the names are tried one by one. A name of 4096 or
    // above would not be found.
    for(GLuint name = 1; name < 4096; ++name) {
        if(!glIsTexture(name)) continue;
        glBindTexture(GL_TEXTURE_2D, name);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if(w == width && h == height) found.push_back(name);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return found;
}

// A font that the tests open themselves, with a stream the font closes.
TTF_Font* openFont(const Resource* font, int pointSize) {
    // The stream reads the resource's bytes in place, so the Resource must outlive the font.
    SDL_RWops* stream = SDL_RWFromConstMem(font->data()->data(), static_cast<int>(font->data()->size()));
    return TTF_OpenFontRW(stream, 1, pointSize);
}

const double TIME_OF_DAY = 946728000.0;

// The text as a regular expression that matches it literally.
std::string literal(const std::string& text) {
    std::string out;
    for(char c : text) {
        // Puts a backslash before each character with a meaning in regular expressions:
        // "initialize() :" becomes "initialize\(\) :".
        if(std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

class CaeloraGravityGLTest : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        orvtest::BoincInitData data;
        data.userName = "Ada";
        m_slot.writeInitData(data);
        m_font.reset(ResourceFactory().createInstance("FontSansSerif"));
        ASSERT_NE(m_font, nullptr);
    }
    void TearDown() override {
        // The scene goes before TTF_Quit, while the library its fonts belong to is still up.
        m_scene.reset();
        TTF_Quit();
    }
    // Initialises the scene, keeping the console quiet.
    void initialize(int width, int height, const Resource* font) {
        testing::internal::CaptureStdout();
        m_scene->initialize(width, height, font);
        // Kept rather than dropped, because the font test searches it for the message about a
        // missing font.
        m_stdout = testing::internal::GetCapturedStdout();
    }

    BoincSlot m_slot{true};
    std::unique_ptr<const Resource> m_font;
    std::unique_ptr<GravityProbe> m_scene = std::make_unique<GravityProbe>();
    std::string m_stdout;
};

// The rows from the bottom margin (10) up, a line spacing (15) apart, and the clock a spacing
// above the top row, whatever the window (70, 55, 40, 25 and 10 for the four rows).
void expectBaselines(const SearchPanel::Layout& layout) {
    const int rows = static_cast<int>(layout.rows);
    for(int row = -1; row < rows; ++row) {
        EXPECT_EQ(layout.baseline(row), 10.0f + 15.0f * static_cast<GLfloat>(rows - 1 - row)) << "row " << row;
    }
}

} // namespace

TEST_F(CaeloraGravityGLTest, LayoutFollowsTheWidthAndKeepsTheLinePositions) {
    initialize(1024, 768, m_font.get());
    EXPECT_EQ(SearchPanel::LINE_SPACING, 15.0f);
    // The column stands 160 units left of the right edge (room for the longest right ascension).
    EXPECT_EQ(m_scene->panelColumn(), 864.0f);
    EXPECT_EQ(m_scene->clockColumn(), 926.0f);
    expectBaselines(m_scene->panel().layout());
    // The base scene's own right anchor is a different field and stays its own.
    EXPECT_EQ(m_scene->baseXStartPosRight(), 1014.0f);

    testing::internal::CaptureStdout();
    m_scene->resize(800, 600);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(m_scene->panelColumn(), 640.0f);
    EXPECT_EQ(m_scene->clockColumn(), 702.0f);
    EXPECT_EQ(m_scene->baseXStartPosRight(), 790.0f);
    expectBaselines(m_scene->panel().layout());

    // A window resize re-initialises without a font: the same values for the new width.
    initialize(640, 480, nullptr);
    EXPECT_EQ(m_scene->panelColumn(), 480.0f);
    EXPECT_EQ(m_scene->clockColumn(), 542.0f);
    expectBaselines(m_scene->panel().layout());
    glViewport(0, 0, orvtest::GLContext::width(), orvtest::GLContext::height());
}

TEST_F(CaeloraGravityGLTest, LogoQuadSitsAtTheLowerLeftWhateverTheWindowSize) {
    for(const auto& size : {std::make_pair(1024, 768), std::make_pair(800, 600), std::make_pair(1600, 1200)}) {
        initialize(size.first, size.second, m_font.get());
        ASSERT_NE(m_scene->openCLLogo(), nullptr);
        EXPECT_EQ(m_scene->openCLLogo()->position(), glm::vec2(10, 10));
        EXPECT_EQ(m_scene->openCLLogo()->widthOffset(), glm::vec2(220, 0));
        EXPECT_EQ(m_scene->openCLLogo()->heightOffset(), glm::vec2(0, 100));
    }
    glViewport(0, 0, orvtest::GLContext::width(), orvtest::GLContext::height());
}

TEST_F(CaeloraGravityGLTest, LogoFontsOpenOnceAtTheirSizesAndStayOverAResize) {
    initialize(1024, 768, m_font.get());
    ASSERT_NE(m_scene->logoFont(1).get(), nullptr);
    ASSERT_NE(m_scene->logoFont(2).get(), nullptr);
    TTF_Font* reference24 = openFont(m_font.get(), 24);
    TTF_Font* reference13 = openFont(m_font.get(), 13);
    EXPECT_EQ(TTF_FontHeight(m_scene->logoFont(1).get()), TTF_FontHeight(reference24));
    EXPECT_EQ(TTF_FontHeight(m_scene->logoFont(2).get()), TTF_FontHeight(reference13));
    EXPECT_NE(TTF_FontHeight(reference24), TTF_FontHeight(reference13));
    TTF_CloseFont(reference24);
    TTF_CloseFont(reference13);
    EXPECT_EQ(m_stdout.find("Hello from CaeloraGravity::initialize"), std::string::npos);

    TTF_Font* logo1 = m_scene->logoFont(1).get();
    TTF_Font* logo2 = m_scene->logoFont(2).get();
    initialize(1024, 768, nullptr);
    EXPECT_NE(m_stdout.find("\nHello from CaeloraGravity::initialize no font resource available !\n"),
              std::string::npos)
        << m_stdout;
    EXPECT_EQ(m_scene->logoFont(1).get(), logo1);
    EXPECT_EQ(m_scene->logoFont(2).get(), logo2);

    // A font given again opens nothing new either.
    initialize(1024, 768, m_font.get());
    EXPECT_EQ(m_scene->logoFont(1).get(), logo1);
    EXPECT_EQ(m_scene->logoFont(2).get(), logo2);
}

TEST_F(CaeloraGravityGLTest, AWindowResizeReplacesTheLogoQuadAndReleasesTheOldOne) {
    initialize(1024, 768, m_font.get());
    EXPECT_TRUE(texturesOfSize(330, 150).empty()) << "the quad uploads its texture when first drawn";
    m_scene->render(TIME_OF_DAY);
    const std::vector<GLuint> first = texturesOfSize(330, 150);
    ASSERT_EQ(first.size(), 1u);

    initialize(800, 600, nullptr);
    // The old quad is gone with its texture; the new one has not drawn yet.
    EXPECT_FALSE(glIsTexture(first[0]));
    EXPECT_TRUE(texturesOfSize(330, 150).empty());
    m_scene->render(TIME_OF_DAY);
    EXPECT_EQ(texturesOfSize(330, 150).size(), 1u);
    EXPECT_EQ(m_scene->openCLLogo()->position(), glm::vec2(10, 10));
    glViewport(0, 0, orvtest::GLContext::width(), orvtest::GLContext::height());
}

TEST_F(CaeloraGravityGLTest, LogoPixelsFillItsQuadOverTheSkyAndNothingElseChanges) {
    initialize(1024, 768, m_font.get());
    // From inside the celestial sphere the sky covers the whole window, the corner included.
    m_scene->mouseMoveEvent(0, 2 * static_cast<int>(ViewCamera::DRAG_ZOOM_HALVING_PIXELS),
                            AbstractGraphicsEngine::MouseButtonRight);
    ASSERT_FLOAT_EQ(m_scene->sceneCamera().viewCamera().distance(), 10.5f / 4.0f);
    m_scene->setFeature(Caelora::GRID, true);

    const int X = 0, Y = 0, W = 260, H = 140;
    m_scene->renderBase(TIME_OF_DAY);
    const std::vector<RGBA> sky = orvtest::readPixels(X, Y, W, H);
    m_scene->render(TIME_OF_DAY);
    const std::vector<RGBA> frame = orvtest::readPixels(X, Y, W, H);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::unique_ptr<const Resource> logo(ResourceFactory().createInstance("Logo_OCL"));
    const std::vector<unsigned char>& texels = *logo->data();
    ASSERT_EQ(texels.size(), 198000u);
    // Bilinear sample of the image (blue, green, red, alpha; first row at t = 0), edges clamped.
    auto sample = [&](double s, double t, int channel) {
        const double u = s * 330 - 0.5, v = t * 150 - 0.5;
        const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
        const double fu = u - u0, fv = v - v0;
        auto texel = [&](int col, int row) {
            col = std::clamp(col, 0, 329);
            row = std::clamp(row, 0, 149);
            return static_cast<double>(texels[(static_cast<size_t>(row) * 330 + col) * 4 + channel]) / 255.0;
        };
        return (texel(u0, v0) * (1 - fu) + texel(u0 + 1, v0) * fu) * (1 - fv) +
               (texel(u0, v0 + 1) * (1 - fu) + texel(u0 + 1, v0 + 1) * fu) * fv;
    };

    int changed = 0, opaqueOverSky = 0, worst = 0;
    int minX = W, maxX = -1, minY = H, maxY = -1;
    for(int y = 0; y < H; ++y) {
        for(int x = 0; x < W; ++x) {
            const RGBA& under = sky[static_cast<size_t>(y) * W + x];
            const RGBA& out = frame[static_cast<size_t>(y) * W + x];
            const bool differs = under.r != out.r || under.g != out.g || under.b != out.b;
            const bool inside = x >= 10 && x < 230 && y >= 10 && y < 110;
            if(!inside) {
                EXPECT_FALSE(differs) << "outside the quad at " << x << ", " << y;
                continue;
            }
            if(differs) {
                ++changed;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
            // The logo blended over what the sky left there.
            const double s = (x + 0.5 - 10) / 220.0, t = (y + 0.5 - 10) / 100.0;
            const double alpha = sample(s, t, 3);
            const double logoRGB[3] = {sample(s, t, 2), sample(s, t, 1), sample(s, t, 0)};
            const unsigned char underRGB[3] = {under.r, under.g, under.b};
            const unsigned char outRGB[3] = {out.r, out.g, out.b};
            for(int c = 0; c < 3; ++c) {
                const double expected = 255.0 * logoRGB[c] * alpha + underRGB[c] * (1 - alpha);
                worst = std::max(worst, static_cast<int>(std::lround(std::fabs(expected - outRGB[c]))));
            }
            if(alpha > 0.99 && (under.r | under.g | under.b) != 0) ++opaqueOverSky;
        }
    }
    EXPECT_LE(worst, 3) << "largest colour difference from the blended logo";
    EXPECT_GT(changed, 4000);
    EXPECT_GT(opaqueOverSky, 0) << "no opaque logo pixel lies over a lit sky pixel";
    // The visible frame of the badge runs a few pixels inside the quad on every side.
    EXPECT_LE(minX, 16);
    EXPECT_GE(maxX, 223);
    EXPECT_LE(minY, 16);
    EXPECT_GE(maxY, 103);
}

// Compares three successive frames with one picture of the bare sky, so a logo drawn only in the
// first frame, when its texture is uploaded, would be noticed.
TEST_F(CaeloraGravityGLTest, LogoIsDrawnInEveryFrame) {
    initialize(1024, 768, m_font.get());
    m_scene->renderBase(TIME_OF_DAY);
    const std::vector<RGBA> sky = orvtest::readPixels(10, 10, 220, 100);
    for(int frame = 0; frame < 3; ++frame) {
        m_scene->render(TIME_OF_DAY);
        const std::vector<RGBA> drawn = orvtest::readPixels(10, 10, 220, 100);
        int changed = 0;
        // Each comparison adds 0 or 1, so the sum is the number of changed pixels out of 22,000.
        for(size_t i = 0; i < drawn.size(); ++i) changed += (drawn[i].r != sky[i].r || drawn[i].g != sky[i].g);
        EXPECT_GT(changed, 1000) << "frame " << frame;
    }
}

// One case of the failure test: whether the first logo font is already open, which decides the
// font that fails, and the message expected for it.
struct FontFailure {
    bool logo1Open;
    const char* message;
};

class CaeloraGravityFontFailureTest : public CaeloraGravityGLTest, public ::testing::WithParamInterface<FontFailure> {};

TEST_P(CaeloraGravityFontFailureTest, ALogoFontThatCannotBeOpenedIsFatal) {
    // The base fonts (and, in one case, the first logo font) are already open, so only the
    // logo fonts still to open read the broken resource.
    const Resource broken("FontSansSerif", std::vector<unsigned char>(512, 'x'));
    const std::string line = GetParam().message;
    EXPECT_EXIT(
        {
            const std::vector<unsigned char>& bytes = *m_font->data();
            m_scene->headerFont().open(bytes.data(), bytes.size(), 13);
            m_scene->textFont().open(bytes.data(), bytes.size(), 11);
            m_scene->linesFont().open(bytes.data(), bytes.size(), static_cast<int>(Caelora::USER_LINES_POINT_SIZE));
            if(GetParam().logo1Open) m_scene->logoFont(1).open(bytes.data(), bytes.size(), 24);
            std::freopen("/dev/null", "w", stdout);
            m_scene->initialize(1024, 768, &broken);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "(^|\n)" + literal(line) + "\n\n$");
    const std::string log = orvtest::readFile(m_slot.file(ErrorHandler::LOG_FILE_NAME));
    EXPECT_NE(log.find("FATAL EXIT: " + line + "\n\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Could not construct header font"), std::string::npos);
    if(GetParam().logo1Open) {
        EXPECT_EQ(log.find("logo1"), std::string::npos);
    }
}

// With no logo font open the first one must fail; with the first open, initialisation must pass
// over it and fail at the second. Together the cases reach both fatal exits.
INSTANTIATE_TEST_SUITE_P(
    BothFonts, CaeloraGravityFontFailureTest,
    ::testing::Values(
        FontFailure{false,
                    "CaeloraGravity::initialize() : Could not construct logo1 font face from in memory resource!"},
        FontFailure{true,
                    "CaeloraGravity::initialize() : Could not construct logo2 font face from in memory resource!"}));
