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

SDL_Window* DesktopPresence::createWindow(const std::string& title, int width, int height, Uint32 flags) {
#ifdef _WIN32
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // SDL's class under its default name, as its video registered it: copied under ours, with
    // SDL's window procedure, so that SDL handles the window as one of its own.
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    const std::wstring name = wideText(WINDOW_CLASS);
    if(!GetClassInfoExW(instance, L"SDL_app", &windowClass)) {
        record("createWindow", "SDL's window class is not there: the window is made under SDL's own name",
               ErrorHandler::WARN);
        return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    }
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpszClassName = name.c_str();
    if(RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        SDL_SetError("could not register the window class %s", WINDOW_CLASS);
        return nullptr;
    }
    // SDL's styles of a resizable window; shown by SDL later.
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    if(flags & SDL_WINDOW_RESIZABLE) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    RECT frame = {0, 0, width, height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const HWND handle =
        CreateWindowExW(0, name.c_str(), wideText(title).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if(handle == nullptr) {
        SDL_SetError("could not create the window (error %lu)", GetLastError());
        return nullptr;
    }
    if(flags & SDL_WINDOW_OPENGL) SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    SDL_Window* window = SDL_CreateWindowFrom(handle);
    if(window == nullptr) {
        DestroyWindow(handle);
        return nullptr;
    }
    // SDL's own size (its frame and DPI arithmetic) and the size it returns to from full screen.
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return window;
#else
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
#endif
}

void DesktopPresence::destroyWindow(SDL_Window* window) {
    if(window == nullptr) return;
#ifdef _WIN32
    // SDL leaves a window handed to it in place.
    const HWND handle = (SDL_GetWindowFlags(window) & SDL_WINDOW_FOREIGN) ? windowHandle(window) : nullptr;
    SDL_DestroyWindow(window);
    if(handle != nullptr) DestroyWindow(handle);
#else
    SDL_DestroyWindow(window);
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
