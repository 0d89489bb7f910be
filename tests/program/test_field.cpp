// The program in the field: it ends when it should (end signals, its launcher or the window it
// was embedded in gone, the X server gone, the task ended), follows a status segment that is
// replaced, shrunk or removed, keeps its logs bounded and stays responsive with huge init data.
#include "RunningProgram.h"
#include "TestSupport.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using orvtest::countLines;
using orvtest::readFile;
using orvtest::RunningProgram;
using orvtest::RunningSimulator;
using orvtest::ScratchDir;
using orvtest::writeFile;

namespace {

// Registered once for the whole test binary: googletest calls SetUp before the first test and
// TearDown after the last, so the tests below share one display. DisplayLost starts a second
// server of its own, because it has to kill it.
class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_display = std::make_unique<orvtest::PrivateDisplay>(); }
    void TearDown() override { m_display.reset(); }

private:
    // Filled in SetUp, because the environment object itself is built during static
    // initialisation, before main has run.
    std::unique_ptr<orvtest::PrivateDisplay> m_display;
};
::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

// Also the segment's file name inside the slot directory: the tests truncate, remove and chmod it
// by path. The expected log lines below spell the same name out.
const char* const kSegment = "boinc_OrvantaHS_0";
const char* const kIncompatible = "Incompatible shared memory data encountered!";

// Runs the simulator to its end, so the slot's files are in place and nothing is updating them
// when the test goes on. It returns void because ASSERT_EQ can only be used in such a function.
void simulateOnce(const ScratchDir& slot, std::vector<std::string> options = {}) {
    std::vector<std::string> argv{ORV_SIMULATOR_PATH, "--slot-dir", slot.path(), "--once", "--quiet"};
    argv.insert(argv.end(), options.begin(), options.end());
    const orvtest::ProcessResult run = orvtest::runProcess(argv, slot.path(), {}, 30.0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// Searches the whole log at every poll, so a line written before the call also satisfies it. Wait
// only for a text that the steps before could not have produced.
bool waitForLog(RunningProgram& program, const std::string& text, double seconds) {
    return orvtest::waitUntil([&] { return program.log().find(text) != std::string::npos; }, seconds);
}

// Ended: no such process, or a zombie that its new parent has not reaped yet.
bool processGone(pid_t pid) {
    // Signal 0 delivers nothing; kill only checks whether the process can be signalled. A zombie
    // still passes this check, hence the look at its state below.
    if(::kill(pid, 0) != 0) return true;
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The stat line reads "pid (name) state ...", and the name may itself contain parentheses. In
    // "42 (a) b) Z 1" the last ')' is the one after b, and the state letter stands two characters
    // further on.
    const std::size_t close = stat.rfind(')');
    // A text without ')' counts as ended, since the process can vanish between the two checks.
    // That test comes first, so npos never enters the index arithmetic.
    return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
}

// ---------------------------------------------------------------------------------------------
// End signals

struct SignalCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    int signal;
    // The text after the fixed "INFO : WindowManager::eventLoop() : " prefix; it must match to the
    // end of the line.
    const char* line;
};

class EndSignal : public ::testing::TestWithParam<SignalCase> {};

// The first frame is awaited before the signal goes out, so the signal meets a program that is
// already drawing and not one still starting up.
TEST_P(EndSignal, EndsNormallyWithItsOwnLine) {
    const SignalCase& c = GetParam();
    ScratchDir slot;
    simulateOnce(slot);
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();
    ASSERT_EQ(::kill(program.pid(), c.signal), 0);
    ASSERT_TRUE(program.waitForExit(10.0)) << program.log();
    // A process killed by the signal's default action would not report a normal exit with code 0,
    // so this shows that the program handled the signal itself.
    EXPECT_EQ(program.exitCode(), 0) << program.err();
    // Compares the last line and not just any line: nothing may be logged after the reason for the
    // exit.
    EXPECT_EQ(orvtest::splitLines(program.log()).back(), std::string("INFO : WindowManager::eventLoop() : ") + c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndSignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM, "normal exit on SIGTERM (asked to end)"},
                                           SignalCase{"Hangup", SIGHUP,
                                                      "normal exit on SIGHUP (the terminal or session has ended)"},
                                           SignalCase{"Interrupt", SIGINT, "normal exit on SIGINT (interrupted)"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The launcher gone

struct LauncherCase {
    const char* name;
    const char* script;  // starts the program ($1) in the background, writes its pid to $2
    bool killAfterGrace; // the test kills the launcher once the program is past its grace time
    bool endsTheProgram; // the launcher's end ends the program
    // Gone so soon that the program may not see it at all (its parent is then its adopter)
    bool mayBeGoneFirst = false;
};

// Seconds since the process started (0 when it is gone).
double processAge(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if(close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // starttime is field 22; the text after the name starts at field 3.
    for(int i = 3; i <= 22 && fields >> field; ++i) {
    }
    std::istringstream uptime(readFile("/proc/uptime"));
    double up = 0;
    uptime >> up;
    return up - std::stod(field) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The test adopts the orphaned program (subreaper) to see how it ends.
class LauncherGone : public ::testing::TestWithParam<LauncherCase> {
protected:
    static void SetUpTestSuite() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
};

TEST_P(LauncherGone, EndsTheProgramOnlyAfterTheGraceTime) {
    const LauncherCase& c = GetParam();
    ScratchDir slot;
    simulateOnce(slot);
    const std::string pidFile = slot.file("program.pid");
    orvtest::BackgroundProcess launcher({"/bin/sh", "-c", c.script, "launcher", ORV_PROGRAM_PATH, pidFile}, slot.path(),
                                        {"LIBGL_ALWAYS_SOFTWARE=1"}, slot.file("launcher.out"),
                                        slot.file("launcher.err"));
    ASSERT_TRUE(orvtest::waitUntil([&] { return orvtest::fileExists(pidFile) && !readFile(pidFile).empty(); }, 30.0));
    const pid_t pid = static_cast<pid_t>(std::stol(readFile(pidFile)));
    const std::string log = slot.file("orvss_stderr.txt");
    const auto logHas = [&](const char* text) { return readFile(log).find(text) != std::string::npos; };
    ASSERT_TRUE(orvtest::waitUntil([&] { return logHas("Hello") || logHas("GL_VERSION"); }, 60.0)) << readFile(log);
    EXPECT_FALSE(logHas("started by a screensaver")) << readFile(log);
    if(c.killAfterGrace) {
        ASSERT_TRUE(orvtest::waitUntil([&] { return processAge(pid) > 5.5; }, 30.0));
        if(launcher.running()) ::kill(launcher.pid(), SIGKILL);
    }
    ASSERT_TRUE(launcher.waitForExit(30.0));
    const double gone = orvtest::monotonicSeconds();
    const char* const launcherLine =
        "INFO : SessionWatch::periodicEndReason() : the process that started the program ended within its first 5 s "
        "(a launcher): the program goes on";
    const char* const endLine =
        "INFO : WindowManager::eventLoop() : normal exit: the process that started the program has ended";
    if(!c.endsTheProgram) {
        // Past its grace time, and a few BOINC updates later, it still runs; asked to end, it does.
        if(!c.mayBeGoneFirst) {
            ASSERT_TRUE(orvtest::waitUntil([&] { return logHas(launcherLine); }, 60.0)) << readFile(log);
        }
        ASSERT_TRUE(orvtest::waitUntil([&] { return processAge(pid) > 8.0 || processGone(pid); }, 30.0));
        EXPECT_FALSE(processGone(pid)) << readFile(log);
        ::kill(pid, SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::printf("[ figure ] program ended %.2f s after its launcher\n", orvtest::monotonicSeconds() - gone);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(log);
    EXPECT_EQ(logHas(endLine), c.endsTheProgram) << readFile(log);
    const std::size_t launcherLines = countLines(readFile(log), launcherLine);
    if(c.mayBeGoneFirst)
        EXPECT_LE(launcherLines, 1u) << readFile(log);
    else
        EXPECT_EQ(launcherLines, c.endsTheProgram ? 0u : 1u) << readFile(log);
}

// The launcher that "exits at once" waits for the program's first log line; the one that exits
// without waiting may be gone before the program has even started, which leaves it nothing to
// tell (its parent is then its adopter): either way the program goes on.
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherGone,
    ::testing::Values(LauncherCase{"KilledLate", "\"$1\" & echo $! > \"$2\"; exec sleep 600", true, true},
                      LauncherCase{"ExitedLate", "\"$1\" & echo $! > \"$2\"; sleep 7", false, true},
                      LauncherCase{"ExitedAtOnce",
                                   "\"$1\" & echo $! > \"$2\"; until [ -s orvss_stderr.txt ]; do sleep 0.05; done",
                                   false, false},
                      LauncherCase{"ExitedWithoutWaiting", "\"$1\" & echo $! > \"$2\"", false, false, true}),
    [](const ::testing::TestParamInfo<LauncherCase>& info) { return std::string(info.param.name); });

// A screensaver reparents the window into its own and ends: its window goes, ours with it.
TEST(Embedding, WindowDestroyedWithItsEmbedderEndsTheProgram) {
    ScratchDir slot;
    simulateOnce(slot);
    RunningProgram program(slot.path());
    // Zero means that no window was found in time.
    const unsigned long window = program.window(60.0);
    ASSERT_NE(window, 0ul) << program.err();
    ASSERT_TRUE(program.waitForFrames(1, 60.0));
    // A null name makes Xlib take the display from the DISPLAY variable.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window embedder = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(display, embedder);
    XReparentWindow(display, window, embedder, 0, 0);
    // Xlib buffers requests. XSync sends them and waits until the server has handled them, so the
    // window is embedded before the next frames are counted.
    XSync(display, False);
    // The current count is read at the call, so two new frames must come after the reparenting;
    // earlier ones don't satisfy the wait.
    ASSERT_TRUE(program.waitForFrames(program.frames() + 2, 20.0)) << "no frames once embedded";
    XDestroyWindow(display, embedder);
    // Closing also sends what is still buffered, so the destroy request reaches the server without
    // a further XSync.
    XCloseDisplay(display);
    ASSERT_TRUE(program.waitForExit(10.0)) << program.log();
    EXPECT_EQ(program.exitCode(), 0) << program.err();
    EXPECT_NE(program.log().find("normal exit: the window has been destroyed"), std::string::npos) << program.log();
}

// ---------------------------------------------------------------------------------------------
// The X server gone

TEST(DisplayLost, ProgramEndsAtOnceWithAFatalLineNamingTheDisplay) {
    ScratchDir slot;
    simulateOnce(slot);
    // With -displayfd 1 the server picks a free display number itself and writes it to its
    // standard output, here xvfb.out, so the test needs no fixed number that could be taken.
    orvtest::BackgroundProcess server(
        {"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"}, slot.path(), {},
        slot.file("xvfb.out"), slot.file("xvfb.err"));
    std::string number;
    ASSERT_TRUE(orvtest::waitUntil(
        [&] {
            number = readFile(slot.file("xvfb.out"));
            // The line feed shows that the number is complete. Without this check a partial read
            // of "12" could be taken for display 1.
            return number.find('\n') != std::string::npos;
        },
        30.0));
    // "99\n" becomes ":99", the form that DISPLAY takes and that the fatal line is expected to
    // repeat.
    const std::string name = ":" + number.substr(0, number.find('\n'));
    RunningProgram program(slot.path(), {}, {}, {"DISPLAY=" + name});
    ASSERT_TRUE(program.waitForFrames(2, 60.0)) << program.err();
    // Start-up and the first frames cost processor time too; taking the reading before the kill
    // keeps them out of the difference checked below.
    const double cpuBefore = program.cpuSeconds();
    ::kill(server.pid(), SIGKILL);
    ASSERT_TRUE(server.waitForExit(10.0));
    const double killed = orvtest::monotonicSeconds();
    // Its own processor time says whether it spun; the wall time is a figure (a loaded machine
    // stretches it, and a program that spins never ends).
    double cpuLast = cpuBefore;
    const bool ended = orvtest::waitUntil(
        [&] {
            const double cpu = program.cpuSeconds();
            // A negative reading is no measurement, so the last good one is kept for the moment
            // when the process's figures can no longer be read.
            if(cpu >= 0) cpuLast = cpu;
            return !program.running();
        },
        60.0);
    // The poll only tells that the program no longer runs; waitForExit must also succeed before
    // the exit code is compared.
    ASSERT_TRUE(ended && program.waitForExit(10.0)) << "still running after the X server went";
    const double seconds = orvtest::monotonicSeconds() - killed;
    std::printf("[ figure ] program ended %.3f s after the X server was killed, %.3f s of CPU after the kill\n",
                seconds, cpuLast - cpuBefore);
    EXPECT_LT(cpuLast - cpuBefore, 5.0) << "the program burnt processor time after its X server went";
    // Losing the display is a failure, unlike the end signals and the destroyed window, which give
    // 0.
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_NE(program.log().find("FATAL EXIT: SessionWatch::onDisplayLost() : lost the connection to the X display " +
                                 name + " !"),
              std::string::npos)
        << program.log();
}

// ---------------------------------------------------------------------------------------------
// The status segment

TEST(Segment, ReplacedWithAnotherSizeIsReadAgain) {
    ScratchDir slot;
    simulateOnce(slot);
    auto status = std::make_unique<RunningSimulator>(slot.path(), std::vector<std::string>{"--rate", "10"});
    ASSERT_TRUE(status->ready());
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();
    // Stopped by hand first: make_unique would start the new simulator before the assignment
    // destroys the old one, and two of them would then be writing to one slot.
    status->stop();
    status = std::make_unique<RunningSimulator>(slot.path(),
                                                std::vector<std::string>{"--rate", "10", "--segment-size", "8192"});
    ASSERT_TRUE(status->ready());
    EXPECT_TRUE(
        waitForLog(program, "the status segment 'boinc_OrvantaHS_0' has been replaced, reading the new one", 20.0))
        << program.log();
    // The change of size must not pass for bad data: the program has to move to the new segment
    // without decoding a mixture of the two.
    EXPECT_EQ(countLines(program.diagnostics(), kIncompatible), 0u) << program.diagnostics();
    ASSERT_TRUE(program.quit(30.0));
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(Segment, ShrunkToNothingThenRemovedThenNotAFile) {
    ScratchDir slot;
    simulateOnce(slot);
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();
    // Shrunk under the reader: a mapping would fault here.
    ASSERT_EQ(::truncate(slot.file(kSegment).c_str(), 0), 0);
    const unsigned long long frames = program.frames();
    // A frame at every BOINC update, whose clock shows another second.
    ASSERT_TRUE(program.waitForFrames(frames + 3, 60.0)) << "no frames after the shrink";
    ASSERT_TRUE(program.running()) << program.err();
    // Removed (the init data stays): said once.
    std::remove(slot.file(kSegment).c_str());
    const std::string gone =
        "WARN : BOINCClientAdapter::readSharedMemoryArea() : the status segment "
        "'boinc_OrvantaHS_0' is gone";
    ASSERT_TRUE(waitForLog(program, gone, 20.0)) << program.log();
    ASSERT_TRUE(program.waitForFrames(program.frames() + 3, 60.0)); // more than two updates
    EXPECT_EQ(countLines(program.log(), gone), 1u) << program.log();
    // Something that cannot be read in its place: said once too.
    ASSERT_EQ(::mkdir(slot.file(kSegment).c_str(), 0755), 0);
    const std::string unreadable = "can't read the status segment 'boinc_OrvantaHS_0' : not a regular file";
    ASSERT_TRUE(waitForLog(program, unreadable, 20.0)) << program.log();
    ASSERT_TRUE(program.waitForFrames(program.frames() + 3, 60.0));
    EXPECT_EQ(countLines(program.log(), unreadable), 1u) << program.log();
    ::rmdir(slot.file(kSegment).c_str());
    simulateOnce(slot);
    EXPECT_TRUE(waitForLog(program, "reading the status segment 'boinc_OrvantaHS_0' again", 20.0)) << program.log();
    ASSERT_TRUE(program.quit(30.0));
    EXPECT_EQ(program.exitCode(), 0);
}

// A segment the program may only read (another user's file, a read-only slot): the status is read
// all the same. The status here is one the decoder rejects, so that its complaint shows the read.
TEST(Segment, ReadOnlySegmentIsRead) {
    ScratchDir slot;
    simulateOnce(slot, {"--fault", "incompatible"});
    // As root every file is writable: the program runs as an unprivileged user then.
    std::vector<std::string> argv;
    // setpriv changes the ids and then executes the program in its own place, so program.pid()
    // stays valid for the SIGTERM below. For an ordinary user argv holds the program alone.
    if(::geteuid() == 0) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    argv.push_back(ORV_PROGRAM_PATH);
    ASSERT_EQ(::chmod(slot.path().c_str(), 0777), 0); // its logs
    // No write permission for anyone, so opening the segment for reading and writing would fail
    // for the user the program runs as.
    ASSERT_EQ(::chmod(slot.file(kSegment).c_str(), 0444), 0);
    orvtest::BackgroundProcess program(argv, slot.path(), {"LIBGL_ALWAYS_SOFTWARE=1"}, slot.file("program.out"),
                                       slot.file("program.err"));
    const std::string diagnostics = slot.file("stderrgfx.txt");
    // The complaint can only come from decoded content, so finding it proves that the segment was
    // opened and read. The file is checked for first, as the program has to create it.
    EXPECT_TRUE(orvtest::waitUntil(
        [&] {
            return orvtest::fileExists(diagnostics) && readFile(diagnostics).find(kIncompatible) != std::string::npos;
        },
        60.0))
        << readFile(slot.file("program.out"));
    EXPECT_EQ(readFile(slot.file("orvss_stderr.txt")).find("can't read the status segment"), std::string::npos);
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    ASSERT_TRUE(program.waitForExit(20.0));
    EXPECT_EQ(program.exitCode(), 0);
}

// ---------------------------------------------------------------------------------------------
// Logs

TEST(Logs, PersistentFaultGrowsTheLogByAFewLines) {
    ScratchDir slot;
    simulateOnce(slot);
    // Keeps writing the faulty status ten times a second, so the fault persists for the whole
    // test. The init data comes from simulateOnce and is left as it is.
    RunningSimulator status(slot.path(), {"--rate", "10", "--fault", "incompatible", "--no-init-data"});
    ASSERT_TRUE(status.ready());
    // The count's interval shortened from a minute to two seconds for this test only.
    RunningProgram program(slot.path(), {}, {}, {"ORV_LOG_REPEAT_SECONDS=2"});
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();
    const double started = orvtest::monotonicSeconds();
    // Three counts span several intervals, enough to tell a steady count from a single one.
    ASSERT_TRUE(orvtest::waitUntil([&] { return countLines(program.diagnostics(), "repeated") >= 3; }, 60.0))
        << program.diagnostics();
    const double seconds = orvtest::monotonicSeconds() - started;
    // One copy for all the checks below: the program goes on logging, and counts taken from
    // separate reads might not agree.
    const std::string diagnostics = program.diagnostics();
    std::printf("[ figure ] %zu status lines in %.1f s at one update a second\n",
                countLines(diagnostics, kIncompatible), seconds);
    // One line for the first, one count per interval: never one a second.
    EXPECT_EQ(countLines(diagnostics, kIncompatible), 1u + countLines(diagnostics, "repeated"));
    // A count line carries the full message as well, so it matches both searches: three counts
    // give four lines with the message, the first one included.
    EXPECT_NE(diagnostics.find(std::string(kIncompatible) + " \u2026 repeated "), std::string::npos) << diagnostics;
    // One count per two seconds, with two to spare for the edges of the measurement: in 6 seconds
    // fewer than 5 are allowed.
    EXPECT_LT(static_cast<double>(countLines(diagnostics, "repeated")), seconds / 2.0 + 2.0);
    ASSERT_TRUE(program.quit(30.0));
}

TEST(Logs, LogPastOneMegabyteIsMovedAside) {
    ScratchDir slot;
    simulateOnce(slot);
    const std::string earlier = "line of an earlier run\n";
    // Grown by whole lines until it is just past the limit: 45591 lines of 23 bytes make 1048593
    // bytes, 17 more than one megabyte.
    std::string big;
    while(big.size() <= (1u << 20)) big += earlier;
    writeFile(slot.file("orvss_stderr.txt"), big);
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();
    ASSERT_TRUE(program.quit(30.0));
    const std::string old = readFile(slot.file("orvss_stderr.old"));
    // Compares only the first big.size() bytes, so the earlier log must be there complete and
    // unchanged, while text after it is allowed.
    EXPECT_EQ(old.compare(0, big.size(), big), 0) << "the earlier log is not the older file";
    EXPECT_LT(program.log().size(), 64u * 1024) << "the log was not started afresh";
    EXPECT_NE(program.log().find("normal exit on user request"), std::string::npos);
}

// BOINC's redirected standard error is cycled by its library at the updates.
TEST(Logs, RedirectedStandardErrorIsCycled) {
    ScratchDir slot;
    simulateOnce(slot);
    // Three megabytes in place before the start, so the size must come down through the program's
    // own action.
    writeFile(slot.file("stderrgfx.txt"), std::string(3u << 20, 'e') + "\n");
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();
    // Polled, because the file is not cycled at start-up but at an update, which may come after
    // the first frame.
    EXPECT_TRUE(orvtest::waitUntil([&] { return program.diagnostics().size() < (1u << 20); }, 20.0))
        << program.diagnostics().size() << " bytes";
    EXPECT_GE(readFile(slot.file("stderrgfx.old")).size(), 3u << 20) << "the older file";
    ASSERT_TRUE(program.quit(30.0));
    EXPECT_EQ(program.exitCode(), 0);
}

// ---------------------------------------------------------------------------------------------
// Init data and the slot

TEST(Slot, TwentyMegabyteInitDataLeavesEscapeResponsive) {
    ScratchDir slot;
    simulateOnce(slot);
    std::string text = readFile(slot.file("init_data.xml"));
    const std::string filler = "<filler>" + std::string(20u << 20, 'x') + "</filler>\n";
    text.insert(text.find("<user_name>"), filler);
    writeFile(slot.file("init_data.xml"), text);
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitForFrames(1, 120.0)) << program.err();
    // The file is rewritten all the time, so every update looks at it again (and refuses it by its
    // size, which is past the init data's limit).
    std::atomic<bool> stop(false);
    std::thread writer([&] {
        while(!stop) {
            writeFile(slot.file("init_data.xml"), text);
            orvtest::sleepSeconds(0.2);
        }
    });
    ASSERT_TRUE(program.waitForFrames(program.frames() + 5, 60.0));
    const double pressed = orvtest::monotonicSeconds();
    const bool ended = program.quit(30.0);
    const double seconds = orvtest::monotonicSeconds() - pressed;
    stop = true;
    writer.join();
    ASSERT_TRUE(ended);
    std::printf("[ figure ] Escape ended the program in %.2f s with a 20 MB init data file\n", seconds);
    EXPECT_LT(seconds, 10.0) << "input waits behind updates";
    EXPECT_EQ(program.exitCode(), 0);
}

// The client empties the slot: every file goes, BOINC's redirected standard error too (the
// program keeps writing to the open, unlinked file, which the test holds open to read it).
TEST(Slot, TaskEndedEmptiesTheSlotAndTheProgramEndsWithoutMakingALogThere) {
    ScratchDir slot;
    simulateOnce(slot);
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();
    std::ifstream redirected(slot.file("stderrgfx.txt"));
    ASSERT_TRUE(redirected.is_open());
    const double emptied = orvtest::monotonicSeconds();
    for(const char* name : {"init_data.xml", kSegment, "orvss_stderr.txt", "orvss_stderr.old", "stderrgfx.txt"})
        std::remove(slot.file(name).c_str());
    ASSERT_TRUE(program.waitForExit(60.0)) << program.log();
    std::printf("[ figure ] program ended %.1f s after the slot was emptied\n", orvtest::monotonicSeconds() - emptied);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(orvtest::fileExists(slot.file("orvss_stderr.txt"))) << program.log();
    EXPECT_FALSE(orvtest::fileExists(slot.file("stderrgfx.txt")));
    const std::string err((std::istreambuf_iterator<char>(redirected)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("INFO : WindowManager::eventLoop() : normal exit: the task has ended"), std::string::npos)
        << err;
}

} // namespace
