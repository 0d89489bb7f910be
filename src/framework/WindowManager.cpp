#include <GL/glew.h>

#include "WindowManager.h"

#include "AbstractGraphicsEngine.h"
#include "BOINCClientAdapter.h"
#include "DesktopPresence.h"
#include "ErrorHandler.h"
#include "GLDriverProbe.h"
#include "RasterizerThreads.h"
#include "RendererKind.h"
#include "ScreenArea.h"
#include "SessionWatch.h"
#include "WindowCascade.h"
#include "WindowDPI.h"
#include "WindowVisibility.h"
#include "X11ErrorHandler.h"

#include <diagnostics.h>
#include <util.h>

#ifdef ORV_WITH_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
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

// A BOINC preference counts only when positive; 0 means none, and a negative size or
// frame rate would give a useless window or timer.
int preferred(int boincValue, int fallback) { return boincValue > 0 ? boincValue : fallback; }

// The clock the head-up clock shows (std::time's), in seconds.
double wallClockSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// SDL's event filter: the X events of no use to us are not queued (EventRules::keepsSystemEvent).
int keepEvent(void*, SDL_Event* event) {
#ifdef ORV_WITH_X11
    if(event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr && event->syswm.msg->subsystem == SDL_SYSWM_X11)
        return EventRules::keepsSystemEvent(event->syswm.msg->msg.x11.event.type) ? 1 : 0;
#else
    (void)event;
#endif
    return 1;
}

bool postUserEvent(Uint32 code) {
    SDL_Event event;
    SDL_memset(&event, 0, sizeof(event));
    event.type = SDL_USEREVENT;
    event.user.code = static_cast<Sint32>(code);
    event.user.data1 = nullptr;
    event.user.data2 = nullptr;
    return SDL_PushEvent(&event) == 1;
}

// True while a BOINC update event waits in the queue: a slow update (a large init data file, a
// stalled disk) must not let one a second pile up in front of Escape.
std::atomic<bool> g_updateEventPending(false);

// The window and X events looked at before the first frame; a window just shown has a few.
const int QUEUED_VISIBILITY_EVENTS = 64;

// The quit requests a flush keeps; more than a few are one all the same.
const int KEPT_QUIT_REQUESTS = 4;

// m_LastFrameTicks before the first frame: the frame rate's limit counts from no frame then.
const Uint64 NO_FRAME_YET = ~static_cast<Uint64>(0);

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
    // '+' is the shifted '=' on many layouts: both zoom in, as the keypad's does.
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: code = Engine::KeyPlus; return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: code = Engine::KeyMinus; return true;
    case SDLK_LEFT: code = Engine::KeyLeft; return true;
    case SDLK_RIGHT: code = Engine::KeyRight; return true;
    case SDLK_UP: code = Engine::KeyUp; return true;
    case SDLK_DOWN: code = Engine::KeyDown; return true;
    case SDLK_PAGEUP: code = Engine::KeyPageUp; return true;
    case SDLK_PAGEDOWN: code = Engine::KeyPageDown; return true;
    case SDLK_HOME: code = Engine::KeyHome; return true;
    case SDLK_0: code = Engine::Key0; return true;
    default: return false; // Return, the other digits, keypad 7 and 9, ...
    }
}

void record(const std::string& operation, const std::string& text, ErrorHandler::message_type type) {
    ErrorHandler::record("WindowManager::" + operation + "() : " + text, type);
}

void recordNoMultisampling(const std::string& renderer) {
    record("initialize",
           "software renderer " + renderer +
               " : no multisampling, which would cost most of each frame (the scene smooths its own edges)",
           ErrorHandler::INFORM);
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

WindowManager::WindowManager(BOINCClientAdapter& boinc)
    : m_Mode(nullptr), m_Window(nullptr), m_WindowID(0), m_Context(nullptr), m_BoincAdapter(boinc),
      m_RenderEventInterval(0.0f), m_DesktopWidth(0), m_DesktopHeight(0), m_DesktopBitsPerPixel(0), m_CurrentWidth(0),
      m_CurrentHeight(0), m_WindowedWidth(0), m_WindowedHeight(0), m_ScreensaverMode(true), m_Multisampling(true),
      m_CurrentScreenMode(WINDOWED), m_Engine(nullptr), m_Rules(0, 0, 0) {}

WindowManager::~WindowManager() {
    DesktopPresence::destroyWindow(m_Window);
    if(m_Context != nullptr) SDL_GL_DeleteContext(m_Context);
}

void WindowManager::requireX11Display() {
#if defined(ORV_WITH_X11) && defined(__linux__)
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if(chosen != nullptr && *chosen != '\0') return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    const char* name = std::getenv("DISPLAY");
    if(name == nullptr || *name == '\0') {
        record("requireX11Display", "no X display: DISPLAY is not set", ErrorHandler::FATAL);
    }
    Display* display = XOpenDisplay(name);
    if(display == nullptr) {
        record("requireX11Display",
               std::string("no X display: DISPLAY=") + name + " names no X server that can be opened",
               ErrorHandler::FATAL);
    }
    XCloseDisplay(display);
#endif
}

bool WindowManager::initialize(int width, int height, int frameRate) {
    // Before the window exists: setting a filter empties SDL's queue.
    SDL_SetEventFilter(&keepEvent, nullptr);
    registerEvents();
    if(!readDesktopMode()) return false;
    applyPreferences(width, height, frameRate);
    chooseFromTheDriver();
    createWindowAndContext();
    // SDL keeps the desktop from blanking while a window is open; a volunteer who leaves the
    // graphics window open expects the screen to blank and lock as usual.
    SDL_EnableScreenSaver();
    record("initialize", "Video driver reports GL_VERSION = " + ErrorHandler::convertGLstring(glGetString(GL_VERSION)),
           ErrorHandler::INFORM);
    initializeGLEW();
    checkContextAttributes();
    if(m_Multisampling && RendererKind::currentIsSoftware()) reopenWithoutMultisampling();
    DesktopPresence::answerForegroundRequests(m_Window);
    // Shown only now, its visibility watched and its place chosen: a window covered before the
    // event loop starts is known to be covered from its first frame on.
    m_Visibility = std::make_unique<WindowVisibility>(m_Window);
    WindowDPI::follow(m_Window);
    ScreenArea::centre(m_Window);
    WindowCascade::place(m_Window);
    SDL_ShowWindow(m_Window);
    m_Visibility->refresh();
    return true;
}

void WindowManager::registerEvents() {
    m_Mode.reset(new(std::nothrow) SDL_DisplayMode());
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
}

bool WindowManager::readDesktopMode() {
    if(SDL_GetDesktopDisplayMode(DISPLAY_ZERO, m_Mode.get()) != 0) {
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
    return true;
}

void WindowManager::applyPreferences(int width, int height, int frameRate) {
    m_BoincAdapter.initialize();
    const int boincWidth = m_BoincAdapter.graphicsWindowWidth();
    const int boincHeight = m_BoincAdapter.graphicsWindowHeight();
    const int boincFrameRate = m_BoincAdapter.graphicsFrameRate();
    record("initialize", "BOINC preferred width = " + std::to_string(boincWidth), ErrorHandler::INFORM);
    record("initialize", "BOINC preferred height = " + std::to_string(boincHeight), ErrorHandler::INFORM);
    record("initialize", "BOINC preferred frame rate = " + std::to_string(boincFrameRate), ErrorHandler::INFORM);
    record("initialize", "requested width = " + std::to_string(width), ErrorHandler::INFORM);
    record("initialize", "requested height = " + std::to_string(height), ErrorHandler::INFORM);
    record("initialize", "requested frame rate = " + std::to_string(frameRate), ErrorHandler::INFORM);

    // Within the usable area: a panel or a bar takes part of the display.
    const SDL_Rect usable = ScreenArea::usable(nullptr);
    m_WindowedWidth = clampedSide(preferred(boincWidth, width), usable.w > 0 ? usable.w : m_DesktopWidth, "width");
    m_WindowedHeight = clampedSide(preferred(boincHeight, height), usable.h > 0 ? usable.h : m_DesktopHeight, "height");
    m_RenderEventInterval = MILLISECONDS_PER_SECOND / static_cast<float>(preferred(boincFrameRate, frameRate));
    m_CurrentWidth = m_WindowedWidth;
    m_CurrentHeight = m_WindowedHeight;
}

void WindowManager::chooseFromTheDriver() {
    RasterizerThreads::choose();
    const std::string renderer = GLDriverProbe::renderer();
    RasterizerThreads::settle(renderer);
    // Not known: multisampling asked for, and the window's own context tells (see initialize).
    m_Multisampling = renderer.empty() || !RendererKind::isSoftware(renderer);
    if(!m_Multisampling) recordNoMultisampling(renderer);
}

void WindowManager::createWindowAndContext() {
    if(tryWindowAndContext()) return;
    if(m_Multisampling) {
        record("initialize",
               std::string("no window and context with multisampling (") + SDL_GetError() +
                   "), trying again without multisampling",
               ErrorHandler::WARN);
        m_Multisampling = false;
        if(tryWindowAndContext()) return;
    }
    if(m_Window == nullptr) {
        record("initialise", std::string("Couldn't obtain window !!\n") + SDL_GetError() + "\n", ErrorHandler::FATAL);
    }
    const std::string reason = SDL_GetError();
    DesktopPresence::destroyWindow(m_Window);
    m_Window = nullptr;
    record("initialise",
           "Couldn't obtain context !! OpenGL " + std::to_string(OGL_MAJOR_VERSION) + "." +
               std::to_string(OGL_MINOR_VERSION) + " core profile is required (" + reason + "); the driver offers " +
               offeredContext(),
           ErrorHandler::FATAL);
}

void WindowManager::reopenWithoutMultisampling() {
    recordNoMultisampling(ErrorHandler::convertGLstring(glGetString(GL_RENDERER)));
    SDL_GL_MakeCurrent(m_Window, nullptr);
    SDL_GL_DeleteContext(m_Context);
    m_Context = nullptr;
    m_Multisampling = false;
    // Should the driver refuse that after all, the multisampled window again.
    if(!tryWindowAndContext()) {
        m_Multisampling = true;
        createWindowAndContext();
    }
    checkContextAttributes();
}

bool WindowManager::tryWindowAndContext() {
    DesktopPresence::destroyWindow(m_Window);
    m_Window = nullptr;
    setContextAttributes();
    m_Window = DesktopPresence::createWindow(m_WindowTitle, m_WindowedWidth, m_WindowedHeight,
                                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if(m_Window == nullptr) return false;
    X11ErrorHandler::install(m_Window);
    m_WindowID = SDL_GetWindowID(m_Window);
    m_CurrentScreenMode = WINDOWED;
    m_Context = SDL_GL_CreateContext(m_Window);
    return m_Context != nullptr;
}

std::string WindowManager::offeredContext() {
    SDL_GL_ResetAttributes();
    SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = probe != nullptr ? SDL_GL_CreateContext(probe) : nullptr;
    if(context == nullptr) {
        const std::string reason = SDL_GetError();
        if(probe != nullptr) SDL_DestroyWindow(probe);
        return "no OpenGL context of any kind (" + reason + ")";
    }
    const std::string offered = "GL_VERSION = " + ErrorHandler::convertGLstring(glGetString(GL_VERSION)) +
                                ", GL_RENDERER = " + ErrorHandler::convertGLstring(glGetString(GL_RENDERER));
    SDL_GL_MakeCurrent(probe, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(probe);
    return offered;
}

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

void WindowManager::setContextAttributes() const {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, m_Multisampling ? NUM_MULTISAMPLE_BUFFERS : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, m_Multisampling ? NUM_MULTISAMPLES : 0);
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
    const int buffers = m_Multisampling ? NUM_MULTISAMPLE_BUFFERS : 0;
    const int samples = m_Multisampling ? NUM_MULTISAMPLES : 0;
    const Check numeric[] = {
        {SDL_GL_MULTISAMPLEBUFFERS, "SDL_GL_MULTISAMPLEBUFFERS granted = ", buffers},
        {SDL_GL_MULTISAMPLESAMPLES, "SDL_GL_MULTISAMPLESAMPLES granted = ", samples},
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
    for(const Check& check : numeric) {
        int value = ATTRIBUTE_NOT_REPORTED;
        SDL_GL_GetAttribute(check.attribute, &value);
        report(check.label, std::to_string(value), std::to_string(check.requested));
    }
    // SDL answers the profile and version from the request: they are read from the context.
    GLint major = ATTRIBUTE_NOT_REPORTED, minor = ATTRIBUTE_NOT_REPORTED, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    const std::string profile = (mask & GL_CONTEXT_CORE_PROFILE_BIT) ? "SDL_GL_CONTEXT_PROFILE_CORE"
                                : (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT)
                                    ? "SDL_GL_CONTEXT_PROFILE_COMPATIBILITY"
                                    : "none (mask " + std::to_string(mask) + ")";
    report("SDL_GL_CONTEXT_PROFILE_MASK granted = ", profile, "SDL_GL_CONTEXT_PROFILE_CORE");
    report("SDL_GL_CONTEXT_MAJOR_VERSION = ", std::to_string(major), std::to_string(OGL_MAJOR_VERSION));
    report("SDL_GL_CONTEXT_MINOR_VERSION = ", std::to_string(minor), std::to_string(OGL_MINOR_VERSION));
}

void WindowManager::registerEventObserver(AbstractGraphicsEngine* engine) {
    eventObservers.clear();
    eventObservers.push_back(engine);
}

void WindowManager::unregisterEventObserver(AbstractGraphicsEngine* engine) {
    eventObservers.erase(std::remove(eventObservers.begin(), eventObservers.end(), engine), eventObservers.end());
}

Uint32 WindowManager::timerCallbackBOINCUpdateEvent(Uint32, void*) {
    if(!g_updateEventPending.exchange(true) && !postUserEvent(BOINCUpdateEvent)) g_updateEventPending = false;
    return boincUpdateDelay(wallClockSeconds());
}

Uint32 WindowManager::boincUpdateDelay(double wallSeconds) {
    const double intoSecond = wallSeconds - std::floor(wallSeconds);
    const double toNext = std::ceil((1.0 - intoSecond) * MILLISECONDS_PER_SECOND);
    return static_cast<Uint32>(std::min<double>(toNext, TIMER_DELAY_BOINC)) + UPDATE_AFTER_SECOND;
}

void WindowManager::eventLoop() {
    if(eventObservers.empty()) {
        record("eventLoop", "no event observer present", ErrorHandler::FATAL);
    }
    m_Engine = eventObservers.front();
    m_Rules = EventRules(RenderEvent, BOINCUpdateEvent, m_WindowID);

    // Nothing is drawn while nobody can see the window (m_Visibility has watched it since before
    // it was first shown); BOINC updates go on all the same. The first frame comes as soon as the
    // scene is built, unless what is queued already says the window is covered.
    // Read by the benchmark alone (tools/bench/redraw.sh), to measure what drawing every frame costs.
    m_DrawEveryFrame = SDL_getenv("ORV_BENCH_DRAW_EVERY_FRAME") != nullptr;
    m_LastFrameTicks = NO_FRAME_YET;
    // The watch first: an end signal that came during the start (the program took them before SDL
    // started; where SDL took them first, the watch's handlers replace SDL's) wakes the loop.
    m_Session = std::make_unique<SessionWatch>(m_Window);
    takeQueuedVisibility();
    perform(LoopStep::draw());
    if(frameWait() == 0) drawFrame();
    startTimers();

    const char* reason = nullptr;
    SDL_Event event;
    while(reason == nullptr) {
        // Sleep until the next event or the next frame that is due: a frame is drawn only when
        // its picture changes, so the science application beside us keeps every cycle we do not
        // need. The BOINC timer wakes the loop every second (the session watch's polled checks among
        // its work); an end signal wakes it itself.
        if(SDL_WaitEventTimeout(&event, frameWait()) == EVENT_PENDING) {
            reason = handleEvent(event);
            // The rest of the queue before the next frame: no frame for a state that an event
            // already waiting (a quit, a key) changes or ends.
            while(reason == nullptr && SDL_PollEvent(&event) == EVENT_PENDING) reason = handleEvent(event);
        }
        if(reason == nullptr && frameWait() == 0) drawFrame();
    }

    // The one way out of the loop.
    record("eventLoop", reason, ErrorHandler::INFORM);
    if(m_Session->windowDestroyed()) SessionWatch::leaveWithoutCleanup();
    if(m_LeaveAtOnce) {
        DesktopPresence::restoreCursor();
        SessionWatch::leaveWithoutCleanup();
    }
    m_Session->stopWaking();
    closeDown();
    m_Session.reset();
    m_Visibility.reset();
}

void WindowManager::takeQueuedVisibility() {
    SDL_PumpEvents();
    // Looked at, not taken: the loop sees these events again (and they change nothing then).
    SDL_Event events[QUEUED_VISIBILITY_EVENTS];
    const int count = SDL_PeepEvents(events, QUEUED_VISIBILITY_EVENTS, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_SYSWMEVENT);
    for(int i = 0; i < count; ++i) m_Visibility->preview(events[i]);
}

void WindowManager::startTimers() {
    g_updateEventPending = false;
    if(!m_BOINCUpdateTimer) return;
    SDL_AddTimer(boincUpdateDelay(wallClockSeconds()), &WindowManager::timerCallbackBOINCUpdateEvent, nullptr);
}

int WindowManager::frameWait() const {
    // Nobody sees the window: nothing to draw until it is shown (an event) again.
    if(!m_Visibility->visible()) return WAIT_FOR_EVENT;
    double due = 0.0; // seconds from now
    if(!m_DrawEveryFrame && !m_Engine->frameRequested()) {
        const double now = dtime();
        const double next = m_Engine->nextChangeTime(now);
        if(std::isinf(next)) return WAIT_FOR_EVENT;
        due = next - now;
    }
    // The frame rate is the upper limit: never sooner than one interval after the last frame (the
    // first one has none before it).
    if(m_LastFrameTicks != NO_FRAME_YET) {
        const double sinceFrame = static_cast<double>(SDL_GetTicks64() - m_LastFrameTicks) / MILLISECONDS_PER_SECOND;
        due = std::max(due, m_RenderEventInterval / MILLISECONDS_PER_SECOND - sinceFrame);
    }
    return due <= 0.0 ? 0 : static_cast<int>(std::ceil(due * MILLISECONDS_PER_SECOND));
}

// Every event meets the rules in this order: what ends the session (any event may carry it),
// then the window shown again (redrawn at once, not at the next tick), then the handler of its
// kind (EventRules says which, the screensaver rule before any input).
const char* WindowManager::handleEvent(const SDL_Event& event) {
    const LoopStep ending = onSessionEvent(event);
    if(ending.action == LoopStep::QUIT) return ending.reason;
    perform(onVisibilityEvent(event));
    return perform(dispatch(event));
}

WindowManager::LoopStep WindowManager::dispatch(const SDL_Event& event) {
    // No default: a kind without its handler is a compiler warning.
    switch(m_Rules.kind(event, m_ScreensaverMode)) {
    case EventRules::RENDER: return onRender(event);
    case EventRules::BOINC_UPDATE: return onBOINCUpdate(event);
    case EventRules::SCREENSAVER_INPUT: return onScreensaverInput(event);
    case EventRules::SCREENSAVER_CLOSED: return onScreensaverClosed(event);
    case EventRules::MOUSE_MOTION: return onMouseMotion(event);
    case EventRules::MOUSE_WHEEL: return onMouseWheel(event);
    case EventRules::MOUSE_BUTTON: return onMouseButton(event);
    case EventRules::WINDOW_RESIZED: return onWindowResized(event);
    case EventRules::QUIT_REQUEST: return onQuitRequest(event);
    case EventRules::ESCAPE_KEY: return onEscape(event);
    case EventRules::KEY_PRESS: return onKeyPress(event);
    case EventRules::WINDOW_EXPOSED: return onWindowExposed(event);
    case EventRules::POINTER_LEFT: return onPointerLeft(event);
    case EventRules::IGNORED: break;
    }
    return LoopStep::next();
}

const char* WindowManager::perform(LoopStep step) {
    // Drawn when it is due (frameWait), at most at the frame rate.
    if(step.action == LoopStep::DRAW) m_Engine->requestFrame();
    return step.action == LoopStep::QUIT ? step.reason : nullptr;
}

// One frame: the engine draws, the buffers swap.
void WindowManager::drawFrame() {
    m_Engine->takeFrameRequest();
    m_LastFrameTicks = SDL_GetTicks64();
    m_Engine->render(dtime());
    swap();
}

WindowManager::LoopStep WindowManager::onSessionEvent(const SDL_Event& event) {
    const char* reason = m_Session->endReason(event);
    return reason != nullptr ? LoopStep::quit(reason) : LoopStep::next();
}

WindowManager::LoopStep WindowManager::onVisibilityEvent(const SDL_Event& event) {
    return m_Visibility->update(event) ? LoopStep::draw() : LoopStep::next();
}

WindowManager::LoopStep WindowManager::onRender(const SDL_Event&) { return LoopStep::draw(); }

// The X server dropped what was covered (no backing store): the picture is drawn again.
WindowManager::LoopStep WindowManager::onWindowExposed(const SDL_Event&) { return LoopStep::draw(); }

WindowManager::LoopStep WindowManager::onBOINCUpdate(const SDL_Event&) {
    g_updateEventPending = false;
    m_Engine->refreshBOINCInformation();
    // BOINC's redirected standard error, moved aside by its library past its size limit.
    diagnostics_cycle_logs();
    if(const char* reason = m_Session->periodicEndReason()) return LoopStep::quit(reason);
    if(m_Engine->taskEnded()) {
        // The client empties the slot: a line in the log file would make it there again.
        ErrorHandler::useStandardErrorOnly();
        return LoopStep::quit(
            "normal exit: the task has ended (its init data and status segment are gone from the slot)");
    }
    return LoopStep::next();
}

WindowManager::LoopStep WindowManager::onScreensaverInput(const SDL_Event&) {
    return LoopStep::quit("Exiting on account of user input");
}

// BOINC's Windows screensaver closes its graphics with CloseWindow (a minimise) and kills the
// process a second later: ending at once keeps the end and its line ours. Without taking the
// window and SDL down, which the system does at the process's end: that alone may take longer
// than the second (a window unmapped under X waits for the window manager, up to 2 s in Wine).
WindowManager::LoopStep WindowManager::onScreensaverClosed(const SDL_Event&) {
    m_LeaveAtOnce = true;
    return LoopStep::quit("normal exit: the window has been minimised or hidden (the screensaver has ended)");
}

// A drag with the left button held (the right one as well or not), or the right one alone: the
// buttons the event says were held when the motion was made. SDL's present state may already
// hold a later press or release (a fast drag is taken in at once on a loaded machine).
WindowManager::LoopStep WindowManager::onMouseMotion(const SDL_Event& event) {
    // The scene asks for a frame itself where the pointer's place shows (names near it).
    m_Engine->pointerEvent(event.motion.x, event.motion.y, true);
    const Uint32 buttons = event.motion.state;
    if(buttons & SDL_BUTTON(LEFT_MOUSE_BUTTON)) {
        m_Engine->mouseMoveEvent(event.motion.xrel, event.motion.yrel, AbstractGraphicsEngine::MouseButtonLeft);
    } else if(buttons & SDL_BUTTON(RIGHT_MOUSE_BUTTON)) {
        m_Engine->mouseMoveEvent(event.motion.xrel, event.motion.yrel, AbstractGraphicsEngine::MouseButtonRight);
    } else {
        return LoopStep::next();
    }
    return LoopStep::draw();
}

WindowManager::LoopStep WindowManager::onPointerLeft(const SDL_Event&) {
    m_Engine->pointerEvent(-1, -1, false);
    return LoopStep::next();
}

// The engine hears the left and right buttons' presses and releases where they were made; it
// asks for a frame itself when what it shows changes (a card pinned or dropped).
WindowManager::LoopStep WindowManager::onMouseButton(const SDL_Event& event) {
    AbstractGraphicsEngine::MouseButton button;
    if(event.button.button == SDL_BUTTON_LEFT) {
        button = AbstractGraphicsEngine::MouseButtonLeft;
    } else if(event.button.button == SDL_BUTTON_RIGHT) {
        button = AbstractGraphicsEngine::MouseButtonRight;
    } else {
        return LoopStep::next();
    }
    if(event.type == SDL_MOUSEBUTTONDOWN) {
        m_Engine->mouseButtonEvent(event.button.x, event.button.y, button);
    } else {
        m_Engine->mouseButtonReleased(event.button.x, event.button.y, button);
    }
    return LoopStep::next();
}

WindowManager::LoopStep WindowManager::onMouseWheel(const SDL_Event& event) {
    m_Engine->mouseWheelEvent(event.wheel.y);
    return LoopStep::draw();
}

WindowManager::LoopStep WindowManager::onWindowResized(const SDL_Event& event) {
    m_WindowedWidth = m_CurrentWidth = event.window.data1;
    m_WindowedHeight = m_CurrentHeight = event.window.data2;
    // The window may have been given another size than the one announced.
    SDL_GetWindowSize(m_Window, &m_CurrentWidth, &m_CurrentHeight);
    // The scene keeps its fonts, layers, zoom, turn and roll: it only takes the new size.
    m_Engine->resize(m_CurrentWidth, m_CurrentHeight);
    return LoopStep::draw();
}

WindowManager::LoopStep WindowManager::onQuitRequest(const SDL_Event&) {
    return LoopStep::quit("normal exit on user request");
}

WindowManager::LoopStep WindowManager::onEscape(const SDL_Event& event) {
    // Escape closes an open dialog first, as everywhere; with none open it ends the program.
    if(m_Engine->dismissOverlay()) return LoopStep::draw();
    return onQuitRequest(event);
}

WindowManager::LoopStep WindowManager::onKeyPress(const SDL_Event& event) {
    AbstractGraphicsEngine::KeyBoardKey code;
    if(!engineKey(event.key.keysym.sym, code)) return LoopStep::next();
    m_Engine->keyboardPressEvent(code);
    return LoopStep::draw();
}

void WindowManager::closeDown() {
    DesktopPresence::restoreCursor();
    // The context is released and deleted while its display is still open: the scene's GL
    // objects are deleted after the loop, and with no context current those calls do nothing,
    // where a context left current on a closed display would be used after it is gone.
    if(m_Context != nullptr) {
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
    }
    DesktopPresence::destroyWindow(m_Window);
    m_Window = nullptr;
    SDL_SetEventFilter(nullptr, nullptr);
    SDL_Quit();
}

void WindowManager::toggleFullscreen() {
    if(m_CurrentScreenMode == WINDOWED) {
        DesktopPresence::presentFullscreen(m_Window, m_ScreensaverMode);
        // The desktop's own mode: the screen's mode is never changed (a program killed in another
        // mode would leave the screen in it).
        if(SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
            m_CurrentScreenMode = FULLSCREEN;
            if(ScreenArea::coverDisplay(m_Window)) {
                record("toggleFullscreen", "no window manager: the window covers the display itself",
                       ErrorHandler::INFORM);
            }
            // Full screen, the program is what the volunteer looks at: keep the desktop from blanking.
            SDL_DisableScreenSaver();
        } else {
            DesktopPresence::restoreCursor();
            record("toggleFullscreen", "Couldn't toggle to fullscreen !", ErrorHandler::WARN);
        }
    } else {
        if(SDL_SetWindowFullscreen(m_Window, WINDOW_PLEASE) == 0) {
            m_CurrentScreenMode = WINDOWED;
            SDL_EnableScreenSaver();
            DesktopPresence::restoreCursor();
        } else {
            record("toggleFullscreen", "Couldn't toggle to window !", ErrorHandler::WARN);
        }
    }
}

void WindowManager::setScreensaverMode(bool on) { m_ScreensaverMode = on; }

void WindowManager::setBOINCUpdateTimer(bool on) { m_BOINCUpdateTimer = on; }

void WindowManager::flushEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    SDL_Event kept[KEPT_QUIT_REQUESTS];
    int keptCount = 0;
    // What they say about the window's visibility is kept, and so is a request to end (the window
    // closed, an end signal's wake-up): the loop must still see it.
    while(SDL_PollEvent(&event) == EVENT_PENDING) {
        if(m_Visibility) m_Visibility->update(event);
        const bool quit =
            event.type == SDL_QUIT || (event.type == SDL_USEREVENT && event.user.code == SessionWatch::END_SIGNAL_CODE);
        if(quit && keptCount < KEPT_QUIT_REQUESTS) kept[keptCount++] = event;
    }
    for(int i = 0; i < keptCount; ++i) SDL_PushEvent(&kept[i]);
    g_updateEventPending = false;
}

void WindowManager::swap() const { SDL_GL_SwapWindow(m_Window); }
