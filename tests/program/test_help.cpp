// The help and Escape in the real program in a window: F1 shows the help, Escape closes it and the
// program goes on drawing; Escape with no help shown ends it (exit 0, the user's request line).
#include "RunningProgram.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using orvtest::RunningProgram;
using orvtest::ScratchDir;

namespace {

const char* const kLoopEnd = "INFO : WindowManager::eventLoop() : normal exit on user request";

TEST(HelpAndEscape, EscapeClosesTheHelpFirstAndThenEndsTheProgram) {
    orvtest::PrivateDisplay display;
    ScratchDir slot;
    const orvtest::ProcessResult status = orvtest::runProcess(
        {ORV_SIMULATOR_PATH, "--slot-dir", slot.path(), "--once", "--quiet"}, slot.path(), {}, 30.0);
    ASSERT_EQ(status.exitCode, 0) << status.err;
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();

    ASSERT_TRUE(program.key("F1"));
    ASSERT_TRUE(program.key("Escape"));
    // Frames drawn after both keys were read (each loop takes every queued event before it draws):
    // the program is still there, its log without the end.
    ASSERT_TRUE(program.waitForMoreFrames(5, 60.0)) << program.log();
    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.log().find(kLoopEnd), std::string::npos) << program.log();

    // No help shown now: Escape ends it.
    ASSERT_TRUE(program.quit(30.0)) << program.log();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_NE(program.log().find(kLoopEnd), std::string::npos) << program.log();
    EXPECT_EQ(program.log().find("FATAL"), std::string::npos) << program.log();
}

} // namespace
