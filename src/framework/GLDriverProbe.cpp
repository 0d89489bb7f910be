/*
 * Finds out the GL_RENDERER text by making a throwaway context on a drawable nobody sees, reading
 * the string and taking everything down again. The Windows branch goes through a window class, a
 * window, its device context and a GL context; the X11 branch through a display connection, a
 * framebuffer configuration, a pixel buffer and a context. Each step runs only if the one before
 * it worked, and what was made is released in roughly the reverse order. A failure at any step
 * ends in an empty string.
 */
#include "GLDriverProbe.h"

#if defined(_WIN32)
#include <windows.h>

#include <GL/gl.h>
#elif defined(ORV_WITH_X11)
#include <GL/glx.h>
#include <X11/Xlib.h>
#endif

namespace {

// Copies the driver's string, which belongs to the context, so that the result outlives it; null
// becomes an empty string.
std::string text(const GLubyte* value) { return value != nullptr ? reinterpret_cast<const char*>(value) : ""; }

#if defined(_WIN32)
// Neither the program's name nor BOINC's class: the screensaver looks for that one.
const wchar_t* const PROBE_CLASS = L"GLDriverProbe";

// Makes a context on the window's device context and reads its renderer; empty when any step
// fails. The caller keeps the window and destroys it afterwards.
std::string currentRenderer(HWND window) {
    const HDC dc = GetDC(window);
    if(dc == nullptr) return "";
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 16;
    std::string renderer;
    const int chosen = ChoosePixelFormat(dc, &format);
    // ChoosePixelFormat returns 0 when nothing fits. The format has to be set before
    // wglCreateContext, which needs a device context that has one.
    if(chosen != 0 && SetPixelFormat(dc, chosen, &format)) {
        const HGLRC context = wglCreateContext(dc);
        if(context != nullptr) {
            if(wglMakeCurrent(dc, context)) renderer = text(glGetString(GL_RENDERER));
            // The context is released from the thread before it is deleted; this also runs when
            // making it current failed.
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
    }
    ReleaseDC(window, dc);
    return renderer;
}
#elif defined(ORV_WITH_X11)
// Xlib's error handler is the process's: a refused request of the probe's is no error of the
// program's (the context's own answer says whether the probe worked).
int ignoreError(Display*, XErrorEvent*) { return 0; }
#endif

} // namespace

std::string GLDriverProbe::renderer() {
#if defined(_WIN32)
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW probeClass = {};
    probeClass.style = CS_OWNDC;
    probeClass.lpfnWndProc = DefWindowProcW;
    probeClass.hInstance = instance;
    probeClass.lpszClassName = PROBE_CLASS;
    if(RegisterClassW(&probeClass) == 0) return "";
    std::string renderer;
    // Without WS_VISIBLE the one-pixel window never appears on the screen.
    const HWND window =
        CreateWindowExW(0, PROBE_CLASS, L"", WS_POPUP | WS_DISABLED, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    if(window != nullptr) {
        renderer = currentRenderer(window);
        DestroyWindow(window);
    }
    // The window has to be gone first: Windows refuses to unregister a class that still has
    // windows.
    UnregisterClassW(PROBE_CLASS, instance);
    return renderer;
#elif defined(ORV_WITH_X11)
    // A connection of its own: the driver's state on SDL's connection is made afresh, after the
    // choices made from this answer (LP_NUM_THREADS among them).
    Display* display = XOpenDisplay(nullptr);
    if(display == nullptr) return "";
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreError);
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    // The configuration must support both a pixel buffer and RGBA rendering; the first one
    // returned is used for the buffer and the context alike, so that the two match.
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    std::string renderer;
    if(configs != nullptr && count > 0) {
        const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
        const GLXPbuffer buffer = glXCreatePbuffer(display, configs[0], size);
        const GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        // Either object may have failed on its own, so both are checked here and each is freed
        // separately below.
        if(buffer != 0 && context != nullptr && glXMakeContextCurrent(display, buffer, buffer, context)) {
            renderer = text(glGetString(GL_RENDERER));
            glXMakeContextCurrent(display, None, None, nullptr);
        }
        if(context != nullptr) glXDestroyContext(display, context);
        if(buffer != 0) glXDestroyPbuffer(display, buffer);
    }
    if(configs != nullptr) XFree(configs);
    // X errors arrive later than the requests that caused them. Waiting for the server here brings
    // them in while ignoreError is still installed; otherwise they would reach the program's own
    // handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return renderer;
#else
    return "";
#endif
}
