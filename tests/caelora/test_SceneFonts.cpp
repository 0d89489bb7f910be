// The scene's fonts: the panels' fonts follow the text scale (the base fonts at 1, fonts opened
// at the scale's resolution else), open only once the base fonts are, and open again only when
// the scale changes, so that a resize at the same scale renders no panel text again.
#include "Resource.h"
#include "ResourceFactory.h"
#include "SceneFonts.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <memory>

namespace {

class SceneFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        m_resource.reset(ResourceFactory().createInstance("FontSansSerif"));
        ASSERT_NE(m_resource, nullptr);
    }
    void TearDown() override {
        // The fonts close before the library does.
        m_fonts = SceneFonts();
        TTF_Quit();
    }

    void openBase() {
        m_fonts.setResource(m_resource.get());
        m_fonts.open(m_fonts.text(), SceneFonts::TEXT_POINT_SIZE, "no text font", "SceneFontsTest");
        m_fonts.open(m_fonts.header(), SceneFonts::HEADER_POINT_SIZE, "no header font", "SceneFontsTest");
    }

    std::unique_ptr<const Resource> m_resource;
    SceneFonts m_fonts;
};

TEST_F(SceneFontsTest, NoScaledFontsBeforeTheBaseFonts) {
    EXPECT_FALSE(m_fonts.setTextScale(2.0f)) << "no resource";
    m_fonts.setResource(m_resource.get());
    EXPECT_FALSE(m_fonts.setTextScale(2.0f)) << "base fonts closed";
    EXPECT_EQ(m_fonts.hudText(), nullptr);
    EXPECT_EQ(m_fonts.panelScale(), 1.0f);
}

TEST_F(SceneFontsTest, ThePanelsFontsFollowTheScale) {
    openBase();
    ASSERT_TRUE(m_fonts.text());
    ASSERT_TRUE(m_fonts.header());
    EXPECT_EQ(m_fonts.hudText(), m_fonts.text().get());

    ASSERT_TRUE(m_fonts.setTextScale(2.0f));
    EXPECT_EQ(m_fonts.panelScale(), 2.0f);
    ASSERT_NE(m_fonts.hudText(), m_fonts.text().get());
    ASSERT_NE(m_fonts.hudHeader(), m_fonts.header().get());
    // Twice the resolution: about twice the height of the base font.
    const int base = TTF_FontHeight(m_fonts.text().get()), scaled = TTF_FontHeight(m_fonts.hudText());
    EXPECT_NEAR(scaled, 2 * base, 2);
    EXPECT_GT(TTF_FontHeight(m_fonts.hudHeader()), TTF_FontHeight(m_fonts.hudText()));

    TTF_Font* const opened = m_fonts.hudText();
    EXPECT_FALSE(m_fonts.setTextScale(2.0f)) << "the same scale opens nothing again";
    EXPECT_EQ(m_fonts.hudText(), opened);

    ASSERT_TRUE(m_fonts.setTextScale(1.0f));
    EXPECT_EQ(m_fonts.panelScale(), 1.0f);
    EXPECT_EQ(m_fonts.hudText(), m_fonts.text().get());
    EXPECT_EQ(m_fonts.hudHeader(), m_fonts.header().get());
}

TEST_F(SceneFontsTest, AnOpenFontIsKept) {
    openBase();
    TTF_Font* const text = m_fonts.text().get();
    m_fonts.open(m_fonts.text(), 30, "no text font", "SceneFontsTest");
    EXPECT_EQ(m_fonts.text().get(), text);
    EXPECT_EQ(m_fonts.logo(1).get(), nullptr);
    m_fonts.open(m_fonts.logo(1), 24, "no logo font", "SceneFontsTest");
    EXPECT_NE(m_fonts.logo(1).get(), nullptr);
    EXPECT_EQ(m_fonts.logo(2).get(), nullptr);
}

} // namespace
