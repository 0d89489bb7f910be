// Memory check of the whole program: a few hundred frames in a simulator slot (good and faulty
// statuses, a resize), then Escape, with no invalid read or write and no definite leak of ours.
//
// In the sanitizer build (tools/sanitizers/run_suite.sh) the sanitized program itself is the
// checker: any AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report ends it with
// a non-zero code and its text in BOINC's redirected standard error. In the normal build the
// program runs under valgrind's memcheck instead; that is slow with the software renderer (about
// one frame a second), so CI runs a small window for ORV_MEMCHECK_FRAMES frames (default 20):
//   ORV_MEMCHECK_FRAMES=300 build/tests/program_test_memcheck      # the long form, ~6 minutes
// Reports inside libraries that are not ours are suppressed in tools/sanitizers/valgrind.supp.
#include "RunningProgram.h"
#include "TestSupport.h"

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using orvtest::RunningProgram;
using orvtest::RunningSimulator;
using orvtest::ScratchDir;

namespace {

unsigned long long framesWanted(unsigned long long fallback) {
    const char* text = std::getenv("ORV_MEMCHECK_FRAMES");
    return text != nullptr && std::atoll(text) > 0 ? static_cast<unsigned long long>(std::atoll(text)) : fallback;
}

// Runs the program until `frames` frames, switching the simulator to a faulty status halfway and
// resizing the window once; ends it with Escape. Fails when it stalls. Each wait's patience is
// processor time of the program (its start-up, `cpuPerFrame` seconds a frame, its exit with the
// checker's final search), so a machine loaded beside it makes the run slower, never a failure.
// `rolling`: the sky's roll switched on (key H), so that frames come at the frame rate; a still
// sky is drawn only when something on it changes, about once a second.
void runFrames(RunningProgram& program, ScratchDir& slot, std::unique_ptr<RunningSimulator>& simulator,
               unsigned long long frames, double cpuPerFrame, bool rolling) {
    const double startCpu = 120.0;
    ASSERT_TRUE(program.waitWhileWorking([&] { return program.window(0.1) != 0; }, startCpu)) << program.err();
    if(rolling) {
        ASSERT_TRUE(program.key("h"));
    }
    const double patience = startCpu + cpuPerFrame * frames;
    ASSERT_TRUE(program.waitWhileWorking([&] { return program.frames() >= frames / 2; }, patience))
        << "frames: " << program.frames() << " (cpu " << program.cpuSeconds() << " s)\n"
        << program.err();
    simulator.reset();
    simulator = std::make_unique<RunningSimulator>(
        slot.path(), std::vector<std::string>{"--rate", "100", "--fault", "truncated", "--no-init-data"});
    EXPECT_TRUE(program.resize(320, 240));
    ASSERT_TRUE(program.waitWhileWorking([&] { return program.frames() >= frames; }, patience))
        << "frames: " << program.frames() << " (cpu " << program.cpuSeconds() << " s)\n"
        << program.err();
    simulator.reset();
    // The loop ends at Escape; the exit itself (and valgrind's leak search) takes a while more.
    const std::string loopEnd = "WindowManager::eventLoop() : normal exit on user request";
    const double escaped = orvtest::monotonicSeconds();
    for(int attempt = 0; attempt < 3 && program.log().find(loopEnd) == std::string::npos; ++attempt) {
        program.key("Escape");
        program.waitWhileWorking([&] { return program.log().find(loopEnd) != std::string::npos; }, 20.0);
    }
    ASSERT_NE(program.log().find(loopEnd), std::string::npos) << "Escape did not end the loop";
    const double loopEnded = orvtest::monotonicSeconds();
    ASSERT_TRUE(program.waitWhileWorking([&] { return !program.running(); }, 180.0) || !program.running())
        << "no exit after the loop ended";
    ASSERT_TRUE(program.waitForExit(10.0));
    std::printf("memcheck: loop ended %.1f s after Escape, process %.1f s after that\n", loopEnded - escaped,
                orvtest::monotonicSeconds() - loopEnded);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)

TEST(Memcheck, SanitizedProgramRunsAFewHundredFramesWithoutAReport) {
    orvtest::PrivateDisplay display;
    ScratchDir slot;
    auto simulator = std::make_unique<RunningSimulator>(
        slot.path(), std::vector<std::string>{"--rate", "100", "--credit-step", "0.5"});
    ASSERT_TRUE(simulator->ready()) << simulator->err();
    RunningProgram program(slot.path());
    const unsigned long long frames = framesWanted(300);
    runFrames(program, slot, simulator, frames, 0.5, true);
    const std::string reports = program.err() + program.diagnostics();
    EXPECT_EQ(reports.find("ERROR: AddressSanitizer"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("ERROR: LeakSanitizer"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("runtime error:"), std::string::npos) << reports;
    EXPECT_EQ(program.exitCode(), 0) << reports;
    std::printf("memcheck: %llu frames under the sanitizers, exit code %d\n", program.frames(), program.exitCode());
}

#else

TEST(Memcheck, ProgramUnderValgrindHasNoInvalidAccessAndNoDefiniteLeak) {
    if(!orvtest::fileExists("/usr/bin/valgrind")) GTEST_SKIP() << "valgrind is not installed";
    orvtest::PrivateDisplay display;
    ScratchDir slot;
    // A small window keeps valgrind's software-rendered frames affordable, and one frame a second
    // keeps render events from piling up in the queue ahead of the Escape key (a frame takes
    // about half a second here; render events are not coalesced).
    auto simulator = std::make_unique<RunningSimulator>(
        slot.path(), std::vector<std::string>{"--rate", "100", "--credit-step", "0.5", "--fps", "1", "--width", "160",
                                              "--height", "120"});
    ASSERT_TRUE(simulator->ready()) << simulator->err();
    // One log per process (%p): the program's children (BOINC's diagnostics) write their own.
    const std::string logPattern = slot.file("memcheck.%p.log");
    const std::vector<std::string> valgrind{"/usr/bin/valgrind",
                                            "--tool=memcheck",
                                            "--error-exitcode=99",
                                            "--leak-check=full",
                                            "--show-leak-kinds=definite",
                                            "--errors-for-leak-kinds=definite",
                                            "--keep-debuginfo=yes",
                                            "--num-callers=40",
                                            "--suppressions=" + std::string(ORV_SOURCE_DIR) +
                                                "/tools/sanitizers/valgrind.supp",
                                            "--log-file=" + logPattern};
    // One rasteriser thread: valgrind runs threads one at a time anyway.
    RunningProgram program(slot.path(), {}, valgrind, {"LP_NUM_THREADS=0"});
    const unsigned long long frames = framesWanted(20);
    runFrames(program, slot, simulator, frames, 2.0, false);
    const std::string report = slot.file("memcheck." + std::to_string(program.pid()) + ".log");
    const std::string text = orvtest::fileExists(report) ? orvtest::readFile(report) : "";
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(text, summary, std::regex("ERROR SUMMARY: ([0-9]+) errors"))) << text;
    EXPECT_EQ(summary[1], "0") << text;
    EXPECT_EQ(text.find("Invalid read"), std::string::npos);
    EXPECT_EQ(text.find("Invalid write"), std::string::npos);
    EXPECT_EQ(program.exitCode(), 0) << text;
    std::printf("memcheck: %llu frames under valgrind, %s\n", program.frames(), summary[0].str().c_str());
}

#endif
