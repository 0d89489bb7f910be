// Bad input to the whole program: broken init data, hostile or odd project preferences, odd
// command lines and a window shrunk to one pixel. In each case the program keeps running and
// rendering, keeps what it had (the log of earlier runs, the search status it decodes), says
// clearly what is wrong where there is something to say, recovers when the input is good again
// and ends with exit code 0 on Escape.
#include "PrivateDisplayEnvironment.h"
#include "RunningProgram.h"
#include "TestSupport.h"

#include <sys/inotify.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using orvtest::countLines;
using orvtest::readFile;
using orvtest::RunningProgram;
using orvtest::RunningSimulator;
using orvtest::ScratchDir;
using orvtest::writeFile;

namespace {

const char* const kEarlierRun = "line of an earlier run";
const std::string kInitData = "init_data.xml";
// Patience in the program's processor time (RunningProgram::waitWhileWorking): for its start to
// the first frame, and for its BOINC updates (one a second, with frames between them).
const double kStartCpu = 120.0;
const double kUpdatesCpu = 60.0;
const char* const kIncompatible = "Incompatible shared memory data encountered!";
const char* const kLoopEnd = "INFO : WindowManager::eventLoop() : normal exit on user request";

// Runs the simulator once in the slot (init data and one status) with `options`.
void simulateOnce(const ScratchDir& slot, std::vector<std::string> options) {
    std::vector<std::string> argv{ORV_SIMULATOR_PATH, "--slot-dir", slot.path(), "--once", "--quiet"};
    argv.insert(argv.end(), options.begin(), options.end());
    const orvtest::ProcessResult run = orvtest::runProcess(argv, slot.path(), {}, 30.0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// Replaces the first `from` in the file by `to`.
void replaceInFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readFile(path);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << path;
    text.replace(at, from.size(), to);
    writeFile(path, text);
}

// The checks every case ends with: frames still come, the log of the earlier run is kept, no
// FATAL line, and Escape ends the program normally.
void expectStillRunningThenNormalEnd(RunningProgram& program, const std::string& what) {
    const unsigned long long more = program.frames() + 1;
    // A loaded or sanitized run may take a while over a frame: patience in its own work.
    EXPECT_TRUE(program.waitWhileWorking([&] { return program.frames() >= more; }, kUpdatesCpu))
        << what << ": no frames";
    program.key("Escape");
    ASSERT_TRUE(program.waitWhileWorking([&] { return !program.running(); }, kUpdatesCpu) && program.waitForExit(10.0))
        << what << ": no exit after Escape";
    EXPECT_EQ(program.exitCode(), 0) << what << "\n" << program.err();
    const std::vector<std::string> lines = orvtest::splitLines(program.log());
    ASSERT_FALSE(lines.empty()) << what;
    EXPECT_EQ(lines.front(), kEarlierRun) << what << ": the log of the earlier run is gone";
    EXPECT_EQ(lines.back(), kLoopEnd) << what;
    EXPECT_EQ(program.log().find("FATAL"), std::string::npos) << what << "\n" << program.log();
}

// ---------------------------------------------------------------------------------------------
// Init data

struct InitDataCase {
    const char* name;
    std::function<void(const ScratchDir&)> spoil; // turns the good file into the bad one
    const char* message;                          // what is said about it ("" none)
};

std::ostream& operator<<(std::ostream& out, const InitDataCase& c) { return out << c.name; }

class BadInitData : public ::testing::TestWithParam<InitDataCase> {};

TEST_P(BadInitData, ProgramRunsOnSaysWhatIsWrongAndRecovers) {
    const InitDataCase& c = GetParam();
    ScratchDir slot;
    writeFile(slot.file("orvss_stderr.txt"), std::string(kEarlierRun) + "\n");
    simulateOnce(slot, {"--user", "Good Name", "--team", "Good Team"});
    c.spoil(slot);
    // A good status all along: bad init data must not cost the search data.
    RunningSimulator status(slot.path(), {"--rate", "10", "--no-init-data"});
    ASSERT_TRUE(status.ready()) << status.err();

    // Each BOINC update reads the status segment (the init data only when the file has changed).
    orvtest::FileOpenCounter segmentReads(slot.path(), "boinc_OrvantaHS_0", IN_ACCESS);
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitWhileWorking([&] { return program.window(0.1) != 0 && program.frames() > 0; }, kStartCpu))
        << program.err();
    // Two BOINC updates after the first frame.
    const unsigned long readsAtStart = segmentReads.count();
    const auto twoUpdates = [&] { return segmentReads.count() >= readsAtStart + 2; };
    ASSERT_TRUE(program.waitWhileWorking(twoUpdates, kUpdatesCpu)) << "no BOINC updates\n" << program.err();
    ASSERT_TRUE(program.running()) << program.err();
    const std::string diagnostics = program.diagnostics();
    if(*c.message != '\0') {
        // Said at the start (once by the window's reader of the preferences, once by the scene's),
        // then never again: an unchanged file is not parsed again at the updates.
        EXPECT_GE(countLines(diagnostics, c.message), 1u) << diagnostics;
        EXPECT_LE(countLines(diagnostics, c.message), 2u) << diagnostics;
    } else {
        // Nothing wrong to report: the library takes what it can (names cut to its field size).
        EXPECT_EQ(countLines(diagnostics, "init data"), 0u) << diagnostics;
    }
    EXPECT_EQ(countLines(diagnostics, kIncompatible), 0u) << diagnostics;

    // Good init data again: the complaints stop at the next update.
    simulateOnce(slot, {"--no-segment", "--user", "Good Name"});
    const auto nextUpdate = [&] {
        const unsigned long reads = segmentReads.count();
        return program.waitWhileWorking([&] { return segmentReads.count() > reads; }, kUpdatesCpu);
    };
    ASSERT_TRUE(nextUpdate()) << program.err();
    const std::size_t complaints = countLines(program.diagnostics(), "init data");
    ASSERT_TRUE(nextUpdate()) << program.err();
    EXPECT_EQ(countLines(program.diagnostics(), "init data"), complaints) << "good init data not taken up";
    expectStillRunningThenNormalEnd(program, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInitData,
    ::testing::Values(InitDataCase{"Missing", [](const ScratchDir& s) { std::remove(s.file(kInitData).c_str()); },
                                   "Can't open init data file - running in standalone mode"},
                      InitDataCase{"Empty", [](const ScratchDir& s) { writeFile(s.file(kInitData), ""); },
                                   "Can't parse init data file - running in standalone mode"},
                      InitDataCase{"NotXml",
                                   [](const ScratchDir& s) {
                                       writeFile(s.file(kInitData), "user=Good Name\x01\x02 credit=12\n");
                                   },
                                   "Can't parse init data file - running in standalone mode"},
                      InitDataCase{"Truncated",
                                   [](const ScratchDir& s) {
                                       const std::string text = readFile(s.file(kInitData));
                                       writeFile(s.file(kInitData), text.substr(0, text.size() / 2));
                                   },
                                   "Can't parse init data file - running in standalone mode"},
                      InitDataCase{"HalfMegabyteUserName",
                                   [](const ScratchDir& s) {
                                       replaceInFile(s.file(kInitData), "<user_name>Good Name</user_name>",
                                                     "<user_name>" + std::string(1 << 19, 'N') + "</user_name>");
                                   },
                                   ""},
                      // Past the init data's size limit: refused by its size, before it is read.
                      InitDataCase{"MegabyteUserName",
                                   [](const ScratchDir& s) {
                                       replaceInFile(s.file(kInitData), "<user_name>Good Name</user_name>",
                                                     "<user_name>" + std::string(1 << 20, 'N') + "</user_name>");
                                   },
                                   "can't read the init data file 'init_data.xml' : larger than 1048576 bytes; the "
                                   "last good values stay"},
                      InitDataCase{"InvalidUtf8Names",
                                   [](const ScratchDir& s) {
                                       // A lone continuation byte, a cut-off sequence, an overlong '/', a surrogate.
                                       replaceInFile(s.file(kInitData), "<user_name>Good Name</user_name>",
                                                     "<user_name>Bad \xff\xfe name \xc3</user_name>");
                                       replaceInFile(s.file(kInitData), "<team_name>Good Team</team_name>",
                                                     "<team_name>\xc0\xaf team \xed\xa0\x80</team_name>");
                                   },
                                   ""}),
    [](const ::testing::TestParamInfo<InitDataCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Project preferences (the graphics settings in the init data)

struct PreferencesCase {
    const char* name;
    std::string preferences; // inner text of the project preferences; "{slot}" is the slot path
    int width, height;       // the window the program must open
    const char* message;     // a line the program must write ("" none)
};

std::ostream& operator<<(std::ostream& out, const PreferencesCase& c) { return out << c.name; }

std::string entityBomb() {
    std::string bomb = "<!DOCTYPE project_preferences [\n<!ENTITY a0 \"lol\">\n";
    for(int i = 1; i < 12; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " \"";
        for(int j = 0; j < 10; ++j) bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "\">\n";
    }
    return bomb + "]>\n<graphics fps=\"&a11;\" width=\"640\" height=\"480\"/>\n";
}

class BadPreferences : public ::testing::TestWithParam<PreferencesCase> {};

TEST_P(BadPreferences, ProgramStartsWithSaneSettingsAndSaysWhy) {
    const PreferencesCase& c = GetParam();
    ScratchDir slot;
    writeFile(slot.file("orvss_stderr.txt"), std::string(kEarlierRun) + "\n");
    // Were an external entity read, this would make the window 640 wide.
    writeFile(slot.file("width.txt"), "640");
    std::string preferences = c.preferences;
    for(std::size_t at; (at = preferences.find("{slot}")) != std::string::npos;)
        preferences.replace(at, 6, slot.path());
    writeFile(slot.file("preferences.xml"), preferences);
    simulateOnce(slot, {"--preferences", slot.file("preferences.xml")});
    RunningSimulator status(slot.path(), {"--rate", "10", "--no-init-data"});
    ASSERT_TRUE(status.ready()) << status.err();

    const double started = orvtest::monotonicSeconds();
    RunningProgram program(slot.path());
    const unsigned long window = program.window(60.0);
    ASSERT_NE(window, 0ul) << program.err();
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();
    EXPECT_LT(orvtest::monotonicSeconds() - started, 30.0) << "slow start";
    int width = 0, height = 0;
    ASSERT_TRUE(orvtest::windowSize(window, width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // Frames keep coming (20 a second unless the preferences asked otherwise; a loaded or
    // sanitized test run delivers far fewer, so this checks only that the timer is alive).
    const unsigned long long before = program.frames();
    EXPECT_TRUE(program.waitForFrames(before + 2, 10.0)) << "frame rate";
    if(*c.message != '\0') {
        EXPECT_NE(program.diagnostics().find(c.message), std::string::npos) << program.diagnostics();
    }
    EXPECT_EQ(program.diagnostics().find("lollollol"), std::string::npos) << "an entity was expanded";
    expectStillRunningThenNormalEnd(program, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPreferences,
    ::testing::Values(
        PreferencesCase{"LettersForTheFrameRateStopTheReading", "<graphics fps=\"many\" width=\"640\" height=\"480\"/>",
                        1024, 768, "Error parsing project preferences! Using defaults..."},
        PreferencesCase{"EntityBomb", entityBomb(), 1024, 768, ""},
        PreferencesCase{"ExternalEntity",
                        "<!DOCTYPE project_preferences [<!ENTITY w SYSTEM \"file://{slot}/width.txt\">]>\n"
                        "<graphics width=\"&w;\" height=\"480\"/>\n",
                        1024, 768, ""},
        PreferencesCase{"NotXml", "<graphics fps=\"30\" width=\"640\"", 1024, 768, ""},
        PreferencesCase{"NegativeFrameRate", "<graphics fps=\"-5\"/>", 1024, 768, ""},
        PreferencesCase{"ZeroFrameRateAndSize", "<graphics fps=\"0\" width=\"0\" height=\"0\"/>", 1024, 768, ""},
        PreferencesCase{"HugeFrameRate", "<graphics fps=\"1000000\"/>", 1024, 768, ""},
        PreferencesCase{"NumbersTooLargeForAnInt", "<graphics fps=\"30\" width=\"99999999999\" height=\"600\"/>", 1024,
                        768, "Error parsing project preferences! Using defaults..."},
        PreferencesCase{"WidthAboveWhatSDLTakesIsClamped", "<graphics width=\"20000\" height=\"600\"/>", 1280, 600,
                        "preferred width 20000 is more than the display allows, using 1280"},
        PreferencesCase{"QualityInCapitalsAndTinyWindow", "<graphics quality=\"HIGH\" width=\"1\" height=\"1\"/>", 1, 1,
                        ""}),
    [](const ::testing::TestParamInfo<PreferencesCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Command line

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
};

std::ostream& operator<<(std::ostream& out, const CommandLineCase& c) { return out << c.name; }

class OddCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Anything but exactly one known option is a windowed start without a word about it.
TEST_P(OddCommandLine, StartsInAWindowAndSaysNothingAboutIt) {
    const CommandLineCase& c = GetParam();
    ScratchDir slot;
    writeFile(slot.file("orvss_stderr.txt"), std::string(kEarlierRun) + "\n");
    simulateOnce(slot, {});
    RunningProgram program(slot.path(), c.args);
    const unsigned long window = program.window(60.0);
    ASSERT_NE(window, 0ul) << program.err();
    ASSERT_TRUE(program.waitForFrames(5, 60.0)) << program.err();
    int width = 0, height = 0;
    ASSERT_TRUE(orvtest::windowSize(window, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    // Not a screensaver: a mouse motion does not end it.
    EXPECT_EQ(orvtest::xtool({"xdotool", "mousemove", "--window", std::to_string(window), "30", "40"}).exitCode, 0);
    ASSERT_TRUE(program.waitForMoreFrames(2, 60.0)) << program.err();
    ASSERT_TRUE(program.running());
    const std::string log = program.log();
    EXPECT_EQ(log.find("Fullscreen & demo mode"), std::string::npos) << log;
    EXPECT_EQ(log.find("Version information"), std::string::npos) << log;
    EXPECT_EQ(log.find("WARN"), std::string::npos) << log;
    expectStillRunningThenNormalEnd(program, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddCommandLine,
    ::testing::Values(CommandLineCase{"EmptyArgument", {""}}, CommandLineCase{"TwoEmptyArguments", {"", ""}},
                      CommandLineCase{"EmptyThenVersion", {"", "--version"}},
                      CommandLineCase{"VersionThenEmpty", {"--version", ""}},
                      CommandLineCase{"VersionInCapitals", {"--VERSION"}},
                      CommandLineCase{"FullscreenWithATrailingBlank", {"--fullscreen "}},
                      CommandLineCase{"DemoWithAValue", {"--demo=1"}}, CommandLineCase{"SingleDash", {"-"}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Window

// The window's content as the X server shows it, 3 bytes a pixel, rows from the top.
std::string capture(unsigned long window, const ScratchDir& slot, int& width, int& height) {
    if(!orvtest::windowSize(window, width, height)) return "";
    const std::string file = slot.file("capture.rgb");
    std::remove(file.c_str());
    orvtest::xtool({"import", "-window", std::to_string(window), "-depth", "8", "rgb:" + file});
    const std::string bytes = orvtest::fileExists(file) ? readFile(file) : "";
    return bytes.size() == static_cast<std::size_t>(width) * height * 3 ? bytes : "";
}

// Blue ocean pixels of the Earth in the middle of the window.
int oceanPixelsInTheMiddle(const std::string& rgb, int width, int height) {
    int count = 0;
    for(int y = height / 2 - 40; y < height / 2 + 40; ++y)
        for(int x = width / 2 - 40; x < width / 2 + 40; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (y * width + x) * 3;
            if(p[2] > 70 && p[2] > p[0] + 40 && p[2] > p[1] + 10) ++count;
        }
    return count;
}

TEST(WindowResize, OnePixelAndBackKeepsTheSceneAndTheFrames) {
    ScratchDir slot;
    writeFile(slot.file("orvss_stderr.txt"), std::string(kEarlierRun) + "\n");
    simulateOnce(slot, {});
    RunningProgram program(slot.path());
    const unsigned long window = program.window(60.0);
    ASSERT_NE(window, 0ul) << program.err();
    ASSERT_TRUE(program.waitForFrames(5, 60.0));

    int width = 0, height = 0;
    std::string rgb;
    ASSERT_TRUE(orvtest::waitUntil(
        [&] {
            rgb = capture(window, slot, width, height);
            return !rgb.empty() && oceanPixelsInTheMiddle(rgb, width, height) > 800;
        },
        30.0))
        << "no Earth before the resize";

    ASSERT_TRUE(program.resize(1, 1));
    ASSERT_TRUE(orvtest::waitUntil(
        [&] { return orvtest::windowSize(window, width, height) && width == 1 && height == 1; }, 10.0));
    const unsigned long long small = program.frames();
    EXPECT_TRUE(program.waitForFrames(small + 3, 30.0)) << "no frames at 1 x 1";
    ASSERT_TRUE(program.running()) << program.err();

    ASSERT_TRUE(program.resize(1024, 768));
    EXPECT_TRUE(orvtest::waitUntil(
        [&] {
            rgb = capture(window, slot, width, height);
            return width == 1024 && height == 768 && !rgb.empty() && oceanPixelsInTheMiddle(rgb, width, height) > 800;
        },
        30.0))
        << "the scene did not come back at 1024 x 768";
    const std::string log = program.log();
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    expectStillRunningThenNormalEnd(program, "1 x 1 and back");
}

} // namespace
