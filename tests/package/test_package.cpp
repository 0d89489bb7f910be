// The Linux package (scripts/package.sh) on systems that have none of the development packages:
// minimal Debian 11, 12 and 13 roots with only Mesa's GL driver and the X11 client libraries
// (tests/package/roots.sh). The packaged program runs in each root (chroot, as root) on this test
// program's own X server, in a slot that the simulator writes from outside, shows the volunteer
// and credit, follows the status, ends on Escape with exit code 0 and prints its version report.
//
// ORV_PACKAGE_DIR names the package (dist/linux), ORV_PACKAGE_ROOTS the roots as
// "release=path" pairs separated by spaces; scripts/test.sh's package stage sets both. Without
// them the tests are skipped: the normal suite has no package to try.
#include "../program/ProgramRun.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "RunningProgram.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <dirent.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

using namespace orvtest;

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The root of `release` named in ORV_PACKAGE_ROOTS, or "".
std::string rootOf(const std::string& release) {
    std::istringstream pairs(environment("ORV_PACKAGE_ROOTS"));
    std::string pair;
    while(pairs >> pair)
        if(pair.compare(0, release.size() + 1, release + "=") == 0) return pair.substr(release.size() + 1);
    return "";
}

// The package's program: the one file whose name starts with "orvanta_graphics_".
std::string programIn(const std::string& dir) {
    std::string found;
    if(DIR* d = opendir(dir.c_str())) {
        while(const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if(name.rfind("orvanta_graphics_", 0) == 0) found = name;
        }
        closedir(d);
    }
    return found;
}

bool bright(int r, int g, int b) { return std::min(r, std::min(g, b)) > 150; }

const char* const kIncompatible = "Incompatible shared memory data encountered!";

} // namespace

class PackageInRoot : public ProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        m_package = environment("ORV_PACKAGE_DIR");
        m_root = rootOf(GetParam());
        if(m_package.empty() || m_root.empty()) GTEST_SKIP() << "no package or no " << GetParam() << " root given";
        m_programName = programIn(m_package);
        ASSERT_FALSE(m_programName.empty()) << "no orvanta_graphics_* in " << m_package;
    }

    // The command line that runs the packaged program with `args` in the root, in the slot,
    // on this test's X server (its socket directory is shared with the root).
    std::vector<std::string> inRoot(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{"/bin/bash",
                                      "-c",
                                      "source \"$0\" && orv_in_root \"$@\"",
                                      std::string(ORV_SOURCE_DIR) + "/scripts/debian-root.sh",
                                      m_root,
                                      "DISPLAY=" + environment("DISPLAY"),
                                      "LIBGL_ALWAYS_SOFTWARE=1",
                                      "LP_NUM_THREADS=2",
                                      "/bin/sh",
                                      "-c",
                                      "cd /orv-slot && exec \"/orv-app/$0\" \"$@\"",
                                      m_programName};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    std::string binds() const {
        return "ORV_ROOT_BINDS=" + slot().path() + ":/orv-slot " + m_package +
               ":/orv-app /tmp/.X11-unix:/tmp/.X11-unix";
    }

    std::string m_package, m_root, m_programName;
};

// None of what the package brings is in the root: the program can only run from the package.
TEST_P(PackageInRoot, TheRootHasNoneOfTheBundledOrStaticLibraries) {
    for(const char* library : {"libSDL2-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libGLEW.so.2.1", "libGLEW.so.2.2",
                               "libboinc_api.so.7", "libboinc.so.7", "libfreetype.so.6"})
        EXPECT_FALSE(fileExists(m_root + "/usr/lib/x86_64-linux-gnu/" + library)) << library;
    EXPECT_TRUE(fileExists(m_root + "/usr/lib/x86_64-linux-gnu/libGL.so.1"));
    // Debian 11's Mesa brings no libxml2; the later ones do, through LLVM.
    if(std::string(GetParam()) == "bullseye") {
        EXPECT_FALSE(fileExists(m_root + "/usr/lib/x86_64-linux-gnu/libxml2.so.2"));
    }
}

TEST_P(PackageInRoot, PrintsItsVersionReport) {
    const ProcessResult run = runProcess(inRoot({"--version"}), slot().path(), {binds(), "DISPLAY="}, 120.0);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out << run.err;
    EXPECT_EQ(lines[0], "NORMAL EXIT : Version information:");
    // The build directory in the Debian 11 root carries the version.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("Graphics Application Revision: ([0-9a-f]{40}(-modified)?) "
                                                      "\\([^:()]+:/build/orvanta_graphics_[0-9.]+\\)")))
        << lines[1];
    // BOINC's version is the one the package was built with: Debian 11's.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("BOINC Revision: 7\\.16\\.16 \\[Debian package libboinc-app-dev "
                                                      "7\\.16\\.16[^\\]]*\\] \\(.+\\)")))
        << lines[2];
    EXPECT_EQ(lines[3], "");
}

TEST_P(PackageInRoot, ShowsTheVolunteerFollowsTheStatusAndEndsOnEscape) {
    const std::string user = "Mira Castell-Ybarra";
    RunningSimulator simulator(slot().path(), {"--user", user, "--team", "Lunar Owls of Orvanta", "--user-credit",
                                               "48211.5", "--user-rac", "312.75", "--rate", "4"});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    ASSERT_EQ(xdotool({"mousemove", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight / 2)}).exitCode, 0);
    m_program = std::make_unique<BackgroundProcess>(inRoot({}), slot().path(), std::vector<std::string>{binds()},
                                                    slot().file("program.out"), slot().file("program.err"));
    const unsigned long id = window(120.0);
    ASSERT_NE(id, 0ul) << readFile(slot().file("program.out")) << readFile(slot().file("program.err"));

    // The scene with the Earth in the middle, drawn by the root's own Mesa.
    Image first;
    ASSERT_TRUE(waitUntil(
        [&] {
            first = capture(id);
            return first.width == 1024 && first.height == 768 && first.count(472, 344, 552, 424, isOceanBlue) > 800;
        },
        60.0))
        << "no Earth in the middle of the window\n"
        << log();
    EXPECT_NE(log().find("INFO : WindowManager::initialize() : Video driver reports GL_VERSION = "), std::string::npos)
        << log();

    // The volunteer's name and credit, right-aligned at the top right, where their own text in
    // the scene's font puts their left ends.
    double top = 10;
    for(const std::string& text :
        {"User: " + user, std::string("Team: Lunar Owls of Orvanta"), std::string("Project Credit: 48211.50")}) {
        int w = 0, h = 0;
        ASSERT_TRUE(userLineSize(text, w, h));
        const int left = 1014 - 2 * w;
        const int y0 = static_cast<int>(top + 0.5 * h), y1 = static_cast<int>(top + 1.5 * h);
        EXPECT_GT(first.count(left - 8, y0, left + 14, y1, bright), 10) << text;
        EXPECT_LE(first.count(left - 40, y0, left - 8, y1, bright), 6) << text;
        top += 1.8 * h;
    }

    // It follows the status that the science application publishes through BOINC's bundled
    // library: the good one is taken without complaint, an incompatible one that replaces it is
    // reported (the scene draws nothing of the status yet, so the report is what shows it).
    EXPECT_EQ(countLines(readFile(slot().file("stderrgfx.txt")), kIncompatible), 0u);
    EXPECT_EQ(simulator.stop(), 0);
    RunningSimulator faulty(slot().path(), {"--fault", "incompatible", "--no-init-data", "--rate", "4"});
    ASSERT_TRUE(faulty.ready()) << faulty.err();
    EXPECT_TRUE(waitUntil([&] { return countLines(readFile(slot().file("stderrgfx.txt")), kIncompatible) > 0; }, 60.0))
        << "the incompatible status was not noticed";

    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
}

INSTANTIATE_TEST_SUITE_P(Releases, PackageInRoot, ::testing::Values("bullseye", "bookworm", "trixie"));
