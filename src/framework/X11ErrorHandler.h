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
};
