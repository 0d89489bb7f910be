// How the program's window presents itself to the desktop beyond SDL's defaults: the window
// class BOINC's Windows screensaver looks for, its request to come to the front answered, a
// topmost full-screen window without a cursor
// while the program stands in for the screensaver, and a message box for a fatal problem where
// somebody is watching (the Windows program has no console). Needs SDL; no GL.
#pragma once

#include <SDL.h>

#include <string>

class DesktopPresence {
public:
    // The class BOINC's graphics library registers its windows under: BOINC's Windows
    // screensaver finds the graphics window by it, asks it to the front with the registered
    // message "BOINCSetForegroundWindow" (broadcast), and ends it with CloseWindow, which
    // minimises it, killing the process (TerminateProcess) when the window is still there a
    // second later. It sends no WM_CLOSE.
    static const char* const WINDOW_CLASS;

    // The program's window, centred, as SDL_CreateWindow makes it. On Windows it is made under
    // WINDOW_CLASS (SDL's own class and window procedure, under BOINC's name) and handed to SDL:
    // SDL's own class keeps its neutral name for the windows SDL makes to probe the GL driver
    // (one at each OpenGL window it makes), which BOINC's screensaver would otherwise take for
    // the graphics. Needs SDL's video started; nullptr when it fails (SDL's error says why).
    static SDL_Window* createWindow(const std::string& title, int width, int height, Uint32 flags);
    // Destroys a window of createWindow's (null: nothing).
    static void destroyWindow(SDL_Window* window);

    // Windows: the window answers "BOINCSetForegroundWindow" as BOINC's graphics library did, by
    // taking the foreground. Nothing elsewhere.
    static void answerForegroundRequests(SDL_Window* window);

    // For full screen in screensaver or demo mode, just before the switch: the cursor hidden,
    // and the window topmost when it stands in for the screensaver (Windows: BOINC's own
    // screensaver window is topmost).
    static void presentFullscreen(SDL_Window* window, bool screensaver);
    // Shows the cursor again; for the program's end (safe when it was never hidden).
    static void restoreCursor();

    // On Windows: `message` in a message box, which returns once it is dismissed; for where a
    // user is watching (ErrorHandler's fatal notifier). Nothing elsewhere.
    static void showFatalMessage(const std::string& message);

private:
    static bool s_cursorHidden;
};
