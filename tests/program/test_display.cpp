// The program on machines that differ: no X display at all, an X server of depth 16, Mesa's
// softpipe renderer (no multisampled visual), a driver older than OpenGL 3.3; and full screen,
// which leaves the screen's mode as it was even when the program is killed there.
#include "ErrorHandler.h"
#include "PrivateDisplayEnvironment.h"
#include "RunningProgram.h"
#include "TestSupport.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using orvtest::countLines;
using orvtest::readFile;
using orvtest::RunningProgram;
using orvtest::ScratchDir;

namespace {

// An Xvfb of the test's own with a screen of the given depth; DISPLAY is not changed.
class OwnServer {
public:
    OwnServer(const ScratchDir& dir, int depth) {
        m_process = std::make_unique<orvtest::BackgroundProcess>(
            // -noreset: the server does not start over when its last client (a killed program) goes.
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0",
                                     "1280x1024x" + std::to_string(depth)},
            dir.path(), std::vector<std::string>{}, dir.file("xvfb.out"), dir.file("xvfb.err"));
        std::string number;
        orvtest::waitUntil(
            [&] {
                number = readFile(dir.file("xvfb.out"));
                return number.find('\n') != std::string::npos;
            },
            30.0);
        if(number.find('\n') != std::string::npos) m_name = ":" + number.substr(0, number.find('\n'));
    }
    const std::string& name() const { return m_name; }

private:
    std::unique_ptr<orvtest::BackgroundProcess> m_process;
    std::string m_name;
};

void simulateOnce(const ScratchDir& slot) {
    const orvtest::ProcessResult run = orvtest::runProcess(
        {ORV_SIMULATOR_PATH, "--slot-dir", slot.path(), "--once", "--quiet"}, slot.path(), {}, 30.0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// The driver is asked before the window is made: a software renderer's window is made without
// multisampling at once, with this line (no window with multisampling is tried first, and the
// WARN line of a failed try does not come).
const char* const kNoMultisampling = "INFO : WindowManager::initialize() : software renderer ";

// ---------------------------------------------------------------------------------------------
// Machines without a multisampled visual: drawn without multisampling, after one line saying so

struct VisualCase {
    const char* name;
    int depth;
    std::vector<std::string> env;
};

class WithoutMultisampling : public ::testing::TestWithParam<VisualCase> {};

TEST_P(WithoutMultisampling, DrawsAfterOneLineAndReportsWhatWasGranted) {
    const VisualCase& c = GetParam();
    ScratchDir slot;
    simulateOnce(slot);
    OwnServer server(slot, c.depth);
    ASSERT_FALSE(server.name().empty());
    std::vector<std::string> env = c.env;
    env.push_back("DISPLAY=" + server.name());
    RunningProgram program(slot.path(), {}, {}, env);
    ASSERT_TRUE(program.waitWhileWorking([&] { return program.frames() >= 2; }, 120.0)) << program.log();
    const std::string log = program.log();
    EXPECT_EQ(countLines(log, kNoMultisampling), 1u) << log;
    EXPECT_EQ(countLines(log, "WARN"), 0u) << log;
    for(const char* line : {"SDL_GL_MULTISAMPLEBUFFERS granted = 0 ( 0 requested )",
                            "SDL_GL_CONTEXT_PROFILE_MASK granted = SDL_GL_CONTEXT_PROFILE_CORE"})
        EXPECT_EQ(countLines(log, line), 1u) << line << "\n" << log;
    ::kill(program.pid(), SIGTERM);
    ASSERT_TRUE(program.waitForExit(30.0));
    EXPECT_EQ(program.exitCode(), 0) << program.err();
}

INSTANTIATE_TEST_SUITE_P(Machines, WithoutMultisampling,
                         ::testing::Values(VisualCase{"Depth16", 16, {}},
                                           VisualCase{"Softpipe", 24, {"GALLIUM_DRIVER=softpipe"}}),
                         [](const ::testing::TestParamInfo<VisualCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Machines where the program cannot run: one FATAL line that says why, exit code 1, at once

struct FatalCase {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> lines; // what the log holds (parts of lines)
    const char* absent;             // what it must not hold
};

// A display number with no X server behind it.
std::string unusedDisplay() {
    for(int number = 977; number < 1100; ++number) {
        struct stat info;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if(::stat(socket.c_str(), &info) != 0) return ":" + std::to_string(number);
    }
    return ":1099";
}

class CannotRun : public ::testing::TestWithParam<FatalCase> {};

TEST_P(CannotRun, EndsWithOneFatalLineSayingWhy) {
    const FatalCase& c = GetParam();
    ScratchDir slot;
    simulateOnce(slot);
    std::vector<std::string> env = c.env;
    for(std::string& variable : env)
        if(variable == "DISPLAY=unused") variable = "DISPLAY=" + unusedDisplay();
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    const double start = orvtest::monotonicSeconds();
    const orvtest::ProcessResult run = orvtest::runProcess({ORV_PROGRAM_PATH}, slot.path(), env, 60.0);
    std::printf("[ figure ] %s: ended after %.2f s\n", c.name, orvtest::monotonicSeconds() - start);
    ASSERT_FALSE(run.timedOut) << "still running a minute later";
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string log = readFile(slot.file(ErrorHandler::LOG_FILE_NAME));
    EXPECT_EQ(countLines(log, "FATAL EXIT: "), 1u) << log;
    for(const std::string& line : c.lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find(c.absent), std::string::npos) << log;
    // Bounded: what the start-up logs before it gives up, not more.
    EXPECT_LT(orvtest::splitLines(log).size(), 30u) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Machines, CannotRun,
    ::testing::Values(
        FatalCase{"NoDisplaySet",
                  {"DISPLAY=", "WAYLAND_DISPLAY="},
                  {"FATAL EXIT: WindowManager::requireX11Display() : no X display: DISPLAY is not set"},
                  "GLEW"},
        FatalCase{"DisplayWithoutServer",
                  {"DISPLAY=unused"},
                  {"FATAL EXIT: WindowManager::requireX11Display() : no X display: DISPLAY=:",
                   " names no X server that can be opened"},
                  "GLEW"},
        // The user's own choice of video driver is SDL's to take (here one that does not exist).
        FatalCase{"UsersOwnVideoDriver",
                  {"DISPLAY=", "SDL_VIDEODRIVER=no-such-driver"},
                  {"FATAL EXIT: \nUnable to initialize SDL:  "},
                  "no X display"},
        FatalCase{"OpenGLOlderThanNeeded",
                  {"MESA_GL_VERSION_OVERRIDE=3.0"},
                  {"FATAL EXIT: WindowManager::initialise() : Couldn't obtain context !! OpenGL 3.3 core profile is "
                   "required (",
                   "); the driver offers GL_VERSION = 3.0 ", ", GL_RENDERER = "},
                  "granted"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Full screen

std::string screenDimensions(const std::string& display) {
    const orvtest::ProcessResult run = orvtest::runProcess({"/usr/bin/xdpyinfo", "-display", display}, "", {}, 20.0);
    const std::size_t at = run.out.find("dimensions:");
    return at == std::string::npos ? "" : run.out.substr(at, run.out.find('\n', at) - at);
}

TEST(FullScreen, KilledThereLeavesTheScreensModeAsItWas) {
    ScratchDir slot;
    simulateOnce(slot);
    OwnServer server(slot, 24);
    ASSERT_FALSE(server.name().empty());
    const std::string before = screenDimensions(server.name());
    ASSERT_NE(before.find("1280x1024 pixels"), std::string::npos) << before;
    RunningProgram program(slot.path(), {"--demo"}, {}, {"DISPLAY=" + server.name()});
    ASSERT_TRUE(program.waitWhileWorking(
        [&] { return program.log().find("Fullscreen & demo mode") != std::string::npos && program.frames() >= 2; },
        120.0))
        << program.log();
    EXPECT_EQ(screenDimensions(server.name()), before);
    ::kill(program.pid(), SIGKILL);
    ASSERT_TRUE(program.waitForExit(30.0));
    EXPECT_EQ(program.exitCode(), 128 + SIGKILL);
    EXPECT_EQ(screenDimensions(server.name()), before);
}

} // namespace
