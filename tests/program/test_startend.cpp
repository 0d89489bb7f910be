// The start and the end as a volunteer's machine makes them: an end signal at any moment of the
// start, in every mode; a screensaver that starts the program and ends a moment later, before it
// has embedded the window; standard descriptors closed by whoever started the program; a start
// under nohup. Each end is checked for how it came: exit code, no signal, the line of its reason.
#include "RunningProgram.h"
#include "TestSupport.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using orvtest::BackgroundProcess;
using orvtest::countLines;
using orvtest::readFile;
using orvtest::RunningProgram;
using orvtest::ScratchDir;

namespace {

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_display = std::make_unique<orvtest::PrivateDisplay>(); }
    void TearDown() override { m_display.reset(); }

private:
    std::unique_ptr<orvtest::PrivateDisplay> m_display;
};
::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

const char* const kTermLine = "normal exit on SIGTERM (asked to end)";
const char* const kHangupLine = "normal exit on SIGHUP (the terminal or session has ended)";
const char* const kScreensaverEndLine = "normal exit: the screensaver that started the program has ended";

void simulateOnce(const ScratchDir& slot) {
    const orvtest::ProcessResult run = orvtest::runProcess(
        {ORV_SIMULATOR_PATH, "--slot-dir", slot.path(), "--once", "--quiet"}, slot.path(), {}, 30.0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

std::string logOf(const ScratchDir& slot) { return readFile(slot.file("orvss_stderr.txt")); }

// The lines of `log` that end with `text`.
std::size_t linesEndingWith(const std::string& log, const std::string& text) {
    std::size_t count = 0;
    for(const std::string& line : orvtest::splitLines(log))
        if(line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) ++count;
    return count;
}

// True once the process catches `signal` (its handler installed: /proc's SigCgt mask).
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for(std::string line; std::getline(status, line);) {
        if(line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1u;
    }
    return false;
}

// What one early end left: "" for an end as it should be.
std::string howItEnded(int exitCode, const std::string& log) {
    if(exitCode < 0) return "still running";
    if(exitCode > 128) return "ended by signal " + std::to_string(exitCode - 128);
    if(exitCode != 0) return "exit code " + std::to_string(exitCode);
    if(log.find("normal exit on user request") != std::string::npos) return "\"normal exit on user request\"";
    if(linesEndingWith(log, kTermLine) != 1) return "no line naming SIGTERM";
    return "";
}

// ---------------------------------------------------------------------------------------------
// An end signal during the start

struct ModeCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class EarlyEndSignal : public ::testing::TestWithParam<ModeCase> {};

// SIGTERM 20 to 300 ms after the start, spread over the runs, several programs at once. The
// program is signalled once it has a handler of its own (before that, nothing of it runs that
// could take the signal: the dynamic loader); how many runs had to wait for that is a figure.
TEST_P(EarlyEndSignal, EndsEachRunWithTheSignalsLineAndExitCodeZero) {
    const int runs = 24, together = 6;
    struct Run {
        std::unique_ptr<ScratchDir> slot;
        std::unique_ptr<BackgroundProcess> program;
        double started = 0, delay = 0, signalled = 0, ended = 0;
        bool waitedForHandler = false;
    };
    std::vector<Run> all(runs);
    int lost = 0, waited = 0;
    double slowest = 0;
    for(int first = 0; first < runs; first += together) {
        const int last = std::min(runs, first + together);
        for(int i = first; i < last; ++i) {
            all[i].slot = std::make_unique<ScratchDir>();
            simulateOnce(*all[i].slot);
            all[i].delay = 0.020 + 0.280 * i / (runs - 1);
        }
        for(int i = first; i < last; ++i) {
            std::vector<std::string> argv{ORV_PROGRAM_PATH};
            argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
            all[i].program = std::make_unique<BackgroundProcess>(argv, all[i].slot->path(),
                                                                 std::vector<std::string>{"LIBGL_ALWAYS_SOFTWARE=1"},
                                                                 all[i].slot->file("out"), all[i].slot->file("err"));
            all[i].started = orvtest::monotonicSeconds();
        }
        // Signals each at its moment, then waits for every end (a lost signal: 20 s).
        orvtest::waitUntil(
            [&] {
                bool done = true;
                const double now = orvtest::monotonicSeconds();
                for(int i = first; i < last; ++i) {
                    Run& run = all[i];
                    if(run.signalled == 0) {
                        done = false;
                        if(now - run.started < run.delay) continue;
                        if(!catches(run.program->pid(), SIGTERM) && run.program->running()) {
                            run.waitedForHandler = true;
                            continue;
                        }
                        ::kill(run.program->pid(), SIGTERM);
                        run.signalled = now;
                    } else if(run.ended == 0) {
                        if(run.program->running() && now - run.signalled < 20.0) {
                            done = false;
                            continue;
                        }
                        run.ended = now;
                    }
                }
                return done;
            },
            120.0);
        for(int i = first; i < last; ++i) {
            Run& run = all[i];
            const int code = run.program->waitForExit(0.0) ? run.program->exitCode() : -1;
            const std::string log = logOf(*run.slot);
            const std::string why = howItEnded(code, log);
            if(run.waitedForHandler) ++waited;
            if(!why.empty()) {
                ++lost;
                ADD_FAILURE() << "SIGTERM " << static_cast<int>(run.delay * 1000) << " ms after the start: " << why
                              << "\n"
                              << log;
            } else {
                slowest = std::max(slowest, run.ended - run.signalled);
            }
            run.program.reset();
        }
    }
    std::printf("[ figure ] %s: %d of %d runs lost; the slowest end %.2f s after SIGTERM; %d waited for the handler\n",
                GetParam().name, lost, runs, slowest, waited);
}

INSTANTIATE_TEST_SUITE_P(Modes, EarlyEndSignal,
                         ::testing::Values(ModeCase{"Windowed", {}}, ModeCase{"Fullscreen", {"--fullscreen"}},
                                           ModeCase{"Demo", {"--demo"}}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The screensaver that started the program ends before it has embedded the window

struct ScreensaverCase {
    const char* name;
    bool namedBoincscr;     // the parent's executable is named as BOINC's screensaver is
    bool screensaverWindow; // XSCREENSAVER_WINDOW in the environment it hands down
    const char* endsAfter;  // seconds after it started the program
    const char* mark;       // what the INFO line names
};

void PrintTo(const ScreensaverCase& c, std::ostream* out) { *out << c.name; }

// The test adopts the orphaned program (subreaper) to see how it ends.
class ScreensaverParent : public ::testing::TestWithParam<ScreensaverCase> {
protected:
    static void SetUpTestSuite() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
};

TEST_P(ScreensaverParent, EndingAMomentAfterTheStartEndsTheProgram) {
    const ScreensaverCase& c = GetParam();
    ScratchDir slot;
    simulateOnce(slot);
    // A shell under the screensaver's name: the kernel names a process after the file it runs.
    std::string shell = "/bin/sh";
    if(c.namedBoincscr) {
        shell = slot.file("boincscr");
        ASSERT_EQ(::symlink("/bin/sh", shell.c_str()), 0);
    }
    const std::string pidFile = slot.file("program.pid");
    std::vector<std::string> env{"LIBGL_ALWAYS_SOFTWARE=1"};
    env.push_back(c.screensaverWindow ? "XSCREENSAVER_WINDOW=0x200001" : "XSCREENSAVER_WINDOW=");
    // It ends 0.1 to 0.3 s after the program began to run (its exec done and its first handler
    // installed): a parent gone while the loader is still at work leaves nothing to tell it by.
    const char* const script =
        "\"$1\" & echo $! > \"$2\"\n"
        "until [ \"$(readlink /proc/$!/exe)\" = \"$1\" ] && ! grep -q '^SigCgt:[[:space:]]*0*$' /proc/$!/status; do\n"
        "  sleep 0.005\n"
        "done\n"
        "sleep \"$3\"\n";
    BackgroundProcess screensaver({shell, "-c", script, "screensaver", ORV_PROGRAM_PATH, pidFile, c.endsAfter},
                                  slot.path(), env, slot.file("screensaver.out"), slot.file("screensaver.err"));
    ASSERT_TRUE(screensaver.waitForExit(30.0));
    ASSERT_EQ(screensaver.exitCode(), 0);
    const double gone = orvtest::monotonicSeconds();
    const pid_t pid = static_cast<pid_t>(std::stol(readFile(pidFile)));
    int status = 0;
    pid_t reaped = 0;
    // However far its start had come: it ends (60 s is only the point of giving up).
    orvtest::waitUntil([&] { return (reaped = ::waitpid(pid, &status, WNOHANG)) == pid; }, 60.0);
    if(reaped != pid) ::kill(pid, SIGKILL);
    ASSERT_EQ(reaped, pid) << "still running after its screensaver ended\n" << logOf(slot);
    std::printf("[ figure ] %s: the program ended %.2f s after its screensaver\n", c.name,
                orvtest::monotonicSeconds() - gone);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << logOf(slot);
    const std::string log = logOf(slot);
    EXPECT_EQ(linesEndingWith(log, kScreensaverEndLine), 1u) << log;
    EXPECT_EQ(countLines(log, std::string("started by a screensaver (") + c.mark + ")"), 1u) << log;
    EXPECT_EQ(countLines(log, "(a launcher)"), 0u) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreensaverParent,
    ::testing::Values(ScreensaverCase{"Boincscr100ms", true, false, "0.1", "its parent is boincscr"},
                      ScreensaverCase{"Boincscr200ms", true, false, "0.2", "its parent is boincscr"},
                      ScreensaverCase{"Boincscr300ms", true, false, "0.3", "its parent is boincscr"},
                      ScreensaverCase{"ScreensaverWindow150ms", false, true, "0.15", "XSCREENSAVER_WINDOW is set"},
                      ScreensaverCase{"ScreensaverWindow300ms", false, true, "0.3", "XSCREENSAVER_WINDOW is set"}),
    [](const ::testing::TestParamInfo<ScreensaverCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Closed standard descriptors, and a start under nohup

struct DescriptorCase {
    const char* name;
    const char* redirection; // for the shell that starts the program
};

void PrintTo(const DescriptorCase& c, std::ostream* out) { *out << c.name; }

class ClosedDescriptor : public ::testing::TestWithParam<DescriptorCase> {};

// The program runs, draws (past a BOINC update) and ends on SIGTERM with its line.
TEST_P(ClosedDescriptor, TheProgramRunsDrawsAndEndsNormally) {
    ScratchDir slot;
    simulateOnce(slot);
    RunningProgram program(slot.path(), {},
                           {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + GetParam().redirection});
    ASSERT_TRUE(program.waitForFrames(2, 120.0)) << program.log();
    ASSERT_TRUE(program.running());
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    ASSERT_TRUE(program.waitForExit(30.0)) << program.log();
    EXPECT_EQ(program.exitCode(), 0) << program.log();
    EXPECT_EQ(linesEndingWith(program.log(), kTermLine), 1u) << program.log();
    // Nothing of the log went astray into what took the descriptor's place.
    EXPECT_EQ(program.log().find("XIO"), std::string::npos) << program.log();
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedDescriptor,
                         ::testing::Values(DescriptorCase{"Stdin", "<&-"}, DescriptorCase{"Stdout", ">&-"},
                                           DescriptorCase{"Stderr", "2>&-"}, DescriptorCase{"All", "<&- >&- 2>&-"}),
                         [](const ::testing::TestParamInfo<DescriptorCase>& info) {
                             return std::string(info.param.name);
                         });

// Started by nohup: the SIGHUP it ignores stays ignored (the program goes on drawing), and a
// SIGTERM still ends it.
TEST(Nohup, AHangupDoesNotEndTheProgram) {
    ScratchDir slot;
    simulateOnce(slot);
    RunningProgram program(slot.path(), {}, {"/usr/bin/nohup"});
    ASSERT_TRUE(program.waitForFrames(1, 120.0)) << program.log();
    ASSERT_EQ(::kill(program.pid(), SIGHUP), 0);
    // Past the signal: the loop went on for two more frames (the clock's seconds).
    ASSERT_TRUE(program.waitForMoreFrames(2, 60.0)) << program.log();
    EXPECT_TRUE(program.running());
    EXPECT_EQ(linesEndingWith(program.log(), kHangupLine), 0u) << program.log();
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    ASSERT_TRUE(program.waitForExit(30.0)) << program.log();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(linesEndingWith(program.log(), kTermLine), 1u) << program.log();
}

} // namespace
