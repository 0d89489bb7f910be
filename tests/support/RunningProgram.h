// The real graphics program running in a BOINC slot directory beside the test, on the current
// DISPLAY (a PrivateDisplay), with a live frame counter (frame_counter.c, preloaded) and the X
// tools to resize it and press Escape. For soak, memory-check and bad-input tests.
//
//   orvtest::PrivateDisplay display;
//   orvtest::ScratchDir slot;
//   orvtest::RunningProgram program(slot.path());
//   ASSERT_TRUE(program.waitForFrames(5, 30.0));
//   program.resize(640, 480);
//   ASSERT_TRUE(program.quit(10.0));      // Escape, then the exit
//   EXPECT_EQ(program.exitCode(), 0);
#pragma once

#include "PrivateDisplay.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvtest {

class RunningProgram {
public:
    // Starts ORV_PROGRAM_PATH with `args` in `slotDir`. `wrapper` goes before the program
    // (e.g. valgrind and its options); `env` as in runProcess.
    explicit RunningProgram(const std::string& slotDir, const std::vector<std::string>& args = {},
                            const std::vector<std::string>& wrapper = {}, const std::vector<std::string>& env = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return m_process->pid(); }
    bool running() { return m_process->running(); }
    // Frames presented so far (buffer swaps that returned).
    unsigned long long frames() const;
    bool waitForFrames(unsigned long long count, double seconds);
    // Waits for `more` frames after the ones presented so far: proof that the event loop went on
    // past whatever was sent to it before, however slowly the machine runs.
    bool waitForMoreFrames(unsigned long long more, double seconds) { return waitForFrames(frames() + more, seconds); }
    // The program's window (0 until it is mapped); waits at most `seconds`.
    unsigned long window(double seconds = 30.0);
    // Resident memory of the process now, in KiB (0 once it has ended).
    long residentKiB() const;
    // Processor time the process has used so far (all its threads), in seconds; -1 once it has ended.
    double cpuSeconds() const;
    // Waits until `condition` holds, with patience measured in the program's own work, not in
    // the wall time that a loaded machine stretches: false only when the program ends first,
    // uses `cpuBudget` seconds of processor time since the call without getting there, or is
    // stuck (no processor time at all for `stallSeconds`). Whatever the machine's load.
    template <typename Condition>
    bool waitWhileWorking(Condition condition, double cpuBudget, double stallSeconds = 120.0);
    // Resizes the window as a window manager would (the X server reports a resize).
    bool resize(int width, int height);
    // Presses and releases `key` (an xdotool key name) with the pointer over the window.
    bool key(const std::string& key);
    // Escape, then waits at most `seconds` for the end.
    bool quit(double seconds);
    bool waitForExit(double seconds) { return m_process->waitForExit(seconds); }
    int exitCode() const { return m_process->exitCode(); }

    // Standard output and error as far as written (standard error until BOINC's diagnostics
    // redirect it), the log file, and BOINC's redirected standard error ("stderrgfx.txt").
    std::string out() const;
    std::string err() const;
    std::string log() const;
    std::string diagnostics() const;

    // The directory the program runs in.
    const std::string& slotDir() const { return m_slotDir; }

    // The environment a sanitized build needs for a preloaded library (empty otherwise).
    static std::vector<std::string> preloadEnvironment(const std::string& library);
    // Path of the frame-counter library, built once per test program.
    static std::string frameCounterLibrary();
    // The environment that makes a program count its frames into `counterFile`, and the count.
    static std::vector<std::string> frameCounterEnvironment(const std::string& counterFile);
    static unsigned long long countedFrames(const std::string& counterFile);

private:
    std::string m_slotDir;
    std::string m_counterFile;
    std::string m_outFile;
    std::string m_errFile;
    unsigned long m_window = 0;
    std::unique_ptr<BackgroundProcess> m_process;
};

template <typename Condition>
bool RunningProgram::waitWhileWorking(Condition condition, double cpuBudget, double stallSeconds) {
    const double startCpu = cpuSeconds();
    double lastCpu = startCpu;
    double lastProgress = monotonicSeconds();
    while(true) {
        if(condition()) return true;
        const double cpu = cpuSeconds();
        if(cpu < 0 || !running()) return condition();
        if(cpu - startCpu > cpuBudget) return condition();
        const double now = monotonicSeconds();
        if(cpu > lastCpu) {
            lastCpu = cpu;
            lastProgress = now;
        } else if(now - lastProgress > stallSeconds) {
            return condition();
        }
        sleepSeconds(0.05);
    }
}

// The science-application simulator in a slot, started with `args` (after --slot-dir and
// --quiet is not given: waits for its "ready" line) and stopped with SIGTERM at the end.
class RunningSimulator {
public:
    RunningSimulator(const std::string& slotDir, const std::vector<std::string>& args, double readySeconds = 20.0);
    ~RunningSimulator();
    RunningSimulator(const RunningSimulator&) = delete;
    RunningSimulator& operator=(const RunningSimulator&) = delete;
    bool ready() const { return m_ready; }
    // Stops it (SIGTERM) and returns its exit code.
    int stop();
    std::string err() const;

private:
    std::string m_outFile;
    std::string m_errFile;
    bool m_ready = false;
    std::unique_ptr<BackgroundProcess> m_process;
};

// Counts the times any process opens the file `name` in `directory` from the object's creation
// on (inotify), or reads it when `events` is IN_ACCESS: how a test sees the program's BOINC
// updates, each of which reads the status segment (and a changed init data file).
class FileOpenCounter {
public:
    FileOpenCounter(const std::string& directory, const std::string& name, std::uint32_t events = 0x20 /* IN_OPEN */);
    ~FileOpenCounter();
    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;
    unsigned long count();

private:
    int m_fd = -1;
    std::string m_name;
    unsigned long m_count = 0;
};

// Processor time the process `pid` has used so far (all its threads), in seconds; -1 once it has
// ended.
double processCpuSeconds(pid_t pid);

// Lines of `text` that contain `needle`.
std::size_t countLines(const std::string& text, const std::string& needle);

} // namespace orvtest
