// What renders the program's OpenGL, asked before its window exists: a context on a drawable of
// no name and no class of the program's (on X11 a pixel buffer on a display connection of its
// own, on Windows a hidden window of a neutral class), so that the one window the program shows
// is made once with the right attributes and no throwaway window ever carries its name or the
// class BOINC's screensaver looks for. Needs no SDL; loads the system's GL.
#pragma once

#include <string>

class GLDriverProbe {
public:
    // GL_RENDERER of a context of any kind, or empty when none could be made (the window's own
    // context then tells).
    static std::string renderer();
};
