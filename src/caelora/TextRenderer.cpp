// Shaped, bidirectional head-up text with fallback fonts; see TextRenderer.h.
#include "TextRenderer.h"

#include "ErrorHandler.h"
#include "ResourceFactory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

// The order is the order of preference: a character goes to the first font that has it, so one
// found in both the first and second font is drawn with the first.
const char* const TextRenderer::FALLBACK_FONTS[] = {"FontFallbackCJK", "FontFallbackKorean", "FontFallbackArabic",
                                                    "FontFallbackHebrew", "FontFallbackDevanagari"};
const std::size_t TextRenderer::FALLBACK_FONT_COUNT = sizeof(FALLBACK_FONTS) / sizeof(FALLBACK_FONTS[0]);

namespace {

// The bidirectional classes the layout tells apart (a subset of Unicode's): strong left to right,
// right to left (Hebrew) and Arabic letters, European and Arabic digits, non-spacing marks, and
// everything neutral (spaces, punctuation, symbols).
enum BidiClass { L, R, AL, EN, AN, NSM, ON };

// Both ends are inclusive. The value is a BidiClass or a Script, depending on the table.
struct Range {
    char32_t first, last;
    int value;
};

// Code point ranges that are not strong left to right, first match wins; the rest of the code
// points (letters of the left-to-right scripts) count as L.
const Range BIDI_RANGES[] = {
    {0x30, 0x39, EN},      {0x41, 0x5A, L},       {0x61, 0x7A, L},       {0x00, 0x7F, ON},      {0xA0, 0xBF, ON},
    {0xD7, 0xD7, ON},      {0xF7, 0xF7, ON},      {0x0300, 0x036F, NSM}, {0x0591, 0x05BD, NSM}, {0x05BF, 0x05BF, NSM},
    {0x05C1, 0x05C2, NSM}, {0x05C4, 0x05C5, NSM}, {0x05C7, 0x05C7, NSM}, {0x0590, 0x05FF, R},   {0x0660, 0x0669, AN},
    {0x066B, 0x066C, AN},  {0x06F0, 0x06F9, EN},  {0x064B, 0x065F, NSM}, {0x0670, 0x0670, NSM}, {0x06D6, 0x06DC, NSM},
    {0x06DF, 0x06E4, NSM}, {0x06E7, 0x06E8, NSM}, {0x06EA, 0x06ED, NSM}, {0x0600, 0x07BF, AL},  {0x0860, 0x08FF, AL},
    {0x0900, 0x0902, NSM}, {0x093C, 0x093C, NSM}, {0x0941, 0x0948, NSM}, {0x094D, 0x094D, NSM}, {0x0951, 0x0957, NSM},
    {0x0962, 0x0963, NSM}, {0x2000, 0x206F, ON},  {0x2190, 0x2BFF, ON},  {0x3000, 0x3003, ON},  {0xFB1E, 0xFB1E, NSM},
    {0xFB1D, 0xFB4F, R},   {0xFB50, 0xFDFF, AL},  {0xFE70, 0xFEFF, AL},  {0xFF01, 0xFF20, ON},  {0x1F000, 0x1FAFF, ON},
};

using Text = TextRenderer;
// Code points outside these ranges, such as digits, spaces and most punctuation, count as COMMON
// and take their script from their neighbours in layout().
const Range SCRIPT_RANGES[] = {
    {0x41, 0x5A, Text::LATIN},        {0x61, 0x7A, Text::LATIN},        {0xC0, 0x024F, Text::LATIN},
    {0x1E00, 0x1EFF, Text::LATIN},    {0x0370, 0x03FF, Text::GREEK},    {0x1F00, 0x1FFF, Text::GREEK},
    {0x0400, 0x052F, Text::CYRILLIC}, {0x0590, 0x05FF, Text::HEBREW},   {0xFB1D, 0xFB4F, Text::HEBREW},
    {0x0600, 0x06FF, Text::ARABIC},   {0x0750, 0x077F, Text::ARABIC},   {0x08A0, 0x08FF, Text::ARABIC},
    {0xFB50, 0xFDFF, Text::ARABIC},   {0xFE70, 0xFEFF, Text::ARABIC},   {0x0900, 0x097F, Text::DEVANAGARI},
    {0x3040, 0x309F, Text::HIRAGANA}, {0x30A0, 0x30FF, Text::KATAKANA}, {0x31F0, 0x31FF, Text::KATAKANA},
    {0x1100, 0x11FF, Text::HANGUL},   {0x3130, 0x318F, Text::HANGUL},   {0xAC00, 0xD7AF, Text::HANGUL},
    {0x3400, 0x4DBF, Text::HAN},      {0x4E00, 0x9FFF, Text::HAN},      {0xF900, 0xFAFF, Text::HAN},
    {0x20000, 0x2FFFF, Text::HAN},    {0x0530, 0x058F, Text::ARMENIAN}, {0x0700, 0x074F, Text::SYRIAC},
    {0x0780, 0x07BF, Text::THAANA},   {0x0980, 0x09FF, Text::BENGALI},  {0x0A00, 0x0A7F, Text::GURMUKHI},
    {0x0A80, 0x0AFF, Text::GUJARATI}, {0x0B00, 0x0B7F, Text::ORIYA},    {0x0B80, 0x0BFF, Text::TAMIL},
    {0x0C00, 0x0C7F, Text::TELUGU},   {0x0C80, 0x0CFF, Text::KANNADA},  {0x0D00, 0x0D7F, Text::MALAYALAM},
    {0x0D80, 0x0DFF, Text::SINHALA},  {0x0E00, 0x0E7F, Text::THAI},     {0x0E80, 0x0EFF, Text::LAO},
    {0x0F00, 0x0FFF, Text::TIBETAN},  {0x1000, 0x109F, Text::MYANMAR},  {0x10A0, 0x10FF, Text::GEORGIAN},
    {0x2D00, 0x2D2F, Text::GEORGIAN}, {0x1200, 0x139F, Text::ETHIOPIC}, {0x2D80, 0x2DDF, Text::ETHIOPIC},
    {0x1780, 0x17FF, Text::KHMER},
};

// A linear search in which the first match wins, so narrow ranges must precede the wide ones
// around them: U+05BF is found as a mark before the Hebrew block 0x0590 to 0x05FF would make it a
// letter.
template <std::size_t N> int lookUp(const Range (&table)[N], char32_t c, int otherwise) {
    for(const Range& range : table) {
        if(c >= range.first && c <= range.last) return range.value;
    }
    return otherwise;
}

BidiClass bidiClassOf(char32_t c) { return static_cast<BidiClass>(lookUp(BIDI_RANGES, c, L)); }

// Unicode's weak-type rules for one paragraph without explicit embeddings: a mark takes the class
// before it, a European digit after Arabic letters becomes Arabic, after left-to-right text
// left to right; Arabic letters count as right to left from then on.
void resolveWeakTypes(const std::u32string& text, int paragraph, std::vector<BidiClass>& types) {
    const BidiClass start = paragraph ? R : L;
    // Starting from the paragraph's direction gives a mark at the very beginning a class to take,
    // so no NSM is left in the result.
    BidiClass previous = start, lastStrong = start;
    types.resize(text.size());
    for(std::size_t i = 0; i < text.size(); ++i) {
        BidiClass type = bidiClassOf(text[i]);
        if(type == NSM) type = previous;
        // Kept before the digit rules below change the type, so a mark after a digit takes EN and
        // then goes through the same rules itself.
        previous = type;
        if(type == L || type == R || type == AL) lastStrong = type;
        // Depends on the last strong letter, not on the neighbour: in Arabic letters, a space and
        // 12, the digits become AN; in "a 12" they become L; after a Hebrew letter they stay EN.
        if(type == EN && lastStrong == AL) type = AN;
        if(type == EN && lastStrong == L) type = L;
        // AL is folded into R only here, because lastStrong had to tell the two apart for the
        // digits.
        types[i] = type == AL ? R : type;
    }
}

// Unicode's neutral rules: neutrals between two stretches of the same direction (digits count
// as right to left) take it, the others the paragraph's.
void resolveNeutrals(int paragraph, std::vector<BidiClass>& types) {
    const BidiClass embedding = paragraph ? R : L;
    // R, EN and AN all count as right to left here; L is the only other class a non-neutral can
    // have by now.
    auto direction = [](BidiClass type) { return type == L ? L : R; };
    std::size_t i = 0;
    while(i < types.size()) {
        if(types[i] != ON) {
            ++i;
            continue;
        }
        // The whole stretch of neutrals is decided at once. The space between a Latin and a Hebrew
        // word has different sides and takes the paragraph's direction; between two Hebrew words
        // it becomes R. The ends of the text count as the paragraph's direction.
        std::size_t end = i;
        while(end < types.size() && types[end] == ON) ++end;
        const BidiClass before = i == 0 ? embedding : direction(types[i - 1]);
        const BidiClass after = end == types.size() ? embedding : direction(types[end]);
        std::fill(types.begin() + static_cast<std::ptrdiff_t>(i), types.begin() + static_cast<std::ptrdiff_t>(end),
                  before == after ? before : embedding);
        i = end;
    }
}

// The first strong letter decides, 1 meaning right to left. Text with no such letter, for example
// only digits or an empty string, is left to right.
int paragraphLevel(const std::u32string& text) {
    for(char32_t c : text) {
        const BidiClass type = bidiClassOf(c);
        if(type == L) return 0;
        if(type == R || type == AL) return 1;
    }
    return 0;
}

// Unicode's implicit levels for each code point.
void resolveLevels(const std::u32string& text, std::vector<int>& levels) {
    // The order matters: the neutral rules look at neighbours whose weak types must already be
    // settled, and the levels below assume that no ON or NSM remains.
    const int paragraph = paragraphLevel(text);
    std::vector<BidiClass> types;
    resolveWeakTypes(text, paragraph, types);
    resolveNeutrals(paragraph, types);
    levels.resize(text.size());
    for(std::size_t i = 0; i < text.size(); ++i) {
        const BidiClass type = types[i];
        if(paragraph == 0) {
            // Digits left as EN or AN follow right-to-left text and sit one level above it, so
            // that they still read left to right inside it.
            levels[i] = type == R ? 1 : (type == EN || type == AN) ? 2 : 0;
        } else {
            // In a right-to-left paragraph, left-to-right letters and digits alike go to level 2,
            // inside the paragraph's level 1.
            levels[i] = type == R ? 1 : 2;
        }
    }
}

// Unicode's reordering of whole runs: from the highest level down to the lowest odd one, every
// stretch of runs at that level or above is reversed.
void reorderRuns(std::vector<TextRenderer::Run>& runs) {
    // The large start value stands for no odd level at all: the loop below then does not run and
    // purely left-to-right text keeps its order.
    int highest = 0, lowestOdd = 1 << 20;
    for(const TextRenderer::Run& run : runs) {
        highest = std::max(highest, run.level);
        if(run.level & 1) lowestOdd = std::min(lowestOdd, run.level);
    }
    // Runs A, B, C, D at levels 0, 1, 2, 1 show it: level 2 reverses C alone, level 1 reverses B,
    // C, D, and the result is A, D, C, B. Only whole runs move; the characters inside a
    // right-to-left run are turned by the shaper or in prepareRun().
    for(int level = highest; level >= lowestOdd; --level) {
        auto first = runs.begin();
        while(first != runs.end()) {
            if(first->level < level) {
                ++first;
                continue;
            }
            auto last = first;
            while(last != runs.end() && last->level >= level) ++last;
            std::reverse(first, last);
            first = last;
        }
    }
}

void record(const std::string& operation, const std::string& text, ErrorHandler::message_type type) {
    ErrorHandler::record("TextRenderer::" + operation + "() : " + text, type);
}

} // namespace

// The main font is borrowed and must stay open until close() or the next open(). It takes index 0,
// which lineWidth() and render() rely on for the line's height and baseline, and which also serves
// characters no font has.
void TextRenderer::open(TTF_Font* mainFont, int pointSize) {
    close();
    m_pointSize = pointSize;
    m_fonts.push_back(mainFont);
    for(const char* name : FALLBACK_FONTS) {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        MemoryFont font;
        if(!ResourceFactory::storeBytes(name, data, size) || !font.open(data, size, pointSize)) {
            // A fallback that fails is skipped, so an index into m_fonts does not tell which entry
            // of FALLBACK_FONTS it is.
            record("open", std::string("fallback font ") + name + " cannot be opened!", ErrorHandler::WARN);
            continue;
        }
        // The raw pointer is stored before the owner is moved, so moving a MemoryFont has to leave
        // its TTF_Font where it is.
        m_fonts.push_back(font.get());
        m_fallbacks.push_back(std::move(font));
    }
}

void TextRenderer::close() {
    // The main font is the caller's; the fallbacks close themselves.
    m_fonts.clear();
    m_fallbacks.clear();
    m_systemFonts.clear();
    // Forgotten with the fonts: a face still listed here would be refused by systemFontFor() after
    // the next open(), although its font is gone.
    m_triedFaces.clear();
}

// Resizes every font in use, the caller's main font included. The values are kept because system
// fonts opened later must match the ones already there.
void TextRenderer::setSize(int pointSize, unsigned dpi) {
    m_pointSize = pointSize;
    m_dpi = dpi;
    for(TTF_Font* font : m_fonts) TTF_SetFontSizeDPI(font, pointSize, dpi, dpi);
}

// Opens the system's font for a character and returns its new index in m_fonts, or 0, the main
// font, when there is none to use. Later characters of the same script find it through the
// ordinary search in chooseFonts() and do not come here again.
std::size_t TextRenderer::systemFontFor(char32_t c) {
    SystemFonts::Face face;
    // A face already tried lacks `c` (its fonts were asked first) or would not open.
    if(c < 0x80 || !m_system.find(c, face) || !m_triedFaces.insert(face).second) return 0;
    // The limit counts the fonts kept open, not the faces that failed.
    if(m_systemFonts.size() >= SYSTEM_FONT_LIMIT) return 0;
    std::unique_ptr<TTF_Font, FontCloser> font(
        TTF_OpenFontIndexDPI(face.path.c_str(), m_pointSize, face.index, m_dpi, m_dpi));
    char character[16];
    std::snprintf(character, sizeof character, "U+%04X", static_cast<unsigned>(c));
    // The system's answer is only a claim, so the opened font is asked for the glyph itself. On
    // failure the unique_ptr closes it, and its entry in m_triedFaces prevents another attempt.
    if(!font || !TTF_GlyphIsProvided32(font.get(), c)) {
        record("chooseFonts", "the system's font " + face.path + " for " + character + " cannot be used",
               ErrorHandler::WARN);
        return 0;
    }
    record("chooseFonts", "the system's font " + face.path + " draws " + character + " and its script",
           ErrorHandler::INFORM);
    // Appended at the end, so the indices already handed out in the same chooseFonts() call stay
    // valid.
    m_fonts.push_back(font.get());
    m_systemFonts.push_back(std::move(font));
    return m_fonts.size() - 1;
}

// SDL_ttf reports version 0.0.0 when it was built without HarfBuzz.
bool TextRenderer::shapes() {
    int major = 0, minor = 0, patch = 0;
    TTF_GetHarfBuzzVersion(&major, &minor, &patch);
    return major + minor + patch > 0;
}

TextRenderer::Script TextRenderer::scriptOf(char32_t c) {
    return static_cast<Script>(lookUp(SCRIPT_RANGES, c, COMMON));
}

// Indexed by the enumerator's value, so the names must stay in the order of Script. They are the
// four-letter ISO 15924 codes SDL_ttf expects.
const char* TextRenderer::scriptName(Script script) {
    static const char* const NAMES[] = {"Zyyy", "Latn", "Cyrl", "Grek", "Arab", "Hebr", "Deva", "Hani", "Hira", "Kana",
                                        "Hang", "Armn", "Syrc", "Thaa", "Beng", "Guru", "Gujr", "Orya", "Taml", "Telu",
                                        "Knda", "Mlym", "Sinh", "Thai", "Laoo", "Tibt", "Mymr", "Geor", "Ethi", "Khmr"};
    return NAMES[script];
}

// Never fails: each byte that does not begin a valid sequence becomes one U+FFFD. The bytes E2 82
// AC give 2, then 0x82, then 0x20AC, the euro sign.
std::u32string TextRenderer::decodeUTF8(const std::string& text) {
    std::u32string result;
    std::size_t i = 0;
    while(i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length; 0 marks a byte that cannot start a character,
        // such as a stray continuation byte.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        // A sequence cut off by the end of the text is rejected before any byte past it is read.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for(int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode's end are not characters.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 would decode to 0, below the 0x80 a two-byte form must reach, so it is refused.
        valid = valid && c >= least[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        result.push_back(valid ? c : 0xFFFD);
        // Moving on by a single byte after an error lets a valid character that follows a broken
        // one still be found.
        i += valid ? static_cast<std::size_t>(length) : 1;
    }
    return result;
}

// Encodes the half-open range from `begin` to `end` without checking the values; measure() and
// render() pass text from decodeUTF8(), which holds valid characters only.
std::string TextRenderer::encodeUTF8(const std::u32string& text, std::size_t begin, std::size_t end) {
    std::string result;
    for(std::size_t i = begin; i < end; ++i) {
        const char32_t c = text[i];
        if(c < 0x80) {
            result += static_cast<char>(c);
        } else if(c < 0x800) {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else if(c < 0x10000) {
            result += static_cast<char>(0xE0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (c >> 18));
            result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

// Gives each code point an index into m_fonts. A letter takes the first font that has it, whatever
// its neighbour uses, and the system is asked only when all open fonts lack it, so m_fonts may
// grow during the loop.
void TextRenderer::chooseFonts(const std::u32string& text, std::vector<std::size_t>& fonts) {
    fonts.assign(text.size(), 0);
    for(std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        // Spaces and marks stay with the font before them, so that a word group is shaped whole.
        if(i > 0 && scriptOf(c) == COMMON && TTF_GlyphIsProvided32(m_fonts[fonts[i - 1]], c)) {
            fonts[i] = fonts[i - 1];
            continue;
        }
        std::size_t f = 0;
        while(f < m_fonts.size() && !TTF_GlyphIsProvided32(m_fonts[f], c)) ++f;
        fonts[i] = f < m_fonts.size() ? f : systemFontFor(c);
    }
}

// Cuts the text into runs of one level, font and script, and returns them in visual order, left to
// right. Each run's begin and end still index the text in its logical order. Empty text, or no
// open font, gives no runs.
void TextRenderer::layout(const std::u32string& text, std::vector<Run>& runs) {
    runs.clear();
    if(text.empty() || m_fonts.empty()) return;
    std::vector<int> levels;
    resolveLevels(text, levels);
    std::vector<std::size_t> fonts;
    chooseFonts(text, fonts);
    // Neutral code points belong to the script before them (the first ones to the one after).
    std::vector<Script> scripts(text.size(), COMMON);
    Script current = COMMON;
    for(std::size_t i = 0; i < text.size(); ++i)
        current = scripts[i] = scriptOf(text[i]) == COMMON ? current : scriptOf(text[i]);
    // After the forward pass only leading neutrals are still COMMON: in "(abc" the bracket becomes
    // LATIN here. Text made of neutrals alone stays COMMON.
    for(std::size_t i = text.size(); i-- > 0;) current = scripts[i] = scripts[i] == COMMON ? current : scripts[i];
    for(std::size_t i = 0; i < text.size(); ++i) {
        if(runs.empty() || runs.back().level != levels[i] || runs.back().font != fonts[i] ||
           runs.back().script != scripts[i]) {
            Run run;
            run.begin = i;
            run.font = fonts[i];
            run.level = levels[i];
            run.script = scripts[i];
            runs.push_back(run);
        }
        // The end is exclusive and grows with each code point that continues the run.
        runs.back().end = i + 1;
    }
    // Must come last, as the cutting above relies on the last run being the one just before in the
    // text.
    reorderRuns(runs);
}

// Returns the run as UTF-8 and sets its direction and script on the font. That state stays on the
// font, so the string must be measured or drawn before another run is prepared with the same font.
std::string TextRenderer::prepareRun(const std::u32string& text, const Run& run) {
    TTF_Font* font = m_fonts[run.font];
    std::u32string part = text.substr(run.begin, run.end - run.begin);
    // Without HarfBuzz SDL_ttf lays every run out left to right: hand it the visual order.
    const bool ordered = TTF_SetFontDirection(font, run.rightToLeft() ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR) == 0;
    if(run.rightToLeft() && !ordered) std::reverse(part.begin(), part.end());
    TTF_SetFontScriptName(font, scriptName(run.script));
    return encodeUTF8(part, 0, part.size());
}

// Decides from the height alone whether a run has to be scaled down to the line. With a line of 20
// pixels, a part 136 wide and 128 high exceeds 60 and becomes 136 * 20 / 128, rounded to 21 wide.
int TextRenderer::lineWidth(int width, int height) const {
    const int line = TTF_FontHeight(m_fonts[0]);
    // Outline fonts come at the size asked for, some with tall lines (Arabic); a bitmap font
    // has its one size, many times a line.
    if(height <= 3 * line || height <= 0) return width;
    // At least one pixel, so that a narrow glyph never gives a surface without width.
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * line / height)));
}

namespace {

// `source` shrunk to `width` x `height` by averaging the texels each pixel covers (alpha
// weighted); a new surface, `source` freed.
SDL_Surface* shrink(SDL_Surface* source, int width, int height) {
    // Converted to a known layout, because the shifts below read alpha, red, green and blue from
    // fixed places.
    SDL_Surface* from = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(source);
    SDL_Surface* to = from ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if(to == nullptr) {
        // Either surface may have failed; SDL_FreeSurface accepts null.
        SDL_FreeSurface(from);
        return nullptr;
    }
    SDL_LockSurface(from);
    SDL_LockSurface(to);
    for(int y = 0; y < height; ++y) {
        // Each target row covers y0 up to but not including y1, and at least one source row. From
        // 128 rows to 20, row 0 averages rows 0 to 5 and row 1 rows 6 to 11.
        const int y0 = y * from->h / height, y1 = std::max(y0 + 1, (y + 1) * from->h / height);
        // The pitch is in bytes and may be wider than the pixels, so rows are stepped in bytes
        // before the cast.
        Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) + y * to->pitch);
        for(int x = 0; x < width; ++x) {
            const int x0 = x * from->w / width, x1 = std::max(x0 + 1, (x + 1) * from->w / width);
            double a = 0, r = 0, g = 0, b = 0;
            for(int sy = y0; sy < y1; ++sy) {
                const Uint32* in =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) + sy * from->pitch);
                for(int sx = x0; sx < x1; ++sx) {
                    const Uint32 p = in[sx];
                    const double alpha = (p >> 24) & 0xFF;
                    a += alpha;
                    // Weighting by alpha keeps the colour stored in transparent texels from
                    // darkening the glyph's edges.
                    r += alpha * ((p >> 16) & 0xFF);
                    g += alpha * ((p >> 8) & 0xFF);
                    b += alpha * (p & 0xFF);
                }
            }
            // Alpha is averaged over all covered texels, the transparent ones included, while
            // colour is divided by the summed alpha. One opaque and one clear texel give alpha 128
            // with the opaque one's full colour.
            const double count = static_cast<double>((y1 - y0) * (x1 - x0));
            auto channel = [a](double sum) { return a > 0 ? static_cast<Uint32>(std::lround(sum / a)) : 0u; };
            out[x] = (static_cast<Uint32>(std::lround(a / count)) << 24) | (channel(r) << 16) | (channel(g) << 8) |
                     channel(b);
        }
    }
    SDL_UnlockSurface(to);
    SDL_UnlockSurface(from);
    SDL_FreeSurface(from);
    return to;
}

} // namespace

// The caller owns the surface; null means that drawing or shrinking failed. An unchanged width is
// the sign that the part already fits the line.
SDL_Surface* TextRenderer::renderRun(const std::u32string& text, const Run& run, SDL_Color color) {
    SDL_Surface* part = TTF_RenderUTF8_Blended(m_fonts[run.font], prepareRun(text, run).c_str(), color);
    if(part == nullptr) return nullptr;
    const int width = lineWidth(part->w, part->h);
    if(width == part->w) return part;
    return shrink(part, width, TTF_FontHeight(m_fonts[0]));
}

// Adds up the widths the runs would have in render(), through the same layout, prepareRun() and
// lineWidth(), without drawing. Empty text measures 0.
int TextRenderer::measure(const std::string& text) {
    const std::u32string codePoints = decodeUTF8(text);
    std::vector<Run> runs;
    layout(codePoints, runs);
    int width = 0;
    for(const Run& run : runs) {
        int w = 0, h = 0;
        // A run that cannot be measured makes the text wider than any limit, so a caller testing
        // for a fit gets no.
        if(TTF_SizeUTF8(m_fonts[run.font], prepareRun(codePoints, run).c_str(), &w, &h) != 0) return INT_MAX;
        width += lineWidth(w, h);
    }
    return width;
}

// Returns a surface the caller must free, or null when there is nothing to draw or it fails. A run
// that fails is left out and the others close up.
SDL_Surface* TextRenderer::render(const std::string& text, SDL_Color color) {
    const std::u32string codePoints = decodeUTF8(text);
    std::vector<Run> runs;
    layout(codePoints, runs);
    if(runs.empty()) return nullptr;
    // Plain text in the main font needs no assembling, so its surface is returned as it is.
    if(runs.size() == 1 && runs[0].font == 0 && !runs[0].rightToLeft()) return renderRun(codePoints, runs[0], color);

    std::vector<SDL_Surface*> parts;
    int width = 0;
    for(const Run& run : runs) {
        SDL_Surface* part = renderRun(codePoints, run, color);
        // Failed runs are kept as null so that parts[i] still belongs to runs[i] below.
        parts.push_back(part);
        if(part) width += part->w;
    }
    // One line of the main font: every run on its baseline.
    TTF_Font* main = m_fonts[0];
    // A new surface is filled with zeros, so whatever no run covers stays transparent.
    SDL_Surface* line =
        width > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, TTF_FontHeight(main), 32, SDL_PIXELFORMAT_ARGB8888)
                  : nullptr;
    int x = 0;
    for(std::size_t i = 0; i < parts.size(); ++i) {
        if(parts[i] == nullptr) continue;
        if(line) {
            // A run shrunk to the line's height fills it from the top.
            const int height = TTF_FontHeight(m_fonts[runs[i].font]);
            // lineWidth() decides by the height only, so any width large enough to show a change
            // works as a probe: a font over three lines high brings 1000 below 334.
            const bool shrunk = lineWidth(1000, height) != 1000;
            // The difference in ascent puts the baselines together: with 16 for the main font and
            // 12 for the run, the run starts 4 pixels down. What reaches beyond the line is
            // clipped by the blit.
            SDL_Rect place = {x, shrunk ? 0 : TTF_FontAscent(main) - TTF_FontAscent(m_fonts[runs[i].font]), parts[i]->w,
                              parts[i]->h};
            // Copies the pixels with their alpha; blending them onto the transparent line would
            // not keep them as rendered.
            SDL_SetSurfaceBlendMode(parts[i], SDL_BLENDMODE_NONE);
            SDL_BlitSurface(parts[i], nullptr, line, &place);
        }
        x += parts[i]->w;
        // Freed even when the line could not be created, as the parts belong to this call.
        SDL_FreeSurface(parts[i]);
    }
    return line;
}
