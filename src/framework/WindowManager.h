// The program's one SDL window with its OpenGL 3.3 core context, the two timers that pace
// rendering and the BOINC data refresh, and the event loop that hands input to the engine.
#pragma once

#include "EventRules.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

class AbstractGraphicsEngine;
class BOINCClientAdapter;
class SessionWatch;
class WindowVisibility;

class WindowManager {
public:
    enum screen_mode { WINDOWED = 0, FULLSCREEN = 1 };

    static const int PREFERRED_SCREEN_WIDTH = 1024;
    static const int PREFERRED_SCREEN_HEIGHT = 768;
    static const int PREFERRED_SCREEN_FRAME_RATE = 20;
    static const int RED_BITS = 8;
    static const int GREEN_BITS = 8;
    static const int BLUE_BITS = 8;
    static const int ALPHA_BITS = 8;
    static const int DEPTH_BITS = 16;
    static const int ENABLE_DOUBLE_BUFFER = 1;
    static const int NUM_MULTISAMPLE_BUFFERS = 1;
    static const int NUM_MULTISAMPLES = 2;
    static const int CONTEXT_PROFILE_TYPE = 1;
    static const int OGL_MAJOR_VERSION = 3;
    static const int OGL_MINOR_VERSION = 3;
    static const int DISPLAY_ZERO = 0;
    static const int EVENT_PENDING = 1;
    static const int WINDOW_PLEASE = 0;
    static const int LEFT_MOUSE_BUTTON = 1;
    static const int MIDDLE_MOUSE_BUTTON = 2;
    static const int RIGHT_MOUSE_BUTTON = 3;
    // SDL_WaitEventTimeout's timeout that waits for the next event however long it takes.
    static const int WAIT_FOR_EVENT = -1;
    static constexpr float TIMER_DELAY_BOINC = 1000.0f;
    static constexpr float MILLISECONDS_PER_SECOND = 1000.0f;

    // The title the window is created with.
    static const std::string m_WindowTitle;

    // The user event codes of the two timers, obtained from SDL by `initialize`.
    static Uint32 RenderEvent;
    static Uint32 BOINCUpdateEvent;

    // No window yet; `boinc` (the engine's adapter, which outlives the window) gives BOINC's
    // preferred size and frame rate at `initialize`.
    explicit WindowManager(BOINCClientAdapter& boinc);
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // On Linux the program draws through X11 only (SDL would fall back to a driver without any
    // window): ends the program (FATAL "no X display: ...") when there is no X display to open. A
    // user's own SDL_VIDEODRIVER is kept as it is. Called before SDL's video subsystem starts.
    static void requireX11Display();

    // Opens the window and its context; BOINC's preferred size and frame rate win where not 0.
    // Needs SDL's video and timer subsystems started.
    bool initialize(int width, int height, int frameRate);

    int windowWidth() const;
    int windowHeight() const;
    // Milliseconds between render events, as chosen by `initialize`.
    float renderEventInterval() const;
    screen_mode currentScreenMode() const;

    void setWindowCaption(const std::string& caption) const;
    // `data` holds a BMP file; the window keeps its default icon when it cannot be decoded.
    void setWindowIcon(const unsigned char* data, int size) const;
    void setWindowIcon(const std::string& path) const;

    // The list holds one engine at most: registering replaces it.
    void registerEventObserver(AbstractGraphicsEngine* engine);
    void unregisterEventObserver(AbstractGraphicsEngine* engine);

    // What the event loop does after one event: wait for the next, draw a frame (when the window
    // can be seen), or end with `reason` as its log line.
    struct LoopStep {
        enum Action { CONTINUE, DRAW, QUIT };
        Action action;
        const char* reason;

        static LoopStep next() { return {CONTINUE, nullptr}; }
        static LoopStep draw() { return {DRAW, nullptr}; }
        static LoopStep quit(const char* why) { return {QUIT, why}; }
    };

    // Runs until the user ends the program; on return the window is gone and SDL is shut down.
    void eventLoop();

    // The BOINC update timer's callback, run on SDL's timer thread: it only posts its event.
    static Uint32 timerCallbackBOINCUpdateEvent(Uint32 interval, void* param);
    // Milliseconds from `wallSeconds` (seconds since the epoch) to the next BOINC update: just
    // after the next whole second, so that the clock the update sets shows each second as it
    // begins, not up to a second late.
    static Uint32 boincUpdateDelay(double wallSeconds);
    // How long after a whole second the update comes, in milliseconds.
    static const Uint32 UPDATE_AFTER_SECOND = 5;

    void toggleFullscreen();
    // In screensaver mode any key press, button press, mouse motion or wheel motion ends the loop,
    // and on Windows the window minimised or hidden (BOINC's screensaver's end).
    void setScreensaverMode(bool on);
    // Discards every event queued so far but the requests to end (SDL_QUIT, an end signal's).
    void flushEvents();
    // Off: no timer brings the once-a-second BOINC update, which then comes only from events
    // that whoever drives the loop pushes (a test that counts the engine's calls: the timer is
    // aligned to the clock's seconds, so where in a second it ran would change the count).
    void setBOINCUpdateTimer(bool on);
    void swap() const;

private:
    void registerEvents();
    bool readDesktopMode();
    // BOINC's preferences (where given) or the arguments: the window's size and frame rate.
    void applyPreferences(int width, int height, int frameRate);
    // Asks the GL driver, before any window of the program's exists, what it is: multisampling
    // where it is no software renderer (where it cannot tell, asked for, and the window's context
    // tells), and llvmpipe's threads (RasterizerThreads).
    void chooseFromTheDriver();
    // With multisampling as chosen, then without (one WARN line); a FATAL line says what is
    // required and what the driver offers when neither gives a context. The window is left hidden.
    void createWindowAndContext();
    // A hidden window and its context with the attributes of this attempt; false when either fails
    // (SDL's error says why; a window that was made stays in m_Window).
    bool tryWindowAndContext();
    // GL_VERSION and GL_RENDERER of a context of any kind, or why there is none; no context is
    // current afterwards.
    static std::string offeredContext();
    // A software renderer's window and context made again without multisampling, where the
    // driver could not be asked before (chooseFromTheDriver).
    void reopenWithoutMultisampling();
    bool initializeGLEW();
    void setContextAttributes() const;
    void checkContextAttributes();
    // Destroys the window and shuts SDL down; the context goes with SDL's display connection.
    void closeDown();

    // The event loop's parts. `handleEvent` holds the order in which every event meets the
    // rules; it returns the reason to end, nullptr to go on.
    const char* handleEvent(const SDL_Event& event);
    LoopStep dispatch(const SDL_Event& event);
    const char* perform(LoopStep step);
    void drawFrame();
    // Hands the window and X events queued so far to m_Visibility, leaving them queued.
    void takeQueuedVisibility();
    void startTimers();
    // One handler per kind of event (EventRules), each saying what the loop does next.
    LoopStep onSessionEvent(const SDL_Event& event);
    LoopStep onVisibilityEvent(const SDL_Event& event);
    LoopStep onRender(const SDL_Event& event);
    LoopStep onBOINCUpdate(const SDL_Event& event);
    LoopStep onScreensaverInput(const SDL_Event& event);
    LoopStep onScreensaverClosed(const SDL_Event& event);
    LoopStep onMouseMotion(const SDL_Event& event);
    LoopStep onMouseWheel(const SDL_Event& event);
    LoopStep onWindowResized(const SDL_Event& event);
    LoopStep onQuitRequest(const SDL_Event& event);
    LoopStep onEscape(const SDL_Event& event);
    LoopStep onMouseButton(const SDL_Event& event);
    LoopStep onKeyPress(const SDL_Event& event);
    LoopStep onWindowExposed(const SDL_Event& event);
    LoopStep onPointerLeft(const SDL_Event& event);
    // Milliseconds until the next frame is due (0: now), or WAIT_FOR_EVENT when none is: a frame
    // asked for, or the moment the engine's picture changes by itself, and never sooner than one
    // frame interval after the last frame; none while nobody can see the window.
    int frameWait() const;

    std::unique_ptr<SDL_DisplayMode> m_Mode;
    SDL_Window* m_Window;
    Uint32 m_WindowID;
    SDL_GLContext m_Context;
    BOINCClientAdapter& m_BoincAdapter;
    float m_RenderEventInterval;
    int m_DesktopWidth;
    int m_DesktopHeight;
    int m_DesktopBitsPerPixel;
    int m_CurrentWidth;
    int m_CurrentHeight;
    int m_WindowedWidth;
    int m_WindowedHeight;
    bool m_ScreensaverMode;
    bool m_Multisampling;
    screen_mode m_CurrentScreenMode;
    std::vector<AbstractGraphicsEngine*> eventObservers;
    // What one run of the event loop works with, made when it starts.
    AbstractGraphicsEngine* m_Engine;
    EventRules m_Rules;
    // Made with the window, before it is first shown.
    std::unique_ptr<WindowVisibility> m_Visibility;
    std::unique_ptr<SessionWatch> m_Session;
    // SDL's ticks at the last frame; and every frame drawn, for the benchmark.
    Uint64 m_LastFrameTicks = 0;
    bool m_DrawEveryFrame = false;
    bool m_BOINCUpdateTimer = true;
    // The screensaver ended us: the process ends right after the end line.
    bool m_LeaveAtOnce = false;
};
