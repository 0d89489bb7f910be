// The program's handler of X protocol errors, in place of Xlib's own (which ends the program at
// the first one): each kind of error (its code and request) is logged once, and none ends the
// program, but an error about our own window (BadWindow, BadDrawable) means that it has been
// destroyed from outside, with the window it was embedded in: the program leaves at once then.
#pragma once

#include <SDL.h>

class X11ErrorHandler {
public:
    // Kinds of error remembered; past these, new kinds are not logged (the log stays bounded).
    static const int REMEMBERED_KINDS = 32;

    // Installs the handler for `window`'s X connection; nothing happens when it is not on X11.
    static void install(SDL_Window* window);
    // Installs the handler before SDL's video starts. SDL keeps the handler it finds and puts it
    // back as it shuts down, just before it closes its X connection: an error still on its way
    // then (a request about a window already gone) would otherwise reach Xlib's own handler,
    // which ends the program a second time from within exit(), a crash at a normal end.
    static void installFirst();
    // The program is ending: from now on every X error is ignored, none logged.
    static void ending(bool ending = true);
};
