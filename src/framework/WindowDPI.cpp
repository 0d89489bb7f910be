// The DPI of the window's monitor; see WindowDPI.h.
#include "WindowDPI.h"

#include "ErrorHandler.h"

#ifdef _WIN32
#include <SDL_syswm.h>
#include <windows.h>
#endif

#include <atomic>
#include <sstream>
#include <string>

namespace {

std::atomic<int> g_dpi(WindowDPI::BASE_DPI);

#ifdef _WIN32

void say(const std::string& text) { ErrorHandler::record("WindowDPI::follow() : " + text, ErrorHandler::INFORM); }

std::string described(int dpi) {
    std::ostringstream text;
    text << dpi << " DPI, scale " << static_cast<float>(dpi) / WindowDPI::BASE_DPI;
    return text.str();
}

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

HWND g_window = nullptr;
WNDPROC g_sdlProcedure = nullptr;
Uint32 g_windowID = 0;

// Windows 10 1607: the window's own DPI; Windows 8.1: its monitor's; Windows 7: the system's.
int dpiOf(HWND window) {
    using ForWindow = UINT(WINAPI*)(HWND);
    const auto forWindow = reinterpret_cast<ForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if(forWindow != nullptr) {
        const UINT dpi = forWindow(window);
        if(dpi > 0) return static_cast<int>(dpi);
    }
    using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static HMODULE shcore = LoadLibraryW(L"shcore.dll");
    const auto forMonitor =
        shcore != nullptr
            ? reinterpret_cast<ForMonitor>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
            : nullptr;
    UINT x = 0, y = 0;
    // MDT_EFFECTIVE_DPI: the scale the volunteer chose for that monitor.
    if(forMonitor != nullptr && forMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), 0, &x, &y) == S_OK &&
       y > 0)
        return static_cast<int>(y);
    HDC screen = GetDC(nullptr);
    const int system = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if(screen != nullptr) ReleaseDC(nullptr, screen);
    return system > 0 ? system : WindowDPI::BASE_DPI;
}

// Takes the new DPI from WM_DPICHANGED before SDL moves the window to the suggested rectangle;
// then the scene hears of it as of a resize.
LRESULT CALLBACK followingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if(window != g_window || message != WM_DPICHANGED)
        return CallWindowProcW(g_sdlProcedure, window, message, wParam, lParam);
    const int dpi = HIWORD(wParam);
    const bool changed = dpi > 0 && dpi != g_dpi.load();
    if(dpi > 0) g_dpi = dpi;
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    std::ostringstream text;
    text << "WM_DPICHANGED: " << described(dpi);
    if(suggested != nullptr)
        text << ", suggested " << suggested->right - suggested->left << " x " << suggested->bottom - suggested->top
             << " at " << suggested->left << ", " << suggested->top;
    say(text.str());
    const RECT to = suggested != nullptr ? *suggested : RECT{0, 0, 0, 0};
    const LRESULT result = CallWindowProcW(g_sdlProcedure, window, message, wParam, lParam);
    // The rectangle Windows suggests, as it asks: SDL takes it only where it sees the program
    // aware of each monitor's DPI. A full-screen window stays over its monitor.
    SDL_Window* sdlWindow = SDL_GetWindowFromID(g_windowID);
    const bool fullscreen = sdlWindow != nullptr && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    if(suggested != nullptr && !fullscreen && to.right > to.left && to.bottom > to.top)
        SetWindowPos(window, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if(changed) {
        // Where the window kept its size SDL says nothing: the scene takes the new scale where
        // it takes a new size.
        RECT client{0, 0, 0, 0};
        GetClientRect(window, &client);
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_RESIZED;
        event.window.windowID = g_windowID;
        event.window.data1 = client.right - client.left;
        event.window.data2 = client.bottom - client.top;
        SDL_PushEvent(&event);
    }
    return result;
}

#endif

} // namespace

void WindowDPI::follow(SDL_Window* window) {
#ifdef _WIN32
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if(window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS)
        return;
    HWND handle = info.info.win.window;
    g_dpi = dpiOf(handle);
    say("the window's monitor: " + described(g_dpi));
    if(handle == g_window) return;
    g_window = handle;
    g_windowID = SDL_GetWindowID(window);
    g_sdlProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&followingProcedure)));
#else
    (void)window;
#endif
}

int WindowDPI::dpi() { return g_dpi.load(); }

float WindowDPI::scale() { return static_cast<float>(g_dpi.load()) / static_cast<float>(BASE_DPI); }
