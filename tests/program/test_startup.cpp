// The real executable's first phase: the version report and the start of its libraries.
#include "ErrorHandler.h"
#include "ProgramRun.h"
#include "TestSupport.h"

#include <regex>

using orvtest::ProcessResult;
using orvtest::readFile;
using orvtest::runProcess;
using orvtest::ScratchDir;
using orvtest::splitLines;

namespace {

ProcessResult runProgram(const ScratchDir& slot, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, double timeout = 60.0) {
    std::vector<std::string> argv{ORV_PROGRAM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, slot.path(), env, timeout);
}

std::string logOf(const ScratchDir& slot) { return readFile(slot.file(ErrorHandler::LOG_FILE_NAME)); }

} // namespace

class VersionReport : public ::testing::TestWithParam<const char*> {};

TEST_P(VersionReport, ThreeLinesAndAnEmptyLineWithoutAnyDisplay) {
    ScratchDir slot;
    // No display at all: the report must come before SDL is started.
    const ProcessResult run = runProgram(slot, {GetParam()}, {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(run.exitCode, 0);
    const auto lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "NORMAL EXIT : Version information:");
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex("Graphics Application Revision: "
                             "([0-9a-f]{40}(-modified)?|not built from a git checkout) \\([^:()]+:/.+\\)")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("BOINC Revision: [0-9]+\\.[0-9]+\\.[0-9]+ \\[.+\\] \\(.+\\)")))
        << lines[2];
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(logOf(slot), run.out);
    // BOINC's diagnostics were never started: they would have created their redirection file.
    EXPECT_FALSE(orvtest::fileExists(slot.file("stderrgfx.txt")));
}

INSTANTIATE_TEST_SUITE_P(Options, VersionReport, ::testing::Values("--version", "-v"));

TEST(Startup, SdlThatCannotStartIsFatal) {
    ScratchDir slot;
    const ProcessResult run = runProgram(slot, {}, {"SDL_VIDEODRIVER=no-such-driver"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string log = logOf(slot);
    const std::regex expected(
        "INFO : [^\n]*main\\.cpp\t LINE = [0-9]+\t ERROR = ([^\n]+)\n"
        "FATAL EXIT: \nUnable to initialize SDL:  ([^\n]+)\n\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(log, match, expected)) << log;
    EXPECT_EQ(match[1], match[2]);
    EXPECT_NE(run.err.find("\nUnable to initialize SDL:  " + match[2].str() + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\nUnable to initialize SDL:  " + match[2].str() + "\n"), std::string::npos) << run.out;
}

// A window that SDL cannot make (here: no OpenGL library to load) is fatal, and the log says
// SDL's reason on the line after the fatal one.
TEST(Startup, WindowThatCannotBeCreatedIsFatalWithSdlsReason) {
    ScratchDir slot;
    const ProcessResult run = runProgram(slot, {}, {"SDL_OPENGL_LIBRARY=/nonexistent/libGL.so"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string log = logOf(slot);
    EXPECT_NE(log.find("FATAL EXIT: WindowManager::initialise() : Couldn't obtain window !!\n"
                       "Failed loading /nonexistent/libGL.so"),
              std::string::npos)
        << log;
}

// Anything but exactly one known option starts the program normally, in a window that stays
// until the user ends it; its log begins with the two SDL_ttf version lines, the compiled one first.
class NormalStart : public orvtest::ProgramTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(NormalStart, WindowedUntilEscapeAndTheLogBeginsWithTheSdlTtfVersions) {
    orvtest::writeFile(slot().file(ErrorHandler::LOG_FILE_NAME), "line of an earlier run\n");
    start(GetParam());
    ASSERT_NE(window(), 0ul) << log();
    ASSERT_TRUE(waitForLog("Caelora::resize()")) << log();
    // A window, not a screensaver: a mouse motion does not end it.
    ASSERT_EQ(xdotool({"mousemove_relative", "--", "6", "4"}).exitCode, 0);
    ASSERT_TRUE(waitForMoreFrames(2)) << log();
    ASSERT_TRUE(running()) << log();
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();

    const auto lines = logLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "line of an earlier run");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("INFO : SDL_TTF compiled version : [0-9]+\\.[0-9]+\\.[0-9]+")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("INFO : SDL_TTF linked version : [0-9]+\\.[0-9]+\\.[0-9]+")))
        << lines[2];
    EXPECT_EQ(lines.back(), "INFO : WindowManager::eventLoop() : normal exit on user request");
    const std::string text = log();
    EXPECT_EQ(text.find("Version information:"), std::string::npos);
    EXPECT_EQ(text.find("Fullscreen & demo mode"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Arguments, NormalStart,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--version", "extra"},
                                           std::vector<std::string>{"--unknown"},
                                           std::vector<std::string>{"--demo", "--fullscreen"}));
