// Helpers shared by the test programs: scratch directories, running the real executables,
// and one real OpenGL 3.3 core context in a hidden SDL window (needs a display: Xvfb in CI).
#pragma once

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvtest {

// A fresh directory under the system's temporary folder, removed with everything in it.
// Death tests run in a re-executed child that repeats the fixture's set-up: a directory made
// with `inheritable` true is handed down to that child (through the environment), so that
// parent and child look at the same files.
class ScratchDir {
public:
    explicit ScratchDir(bool inheritable = false);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    bool m_owner = true;
    bool m_exported = false;
};

// Changes the current directory for the life of the object (tests of the log file).
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::string m_previous;
};

struct ProcessResult {
    int exitCode = -1;     // exit status, or 128 + signal number
    bool timedOut = false; // killed after the time limit
    std::string out;       // everything written to standard output
    std::string err;       // everything written to standard error (before any redirection)
};

// Starts argv[0] with the arguments in `cwd`, with `env` added to the environment
// ("NAME=value"; "NAME=" removes NAME), waits at most `timeoutSeconds`.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env = {}, double timeoutSeconds = 60.0);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);
std::vector<std::string> splitLines(const std::string& text);

// The process-wide GL context of a test program: a hidden window with the attributes the
// program itself asks for (3.3 core, 8-bit RGBA, 16-bit depth, double buffer).
class GLContext {
public:
    static void ensure(int width = 1024, int height = 768);
    static SDL_Window* window();
    static int width();
    static int height();
};

// Base fixture for tests that need a real GL context. Death tests run in a re-executed
// child ("threadsafe" style): a forked child must not touch the parent's GL state.
class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
};

struct RGBA {
    unsigned char r, g, b, a;
};
// Reads one pixel of the current read buffer (window coordinates, origin lower left).
RGBA readPixel(int x, int y);
// Reads a whole rectangle, rows from the bottom up.
std::vector<RGBA> readPixels(int x, int y, int width, int height);

} // namespace orvtest
