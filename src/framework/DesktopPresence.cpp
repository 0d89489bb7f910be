#include "DesktopPresence.h"

#include "ErrorHandler.h"
#include "WindowManager.h"

#ifdef _WIN32
#include <SDL_syswm.h>
#include <windows.h>
#endif

const char* const DesktopPresence::WINDOW_CLASS = "BOINC_app";
bool DesktopPresence::s_cursorHidden = false;

namespace {

#ifdef _WIN32
std::wstring wideText(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if(length <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

void record(const std::string& operation, const std::string& text, ErrorHandler::message_type type) {
    ErrorHandler::record("DesktopPresence::" + operation + "() : " + text, type);
}

// The message BOINC's screensaver broadcasts for its graphics window to come to the front.
UINT g_setForegroundMessage = 0;
// SDL's own procedure of the window, which sees every other message.
WNDPROC g_sdlWindowProcedure = nullptr;

LRESULT CALLBACK answeringWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if(message == g_setForegroundMessage && g_setForegroundMessage != 0) {
        // As BOINC's graphics library answers it.
        SetForegroundWindow(window);
        return 0;
    }
    return CallWindowProcW(g_sdlWindowProcedure, window, message, wParam, lParam);
}

HWND windowHandle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if(window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
    return info.info.win.window;
}
#endif

} // namespace

void DesktopPresence::registerWindowClass() {
#ifdef _WIN32
    // Style 0: SDL's own class styles; no instance: this executable's.
    if(SDL_RegisterApp(WINDOW_CLASS, 0, nullptr) != 0) {
        record("registerWindowClass",
               std::string("could not register the window class ") + WINDOW_CLASS + " : " + SDL_GetError(),
               ErrorHandler::WARN);
    }
#endif
}

void DesktopPresence::answerForegroundRequests(SDL_Window* window) {
#ifdef _WIN32
    const HWND handle = windowHandle(window);
    if(handle == nullptr) return;
    g_setForegroundMessage = RegisterWindowMessageW(L"BOINCSetForegroundWindow");
    if(g_setForegroundMessage == 0) {
        record("answerForegroundRequests", "could not register the message BOINCSetForegroundWindow",
               ErrorHandler::WARN);
        return;
    }
    // Subclassed, not hooked: the message may come posted or sent, and only the window procedure
    // sees both.
    g_sdlWindowProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&answeringWindowProcedure)));
#else
    (void)window;
#endif
}

void DesktopPresence::presentFullscreen(SDL_Window* window, bool screensaver) {
#ifdef _WIN32
    // SDL keeps a window topmost only when it is asked before the switch to full screen. (On
    // X11 the program may be embedded in the screensaver's own window, which stacks it.)
    if(screensaver) SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    // SDL's hidden cursor is an empty one while the pointer is known to be over the window;
    // Windows' own display count hides it wherever it rests, as a screensaver's is.
    ShowCursor(FALSE);
#else
    (void)window;
    (void)screensaver;
#endif
    SDL_ShowCursor(SDL_DISABLE);
    s_cursorHidden = true;
}

void DesktopPresence::restoreCursor() {
    if(!s_cursorHidden) return;
#ifdef _WIN32
    ShowCursor(TRUE);
#endif
    SDL_ShowCursor(SDL_ENABLE);
    s_cursorHidden = false;
}

void DesktopPresence::showFatalMessage(const std::string& message) {
#ifdef _WIN32
    // Topmost and with the cursor back: a full-screen window of ours may still be there.
    restoreCursor();
    MessageBoxW(nullptr, wideText(message).c_str(), wideText(WindowManager::m_WindowTitle).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
#else
    (void)message;
#endif
}
