// Head-up text in every script: the runs (font, direction, script) and their left-to-right order
// for names in many scripts, and CJK, Arabic and Hebrew names drawn as the shaping library draws
// the same text with the same font (same glyphs, right order). No GL.
#include "ResourceFactory.h"
#include "TextRenderer.h"

#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const int kPointSize = 24;
// Indices into TextRenderer::fonts(): the main font, then the fallbacks in their order.
enum FontIndex { MAIN = 0, CJK = 1, KOREAN = 2, ARABIC = 3, HEBREW = 4, DEVANAGARI = 5 };

// A grey image, first row at the top.
struct Image {
    int w = 0, h = 0;
    std::vector<int> alpha;
    int at(int x, int y) const {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : alpha[static_cast<size_t>(y) * w + x];
    }
};

class TextRendererTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    static void TearDownTestSuite() { TTF_Quit(); }
    void SetUp() override {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(ResourceFactory::storeBytes("FontSansSerif", data, size));
        m_stream = SDL_RWFromConstMem(data, static_cast<int>(size));
        m_main = TTF_OpenFontRW(m_stream, 0, kPointSize);
        ASSERT_NE(m_main, nullptr);
        m_renderer.open(m_main, kPointSize);
        ASSERT_EQ(m_renderer.fonts().size(), 1 + TextRenderer::FALLBACK_FONT_COUNT);
    }
    void TearDown() override {
        m_renderer.close();
        TTF_CloseFont(m_main);
        SDL_RWclose(m_stream);
    }

    SDL_RWops* m_stream = nullptr;
    TTF_Font* m_main = nullptr;
    TextRenderer m_renderer;
};

struct ExpectedRun {
    const char* text; // the run's code points in logical order
    int font;
    bool rightToLeft;
    TextRenderer::Script script;
};

struct LayoutCase {
    const char* name;
    const char* text;
    std::vector<ExpectedRun> runs; // from left to right
};

TEST_F(TextRendererTest, RunsTakeTheirFontDirectionAndScriptAndStandInVisualOrder) {
    using T = TextRenderer;
    const LayoutCase cases[] = {
        {"Latin", "User: Ada Lovelace", {{"User: Ada Lovelace", MAIN, false, T::LATIN}}},
        {"Cyrillic in the main font",
         "User: Иван",
         {{"User: ", MAIN, false, T::LATIN}, {"Иван", MAIN, false, T::CYRILLIC}}},
        {"Greek in the main font",
         "Team: Ομάδα",
         {{"Team: ", MAIN, false, T::LATIN}, {"Ομάδα", MAIN, false, T::GREEK}}},
        {"Chinese", "User: 李小龍", {{"User: ", MAIN, false, T::LATIN}, {"李小龍", CJK, false, T::HAN}}},
        {"Japanese kana", "User: さくら", {{"User: ", MAIN, false, T::LATIN}, {"さくら", CJK, false, T::HIRAGANA}}},
        {"Korean", "User: 김민준", {{"User: ", MAIN, false, T::LATIN}, {"김민준", KOREAN, false, T::HANGUL}}},
        {"Arabic, its space inside the run",
         "User: محمد علي",
         {{"User: ", MAIN, false, T::LATIN}, {"محمد علي", ARABIC, true, T::ARABIC}}},
        {"Hebrew, in the main font",
         "User: דוד לוי",
         {{"User: ", MAIN, false, T::LATIN}, {"דוד לוי", MAIN, true, T::HEBREW}}},
        {"Devanagari",
         "User: राम शर्मा",
         {{"User: ", MAIN, false, T::LATIN}, {"राम शर्मा", DEVANAGARI, false, T::DEVANAGARI}}},
        {"digits after Hebrew stand left of it, left to right",
         "Team: דוד 42",
         {{"Team: ", MAIN, false, T::LATIN}, {"42", MAIN, false, T::HEBREW}, {"דוד ", MAIN, true, T::HEBREW}}},
        {"a right-to-left paragraph puts Latin at its left end",
         "שלום abc",
         {{"abc", MAIN, false, T::LATIN}, {"שלום ", MAIN, true, T::HEBREW}}},
    };
    for(const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u32string text = TextRenderer::decodeUTF8(c.text);
        std::vector<TextRenderer::Run> runs;
        m_renderer.layout(text, runs);
        ASSERT_EQ(runs.size(), c.runs.size());
        for(std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(c.runs[i].text);
            EXPECT_EQ(TextRenderer::encodeUTF8(text, runs[i].begin, runs[i].end), c.runs[i].text);
            EXPECT_EQ(runs[i].font, static_cast<std::size_t>(c.runs[i].font));
            EXPECT_EQ(runs[i].rightToLeft(), c.runs[i].rightToLeft);
            EXPECT_EQ(runs[i].script, c.runs[i].script);
        }
    }
}

TEST_F(TextRendererTest, MalformedUTF8BecomesReplacementCharacters) {
    const std::pair<const char*, std::u32string> cases[] = {
        {"A\xff"
         "B",
         U"A\uFFFDB"},
        {"\xe6\x9d", U"\uFFFD\uFFFD"},                     // cut short
        {"\xc0\xaf", U"\uFFFD\uFFFD"},                     // overlong
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xe6\x9d\x8e\xf0\x9f\x98\x80", U"李\U0001F600"}, // three and four bytes
    };
    for(const auto& c : cases) EXPECT_EQ(TextRenderer::decodeUTF8(c.first), c.second) << c.first;
    EXPECT_EQ(TextRenderer::encodeUTF8(U"李\U0001F600é", 0, 3), "\xe6\x9d\x8e\xf0\x9f\x98\x80\xc3\xa9");
}

// The shaping library's own rendering of `text` with the font resource at the test's size, in
// `direction`: each glyph where the shaper puts it, rendered by FreeType as SDL_ttf renders
// (default loading, normal hinting), on a baseline `ascent` rows below the top.
Image reference(const char* fontResource, const std::string& text, hb_direction_t direction, const char* script,
                int ascent, int height) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    EXPECT_TRUE(ResourceFactory::storeBytes(fontResource, data, size));
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face);
    FT_Set_Char_Size(face, 0, kPointSize * 64, 0, 0);
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
    hb_buffer_set_direction(buffer, direction);
    hb_buffer_set_script(buffer, hb_script_from_string(script, 4));
    hb_shape(font, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);

    Image image;
    int advance = 0;
    for(unsigned int g = 0; g < count; ++g) advance += positions[g].x_advance;
    image.w = advance / 64 + 8;
    image.h = height;
    image.alpha.assign(static_cast<size_t>(image.w) * image.h, 0);
    int pen = 0;
    for(unsigned int g = 0; g < count; ++g) {
        FT_Load_Glyph(face, glyphs[g].codepoint, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int left = (pen + positions[g].x_offset) / 64 + face->glyph->bitmap_left;
        const int top = ascent - face->glyph->bitmap_top - positions[g].y_offset / 64;
        for(unsigned int y = 0; y < bitmap.rows; ++y) {
            for(unsigned int x = 0; x < bitmap.width; ++x) {
                const int px = left + static_cast<int>(x), py = top + static_cast<int>(y);
                if(px < 0 || py < 0 || px >= image.w || py >= image.h) continue;
                int& out = image.alpha[static_cast<size_t>(py) * image.w + px];
                out = std::max(out, static_cast<int>(bitmap.buffer[y * static_cast<unsigned>(bitmap.pitch) + x]));
            }
        }
        pen += positions[g].x_advance;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    FT_Done_FreeType(library);
    return image;
}

Image alphaOf(SDL_Surface* surface) {
    Image image;
    image.w = surface->w;
    image.h = surface->h;
    for(int y = 0; y < image.h; ++y) {
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for(int x = 0; x < image.w; ++x)
            image.alpha.push_back(static_cast<int>((row[x] & surface->format->Amask) >> surface->format->Ashift));
    }
    return image;
}

// The ink's left and top edges (alpha above a quarter).
std::pair<int, int> inkCorner(const Image& image) {
    int left = image.w, top = image.h;
    for(int y = 0; y < image.h; ++y)
        for(int x = 0; x < image.w; ++x)
            if(image.at(x, y) > 64) left = std::min(left, x), top = std::min(top, y);
    return {left, top};
}

// How far two images differ with their ink's corners laid on each other: the summed difference
// of alpha over the summed alpha of both (0: the same; 1: no ink in common).
double difference(const Image& a, const Image& b) {
    const std::pair<int, int> ca = inkCorner(a), cb = inkCorner(b);
    const int dx = cb.first - ca.first, dy = cb.second - ca.second;
    double differ = 0, total = 0;
    for(int y = -4; y < std::max(a.h, b.h) + 4; ++y) {
        for(int x = -4; x < std::max(a.w, b.w) + 4; ++x) {
            const int va = a.at(x, y), vb = b.at(x + dx, y + dy);
            differ += std::abs(va - vb);
            total += va + vb;
        }
    }
    return total > 0 ? differ / total : 1.0;
}

struct NameCase {
    const char* what;
    const char* name;
    const char* font;
    hb_direction_t direction;
    const char* script;
    const char* wrongOrder; // the same glyphs in the wrong order: what a layout without bidi gives
    hb_direction_t wrongDirection;
};

TEST_F(TextRendererTest, NamesInCJKArabicAndHebrewAreDrawnAsTheShapingLibraryDrawsThem) {
    ASSERT_TRUE(TextRenderer::shapes()) << "SDL_ttf is built without HarfBuzz";
    const NameCase cases[] = {
        {"Chinese", "李小龍", "FontFallbackCJK", HB_DIRECTION_LTR, "Hani", "龍小李", HB_DIRECTION_LTR},
        {"Arabic", "محمد علي", "FontFallbackArabic", HB_DIRECTION_RTL, "Arab", "محمد علي", HB_DIRECTION_LTR},
        {"Hebrew (the main font has it)", "דוד לוי", "FontSansSerif", HB_DIRECTION_RTL, "Hebr", "דוד לוי",
         HB_DIRECTION_LTR},
    };
    const int ascent = TTF_FontAscent(m_main), height = TTF_FontHeight(m_main);
    for(const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* surface = m_renderer.render(c.name, SDL_Color{255, 255, 255, 255});
        ASSERT_NE(surface, nullptr);
        const Image ours = alphaOf(surface);
        SDL_FreeSurface(surface);
        const Image right = reference(c.font, c.name, c.direction, c.script, ascent, height);
        const Image wrong = reference(c.font, c.wrongOrder, c.wrongDirection, c.script, ascent, height);
        const double toRight = difference(ours, right), toWrong = difference(ours, wrong);
        std::printf("%s: difference to the reference %.3f, to the wrong order %.3f\n", c.what, toRight, toWrong);
        EXPECT_LT(toRight, 0.1);
        // The check tells the orders apart: the wrong one is far off.
        EXPECT_GT(toWrong, 0.3);
        EXPECT_GT(difference(right, wrong), 0.3);
    }
}

} // namespace
