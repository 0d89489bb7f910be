/*
 * Starts virtual X servers and background programs with fork and exec, and queries windows through
 * command-line X tools. A PrivateDisplay publishes its server in the process's environment, so the
 * X tools, programs started later and a re-executed death-test child find it without being handed
 * a name. BackgroundProcess uses its exit code as its state: a negative value means the child has
 * not been reaped, and waiting, stopping and destruction all check it first. The window queries
 * parse the tools' printed text, so a display has to be in place before they are called.
 */
#include "PrivateDisplay.h"

#include "TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace orvtest {

namespace {

// Set by the process that started the server, so that a re-executed death-test child finds it.
const char* const kPrivateDisplay = "ORVTEST_PRIVATE_DISPLAY";

// Copies this process's environment and applies the changes in order, so the last entry for a name
// wins: "A=1" followed by "A=2" leaves only "A=2".
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for(char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    for(const auto& entry : changes) {
        const std::string name = entry.substr(0, entry.find('='));
        for(auto it = environment.begin(); it != environment.end();) {
            // The "=" is part of the comparison, so a change to DISPLAY leaves a variable such as
            // DISPLAY_MODE alone.
            if(it->compare(0, name.size() + 1, name + "=") == 0)
                it = environment.erase(it);
            else
                ++it;
        }
        // "A=1" has three characters, more than the name and its "=", and is added. "A=" has two
        // and only removes the old value.
        if(entry.size() > name.size() + 1) environment.push_back(entry);
    }
    return environment;
}

// The result borrows the characters of `texts`, which must stay alive and unchanged until the exec
// call. The closing null pointer is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for(auto& text : texts) result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

// Folds both kinds of ending into one number, as a shell does: exit(3) gives 3, death by SIGKILL
// (9) gives 137.
int decodeStatus(int status) {
    if(WIFEXITED(status)) return WEXITSTATUS(status);
    if(WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Starts one Xvfb on a free display; returns its number, or "" with the server's last words.
std::string startServer(const std::string& screen, bool sharedMemory, pid_t& pid, std::string& failure) {
    // The log loses its name at once but lives on while a descriptor is open, so nothing stays
    // behind in /tmp however the test ends.
    char logName[] = "/tmp/orvtest-xvfb-XXXXXX";
    const int log = ::mkstemp(logName);
    if(log >= 0) ::unlink(logName);
    // The server reports its display number through this pipe. The write end is left open across
    // exec, because the server is given its descriptor number as an argument.
    int ready[2];
    if(::pipe(ready) != 0) throw std::runtime_error("pipe failed");
    const std::string fd = std::to_string(ready[1]);
    pid = ::fork();
    if(pid < 0) throw std::runtime_error("fork failed");
    if(pid == 0) {
        ::close(ready[0]);
        const int devnull = ::open("/dev/null", O_RDWR);
        if(devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(log >= 0 ? log : devnull, 2);
        }
        // With -displayfd the server picks a free display number itself and writes it, with a
        // newline, once it is ready for clients.
        std::vector<const char*> args{"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                      screen.c_str(), "-nolisten",  "tcp",      "-noreset"};
        if(!sharedMemory) args.insert(args.end(), {"-extension", "MIT-SHM"});
        for(const std::string& option : PrivateDisplay::serverOptions()) args.push_back(option.c_str());
        args.push_back(nullptr);
        ::execvp("Xvfb", const_cast<char* const*>(args.data()));
        ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c;
    // The parent has closed its own write end, so a server that dies causes end of file here
    // instead of a full wait. The 20 seconds apply to each byte, not to the whole number.
    pollfd wait{ready[0], POLLIN, 0};
    while(::poll(&wait, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if(number.empty()) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // A pid of -1 tells the destructor that there is no server to stop.
        pid = -1;
        // The child shares the log's file offset, which its writing has moved; pread at 0 reads
        // from the start regardless. One byte is held back so that the text stays zero-terminated.
        char text[512] = {};
        if(log >= 0 && ::pread(log, text, sizeof text - 1, 0) > 0) failure = text;
    }
    if(log >= 0) ::close(log);
    return number;
}

} // namespace

// Uses the steady clock, so a change of the system time neither shortens nor stretches a deadline.
double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The list is created on first use, so it can be filled even during static initialisation.
// startServer() reads it at each start.
std::vector<std::string>& PrivateDisplay::serverOptions() {
    static std::vector<std::string> options;
    return options;
}

PrivateDisplay::PrivateDisplay(int width, int height, bool sharedMemory) {
    if(const char* previous = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = previous;
    }
    const char* inherited = std::getenv(kPrivateDisplay);
    if(inherited != nullptr) m_previousPrivate = inherited;
    // An inherited server is reused with its own screen size; `width` and `height` have no effect
    // then. m_pid stays -1, so the destructor restores DISPLAY but leaves the server to its owner.
    // A request without shared memory skips this path, since the inherited server may have the
    // extension.
    if(sharedMemory && inherited != nullptr && *inherited != '\0') {
        m_name = inherited;
        ::setenv("DISPLAY", m_name.c_str(), 1);
        return;
    }

    // Several test programs start servers at once; a server that loses the race for a display
    // number (or fails for another passing reason) is tried again before the test gives up.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string number;
    std::string failure;
    for(int attempt = 0; attempt < 3 && number.empty(); ++attempt)
        number = startServer(screen, sharedMemory, m_pid, failure);
    if(number.empty()) throw std::runtime_error("Xvfb did not start: " + failure);
    m_name = ":" + number;
    ::setenv("DISPLAY", m_name.c_str(), 1);
    ::setenv(kPrivateDisplay, m_name.c_str(), 1);
}

PrivateDisplay::~PrivateDisplay() {
    // Only the object that started a server withdraws its name and reaps it.
    if(m_pid > 0) {
        if(m_previousPrivate.empty())
            ::unsetenv(kPrivateDisplay);
        else
            ::setenv(kPrivateDisplay, m_previousPrivate.c_str(), 1);
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if(m_hadDisplay)
        ::setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::string& cwd,
                                     const std::vector<std::string>& env, const std::string& outFile,
                                     const std::string& errFile) {
    // The lists are built before the fork: in a process with several threads, the child should not
    // allocate memory between fork and exec.
    std::vector<std::string> environment = environmentWith(env);
    std::vector<std::string> arguments = argv;
    std::vector<char*> envp = pointers(environment);
    std::vector<char*> args = pointers(arguments);
    m_pid = ::fork();
    if(m_pid < 0) throw std::runtime_error("fork failed");
    // Parent and child both call setpgid, so the group exists whichever runs first, and stop() can
    // signal it right after construction.
    if(m_pid == 0) {
        ::setpgid(0, 0);
        // The program's own start, whatever the test runner ignores (a suite run under nohup).
        for(const int signal : {SIGHUP, SIGINT, SIGTERM}) ::signal(signal, SIG_DFL);
        const int devnull = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if(devnull < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(devnull, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The output files were opened before this chdir, so relative paths for them start at the
        // test's directory, while a relative program path starts at `cwd`. Exit code 126 means the
        // setup failed, 127 that the program could not be executed.
        if(!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(m_pid, m_pid);
}

BackgroundProcess::~BackgroundProcess() {
    if(m_exitCode < 0) stop(0.5);
}

bool BackgroundProcess::running() { return !waitForExit(0.0); }

// Checks at least once, so zero seconds makes a plain poll, which is how running() uses it. The
// exit code is stored on success because a child can be reaped only once.
bool BackgroundProcess::waitForExit(double seconds) {
    if(m_exitCode >= 0) return true;
    const double end = monotonicSeconds() + seconds;
    while(true) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if(done == m_pid) {
            m_exitCode = decodeStatus(status);
            return true;
        }
        if(monotonicSeconds() >= end) return false;
        sleepSeconds(0.01);
    }
}

void BackgroundProcess::stop(double graceSeconds) {
    if(m_exitCode >= 0) return;
    ::kill(-m_pid, SIGTERM);
    // The signals go to the negative pid, which addresses the whole group, so helpers the program
    // started there receive them too.
    if(waitForExit(graceSeconds)) return;
    ::kill(-m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_exitCode = decodeStatus(status);
}

ToolResult xtool(const std::vector<std::string>& argv, double timeoutSeconds) {
    std::vector<std::string> full = argv;
    // runProcess needs a path: the X tools live in /usr/bin on every supported system.
    if(!full.empty() && full[0].find('/') == std::string::npos) full[0] = "/usr/bin/" + full[0];
    const ProcessResult run = runProcess(full, "", {}, timeoutSeconds);
    return ToolResult{run.exitCode, run.out};
}

// Takes the first id that xdotool prints. No match gives no output, `found` stays 0 and the search
// repeats until the time is up.
unsigned long waitForWindow(const std::string& wmClass, double seconds) {
    unsigned long found = 0;
    waitUntil(
        [&] {
            const ToolResult search = xtool({"xdotool", "search", "--onlyvisible", "--classname", wmClass});
            std::istringstream ids(search.out);
            return static_cast<bool>(ids >> found) && found != 0;
        },
        seconds);
    return found;
}

// Picks the "Width:" and "Height:" lines out of xwininfo's report; reading by words skips their
// indentation. Both must parse, and on false one of the outputs may already have been changed.
bool windowSize(unsigned long window, int& width, int& height) {
    const ToolResult info = xtool({"xwininfo", "-id", std::to_string(window)});
    if(info.exitCode != 0) return false;
    std::istringstream lines(info.out);
    std::string line;
    bool haveWidth = false, haveHeight = false;
    while(std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if(first == "Width:") haveWidth = static_cast<bool>(std::istringstream(second) >> width);
        if(first == "Height:") haveHeight = static_cast<bool>(std::istringstream(second) >> height);
    }
    return haveWidth && haveHeight;
}

} // namespace orvtest
