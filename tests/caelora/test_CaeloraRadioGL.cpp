// The radio pulsar search scene in a real GL context: the chart and column layout after
// initialisation and resizes, the quality setting, and frames that show the base scene only.
#include "BoincSlot.h"
#include "CaeloraGravity.h"
#include "CaeloraRadio.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using orvtest::BoincSlot;

namespace {

class RadioProbe : public CaeloraRadio {
public:
    GLfloat baseXStartPosRight() const { return hudRight(); }
};

struct Layout {
    int width, height;
    // Expected positions in window pixels, y counted upwards. For 800 x 600: column 800 - 160 =
    // 640, chart at 800 - 214 = 586 and 600 - 270 = 330, label at 586 + 4 = 590 and 330 - 18 =
    // 312.
    GLfloat column, chartX, chartY, labelX, labelY;
};

// Column 160 from the right edge; chart origin 214 from the right and 270 from the top edge;
// label 4 to the right of and 18 below the origin.
const Layout LAYOUTS[] = {
    {1024, 768, 864, 810, 498, 814, 480},
    {800, 600, 640, 586, 330, 590, 312},
    // Taller than the reference height: the same layout in head-up units, drawn 1.5625 times as big.
    {1600, 1200, 864, 810, 498, 814, 480},
};

class CaeloraRadioGLTest : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        // Has to be in the slot before a test calls initialize(), which is when the scene takes
        // over the quality setting.
        writeInitData("high");
        m_font.reset(ResourceFactory().createInstance("FontSansSerif"));
        ASSERT_NE(m_font, nullptr);
    }
    void TearDown() override {
        // The scene goes first, while SDL_ttf is still up: fonts must not be closed after
        // TTF_Quit.
        m_scene.reset();
        // The viewport is state of the GL context and does not go away with the scene, so the
        // context's own size is put back after tests that used other sizes.
        glViewport(0, 0, orvtest::GLContext::width(), orvtest::GLContext::height());
        TTF_Quit();
    }
    void writeInitData(const std::string& quality) {
        orvtest::BoincInitData data;
        data.projectPreferences = BoincSlot::graphicsPreferences("", quality);
        m_slot.writeInitData(data);
    }
    // Passes a null font through for a re-initialisation. Both captures must be ended here, since
    // googletest allows one capturer per stream at a time.
    void initialize(int width, int height, const Resource* font) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_scene->initialize(width, height, font);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }

    BoincSlot m_slot;
    std::unique_ptr<const Resource> m_font;
    // Constructed with the fixture, so before SetUp() and TTF_Init(): the constructor must not
    // need either. Declared after the font, which the scene gets only as a raw pointer, so that
    // the font outlives it.
    std::unique_ptr<RadioProbe> m_scene = std::make_unique<RadioProbe>();
};

void expectLayout(const RadioProbe& scene, const Layout& layout) {
    SCOPED_TRACE(std::to_string(layout.width) + " x " + std::to_string(layout.height));
    EXPECT_EQ(scene.panelColumn(), layout.column);
    EXPECT_EQ(scene.chartOrigin().x, layout.chartX);
    EXPECT_EQ(scene.chartOrigin().y, layout.chartY);
    EXPECT_EQ(scene.chartLabel().x, layout.labelX);
    EXPECT_EQ(scene.chartLabel().y, layout.labelY);
    EXPECT_EQ(scene.baseXStartPosRight(), scene.hudWidth() - 10.0f);
    // The baselines do not depend on the window: from the bottom margin (10) up a line spacing
    // (15) apart (115 down to 10 for the eight rows).
    const int rows = static_cast<int>(scene.panel().rows());
    for(int row = 0; row < rows; ++row) {
        EXPECT_EQ(scene.panel().layout().baseline(row), 10.0f + 15.0f * static_cast<GLfloat>(rows - 1 - row)) << row;
    }
}

} // namespace

TEST_F(CaeloraRadioGLTest, LayoutAfterInitialiseAndResize) {
    initialize(1024, 768, m_font.get());
    expectLayout(*m_scene, LAYOUTS[0]);
    // The chart follows the decoder's bins from the first layout on.
    ASSERT_EQ(m_scene->chartBins(), m_scene->decoder().wuTemplatePowerSpectrum());
    EXPECT_EQ(m_scene->chartBins()->size(), 40u);

    for(const Layout& layout : LAYOUTS) {
        testing::internal::CaptureStdout();
        m_scene->resize(layout.width, layout.height);
        testing::internal::GetCapturedStdout();
        expectLayout(*m_scene, layout);
    }
    // A window resize re-initialises without a font.
    initialize(800, 600, nullptr);
    expectLayout(*m_scene, LAYOUTS[1]);
}

TEST_F(CaeloraRadioGLTest, QualitySettingComesFromTheProjectPreferences) {
    EXPECT_EQ(m_scene->qualitySetting(), BOINCClientAdapter::LowGraphicsQualitySetting);
    const std::pair<const char*, BOINCClientAdapter::GraphicsQualitySetting> cases[] = {
        {"high", BOINCClientAdapter::HighGraphicsQualitySetting},
        {"medium", BOINCClientAdapter::MediumGraphicsQualitySetting},
        {"low", BOINCClientAdapter::LowGraphicsQualitySetting},
    };
    for(const auto& c : cases) {
        SCOPED_TRACE(c.first);
        writeInitData(c.first);
        m_scene = std::make_unique<RadioProbe>();
        initialize(1024, 768, m_font.get());
        EXPECT_EQ(m_scene->qualitySetting(), c.second);
    }
}

TEST_F(CaeloraRadioGLTest, DrawsTheBaseSceneAndNoLogoOfItsOwn) {
    const double timeOfDay = 946728000.0;
    // The gravity scene's frame over the same data: the same base scene plus the OpenCL logo.
    // Each scene's search information is its own: both leave it out here.
    std::vector<orvtest::RGBA> gravity;
    {
        CaeloraGravity other;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        other.initialize(1024, 768, m_font.get());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        other.setFeature(Caelora::SEARCHINFO, false);
        other.render(timeOfDay);
        gravity = orvtest::readPixels(0, 0, 1024, 768);
    }

    initialize(1024, 768, m_font.get());
    EXPECT_EQ(m_scene->logoFont(1).get(), nullptr);
    EXPECT_EQ(m_scene->logoFont(2).get(), nullptr);
    m_scene->setFeature(Caelora::SEARCHINFO, false);
    m_scene->render(timeOfDay);
    const std::vector<orvtest::RGBA> radio = orvtest::readPixels(0, 0, 1024, 768);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    int lit = 0, insideLogo = 0, outsideLogo = 0;
    for(int y = 0; y < 768; ++y) {
        for(int x = 0; x < 1024; ++x) {
            const orvtest::RGBA& a = radio[static_cast<size_t>(y) * 1024 + x];
            const orvtest::RGBA& b = gravity[static_cast<size_t>(y) * 1024 + x];
            lit += (a.r | a.g | a.b) != 0;
            const bool differs = a.r != b.r || a.g != b.g || a.b != b.b;
            const bool inside = x >= 10 && x < 230 && y >= 10 && y < 110;
            (inside ? insideLogo : outsideLogo) += differs;
        }
    }
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(outsideLogo, 0);
    EXPECT_GT(insideLogo, 1000);
}
