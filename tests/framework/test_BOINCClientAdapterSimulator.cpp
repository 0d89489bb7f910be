// The BOINC client adapter reading what the science-application simulator, a separate process,
// writes into a slot: init data, a late segment, a segment filled without any zero byte.
#include "BOINCClientAdapter.h"
#include "BoincSlot.h"
#include "PrivateDisplay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using orvtest::BoincSlot;
using orvtest::runProcess;

namespace {

// Builds the full argument vector with the program path in front, as runProcess expects. The
// vector is taken by value, so the insertion changes only the local copy.
std::vector<std::string> simulator(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ORV_SIMULATOR_PATH);
    return arguments;
}

TEST(SimulatorTest, HelpDocumentsTheOptions) {
    orvtest::ScratchDir dir;
    const auto result = runProcess(simulator({"--help"}), dir.path());
    EXPECT_EQ(result.exitCode, 0);
    // The list mixes option names with the names of faults and the stop signal, since the help
    // text has to mention those values too.
    for(const char* option : {"--user", "--team", "--user-credit", "--wu-cpu-time", "--fps", "--quality", "--width",
                              "--height", "--search", "--rate", "--once", "--status-file", "--fault", "unterminated",
                              "truncated", "random", "incompatible", "SIGTERM"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
}

TEST(SimulatorTest, BadOptionIsAUsageError) {
    orvtest::ScratchDir dir;
    // Code 2 marks a usage error. The three calls cover a value that is not a number, an unknown
    // fault name and an unknown option.
    EXPECT_EQ(runProcess(simulator({"--rate", "fast"}), dir.path()).exitCode, 2);
    EXPECT_EQ(runProcess(simulator({"--fault", "melt"}), dir.path()).exitCode, 2);
    EXPECT_EQ(runProcess(simulator({"--bogus"}), dir.path()).exitCode, 2);
}

TEST(SimulatorTest, WritesInitDataTheAdapterReads) {
    BoincSlot slot;
    // With --once the simulator writes its files and ends, so runProcess can wait for it. It runs
    // with the slot as its working directory, which is where the adapter then finds the files.
    const auto result = runProcess(simulator({"--once",
                                              "--user",
                                              "J\xc3\xbcrgen \xc3\x98rsted",
                                              "--team",
                                              "\xc3\x89quipe",
                                              "--user-credit",
                                              "1234.5",
                                              "--user-rac",
                                              "67.25",
                                              "--wu-cpu-time",
                                              "99.5",
                                              "--fps",
                                              "25",
                                              "--quality",
                                              "medium",
                                              "--width",
                                              "640",
                                              "--height",
                                              "480",
                                              "--slot",
                                              "2"}),
                                   slot.path());
    // Stops the test if the simulator failed, because the adapter would otherwise report defaults
    // and bury the real cause under many mismatches.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    BOINCClientAdapter adapter("OrvantaHS");
    adapter.initialize();
    EXPECT_EQ(adapter.userName(), "J\xc3\xbcrgen \xc3\x98rsted");
    EXPECT_EQ(adapter.teamName(), "\xc3\x89quipe");
    EXPECT_DOUBLE_EQ(adapter.userCredit(), 1234.5);
    EXPECT_DOUBLE_EQ(adapter.userRACredit(), 67.25);
    EXPECT_DOUBLE_EQ(adapter.wuCPUTimeSpent(), 99.5);
    EXPECT_EQ(adapter.graphicsFrameRate(), 25);
    EXPECT_EQ(adapter.graphicsQualitySetting(), BOINCClientAdapter::MediumGraphicsQualitySetting);
    EXPECT_EQ(adapter.graphicsWindowWidth(), 640);
    EXPECT_EQ(adapter.graphicsWindowHeight(), 480);
    // The name consists of a fixed prefix, the identifier and the number given with --slot. The
    // file outlives the simulator process, so the adapter can still read it afterwards.
    EXPECT_TRUE(orvtest::fileExists(slot.file("boinc_OrvantaHS_2")));
    // Checks only how the text begins, since the values further on are the simulator's own.
    EXPECT_EQ(adapter.applicationInformation().rfind("<graphics_info>\n  <skypos_rac>", 0), 0u)
        << adapter.applicationInformation();
}

TEST(SimulatorTest, StatusFileIsWrittenVerbatim) {
    BoincSlot slot;
    // Deliberately not XML: the text has to pass through the simulator and the adapter unchanged,
    // down to its final newline.
    orvtest::writeFile(slot.file("status.txt"), "any text at all\n");
    ASSERT_EQ(
        runProcess(simulator({"--once", "--status-file", "status.txt", "--search", "radio"}), slot.path()).exitCode, 0);
    // The radio search publishes under its own identifier, so the adapter has to ask for that one
    // here.
    BOINCClientAdapter adapter("OrvantaRadio");
    adapter.initialize();
    EXPECT_EQ(adapter.applicationInformation(), "any text at all\n");
}

// The mend: a publisher that fills the whole segment and leaves no zero byte.
TEST(SimulatorTest, UnterminatedSegmentIsCopiedUpToItsEndOnly) {
    BoincSlot slot;
    // 4096 fills one page exactly, so no zero follows the text in the mapping. 10000 ends 1808
    // bytes into its third page, where zeros follow up to the page's end.
    for(const char* size : {"4096", "10000"}) {
        ASSERT_EQ(runProcess(simulator({"--once", "--fault", "unterminated", "--segment-size", size, "--segment",
                                        std::string("Full") + size}),
                             slot.path())
                      .exitCode,
                  0);
        // The size is part of the segment name, giving Full4096 and Full10000, so the second round
        // cannot read what the first one left in the same slot.
        BOINCClientAdapter adapter(std::string("Full") + size);
        adapter.initialize();
        const std::string text = adapter.applicationInformation();
        EXPECT_EQ(text.size(), std::stoul(size));
        EXPECT_EQ(text.rfind("<graphics_info>", 0), 0u);
        // The closing tag is 16 characters long, so the search starts right behind it. Only the
        // simulator's padding of spaces and newlines may follow; any other byte there would come
        // from beyond the text.
        EXPECT_EQ(text.find_first_not_of(" \n", text.find("</graphics_info>") + 16), std::string::npos);
    }
}

TEST(SimulatorTest, LateSegmentAndCleanStopOnSignal) {
    BoincSlot slot;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if(child == 0) {
        // Without --once the simulator keeps running until it is signalled. The delay of 0.3
        // seconds holds back the segment, which makes it appear late. The argument list has to end
        // in a null pointer of type char*, hence the cast, because a variadic call does not
        // convert it.
        execl(ORV_SIMULATOR_PATH, ORV_SIMULATOR_PATH, "--quiet", "--rate", "20", "--delay", "0.3", "--credit-step", "1",
              static_cast<char*>(nullptr));
        // Reached only if execl fails. Using _exit keeps the child from running the test program's
        // exit handlers or flushing output buffers it inherited.
        _exit(127);
    }
    BOINCClientAdapter adapter("OrvantaHS");
    // Counts refreshes that found init data but no segment text yet. It must end above zero, or
    // the late segment was never really tested.
    int emptyReads = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while(adapter.applicationInformation().empty() && std::chrono::steady_clock::now() < deadline) {
        // Waits for the first init data file, so that the refresh which initialises the adapter
        // has something to read.
        if(orvtest::fileExists(slot.file("init_data.xml"))) {
            // Swallows the initialisation notice and the messages about missing preferences, which
            // are expected here and would only clutter the test output.
            testing::internal::CaptureStderr();
            adapter.refresh();
            testing::internal::GetCapturedStderr();
            if(adapter.applicationInformation().empty()) ++emptyReads;
        }
        // Polling every 20 milliseconds is much finer than the delay of 0.3 seconds, which leaves
        // room for several empty reads before the segment appears.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(emptyReads, 0);
    ASSERT_FALSE(adapter.applicationInformation().empty());
    // Serves as the baseline for the wait below. A higher value later shows that refresh read a
    // newer init data file while the simulator was still writing.
    const double credit = adapter.userCredit();
    // The simulator raises the credit with each init data file it writes.
    EXPECT_TRUE(orvtest::waitUntil(
        [&] {
            testing::internal::CaptureStderr();
            adapter.refresh();
            testing::internal::GetCapturedStderr();
            return adapter.userCredit() > credit;
        },
        20.0));
    ASSERT_EQ(kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // True only if the simulator caught the signal and ended by itself. Death by the signal's
    // default action would be reported as signalled and not as exited.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
