// A font over memory: it opens the store's font at the size asked for, holds nothing for bytes
// that are no font, and a move or a reopen hands the font over or replaces it, closing the one
// held (the sanitizer build's leak check sees any font or stream left open).
#include "MemoryFont.h"
#include "ResourceFactory.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace {

class MemoryFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        ASSERT_TRUE(ResourceFactory::storeBytes("FontSansSerif", m_data, m_size));
    }
    void TearDown() override { TTF_Quit(); }

    // The height of the store's font at `pointSize`, opened without the class.
    int referenceHeight(int pointSize) const {
        TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(m_data, static_cast<int>(m_size)), 1, pointSize);
        const int height = font ? TTF_FontHeight(font) : -1;
        if(font) TTF_CloseFont(font);
        return height;
    }

    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};

struct OpenCase {
    const char* name;
    bool font;         // the store's font, else 512 bytes of 'x'
    std::size_t bytes; // how many of them (0: all of the font)
    int pointSize;
    bool opens;
};

TEST_F(MemoryFontTest, OpensAFontAtItsSizeAndHoldsNothingForOtherBytes) {
    const std::vector<unsigned char> junk(512, 'x');
    const OpenCase cases[] = {
        {"the font at 11", true, 0, 11, true},    {"the font at 24", true, 0, 24, true},
        {"not a font", false, 512, 11, false},    {"the font's first 100 bytes", true, 100, 11, false},
        {"no bytes at all", false, 0, 11, false},
    };
    for(const OpenCase& c : cases) {
        const unsigned char* data = c.font ? m_data : junk.data();
        const std::size_t size = c.font ? (c.bytes ? c.bytes : m_size) : c.bytes;
        MemoryFont font;
        EXPECT_EQ(font.open(data, size, c.pointSize), c.opens) << c.name;
        EXPECT_EQ(static_cast<bool>(font), c.opens) << c.name;
        EXPECT_EQ(font.get() != nullptr, c.opens) << c.name;
        if(c.opens) {
            EXPECT_EQ(TTF_FontHeight(font.get()), referenceHeight(c.pointSize)) << c.name;
        }
    }
    EXPECT_NE(referenceHeight(11), referenceHeight(24));
}

TEST_F(MemoryFontTest, AMoveHandsTheFontOverAndAReopenOrACloseLetsItGo) {
    MemoryFont small;
    MemoryFont large;
    ASSERT_TRUE(small.open(m_data, m_size, 11));
    ASSERT_TRUE(large.open(m_data, m_size, 24));
    TTF_Font* largeFont = large.get();

    small = std::move(large);
    EXPECT_EQ(small.get(), largeFont);
    EXPECT_FALSE(large);
    EXPECT_EQ(TTF_FontHeight(small.get()), referenceHeight(24));

    MemoryFont moved(std::move(small));
    EXPECT_EQ(moved.get(), largeFont);
    EXPECT_FALSE(small);

    // A failed reopen leaves nothing open, a good one the new size.
    const std::vector<unsigned char> junk(512, 'x');
    EXPECT_FALSE(moved.open(junk.data(), junk.size(), 11));
    EXPECT_FALSE(moved);
    EXPECT_TRUE(moved.open(m_data, m_size, 11));
    EXPECT_EQ(TTF_FontHeight(moved.get()), referenceHeight(11));
    moved.close();
    moved.close();
    EXPECT_EQ(moved.get(), nullptr);
}

} // namespace
