#include "SessionWatch.h"

#include "ErrorHandler.h"
#include "X11Window.h"

#include <SDL_syswm.h>

#ifdef _WIN32
// windows.h first: the other Windows headers need what it declares.
#include <windows.h>

#include <tlhelp32.h>
#else
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#ifdef ORV_WITH_X11
#include <X11/Xlib.h>
#endif

namespace {

#ifdef _WIN32
// Windows gives an orphan no new parent, and a parent's id may be taken by a new process once it
// has ended: the parent is looked up at start, held open, and asked whether it has ended.
struct ParentProcess {
    HANDLE process = nullptr;  // open while the parent is watched
    bool endedAtStart = false; // it was gone before the program could take hold of it
    bool screensaver = false;  // a screensaver's executable (*.scr, boincscr.exe)
};

// Windows runs a screensaver from its .scr file; BOINC's own graphics program is boincscr.exe.
bool screensaverExecutable(const TCHAR* name) {
    const int length = lstrlen(name);
    return lstrcmpi(name, TEXT("boincscr.exe")) == 0 || (length > 4 && lstrcmpi(name + length - 4, TEXT(".scr")) == 0);
}

ULONGLONG creationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if(!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

ParentProcess findParent() {
    ParentProcess parent;
    const DWORD self = GetCurrentProcessId();
    DWORD parentId = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if(snapshot == INVALID_HANDLE_VALUE) return parent;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for(BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if(entry.th32ProcessID == self) {
            parentId = entry.th32ParentProcessID;
            break;
        }
    }
    for(BOOL more = parentId != 0 && Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if(entry.th32ProcessID == parentId) {
            parent.screensaver = screensaverExecutable(entry.szExeFile);
            break;
        }
    }
    CloseHandle(snapshot);
    // No parent recorded (0), or the system's own process (4): nothing to watch.
    if(parentId == 0 || parentId == 4) return parent;
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId);
    if(process == nullptr) {
        // No such process: the parent has already ended. Refused access (another user's
        // process) tells nothing, and the parent is then not watched.
        parent.endedAtStart = GetLastError() == ERROR_INVALID_PARAMETER;
        return parent;
    }
    // An id taken by a process younger than this one is not the parent's any more.
    const ULONGLONG parentStart = creationTime(process);
    const ULONGLONG ownStart = creationTime(GetCurrentProcess());
    if(parentStart != 0 && ownStart != 0 && parentStart > ownStart) {
        CloseHandle(process);
        parent.endedAtStart = true;
        return parent;
    }
    // Held for the process's life.
    parent.process = process;
    return parent;
}

// Taken before the scene is built: a launcher that ends during the start-up must count as well.
const ParentProcess g_parentAtStart = findParent();
#else
// The parent at the program's start, before the scene is built: a launcher that ends during the
// start-up must count as well.
const pid_t g_parentAtStart = ::getppid();
#endif

// BOINC's screensaver for X11 (Debian's boinc-screensaver) starts the graphics program itself
// and embeds its window once it is mapped; the user may end it before then.
const char* const SCREENSAVER_NAME = "boincscr";

// What shows that the program was started by a screensaver, for the INFO line; nullptr when
// nothing does. Read at the start, while the parent is most likely still there to be asked.
const char* screensaverMark() {
    // xscreensaver hands the window to draw in to the programs it runs (and they to theirs).
    const char* window = std::getenv("XSCREENSAVER_WINDOW");
    if(window != nullptr && *window != '\0') return "XSCREENSAVER_WINDOW is set";
#ifdef _WIN32
    if(g_parentAtStart.screensaver) return "its parent is a screensaver's executable";
#else
    if(g_parentAtStart > 1) {
        std::ifstream comm("/proc/" + std::to_string(g_parentAtStart) + "/comm");
        std::string name;
        if(std::getline(comm, name) && name == SCREENSAVER_NAME) return "its parent is boincscr";
    }
#endif
    return nullptr;
}

const char* const g_screensaverMark = screensaverMark();

// The program's start, as near as a static object comes to it.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

double secondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_programStart).count();
}

// True once the process that started the program has ended.
bool parentEnded() {
#ifdef _WIN32
    return g_parentAtStart.endedAtStart ||
           (g_parentAtStart.process != nullptr && WaitForSingleObject(g_parentAtStart.process, 0) == WAIT_OBJECT_0);
#else
    // Whoever started us has ended when we have been handed to another parent. A start by init
    // itself (parent 1) tells nothing.
    return g_parentAtStart > 1 && ::getppid() != g_parentAtStart;
#endif
}

const char* const SCREENSAVER_ENDED = "normal exit: the screensaver that started the program has ended";

// Set by the launcher watch when the parent ended within the grace time.
std::atomic<bool> g_launcherEndedEarly(false);

// Polls the parent on SDL's timer thread for the grace time, so that an early end is told from a
// late one however long the start-up takes before the event loop can look. A timer rather than a
// thread of our own: SDL_Quit joins it, so nothing outlives the program's end.
Uint32 watchLauncherGrace(Uint32 interval, void*) {
    if(parentEnded()) {
        g_launcherEndedEarly = true;
        return 0;
    }
    return secondsSinceStart() < SessionWatch::LAUNCHER_GRACE_SECONDS ? interval : 0;
}

// The last end signal received; 0 for none. Written only by the handler.
volatile std::sig_atomic_t g_endSignal = 0;

#ifndef _WIN32
// Posted by the handler (sem_post is safe there) for the thread that wakes the loop: the loop
// sleeps until something changes, and an end signal is such a moment.
sem_t g_endSignalPosted;
std::atomic<bool> g_endSignalPostable(false);

void makeEndSignalSemaphore() {
    static std::once_flag made;
    std::call_once(made, [] { g_endSignalPostable = ::sem_init(&g_endSignalPosted, 0, 0) == 0; });
}
#endif

extern "C" void onEndSignal(int signalNumber) {
    g_endSignal = signalNumber;
#ifndef _WIN32
    if(g_endSignalPostable) ::sem_post(&g_endSignalPosted);
#endif
}

#ifndef _WIN32
// `number` to onEndSignal, unless it was ignored when the program started and `keepIgnored`.
void takeSignal(int number, bool keepIgnored) {
    struct sigaction current;
    if(keepIgnored && ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // A signal during the start must not fail the call it interrupts (a read, a connect).
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}
#endif

// The loop sees the flag at its next event: the one the waker pushes at once.
void installEndSignals() {
#ifdef _WIN32
    std::signal(SIGTERM, onEndSignal);
    std::signal(SIGINT, onEndSignal);
#else
    makeEndSignalSemaphore();
    takeSignal(SIGTERM, false);
    // nohup's ignored SIGHUP, and a shell's for the SIGINT of a background job.
    takeSignal(SIGHUP, true);
    takeSignal(SIGINT, true);
#endif
}

#ifdef ORV_WITH_X11
// Xlib calls this when the connection breaks and exits when it returns. exit() would run the
// atexit handlers, and SDL_Quit among them waits for the dead server for ever: log the end and
// leave at once instead.
int onDisplayLost(Display* display) {
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    ErrorHandler::recordFatalAndLeave(
        std::string("SessionWatch::onDisplayLost() : lost the connection to the X display ") +
        (name != nullptr ? name : "(unknown)") + " !");
    return 0;
}

#endif

// The X window id of `window`, 0 when it is not an X11 window.
unsigned long xWindowOf(SDL_Window* window) {
    _XDisplay* display = nullptr;
    unsigned long id = 0;
    if(!X11Window::of(window, display, id)) return 0;
#ifdef ORV_WITH_X11
    XSetIOErrorHandler(onDisplayLost);
#endif
    return id;
}

} // namespace

SessionWatch::SessionWatch(SDL_Window* window)
    : m_XWindow(xWindowOf(window)), m_Embedding(window), m_WindowDestroyed(false), m_ParentIgnored(false) {
#ifndef _WIN32
    makeEndSignalSemaphore();
    if(g_endSignalPostable) m_Waker = std::thread(&SessionWatch::wakeOnEndSignals, this);
#endif
    takeEndSignals();
    // The raw X events tell when our window is destroyed, which SDL does not report.
    if(m_XWindow != 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Nothing else of SDL's is touched here: the loop shuts SDL down before the watch goes.
SessionWatch::~SessionWatch() { stopWaking(); }

void SessionWatch::stopWaking() {
#ifndef _WIN32
    if(!m_Waker.joinable()) return;
    m_StopWaking = true;
    ::sem_post(&g_endSignalPosted);
    m_Waker.join();
#endif
}

void SessionWatch::wakeOnEndSignals() {
#ifndef _WIN32
    for(;;) {
        if(::sem_wait(&g_endSignalPosted) != 0) {
            if(errno == EINTR) continue;
            return;
        }
        if(m_StopWaking) return;
        if(g_endSignal == 0) continue;
        // Any event will do: the loop looks at the end signals before anything else.
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        event.user.code = END_SIGNAL_CODE;
        SDL_PushEvent(&event);
    }
#endif
}

const char* SessionWatch::endSignalReason() {
    switch(g_endSignal) {
    case SIGTERM: return "normal exit on SIGTERM (asked to end)";
#ifdef SIGHUP
    case SIGHUP: return "normal exit on SIGHUP (the terminal or session has ended)";
#endif
    case SIGINT: return "normal exit on SIGINT (interrupted)";
    default: return nullptr;
    }
}

void SessionWatch::takeEndSignals() {
    static bool taken = false;
    if(taken) return;
    taken = true;
    // Read by SDL_Init; SDL would otherwise take SIGTERM and SIGINT itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    installEndSignals();
}

void SessionWatch::leaveIfEnded() {
    const char* reason = endSignalReason();
    if(reason == nullptr && g_screensaverMark != nullptr && parentEnded()) reason = SCREENSAVER_ENDED;
    if(reason == nullptr) return;
    ErrorHandler::record(std::string("SessionWatch::leaveIfEnded() : ") + reason, ErrorHandler::INFORM);
    std::exit(0);
}

const char* SessionWatch::endReason(const SDL_Event& event) {
    if(const char* reason = endSignalReason()) return reason;
    if(m_Embedding.update(event)) {
        m_WindowDestroyed = true;
        return "normal exit: the window it was embedded in has been destroyed (the program that embedded it has "
               "ended)";
    }
#ifdef ORV_WITH_X11
    // A screensaver that embeds our window in its own and ends takes our window with it.
    if(event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if(x.type == DestroyNotify && x.xdestroywindow.window == m_XWindow) {
            m_WindowDestroyed = true;
            return "normal exit: the window has been destroyed (the program that embedded it has ended)";
        }
    }
#else
    (void)event;
#endif
    return nullptr;
}

bool SessionWatch::windowDestroyed() const { return m_WindowDestroyed; }

void SessionWatch::leaveWithoutCleanup() {
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(0);
}

void SessionWatch::watchLauncher() {
    if(g_screensaverMark != nullptr) {
        ErrorHandler::record(std::string("SessionWatch::watchLauncher() : started by a screensaver (") +
                                 g_screensaverMark + "): the program ends when it ends",
                             ErrorHandler::INFORM);
        return;
    }
    const Uint32 pollMilliseconds = 50;
    if(watchLauncherGrace(pollMilliseconds, nullptr) != 0) SDL_AddTimer(pollMilliseconds, watchLauncherGrace, nullptr);
}

const char* SessionWatch::periodicEndReason() {
    m_Embedding.check();
    if(m_ParentIgnored || !parentEnded()) return nullptr;
    if(g_screensaverMark != nullptr) return SCREENSAVER_ENDED;
    if(!g_launcherEndedEarly && secondsSinceStart() >= LAUNCHER_GRACE_SECONDS) {
        return "normal exit: the process that started the program has ended";
    }
    m_ParentIgnored = true;
    ErrorHandler::record(
        "SessionWatch::periodicEndReason() : the process that started the program ended within its "
        "first " +
            std::to_string(static_cast<int>(LAUNCHER_GRACE_SECONDS)) + " s (a launcher): the program goes on",
        ErrorHandler::INFORM);
    return nullptr;
}
