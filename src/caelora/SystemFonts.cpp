// The system's fonts for characters the bundled fonts lack; see SystemFonts.h.
#include "SystemFonts.h"

#include "ErrorHandler.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32

namespace {

// The fonts Windows ships for the scripts the bundled fonts lack, newest first: Windows 8 and
// later have the first file named, Windows 7 the later ones.
struct ScriptFonts {
    // Both ends belong to the block. The blocks do not overlap, so a character matches one row at
    // most.
    char32_t first, last;
    // Tried from left to right. Entries a row leaves out are null, which is how lookUp() knows
    // that the list has ended.
    const char* files[4];
};
const ScriptFonts SCRIPT_FONTS[] = {
    {0x0530, 0x058F, {"sylfaen.ttf", "segoeui.ttf"}},                  // Armenian
    {0x0700, 0x074F, {"estre.ttf", "seguihis.ttf"}},                   // Syriac
    {0x0780, 0x07BF, {"mvboli.ttf"}},                                  // Thaana
    {0x0980, 0x09FF, {"Nirmala.ttf", "vrinda.ttf"}},                   // Bengali
    {0x0A00, 0x0A7F, {"Nirmala.ttf", "raavi.ttf"}},                    // Gurmukhi
    {0x0A80, 0x0AFF, {"Nirmala.ttf", "shruti.ttf"}},                   // Gujarati
    {0x0B00, 0x0B7F, {"Nirmala.ttf", "kalinga.ttf"}},                  // Oriya
    {0x0B80, 0x0BFF, {"Nirmala.ttf", "latha.ttf"}},                    // Tamil
    {0x0C00, 0x0C7F, {"Nirmala.ttf", "gautami.ttf"}},                  // Telugu
    {0x0C80, 0x0CFF, {"Nirmala.ttf", "tunga.ttf"}},                    // Kannada
    {0x0D00, 0x0D7F, {"Nirmala.ttf", "kartika.ttf"}},                  // Malayalam
    {0x0D80, 0x0DFF, {"Nirmala.ttf", "iskpota.ttf"}},                  // Sinhala
    {0x0E00, 0x0E7F, {"LeelawUI.ttf", "leelawad.ttf", "tahoma.ttf"}},  // Thai
    {0x0E80, 0x0EFF, {"LeelawUI.ttf", "LaoUI.ttf", "DokChamp.ttf"}},   // Lao
    {0x0F00, 0x0FFF, {"himalaya.ttf"}},                                // Tibetan
    {0x1000, 0x109F, {"mmrtext.ttf"}},                                 // Myanmar
    {0x10A0, 0x10FF, {"sylfaen.ttf", "segoeui.ttf"}},                  // Georgian
    {0x1200, 0x139F, {"ebrima.ttf"}},                                  // Ethiopic
    {0x13A0, 0x13FF, {"gadugi.ttf", "plantc.ttf"}},                    // Cherokee
    {0x1780, 0x17FF, {"KhmerUI.ttf", "LeelawUI.ttf", "daunpenh.ttf"}}, // Khmer
    {0x1800, 0x18AF, {"monbaiti.ttf"}},                                // Mongolian
    {0x2300, 0x2BFF, {"seguisym.ttf"}},                                // technical signs, shapes
    {0x1F000, 0x1FAFF, {"seguiemj.ttf", "seguisym.ttf"}},              // emoji
};

// Returns the folder in UTF-8 with its trailing backslash, so that a file name can be appended
// directly, or an empty string when Windows does not give it. GetWindowsDirectoryW reports a
// buffer that is too small by returning the size it needs, hence the test against MAX_PATH as well
// as against 0.
std::string fontsFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    if(length == 0 || length >= MAX_PATH) return std::string();
    // A UTF-16 unit takes three bytes of UTF-8 at most, so this holds any folder that passed the
    // test above.
    char utf8[4 * MAX_PATH];
    // The length is passed without the terminator, so none is written: the string must be built
    // from the byte count.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), utf8, sizeof utf8, nullptr, nullptr);
    return bytes > 0 ? std::string(utf8, static_cast<std::size_t>(bytes)) + "\\Fonts\\" : std::string();
}

// Converts back to UTF-16 because the wide call does not depend on the machine's code page. The -1
// converts the terminator too, which GetFileAttributesW needs. A path that cannot be converted and
// a directory of that name both count as no file.
bool fileExists(const std::string& path) {
    wchar_t wide[4 * MAX_PATH];
    if(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide, 4 * MAX_PATH) == 0) return false;
    const DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

struct SystemFonts::Library {
    std::string folder;
};

// Asks for the folder once: m_tried is set before the attempt, so a failure is remembered too and
// later calls just return false.
bool SystemFonts::available() {
    if(!m_tried) {
        m_tried = true;
        const std::string folder = fontsFolder();
        if(!folder.empty()) m_library = new Library{folder};
    }
    return m_library != nullptr;
}

// Needs m_library, so find() calls available() first. The answer rests on the block and on the
// file being there; whether the font really has the character is left for the caller to check. For
// U+0E01 it tries LeelawUI.ttf, then leelawad.ttf, then tahoma.ttf, and takes the first that
// exists.
bool SystemFonts::lookUp(char32_t c, Face& face) {
    for(const ScriptFonts& script : SCRIPT_FONTS) {
        if(c < script.first || c > script.last) continue;
        for(const char* file : script.files) {
            if(file == nullptr) break;
            const std::string path = m_library->folder + file;
            if(!fileExists(path)) continue;
            face.path = path;
            face.index = 0;
            return true;
        }
    }
    return false;
}

// Defined here, where Library is a complete type; the header only declares it. Deleting null is
// fine when nothing was ever asked.
SystemFonts::~SystemFonts() { delete m_library; }

#else

namespace {

void record(const std::string& operation, const std::string& text, ErrorHandler::message_type type) {
    ErrorHandler::record("SystemFonts::" + operation + "() : " + text, type);
}

// The few fontconfig calls used, declared here: the library is loaded at run time.
struct FcPattern;
// These types stay incomplete: the code only passes their pointers back to the library.
struct FcCharSet;
struct FcConfig;
// Unlike the others this one is read directly, so its fields must keep the order and types of
// fontconfig's own structure.
struct FcFontSet {
    int nfont;
    int sfont;
    FcPattern** fonts;
};
using FcBool = int;
using FcChar8 = unsigned char;
using FcChar32 = unsigned int;
// These two stand for enumerators of fontconfig and must keep its values, since they are compared
// with and passed to its calls as plain integers.
const int FC_RESULT_MATCH = 0;
const int FC_MATCH_PATTERN = 0;

// The library's calls, bound once for the process; the library stays loaded to its end (its
// own caches live in it).
struct Calls {
    // Never passed to dlclose(), so the pointers below stay valid for as long as the process runs.
    void* handle = nullptr;
    FcConfig* (*initLoadConfigAndFonts)() = nullptr;
    void (*configDestroy)(FcConfig*) = nullptr;
    FcPattern* (*patternCreate)() = nullptr;
    void (*patternDestroy)(FcPattern*) = nullptr;
    FcCharSet* (*charSetCreate)() = nullptr;
    void (*charSetDestroy)(FcCharSet*) = nullptr;
    FcBool (*charSetAddChar)(FcCharSet*, FcChar32) = nullptr;
    FcBool (*charSetHasChar)(const FcCharSet*, FcChar32) = nullptr;
    FcBool (*patternAddCharSet)(FcPattern*, const char*, const FcCharSet*) = nullptr;
    FcBool (*patternAddString)(FcPattern*, const char*, const FcChar8*) = nullptr;
    FcBool (*configSubstitute)(FcConfig*, FcPattern*, int) = nullptr;
    void (*defaultSubstitute)(FcPattern*) = nullptr;
    FcFontSet* (*fontSort)(FcConfig*, FcPattern*, FcBool, FcCharSet**, int*) = nullptr;
    void (*fontSetDestroy)(FcFontSet*) = nullptr;
    int (*patternGetString)(const FcPattern*, const char*, int, FcChar8**) = nullptr;
    int (*patternGetInteger)(const FcPattern*, const char*, int, int*) = nullptr;
    int (*patternGetCharSet)(const FcPattern*, const char*, int, FcCharSet**) = nullptr;

    // F is deduced from the member, so the symbol is cast to whatever signature that member
    // declares. The compiler cannot compare it with the library's, so a wrong declaration above
    // would only show when called.
    template <typename F> bool bind(F& function, const char* name) {
        function = reinterpret_cast<F>(dlsym(handle, name));
        return function != nullptr;
    }

    // The chain stops at the first missing symbol and leaves the later pointers null. get() then
    // hands out no table at all, so a caller never meets a partly bound one.
    bool load() {
        handle = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if(handle == nullptr) return false;
        return bind(initLoadConfigAndFonts, "FcInitLoadConfigAndFonts") && bind(configDestroy, "FcConfigDestroy") &&
               bind(patternCreate, "FcPatternCreate") && bind(patternDestroy, "FcPatternDestroy") &&
               bind(charSetCreate, "FcCharSetCreate") && bind(charSetDestroy, "FcCharSetDestroy") &&
               bind(charSetAddChar, "FcCharSetAddChar") && bind(charSetHasChar, "FcCharSetHasChar") &&
               bind(patternAddCharSet, "FcPatternAddCharSet") && bind(patternAddString, "FcPatternAddString") &&
               bind(configSubstitute, "FcConfigSubstitute") && bind(defaultSubstitute, "FcDefaultSubstitute") &&
               bind(fontSort, "FcFontSort") && bind(fontSetDestroy, "FcFontSetDestroy") &&
               bind(patternGetString, "FcPatternGetString") && bind(patternGetInteger, "FcPatternGetInteger") &&
               bind(patternGetCharSet, "FcPatternGetCharSet");
    }

    // Both statics are initialised on the first call only, so the library is tried once per
    // process, whatever the number of SystemFonts objects, and a failure is final.
    static const Calls* get() {
        static Calls calls;
        static const bool loaded = calls.load();
        return loaded ? &calls : nullptr;
    }
};

} // namespace

struct SystemFonts::Library {
    const Calls& fc;
    // A configuration of this object's own: the desktop's files, read once.
    FcConfig* config;
    // The configuration goes back through the same library that made it; the Calls table outlives
    // it because it is never unloaded.
    ~Library() { fc.configDestroy(config); }
};

// The attempt is marked before it is made, so a machine without fontconfig pays for one try and
// gets one message per object.
bool SystemFonts::available() {
    if(!m_tried) {
        m_tried = true;
        const Calls* calls = Calls::get();
        FcConfig* config = calls != nullptr ? calls->initLoadConfigAndFonts() : nullptr;
        if(config != nullptr) {
            m_library = new Library{*calls, config};
        } else {
            record("available", "no fontconfig (libfontconfig.so.1) to ask: the bundled fonts alone are used",
                   ErrorHandler::INFORM);
        }
    }
    return m_library != nullptr;
}

// Builds a pattern that asks for the character and a family, lets fontconfig sort the installed
// fonts by closeness to it, and takes the first one that has the character. The pattern, the
// character set and the font set are all freed before returning; m_library must exist.
bool SystemFonts::lookUp(char32_t c, Face& face) {
    const Calls& fc = m_library->fc;
    FcConfig* config = m_library->config;
    FcPattern* pattern = fc.patternCreate();
    FcCharSet* wanted = fc.charSetCreate();
    if(pattern == nullptr || wanted == nullptr) {
        if(pattern) fc.patternDestroy(pattern);
        if(wanted) fc.charSetDestroy(wanted);
        return false;
    }
    // The desktop's sans-serif for the character: its own choice of font for the script; for
    // emoji its emoji font (a colour one where it has one).
    const bool emoji = (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
    fc.charSetAddChar(wanted, static_cast<FcChar32>(c));
    fc.patternAddCharSet(pattern, "charset", wanted);
    fc.patternAddString(pattern, "family", reinterpret_cast<const FcChar8*>(emoji ? "emoji" : "sans-serif"));
    // The user's rules are applied first and the defaults then fill what is still unset.
    // fontconfig expects both steps before a sort, and the family must already be in the pattern
    // for rules on it to apply.
    fc.configSubstitute(config, pattern, FC_MATCH_PATTERN);
    fc.defaultSubstitute(pattern);
    int result = FC_RESULT_MATCH;
    // The 0 turns trimming off, so the list also keeps fonts that add no characters to those
    // before them.
    FcFontSet* fonts = fc.fontSort(config, pattern, 0, nullptr, &result);
    bool found = false;
    // The character set in the pattern only influences the order, so a font high in the list may
    // still lack the character and each one is asked for it.
    for(int i = 0; fonts != nullptr && i < fonts->nfont && !found; ++i) {
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if(fc.patternGetCharSet(fonts->fonts[i], "charset", 0, &has) != FC_RESULT_MATCH ||
           !fc.charSetHasChar(has, static_cast<FcChar32>(c)) ||
           fc.patternGetString(fonts->fonts[i], "file", 0, &file) != FC_RESULT_MATCH || file == nullptr)
            continue;
        // A font without an index is taken as the first face of its file.
        if(fc.patternGetInteger(fonts->fonts[i], "index", 0, &index) != FC_RESULT_MATCH) index = 0;
        // The string belongs to the font set, so it is copied into the face before the set is
        // destroyed below.
        face.path = reinterpret_cast<const char*>(file);
        face.index = index;
        found = true;
    }
    if(fonts != nullptr) fc.fontSetDestroy(fonts);
    fc.patternDestroy(pattern);
    fc.charSetDestroy(wanted);
    return found;
}

SystemFonts::~SystemFonts() { delete m_library; }

#endif

SystemFonts::SystemFonts() = default;

// Looks the character up once and remembers the answer, a miss included, as an empty path. When it
// returns false after asking, `face` has been overwritten with that empty answer; when the system
// cannot be asked, `face` is left as it was.
bool SystemFonts::find(char32_t c, Face& face) {
    if(!available()) return false;
    auto known = m_answers.find(c);
    if(known == m_answers.end()) {
        // Emptied whole rather than entry by entry; the cost is asking again for characters still
        // in use.
        if(m_answers.size() >= ANSWER_LIMIT) m_answers.clear();
        Face answer;
        if(!lookUp(c, answer)) answer.path.clear();
        known = m_answers.emplace(c, answer).first;
    }
    face = known->second;
    return !face.path.empty();
}
