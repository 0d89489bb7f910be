// Head-up text in any script as one image: split into runs of one font, one direction and one
// script, each shaped by SDL_ttf (with HarfBuzz where the library has it), laid out in
// bidirectional order; a glyph the main font lacks comes from the first embedded fallback font
// that has it, and one that none of them has from the system's fonts (SystemFonts), opened
// once each. Needs SDL_ttf initialised; no GL call.
#pragma once

#include "MemoryFont.h"
#include "SystemFonts.h"

#include <SDL_ttf.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TextRenderer {
public:
    // The scripts that decide a run's shaping (ISO 15924 names in `scriptName`).
    enum Script {
        COMMON,
        LATIN,
        CYRILLIC,
        GREEK,
        ARABIC,
        HEBREW,
        DEVANAGARI,
        HAN,
        HIRAGANA,
        KATAKANA,
        HANGUL,
        ARMENIAN,
        SYRIAC,
        THAANA,
        BENGALI,
        GURMUKHI,
        GUJARATI,
        ORIYA,
        TAMIL,
        TELUGU,
        KANNADA,
        MALAYALAM,
        SINHALA,
        THAI,
        LAO,
        TIBETAN,
        MYANMAR,
        GEORGIAN,
        ETHIOPIC,
        KHMER
    };
    // A stretch of the text drawn with one font in one direction: code points [begin, end) in
    // logical order, `font` an index into fonts(), `level` its bidirectional level (odd: right
    // to left).
    struct Run {
        std::size_t begin = 0, end = 0;
        std::size_t font = 0;
        int level = 0;
        Script script = COMMON;
        bool rightToLeft() const { return (level & 1) != 0; }
    };
    // The embedded fallback fonts, in the order they are asked for a missing glyph.
    static const char* const FALLBACK_FONTS[];
    static const std::size_t FALLBACK_FONT_COUNT;
    // The system's fonts opened at most (each one for a script the embedded ones lack).
    static const std::size_t SYSTEM_FONT_LIMIT = 24;

    TextRenderer() = default;
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Takes `mainFont` (the caller's, not closed here) and opens the fallback fonts from the
    // resource store at `pointSize`; a fallback that cannot be opened is left out with a warning.
    void open(TTF_Font* mainFont, int pointSize);
    // Closes the fallback fonts and the system's; safe twice.
    void close();
    // Sets every font, the main one too, to `pointSize` at `dpi` dots per inch (0: the library's
    // own, 72); the system's fonts opened later open at that size too.
    void setSize(int pointSize, unsigned dpi = 0);

    // `text` (UTF-8) in `color` as a new ARGB8888 surface for the caller to free, one line high
    // in the main font's measure; nullptr for an empty text or one no font can render.
    SDL_Surface* render(const std::string& text, SDL_Color color);
    // The width in pixels of the surface render() makes of `text`: the same runs in the same
    // fonts; 0 for an empty text, INT_MAX for one a font cannot measure.
    int measure(const std::string& text);
    // The runs of `text` (code points) in the order they stand from left to right.
    void layout(const std::u32string& text, std::vector<Run>& runs);
    // The fonts: the main one first, then the fallbacks that opened, then the system's fonts
    // opened so far.
    const std::vector<TTF_Font*>& fonts() const { return m_fonts; }
    TTF_Font* mainFont() const { return m_fonts.empty() ? nullptr : m_fonts[0]; }

    // Code points of UTF-8 `text`; a malformed sequence becomes U+FFFD.
    static std::u32string decodeUTF8(const std::string& text);
    static std::string encodeUTF8(const std::u32string& text, std::size_t begin, std::size_t end);
    static Script scriptOf(char32_t c);
    static const char* scriptName(Script script);
    // True when SDL_ttf shapes with HarfBuzz (then it orders a right-to-left run itself).
    static bool shapes();

private:
    // The font for each code point: the one before it where that has the glyph and the code point
    // belongs to no script of its own, else the first that has it, else the main font.
    void chooseFonts(const std::u32string& text, std::vector<std::size_t>& fonts);
    // The index in fonts() of a system font for `c`, opened at the first need; 0 for none.
    std::size_t systemFontFor(char32_t c);
    // Sets `run`'s font to its direction and script, and returns its text as SDL_ttf takes it
    // (reversed where SDL_ttf cannot order a right-to-left run).
    std::string prepareRun(const std::u32string& text, const Run& run);
    // One run rendered on its own, no taller than a line (see lineWidth).
    SDL_Surface* renderRun(const std::u32string& text, const Run& run, SDL_Color color);
    // The width a run of `width` x `height` pixels takes in the line: a bitmap font's glyphs
    // (colour emoji come in one large size) are shrunk to the main font's height.
    int lineWidth(int width, int height) const;

    // The main font, then the fallbacks' (not owning).
    std::vector<TTF_Font*> m_fonts;
    // The fallback fonts over the resource store, owned.
    std::vector<MemoryFont> m_fallbacks;
    struct FontCloser {
        void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
    };
    // The system's fonts opened, owned, and every face tried (opened or not), so that none is
    // opened twice.
    std::vector<std::unique_ptr<TTF_Font, FontCloser>> m_systemFonts;
    std::set<SystemFonts::Face> m_triedFaces;
    SystemFonts m_system;
    int m_pointSize = 0;
    unsigned m_dpi = 0;
};
