// Head-up text in any script as one image: split into runs of one font, one direction and one
// script, each shaped by SDL_ttf (with HarfBuzz where the library has it), laid out in
// bidirectional order; a glyph the main font lacks comes from the first embedded fallback font
// that has it. Needs SDL_ttf initialised; no GL call.
#pragma once

#include "MemoryFont.h"

#include <SDL_ttf.h>

#include <cstddef>
#include <string>
#include <vector>

class TextRenderer {
public:
    // The scripts that decide a run's shaping (ISO 15924 names in `scriptName`).
    enum Script { COMMON, LATIN, CYRILLIC, GREEK, ARABIC, HEBREW, DEVANAGARI, HAN, HIRAGANA, KATAKANA, HANGUL };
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

    TextRenderer() = default;
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Takes `mainFont` (the caller's, not closed here) and opens the fallback fonts from the
    // resource store at `pointSize`; a fallback that cannot be opened is left out with a warning.
    void open(TTF_Font* mainFont, int pointSize);
    // Closes the fallback fonts; safe twice.
    void close();
    // Sets every font, the main one too, to `pointSize`.
    void setSize(int pointSize);

    // `text` (UTF-8) in `color` as a new ARGB8888 surface for the caller to free, one line high
    // in the main font's measure; nullptr for an empty text or one no font can render.
    SDL_Surface* render(const std::string& text, SDL_Color color);
    // The runs of `text` (code points) in the order they stand from left to right.
    void layout(const std::u32string& text, std::vector<Run>& runs) const;
    // The fonts: the main one first, then the fallbacks that opened.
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
    void chooseFonts(const std::u32string& text, std::vector<std::size_t>& fonts) const;
    // One run rendered on its own; the text reversed first where SDL_ttf cannot order it.
    SDL_Surface* renderRun(const std::u32string& text, const Run& run, SDL_Color color);

    // The main font, then the fallbacks' (not owning).
    std::vector<TTF_Font*> m_fonts;
    // The fallback fonts over the resource store, owned.
    std::vector<MemoryFont> m_fallbacks;
};
