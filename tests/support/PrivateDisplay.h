// A virtual X server of a test program's own, programs run in the background beside the test,
// and X input and queries (xdotool, xwininfo, xprop) on that server. Parallel test programs
// share no pointer, focus or screen this way: real input sent by one cannot reach another.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvtest {

// An Xvfb on the first free display number (no fixed number, no TCP). The process's DISPLAY
// points at it for the object's life; a death test's child reuses its parent's server.
// `sharedMemory` false: a server of its own without the MIT-SHM extension, as a remote display
// or one in another container is to its clients (a software renderer then sends every frame
// with XPutImage).
class PrivateDisplay {
public:
    explicit PrivateDisplay(int width = 1280, int height = 1024, bool sharedMemory = true);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N"
    const std::string& name() const { return m_name; }
    // More options for the servers started from now on (e.g. "-bs": no backing store); a test
    // program sets them before its tests run.
    static std::vector<std::string>& serverOptions();

private:
    std::string m_name;
    std::string m_previousDisplay;
    std::string m_previousPrivate;
    bool m_hadDisplay = false;
    pid_t m_pid = -1;
};

// A program started in its own process group with standard output and error in files; it is
// killed (the whole group) when the object goes while it still runs.
class BackgroundProcess {
public:
    // `env` as in runProcess: "NAME=value" added, "NAME=" removed.
    BackgroundProcess(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
                      const std::string& outFile, const std::string& errFile);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // Waits at most `seconds` for the end; true when it ended (exitCode() is then valid).
    bool waitForExit(double seconds);
    // Exit status, or 128 + signal number; -1 while running.
    int exitCode() const { return m_exitCode; }
    // SIGTERM to the group, then SIGKILL after `graceSeconds`.
    void stop(double graceSeconds = 2.0);

private:
    pid_t m_pid = -1;
    int m_exitCode = -1;
};

// Output and exit code of an X tool run on the current DISPLAY.
struct ToolResult {
    int exitCode = -1;
    std::string out;
};
ToolResult xtool(const std::vector<std::string>& argv, double timeoutSeconds = 20.0);

// The id of the first mapped window whose WM_CLASS matches `wmClass`, waiting at most `seconds`;
// 0 when none appears.
unsigned long waitForWindow(const std::string& wmClass, double seconds);
// The window's size as the X server reports it.
bool windowSize(unsigned long window, int& width, int& height);

// Polls `condition` every 20 ms for at most `seconds`.
template <typename Condition> bool waitUntil(Condition condition, double seconds);

void sleepSeconds(double seconds);
double monotonicSeconds();

template <typename Condition> bool waitUntil(Condition condition, double seconds) {
    const double end = monotonicSeconds() + seconds;
    while(true) {
        if(condition()) return true;
        if(monotonicSeconds() > end) return false;
        sleepSeconds(0.02);
    }
}

} // namespace orvtest
