#include <GL/glew.h>

#include "WindowManager.h"

#include "AbstractGraphicsEngine.h"
#include "BOINCClientAdapter.h"
#include "ErrorHandler.h"
#include "RendererKind.h"
#include "SessionWatch.h"
#include "WindowVisibility.h"

#include <diagnostics.h>
#include <util.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

const std::string WindowManager::m_WindowTitle = "Orvanta";
Uint32 WindowManager::RenderEvent = 0;
Uint32 WindowManager::BOINCUpdateEvent = 0;

namespace {

// SDL_RegisterEvents' answer when no user event codes are left.
const Uint32 NO_EVENT_CODES_LEFT = static_cast<Uint32>(-1);
// Preset of every attribute query, so that a failed query shows in the log.
const int ATTRIBUTE_NOT_REPORTED = -707;
// The timer runs at least once a millisecond apart: a zero interval would fire only once.
const Uint32 SHORTEST_TIMER_INTERVAL = 1;

// A BOINC preference counts only when positive; 0 means none, and a negative size or
// frame rate would give a useless window or timer.
int preferred(int boincValue, int fallback) { return boincValue > 0 ? boincValue : fallback; }

bool postUserEvent(Uint32 code) {
    SDL_Event event;
    SDL_memset(&event, 0, sizeof(event));
    event.type = SDL_USEREVENT;
    event.user.code = static_cast<Sint32>(code);
    event.user.data1 = nullptr;
    event.user.data2 = nullptr;
    return SDL_PushEvent(&event) == 1;
}

// True while a render event waits in the queue. A frame that takes longer than the render
// interval would otherwise let render events pile up without bound: the display would fall
// ever further behind and Escape would wait behind the backlog.
std::atomic<bool> g_renderEventPending(false);
// The same for BOINC updates: a slow update (a large init data file, a stalled disk) must not
// let one a second pile up in front of Escape.
std::atomic<bool> g_updateEventPending(false);

// SDL refuses a window wider or higher than this.
const int LARGEST_WINDOW_SIDE = 16384;

// `wanted`, at most what the display shows (SDL's own limit where the display tells none);
// a clamped value is logged.
int clampedSide(int wanted, int display, const char* what) {
    const int largest = display > 0 ? std::min(display, LARGEST_WINDOW_SIDE) : LARGEST_WINDOW_SIDE;
    if(wanted <= largest) return wanted;
    ErrorHandler::record("WindowManager::initialize() : preferred " + std::string(what) + " " + std::to_string(wanted) +
                             " is more than the display allows, using " + std::to_string(largest),
                         ErrorHandler::WARN);
    return largest;
}

// The engine's code for an SDL key symbol; false for keys the engine does not know.
bool engineKey(SDL_Keycode symbol, AbstractGraphicsEngine::KeyBoardKey& code) {
    using Engine = AbstractGraphicsEngine;
    if(symbol >= SDLK_a && symbol <= SDLK_z) {
        code = static_cast<Engine::KeyBoardKey>(Engine::KeyA << (symbol - SDLK_a));
        return true;
    }
    if(symbol >= SDLK_F1 && symbol <= SDLK_F12) {
        code = static_cast<Engine::KeyBoardKey>(Engine::KeyF1 + (symbol - SDLK_F1));
        return true;
    }
    switch(symbol) {
    case SDLK_COMMA:
    case SDLK_LESS: code = Engine::KeyComma; return true;
    case SDLK_PERIOD:
    case SDLK_GREATER: code = Engine::KeyPeriod; return true;
    case SDLK_SLASH:
    case SDLK_QUESTION: code = Engine::KeyForwardSlash; return true;
    case SDLK_SEMICOLON:
    case SDLK_COLON: code = Engine::KeySemiColon; return true;
    case SDLK_SPACE: code = Engine::KeySpace; return true;
    case SDLK_KP_1: code = Engine::KeyKP1; return true;
    case SDLK_KP_2: code = Engine::KeyKP2; return true;
    case SDLK_KP_3: code = Engine::KeyKP3; return true;
    case SDLK_KP_4: code = Engine::KeyKP4; return true;
    case SDLK_KP_5: code = Engine::KeyKP5; return true;
    case SDLK_KP_6: code = Engine::KeyKP6; return true;
    case SDLK_KP_8: code = Engine::KeyKP8; return true;
    case SDLK_KP_0: code = Engine::KeyKP0; return true;
    case SDLK_KP_PERIOD: code = Engine::KeyKPPeriod; return true;
    default: return false; // Return, digits, keypad 7 and 9, cursor keys, ...
    }
}

// Input that ends the program in screensaver mode. SDL on X11 reports a motion without any
// movement when it centres the pointer on the window at the switch to full screen: not input.
bool isUserInput(const SDL_Event& event) {
    switch(event.type) {
    case SDL_MOUSEMOTION: return event.motion.xrel != 0 || event.motion.yrel != 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN: return true;
    default: return false;
    }
}

// One frame: the engine draws, the buffers swap.
void drawFrame(AbstractGraphicsEngine* engine, const WindowManager& window) {
    engine->render(dtime());
    window.swap();
}

void record(const std::string& operation, const std::string& text, ErrorHandler::message_type type) {
    ErrorHandler::record("WindowManager::" + operation + "() : " + text, type);
}

// Gives the window a decoded icon and frees it; a failed decoding (`icon` null) is logged.
void applyIcon(SDL_Window* window, SDL_Surface* icon) {
    if(icon == nullptr) {
        record("setWindowIcon",
               "Could not create window icon surface : " + ErrorHandler::check_SDL2_Error(__FILE__, __LINE__) + "\n",
               ErrorHandler::WARN);
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

} // namespace

WindowManager::WindowManager()
    : m_Mode(nullptr), m_Window(nullptr), m_WindowID(0), m_Context(nullptr), m_BoincAdapter(new BOINCClientAdapter("")),
      m_RenderEventInterval(0.0f), m_DesktopWidth(0), m_DesktopHeight(0), m_DesktopBitsPerPixel(0), m_CurrentWidth(0),
      m_CurrentHeight(0), m_WindowedWidth(0), m_WindowedHeight(0), m_ScreensaverMode(true),
      m_CurrentScreenMode(WINDOWED) {}

WindowManager::~WindowManager() {
    if(m_Window != nullptr) SDL_DestroyWindow(m_Window);
    if(m_Context != nullptr) SDL_GL_DeleteContext(m_Context);
    delete m_Mode;
    delete m_BoincAdapter;
}

bool WindowManager::initialize(int width, int height, int frameRate) {
    m_Mode = new(std::nothrow) SDL_DisplayMode();
    if(m_Mode == nullptr) {
        record("initialize", "could not obtain SDL_DisplayMode !", ErrorHandler::FATAL);
    }
    RenderEvent = SDL_RegisterEvents(1);
    if(RenderEvent == NO_EVENT_CODES_LEFT) {
        record("initialize", "could not obtain RenderEvent code !", ErrorHandler::FATAL);
    }
    BOINCUpdateEvent = SDL_RegisterEvents(1);
    if(BOINCUpdateEvent == NO_EVENT_CODES_LEFT) {
        record("initialize", "could not obtain BOINCUpdateEvent code !", ErrorHandler::FATAL);
    }

    if(SDL_GetDesktopDisplayMode(DISPLAY_ZERO, m_Mode) != 0) {
        record("initialize",
               "can't obtain current desktop mode : " + ErrorHandler::check_SDL2_Error(__FILE__, __LINE__) + "\n",
               ErrorHandler::WARN);
        return false;
    }
    m_DesktopWidth = m_Mode->w;
    record("initialize", "current desktop width = " + std::to_string(m_DesktopWidth), ErrorHandler::INFORM);
    m_DesktopHeight = m_Mode->h;
    record("initialize", "current desktop height = " + std::to_string(m_DesktopHeight), ErrorHandler::INFORM);
    m_DesktopBitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(m_Mode->format));
    record("initialize", "current desktop bits per pixel = " + std::to_string(m_DesktopBitsPerPixel),
           ErrorHandler::INFORM);

    m_BoincAdapter->initialize();
    const int boincWidth = m_BoincAdapter->graphicsWindowWidth();
    const int boincHeight = m_BoincAdapter->graphicsWindowHeight();
    const int boincFrameRate = m_BoincAdapter->graphicsFrameRate();
    record("initialize", "BOINC preferred width = " + std::to_string(boincWidth), ErrorHandler::INFORM);
    record("initialize", "BOINC preferred height = " + std::to_string(boincHeight), ErrorHandler::INFORM);
    record("initialize", "BOINC preferred frame rate = " + std::to_string(boincFrameRate), ErrorHandler::INFORM);
    record("initialize", "requested width = " + std::to_string(width), ErrorHandler::INFORM);
    record("initialize", "requested height = " + std::to_string(height), ErrorHandler::INFORM);
    record("initialize", "requested frame rate = " + std::to_string(frameRate), ErrorHandler::INFORM);

    m_WindowedWidth = clampedSide(preferred(boincWidth, width), m_DesktopWidth, "width");
    m_WindowedHeight = clampedSide(preferred(boincHeight, height), m_DesktopHeight, "height");
    m_RenderEventInterval = MILLISECONDS_PER_SECOND / static_cast<float>(preferred(boincFrameRate, frameRate));
    m_CurrentWidth = m_WindowedWidth;
    m_CurrentHeight = m_WindowedHeight;

    openWindow();
    record("initialize", "Video driver reports GL_VERSION = " + ErrorHandler::convertGLstring(glGetString(GL_VERSION)),
           ErrorHandler::INFORM);
    initializeGLEW();
    checkContextAttributes();
    if(m_Multisampling && RendererKind::currentIsSoftware()) reopenWithoutMultisampling();
    // Hidden until its context is the one it keeps: nobody sees a window that is made again.
    SDL_ShowWindow(m_Window);
    return true;
}

void WindowManager::openWindow() {
    m_Window = SDL_CreateWindow(m_WindowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_WindowedWidth,
                                m_WindowedHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if(m_Window == nullptr) {
        record("initialise", std::string("Couldn't obtain window !!\n") + SDL_GetError() + "\n", ErrorHandler::FATAL);
    }
    m_WindowID = SDL_GetWindowID(m_Window);
    m_CurrentScreenMode = WINDOWED;
    // SDL keeps the desktop from blanking while a window is open; a volunteer who leaves the
    // graphics window open expects the screen to blank and lock as usual.
    SDL_EnableScreenSaver();

    setContextAttributes();
    m_Context = SDL_GL_CreateContext(m_Window);
    if(m_Context == nullptr) {
        record("initialise", std::string("Couldn't obtain context !!\n") + SDL_GetError() + "\n", ErrorHandler::FATAL);
    }
}

void WindowManager::reopenWithoutMultisampling() {
    record("initialize",
           "software renderer " + ErrorHandler::convertGLstring(glGetString(GL_RENDERER)) +
               " : no multisampling, which would cost most of each frame (the scene smooths its own edges)",
           ErrorHandler::INFORM);
    SDL_GL_MakeCurrent(m_Window, nullptr);
    SDL_GL_DeleteContext(m_Context);
    m_Context = nullptr;
    SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
    m_Multisampling = false;
    openWindow();
    checkContextAttributes();
}

int WindowManager::multisampleBuffers() const { return m_Multisampling ? NUM_MULTISAMPLE_BUFFERS : 0; }

int WindowManager::multisamples() const { return m_Multisampling ? NUM_MULTISAMPLES : 0; }

int WindowManager::windowWidth() const { return m_CurrentWidth; }

int WindowManager::windowHeight() const { return m_CurrentHeight; }

float WindowManager::renderEventInterval() const { return m_RenderEventInterval; }

WindowManager::screen_mode WindowManager::currentScreenMode() const { return m_CurrentScreenMode; }

void WindowManager::setWindowCaption(const std::string& caption) const {
    SDL_SetWindowTitle(m_Window, caption.c_str());
}

void WindowManager::setWindowIcon(const unsigned char* data, int size) const {
    SDL_RWops* stream = SDL_RWFromConstMem(data, size);
    if(stream == nullptr) {
        record("setWindowIcon",
               "Could not prepare window icon data : " + ErrorHandler::check_SDL2_Error(__FILE__, __LINE__) + "\n",
               ErrorHandler::WARN);
        return;
    }
    applyIcon(m_Window, SDL_LoadBMP_RW(stream, 1));
}

void WindowManager::setWindowIcon(const std::string& path) const {
    if(path.empty()) return;
    applyIcon(m_Window, SDL_LoadBMP(path.c_str()));
}

bool WindowManager::initializeGLEW() {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // The loader's probing can leave an error pending; log it and clear it here.
    ErrorHandler::check_OpenGL_Error(__FILE__, __LINE__);
    if(result != GLEW_OK) {
        record("initializeGLEW", "GLEW initialisation fail", ErrorHandler::WARN);
        return false;
    }
    record("initializeGLEW", "Using GLEW version " + ErrorHandler::convertGLstring(glewGetString(GLEW_VERSION)),
           ErrorHandler::INFORM);
    return true;
}

void WindowManager::setContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisampleBuffers());
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisamples());
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, RED_BITS);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, GREEN_BITS);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, BLUE_BITS);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, ALPHA_BITS);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, ENABLE_DOUBLE_BUFFER);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, DEPTH_BITS);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, CONTEXT_PROFILE_TYPE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, OGL_MAJOR_VERSION);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, OGL_MINOR_VERSION);
}

void WindowManager::checkContextAttributes() {
    struct Check {
        SDL_GLattr attribute;
        const char* label;
        int requested;
    };
    const Check numeric[] = {
        {SDL_GL_MULTISAMPLEBUFFERS, "SDL_GL_MULTISAMPLEBUFFERS granted = ", multisampleBuffers()},
        {SDL_GL_MULTISAMPLESAMPLES, "SDL_GL_MULTISAMPLESAMPLES granted = ", multisamples()},
        {SDL_GL_RED_SIZE, "SDL_GL_RED_SIZE granted = ", RED_BITS},
        {SDL_GL_GREEN_SIZE, "SDL_GL_GREEN_SIZE granted = ", GREEN_BITS},
        {SDL_GL_BLUE_SIZE, "SDL_GL_BLUE_SIZE granted = ", BLUE_BITS},
        {SDL_GL_ALPHA_SIZE, "SDL_GL_ALPHA_SIZE granted = ", ALPHA_BITS},
        {SDL_GL_DOUBLEBUFFER, "SDL_GL_DOUBLEBUFFER granted = ", ENABLE_DOUBLE_BUFFER},
        {SDL_GL_DEPTH_SIZE, "SDL_GL_DEPTH_SIZE granted = ", DEPTH_BITS},
    };
    const auto report = [](const std::string& label, const std::string& granted, const std::string& requested) {
        record("checkContextAttributes", label + granted + " ( " + requested + " requested )", ErrorHandler::INFORM);
    };
    const auto query = [](SDL_GLattr attribute) {
        int value = ATTRIBUTE_NOT_REPORTED;
        SDL_GL_GetAttribute(attribute, &value);
        return value;
    };

    for(const Check& check : numeric) {
        report(check.label, std::to_string(query(check.attribute)), std::to_string(check.requested));
    }

    std::string profile;
    switch(query(SDL_GL_CONTEXT_PROFILE_MASK)) {
    case SDL_GL_CONTEXT_PROFILE_CORE: profile = "SDL_GL_CONTEXT_PROFILE_CORE"; break;
    case SDL_GL_CONTEXT_PROFILE_COMPATIBILITY: profile = "SDL_GL_CONTEXT_PROFILE_COMPATIBILITY"; break;
    case SDL_GL_CONTEXT_PROFILE_ES: profile = "SDL_GL_CONTEXT_PROFILE_ES"; break;
    default: record("checkContextAttributes", "Bad switch case ( SDL_ContextProfile, default ) !", ErrorHandler::FATAL);
    }
    report("SDL_GL_CONTEXT_PROFILE_MASK granted = ", profile, "SDL_GL_CONTEXT_PROFILE_CORE");
    report("SDL_GL_CONTEXT_MAJOR_VERSION = ", std::to_string(query(SDL_GL_CONTEXT_MAJOR_VERSION)),
           std::to_string(OGL_MAJOR_VERSION));
    report("SDL_GL_CONTEXT_MINOR_VERSION = ", std::to_string(query(SDL_GL_CONTEXT_MINOR_VERSION)),
           std::to_string(OGL_MINOR_VERSION));
}

void WindowManager::registerEventObserver(AbstractGraphicsEngine* engine) {
    eventObservers.clear();
    eventObservers.push_back(engine);
}

void WindowManager::unregisterEventObserver(AbstractGraphicsEngine* engine) {
    eventObservers.erase(std::remove(eventObservers.begin(), eventObservers.end(), engine), eventObservers.end());
}

Uint32 WindowManager::timerCallbackRenderEvent(Uint32 interval, void*) {
    // One waiting render event stands for every tick until it is served.
    if(!g_renderEventPending.exchange(true) && !postUserEvent(RenderEvent)) g_renderEventPending = false;
    return interval;
}

Uint32 WindowManager::timerCallbackBOINCUpdateEvent(Uint32 interval, void*) {
    if(!g_updateEventPending.exchange(true) && !postUserEvent(BOINCUpdateEvent)) g_updateEventPending = false;
    return interval;
}

void WindowManager::eventLoop() {
    if(eventObservers.empty()) {
        record("eventLoop", "no event observer present", ErrorHandler::FATAL);
    }
    AbstractGraphicsEngine* const engine = eventObservers.front();

    // Nothing is drawn while nobody can see the window; BOINC updates go on all the same.
    WindowVisibility visibility(m_Window);
    // The first frame as soon as the scene is built; the timers' rhythm starts after it.
    if(visibility.visible()) drawFrame(engine, *this);

    const Uint32 renderInterval = std::max(static_cast<Uint32>(m_RenderEventInterval), SHORTEST_TIMER_INTERVAL);
    g_renderEventPending = false;
    g_updateEventPending = false;
    SessionWatch session(m_Window);
    SDL_AddTimer(renderInterval, &WindowManager::timerCallbackRenderEvent, nullptr);
    SDL_AddTimer(static_cast<Uint32>(TIMER_DELAY_BOINC), &WindowManager::timerCallbackBOINCUpdateEvent, nullptr);

    SDL_Event event;
    while(true) {
        // Sleep until the next event: the timers wake the loop, so nothing is lost by waiting,
        // and the science application beside us keeps every cycle we do not need.
        if(SDL_WaitEvent(&event) != EVENT_PENDING) continue;

        if(const char* reason = session.endReason(event)) {
            record("eventLoop", reason, ErrorHandler::INFORM);
            if(session.windowDestroyed()) SessionWatch::leaveWithoutCleanup();
            closeDown();
            return;
        }

        // Shown again: redrawn at once, not at the next tick.
        if(visibility.update(event)) drawFrame(engine, *this);

        if(event.type == SDL_USEREVENT && static_cast<Uint32>(event.user.code) == RenderEvent) {
            g_renderEventPending = false;
            if(visibility.visible()) drawFrame(engine, *this);
        } else if(event.type == SDL_USEREVENT && static_cast<Uint32>(event.user.code) == BOINCUpdateEvent) {
            g_updateEventPending = false;
            engine->refreshBOINCInformation();
            // BOINC's redirected standard error, moved aside by its library past its size limit.
            diagnostics_cycle_logs();
            const char* reason = session.periodicEndReason();
            if(reason == nullptr && engine->taskEnded()) {
                reason = "normal exit: the task has ended (its init data and status segment are gone from the slot)";
            }
            if(reason != nullptr) {
                record("eventLoop", reason, ErrorHandler::INFORM);
                closeDown();
                return;
            }
        } else if(m_ScreensaverMode && isUserInput(event)) {
            record("eventLoop", "Exiting on account of user input", ErrorHandler::INFORM);
            closeDown();
            return;
        } else if(event.type == SDL_MOUSEMOTION &&
                  (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(LEFT_MOUSE_BUTTON))) {
            engine->mouseMoveEvent(event.motion.xrel, event.motion.yrel, AbstractGraphicsEngine::MouseButtonLeft);
        } else if(event.type == SDL_MOUSEMOTION &&
                  (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(RIGHT_MOUSE_BUTTON))) {
            engine->mouseMoveEvent(event.motion.xrel, event.motion.yrel, AbstractGraphicsEngine::MouseButtonRight);
        } else if(event.type == SDL_MOUSEWHEEL) {
            engine->mouseWheelEvent(event.wheel.y);
        } else if(event.type == SDL_WINDOWEVENT && event.window.windowID == m_WindowID &&
                  event.window.event == SDL_WINDOWEVENT_RESIZED) {
            m_WindowedWidth = m_CurrentWidth = event.window.data1;
            m_WindowedHeight = m_CurrentHeight = event.window.data2;
            // The window may have been given another size than the one announced.
            SDL_GetWindowSize(m_Window, &m_CurrentWidth, &m_CurrentHeight);
            engine->initialize(m_CurrentWidth, m_CurrentHeight, nullptr);
        } else if(event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
            record("eventLoop", "normal exit on user request", ErrorHandler::INFORM);
            closeDown();
            return;
        } else if(event.type == SDL_KEYDOWN) {
            AbstractGraphicsEngine::KeyBoardKey code;
            if(engineKey(event.key.keysym.sym, code)) engine->keyboardPressEvent(code);
        }
    }
}

void WindowManager::closeDown() {
    // The context is released and deleted while its display is still open: the scene's GL
    // objects are deleted after the loop, and with no context current those calls do nothing,
    // where a context left current on a closed display would be used after it is gone.
    if(m_Context != nullptr) {
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
    }
    SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
    SDL_Quit();
}

void WindowManager::toggleFullscreen() {
    if(m_CurrentScreenMode == WINDOWED) {
        if(SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN) == 0) {
            m_CurrentScreenMode = FULLSCREEN;
            // Full screen, the program is what the volunteer looks at: keep the desktop from blanking.
            SDL_DisableScreenSaver();
        } else {
            record("toggleFullscreen", "Couldn't toggle to fullscreen !", ErrorHandler::WARN);
        }
    } else {
        if(SDL_SetWindowFullscreen(m_Window, WINDOW_PLEASE) == 0) {
            m_CurrentScreenMode = WINDOWED;
            SDL_EnableScreenSaver();
        } else {
            record("toggleFullscreen", "Couldn't toggle to window !", ErrorHandler::WARN);
        }
    }
}

void WindowManager::setScreensaverMode(bool on) { m_ScreensaverMode = on; }

void WindowManager::flushEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    while(SDL_PollEvent(&event) == EVENT_PENDING) {
    }
    g_renderEventPending = false;
    g_updateEventPending = false;
}

void WindowManager::swap() const { SDL_GL_SwapWindow(m_Window); }
