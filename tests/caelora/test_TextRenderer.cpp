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
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
// `fontFile` names a file, else `fontResource` the font in the resource store.
Image reference(const char* fontResource, const std::string& text, hb_direction_t direction, const char* script,
                int ascent, int height, const std::string& fontFile = std::string()) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    if(fontFile.empty()) {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        EXPECT_TRUE(ResourceFactory::storeBytes(fontResource, data, size));
        FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face);
    } else {
        EXPECT_EQ(FT_New_Face(library, fontFile.c_str(), 0, &face), 0) << fontFile;
    }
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

// ---------------------------------------------------------------------------------------------
// Scripts the bundled fonts lack: drawn with the system's fonts where it has them

struct ScriptCase {
    const char* what;
    const char* name;
    const char* script;
    hb_direction_t direction;
};

// Names in the scripts that no bundled font has, and emoji.
const ScriptCase kSystemScripts[] = {
    {"Thai", "\u0e2a\u0e21\u0e0a\u0e32\u0e22 \u0e43\u0e08\u0e14\u0e35", "Thai", HB_DIRECTION_LTR},
    {"Bengali", "\u09b0\u09ac\u09c0\u09a8\u09cd\u09a6\u09cd\u09b0\u09a8\u09be\u09a5", "Beng", HB_DIRECTION_LTR},
    {"Tamil", "\u0bae\u0bc1\u0bb0\u0bc1\u0b95\u0ba9\u0bcd", "Taml", HB_DIRECTION_LTR},
    {"Georgian", "\u10d2\u10d8\u10dd\u10e0\u10d2\u10d8", "Geor", HB_DIRECTION_LTR},
    {"Armenian", "\u0531\u0580\u0561\u0574", "Armn", HB_DIRECTION_LTR},
    {"Ethiopic", "\u12a0\u1260\u1260", "Ethi", HB_DIRECTION_LTR},
    {"Telugu", "\u0c35\u0c46\u0c02\u0c15\u0c1f\u0c47\u0c36\u0c4d", "Telu", HB_DIRECTION_LTR},
    {"Gujarati", "\u0aa8\u0ab0\u0ac7\u0aa8\u0acd\u0aa6\u0acd\u0ab0", "Gujr", HB_DIRECTION_LTR},
    {"Gurmukhi", "\u0a17\u0a41\u0a30\u0a2a\u0a4d\u0a30\u0a40\u0a24", "Guru", HB_DIRECTION_LTR},
    {"Kannada", "\u0c95\u0ca8\u0ccd\u0ca8\u0ca1", "Knda", HB_DIRECTION_LTR},
    {"Malayalam", "\u0d2e\u0d4b\u0d39\u0d28\u0d4d\u200d", "Mlym", HB_DIRECTION_LTR},
    {"Sinhala", "\u0dc3\u0dd2\u0d82\u0dc4\u0dbd", "Sinh", HB_DIRECTION_LTR},
    {"Lao", "\u0eaa\u0ebb\u0ea1\u0e9e\u0ead\u0e99", "Laoo", HB_DIRECTION_LTR},
    {"Tibetan", "\u0f56\u0f66\u0f9f\u0f53\u0f0b\u0f60\u0f5b\u0f72\u0f53", "Tibt", HB_DIRECTION_LTR},
    {"Myanmar", "\u1021\u1031\u102c\u1004\u103a", "Mymr", HB_DIRECTION_LTR},
    {"Khmer", "\u179f\u17bb\u1781\u17b6", "Khmr", HB_DIRECTION_LTR},
    {"Syriac", "\u0710\u0726\u072a\u071d\u0721", "Syrc", HB_DIRECTION_RTL},
    {"Thaana", "\u0789\u07aa\u0799\u07a6\u0787\u07b0\u0789\u07a6\u078b\u07aa", "Thaa", HB_DIRECTION_RTL},
    {"emoji", "\U0001f600\U0001f680", "Zyyy", HB_DIRECTION_LTR},
};

// What a shell command prints.
std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if(pipe == nullptr) return out;
    char block[4096];
    std::size_t got = 0;
    while((got = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, got);
    pclose(pipe);
    return out;
}

// The file of the system's font that the desktop draws every letter of `text` with: the first
// in fontconfig's order for sans-serif that has them all (asked of fontconfig's own tools and
// FreeType, not of the code under test); "" when the system has none.
std::string systemFontFor(const std::u32string& text) {
    char charset[16];
    std::snprintf(charset, sizeof charset, "%x", static_cast<unsigned>(text[0]));
    const std::string files =
        commandOutput(std::string("fc-match -s -f '%{file}\\n' 'sans-serif:charset=") + charset + "' 2>/dev/null");
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    std::string found;
    std::size_t at = 0;
    while(found.empty() && at < files.size()) {
        const std::size_t end = std::min(files.find('\n', at), files.size());
        const std::string file = files.substr(at, end - at);
        at = end + 1;
        FT_Face face = nullptr;
        if(file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) continue;
        bool all = true;
        for(char32_t c : text)
            all = all &&
                  (TextRenderer::scriptOf(c) == TextRenderer::COMMON || c < 0x80 || FT_Get_Char_Index(face, c) != 0);
        FT_Done_Face(face);
        if(all) found = file;
    }
    FT_Done_FreeType(library);
    return found;
}

// True when every letter of `text` stands in a run whose font has its glyph (no box).
bool drawnAsLetters(TextRenderer& renderer, const std::string& text) {
    const std::u32string codePoints = TextRenderer::decodeUTF8(text);
    std::vector<TextRenderer::Run> runs;
    renderer.layout(codePoints, runs);
    for(const TextRenderer::Run& run : runs) {
        for(std::size_t i = run.begin; i < run.end; ++i) {
            if(codePoints[i] >= 0x80 && !TTF_GlyphIsProvided32(renderer.fonts()[run.font], codePoints[i])) return false;
        }
    }
    return !runs.empty();
}

// Names in Thai, Bengali, Tamil, Georgian, Armenian and Ethiopic are drawn as the shaping
// library draws them with the system's font for the script (Debian's fonts-noto-core in the
// tests), not as the main font's boxes.
TEST_F(TextRendererTest, NamesInScriptsNoBundledFontHasAreDrawnWithTheSystemsFont) {
    const int ascent = TTF_FontAscent(m_main), height = TTF_FontHeight(m_main);
    for(std::size_t k = 0; k < 6; ++k) {
        const ScriptCase& c = kSystemScripts[k];
        SCOPED_TRACE(c.what);
        const std::string file = systemFontFor(TextRenderer::decodeUTF8(c.name));
        if(file.empty()) {
            ADD_FAILURE() << "the system has no font for " << c.what
                          << " (scripts/bootstrap.sh installs fonts-noto-core)";
            continue;
        }
        EXPECT_TRUE(drawnAsLetters(m_renderer, c.name));
        SDL_Surface* surface = m_renderer.render(c.name, SDL_Color{255, 255, 255, 255});
        ASSERT_NE(surface, nullptr);
        const Image ours = alphaOf(surface);
        SDL_FreeSurface(surface);
        const Image system = reference(nullptr, c.name, c.direction, c.script, ascent, height, file);
        const Image boxes = reference("FontSansSerif", c.name, c.direction, c.script, ascent, height);
        const double toSystem = difference(ours, system), toBoxes = difference(ours, boxes);
        std::printf("%s: %s; difference to it %.3f, to the main font's boxes %.3f\n", c.what, file.c_str(), toSystem,
                    toBoxes);
        EXPECT_LT(toSystem, 0.1);
        EXPECT_GT(toBoxes, 0.3);
    }
}

// Of the scripts the bundled fonts lack, those the system has a font for are drawn as letters;
// prints how many of them are.
TEST_F(TextRendererTest, EveryScriptTheSystemHasAFontForIsDrawnAsLetters) {
    int drawn = 0, available = 0;
    std::string boxes;
    for(const ScriptCase& c : kSystemScripts) {
        const bool system = !systemFontFor(TextRenderer::decodeUTF8(c.name)).empty();
        const bool letters = drawnAsLetters(m_renderer, c.name);
        available += system;
        drawn += letters;
        if(!letters) boxes += std::string(" ") + c.what;
        if(system) {
            EXPECT_TRUE(letters) << c.what;
        }
    }
    std::printf("scripts the bundled fonts lack drawn as letters: %d of %zu (the system has fonts for %d); boxes:%s\n",
                drawn, sizeof kSystemScripts / sizeof kSystemScripts[0], available,
                boxes.empty() ? " none" : boxes.c_str());
    // The system's fonts opened stay within their bound, one each.
    EXPECT_LE(m_renderer.fonts().size(), 1 + TextRenderer::FALLBACK_FONT_COUNT + TextRenderer::SYSTEM_FONT_LIMIT);
}

// An emoji from a colour bitmap font (one size only, many times a line): shrunk to the main
// font's line, in its colours, and measured as it is drawn.
TEST_F(TextRendererTest, AColourEmojiIsShrunkToTheLineInItsColours) {
    const std::string text = "Go \U0001f680";
    const std::string match = commandOutput("fc-match -f '%{color}' 'emoji:charset=1f680' 2>/dev/null");
    if(match != "True") GTEST_SKIP() << "the system's emoji font is no colour font (fonts-noto-color-emoji)";
    SDL_Surface* surface = m_renderer.render(text, SDL_Color{255, 255, 255, 255});
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->h, TTF_FontHeight(m_main));
    EXPECT_EQ(m_renderer.measure(text), surface->w);
    int coloured = 0;
    SDL_LockSurface(surface);
    for(int y = 0; y < surface->h; ++y) {
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for(int x = 0; x < surface->w; ++x) {
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
            if(a > 128 && (std::abs(r - g) > 30 || std::abs(g - b) > 30)) ++coloured;
        }
    }
    SDL_UnlockSurface(surface);
    std::printf("the emoji: %d x %d surface, %d coloured pixels\n", surface->w, surface->h, coloured);
    SDL_FreeSurface(surface);
    EXPECT_GT(coloured, 20);
}

// A machine with no system fonts (fontconfig configured with none): the bundled fonts are the
// floor, and a Thai name is drawn as the main font draws it.
TEST_F(TextRendererTest, WithoutSystemFontsTheBundledFontsAreTheFloor) {
    const std::string config = testing::TempDir() + "orv_no_fonts.conf";
    std::ofstream(config)
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n";
    const char* before = std::getenv("FONTCONFIG_FILE");
    const std::string kept = before ? before : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    TextRenderer floor;
    floor.open(m_main, kPointSize);
    const std::string thai = kSystemScripts[0].name;
    const std::u32string codePoints = TextRenderer::decodeUTF8(thai);
    std::vector<TextRenderer::Run> runs;
    floor.layout(codePoints, runs);
    EXPECT_EQ(floor.fonts().size(), 1 + TextRenderer::FALLBACK_FONT_COUNT);
    for(const TextRenderer::Run& run : runs) EXPECT_EQ(run.font, static_cast<std::size_t>(MAIN));
    EXPECT_FALSE(drawnAsLetters(floor, thai));
    // CJK still comes from the bundled fallback.
    EXPECT_TRUE(drawnAsLetters(floor, "\u674e\u5c0f\u9f8d"));
    SDL_Surface* surface = floor.render(thai, SDL_Color{255, 255, 255, 255});
    ASSERT_NE(surface, nullptr);
    const Image ours = alphaOf(surface);
    SDL_FreeSurface(surface);
    const int ascent = TTF_FontAscent(m_main), height = TTF_FontHeight(m_main);
    EXPECT_LT(difference(ours, reference("FontSansSerif", thai, HB_DIRECTION_LTR, "Thai", ascent, height)), 0.1);
    floor.close();
    if(before) {
        setenv("FONTCONFIG_FILE", kept.c_str(), 1);
    } else {
        unsetenv("FONTCONFIG_FILE");
    }
}

} // namespace
