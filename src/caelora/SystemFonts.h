// The fonts of the volunteer's system, asked for a character the bundled fonts lack: on Linux
// through fontconfig (the desktop's own choice for the character's script), loaded at run time
// so that a machine without it runs on the bundled fonts; on Windows the fonts that Windows
// ships for each script, in %WINDIR%\Fonts. Answers are remembered; no font is opened here.
#pragma once

#include <cstddef>
#include <map>
#include <string>

class SystemFonts {
public:
    struct Face {
        std::string path;
        int index = 0;
        bool operator<(const Face& other) const {
            return path < other.path || (path == other.path && index < other.index);
        }
    };
    // Answers remembered at most; past it the memory starts again.
    static const std::size_t ANSWER_LIMIT = 4096;

    SystemFonts();
    ~SystemFonts();
    SystemFonts(const SystemFonts&) = delete;
    SystemFonts& operator=(const SystemFonts&) = delete;

    // A face of the system's fonts said to have `c`; false when there is none (or no way to ask).
    bool find(char32_t c, Face& face);
    // True when the system can be asked at all (on Linux: fontconfig loaded and configured).
    bool available();

private:
    bool lookUp(char32_t c, Face& face);

    struct Library;
    Library* m_library = nullptr;
    bool m_tried = false;
    // What each character asked for was answered (an empty path: nothing has it).
    std::map<char32_t, Face> m_answers;
};
