// What ends the program although nobody pressed a key: the end signals (SIGTERM, SIGHUP, SIGINT),
// the process that started it ending (a screensaver, a terminal, the BOINC client), the window it
// was embedded in being destroyed (with ours inside it), and the X connection breaking.
#pragma once

#include "WindowEmbedding.h"

#include <SDL.h>

#include <atomic>
#include <thread>

class SessionWatch {
public:
    // A parent that ends this soon after the program's start was a launcher (a desktop shortcut,
    // setsid, cmd /c start): its end does not end the program.
    static constexpr double LAUNCHER_GRACE_SECONDS = 5.0;

    // Called at start, once SDL's timer subsystem runs: watches the parent for the grace time.
    // A parent that is a screensaver (BOINC's boincscr, or one that handed us XSCREENSAVER_WINDOW)
    // gets none: its end ends the program whenever it comes (said in one INFO line here).
    static void watchLauncher();

    // Takes the end signals from here on, before SDL starts, and tells SDL to leave them alone
    // (SDL would turn them into quit requests, which a flush of the queue may drop): a signal at
    // any moment of the start ends the program. One ignored when the program started (SIGHUP
    // under nohup, SIGINT for a background job) stays ignored. Once only; the watch calls it too.
    static void takeEndSignals();
    // For the start-up, between its long steps, before the loop is there to look: ends the
    // program at once (its line, exit code 0) when an end signal has come or the screensaver that
    // started it has ended.
    static void leaveIfEnded();

    // Takes note of the parent process and installs the signal handlers and, on X11, the
    // handler that ends the program at once when the display connection breaks.
    explicit SessionWatch(SDL_Window* window);
    ~SessionWatch();
    SessionWatch(const SessionWatch&) = delete;
    SessionWatch& operator=(const SessionWatch&) = delete;

    // The log text of a reason to end now, seen in `event` or since the last call; nullptr while
    // all is well. Cheap enough for every event.
    const char* endReason(const SDL_Event& event);
    // The log text of the end signal received so far; nullptr for none.
    static const char* endSignalReason();
    // The same for what is polled (the parent process); for a slow timer, which also has the
    // embedded window follow its parent. A launcher that ended within the grace time is reported
    // once (INFO) and no longer watched.
    const char* periodicEndReason();

    // The code of the event that wakes the loop for an end signal (no other event has it).
    static constexpr Sint32 END_SIGNAL_CODE = -1;
    // Ends the thread that wakes the loop for an end signal; called before SDL's events are shut
    // down (the destructor does it too).
    void stopWaking();

    // True once the end reason was the window destroyed from outside: SDL must not touch it
    // then (destroying it again, or its context, crashes), so the program leaves without
    // shutting SDL down.
    bool windowDestroyed() const;
    // Ends the process with exit code 0 at once, past the atexit handlers (SDL_Quit among them).
    [[noreturn]] static void leaveWithoutCleanup();

private:
    // Waits for an end signal and pushes an event, so that the sleeping loop sees it at once.
    void wakeOnEndSignals();

    std::atomic<bool> m_StopWaking{false};
    std::thread m_Waker;
    unsigned long m_XWindow;
    WindowEmbedding m_Embedding;
    bool m_WindowDestroyed;
    bool m_ParentIgnored;
};
