/*
 * Supplies tests with temporary directories, child processes whose output is captured, small file
 * helpers and one shared OpenGL context. The directory classes work by scope: the constructor
 * makes or enters a directory and the destructor undoes that. runProcess forks, collects both
 * pipes into a ProcessResult until they close or time runs out, then reaps the child. The GL half
 * rests on globals that GLContext::ensure fills, so it has to succeed before pixels are read;
 * GLTest calls it once per suite.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace orvtest {

namespace {
const char* const kInheritedScratch = "ORVTEST_INHERITED_SCRATCH";
// GoogleTest sets this internal flag only in the process it re-executes for a death test.
bool isDeathTestChild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }
} // namespace

ScratchDir::ScratchDir(bool inheritable) {
    if(inheritable && isDeathTestChild()) {
        const char* inherited = std::getenv(kInheritedScratch);
        if(inherited != nullptr && *inherited != '\0') {
            m_path = inherited;
            // The parent still uses the directory, so the child must not delete it on exit.
            m_owner = false;
            return;
        }
    }
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvtest-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if(mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
    // There is one variable for the whole process, so a child inherits the directory exported
    // last.
    if(inheritable) {
        ::setenv(kInheritedScratch, m_path.c_str(), 1);
        m_exported = true;
    }
}

ScratchDir::~ScratchDir() {
    if(!m_owner) return;
    if(m_exported) ::unsetenv(kInheritedScratch);
    std::error_code ignored;
    // Make read-only test folders removable again.
    for(auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored)) {
        // The iterator opens a subfolder only when it advances, so restoring the mode here also
        // lets the walk descend into it.
        if(entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0700);
    }
    ::chmod(m_path.c_str(), 0700);
    std::filesystem::remove_all(m_path, ignored);
}

WorkingDirectory::WorkingDirectory(const std::string& path) {
    char buffer[4096];
    if(::getcwd(buffer, sizeof buffer) == nullptr) throw std::runtime_error("getcwd failed");
    m_previous = buffer;
    // If this throws, the destructor does not run, and the current directory is still the old one.
    if(::chdir(path.c_str()) != 0) throw std::runtime_error("chdir failed: " + path);
}

WorkingDirectory::~WorkingDirectory() {
    // A destructor cannot usefully throw, and carrying on would run later tests in the wrong
    // directory.
    if(::chdir(m_previous.c_str()) != 0) std::abort();
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env, double timeoutSeconds) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    if(::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

    std::vector<std::string> environment;
    for(char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    // Old entries are dropped before the new one is added, so no name appears twice. The "=" in
    // the comparison keeps "PATH=" from matching "PATHX=1".
    for(const auto& entry : env) {
        const std::string name = entry.substr(0, entry.find('='));
        for(auto it = environment.begin(); it != environment.end();) {
            if(it->compare(0, name.size() + 1, name + "=") == 0)
                it = environment.erase(it);
            else
                ++it;
        }
        // "A=1" has 3 characters, more than 1 + 1, and is added; "A=" has just 2, so the name
        // stays removed.
        if(entry.size() > name.size() + 1) environment.push_back(entry);
    }
    // These arrays point into the strings of environment and argv, so neither may change from here
    // until execve. Filling them before the fork spares the child any allocation.
    std::vector<char*> envp, args;
    for(auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    for(auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if(pid < 0) throw std::runtime_error("fork failed");
    // The child leads its own process group, which lets the timeout kill its descendants too. Exit
    // code 126 means the directory could not be entered, 127 that execve failed.
    if(pid == 0) {
        ::setpgid(0, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        int devnull = ::open("/dev/null", O_RDONLY);
        if(devnull >= 0) ::dup2(devnull, 0);
        if(!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    // Both pipes are served together, because a child blocked on a full stderr pipe would never
    // finish its stdout. End of file comes only once every process holding the write end has
    // closed it.
    while(outOpen || errOpen) {
        pollfd fds[2];
        int n = 0;
        if(outOpen) fds[n++] = {outPipe[0], POLLIN, 0};
        if(errOpen) fds[n++] = {errPipe[0], POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // A child killed here is reaped below and reports 128 + 9 = 137. Output read so far is
        // kept.
        if(left <= 0) {
            result.timedOut = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        const int ready = ::poll(fds, n, static_cast<int>(left));
        // A signal interrupted the wait; going round again recomputes the time left.
        if(ready < 0 && errno == EINTR) continue;
        for(int i = 0; i < n; ++i) {
            // A hangup can arrive with data still in the pipe, so reading goes on until read
            // returns 0.
            if(!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            std::string& target = fds[i].fd == outPipe[0] ? result.out : result.err;
            if(got > 0)
                target.append(buffer, static_cast<size_t>(got));
            else if(fds[i].fd == outPipe[0])
                outOpen = false;
            else
                errOpen = false;
        }
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if(WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if(WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened yields an empty string, the same as an empty file; fileExists
    // tells them apart.
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool fileExists(const std::string& path) {
    struct stat info;
    // Directories count as existing too, and a symbolic link counts only if its target exists.
    return ::stat(path.c_str(), &info) == 0;
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while(std::getline(in, line)) lines.push_back(line);
    return lines;
}

namespace {
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
int g_width = 0, g_height = 0;
} // namespace

void GLContext::ensure(int width, int height) {
    // Later calls keep the first window and ignore their size arguments.
    if(g_context != nullptr) return;
    if(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        // FAIL and the ASSERT macros return from the function, which is why it must return void.
        FAIL() << "SDL_Init: " << SDL_GetError();
    }
    g_window = SDL_CreateWindow("orvanta-test", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(g_window, nullptr) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    g_context = SDL_GL_CreateContext(g_window);
    ASSERT_NE(g_context, nullptr) << SDL_GetError();
    // Makes GLEW load entry points even when the driver does not list their extensions the old
    // way, which a core profile does not support.
    glewExperimental = GL_TRUE;
    ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
    // glewInit can itself leave a GL error behind; draining it keeps it from being blamed on a
    // test.
    while(glGetError() != GL_NO_ERROR) {
    }
    g_width = width;
    g_height = height;
    glViewport(0, 0, width, height);
    // Read back what was drawn last, before any swap.
    glReadBuffer(GL_BACK);
}

SDL_Window* GLContext::window() { return g_window; }
int GLContext::width() { return g_width; }
int GLContext::height() { return g_height; }

void GLTest::SetUpTestSuite() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GLContext::ensure();
}

void GLTest::SetUp() {
    // A fatal failure in SetUp makes GoogleTest skip the test body.
    ASSERT_NE(GLContext::window(), nullptr) << "no GL context";
    while(glGetError() != GL_NO_ERROR) {
    }
}

RGBA readPixel(int x, int y) {
    RGBA pixel{0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::vector<RGBA> readPixels(int x, int y, int width, int height) {
    // Pixel (i, j) of the rectangle lands at index j * width + i. Widening before multiplying
    // avoids int overflow.
    std::vector<RGBA> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Keeps rows free of padding whatever a test set before: with an alignment of 8, a row of 3
    // pixels would take 16 bytes instead of 12 and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace orvtest
