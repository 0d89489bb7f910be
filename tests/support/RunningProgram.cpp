/*
 * Runs the built program in a slot directory and observes it from outside: frame counts come from
 * a counter file, memory and processor time from /proc, messages from its output and log files.
 * The constructor assembles the command line and environment and hands them to a
 * BackgroundProcess, which the later calls poll, signal or wait for. Window actions first look up
 * the window and then go through xdotool. A simulator is run in the same way where the build
 * provides one, and a separate inotify counter tallies events on one file name.
 */
#include "RunningProgram.h"

#include "ErrorHandler.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvtest {

namespace {

// Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
std::string programName() {
    const std::string path = ORV_PROGRAM_PATH;
    return path.substr(path.rfind('/') + 1);
}

} // namespace

std::string RunningProgram::frameCounterLibrary() {
    // Built by the first caller and removed with the test program's static objects.
    static ScratchDir* const directory = new ScratchDir();
    static std::string library;
    // The path is remembered only after a successful build, so a failed one throws and the next
    // caller tries again.
    if(library.empty()) {
        const std::string output = directory->file("frame_counter.so");
        const ProcessResult build = runProcess({"/usr/bin/cc", "-shared", "-fPIC", "-O2", "-o", output,
                                                std::string(ORV_SOURCE_DIR) + "/tests/support/frame_counter.c", "-ldl"},
                                               directory->path());
        if(build.exitCode != 0) throw std::runtime_error("cannot build the frame counter: " + build.err);
        library = output;
    }
    return library;
}

std::vector<std::string> RunningProgram::preloadEnvironment(const std::string& library) {
    std::vector<std::string> env{"LD_PRELOAD=" + library};
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime wants to be the first library; a preloaded one comes before it.
    const char* options = std::getenv("ASAN_OPTIONS");
    // The new entry replaces the inherited variable as a whole, so its old options are copied in
    // front: "detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0".
    env.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? std::string(options) + ":" : "") +
                  "verify_asan_link_order=0");
#endif
    return env;
}

RunningProgram::RunningProgram(const std::string& slotDir, const std::vector<std::string>& args,
                               const std::vector<std::string>& wrapper, const std::vector<std::string>& env)
    : m_slotDir(slotDir), m_counterFile(slotDir + "/frames.count"), m_outFile(slotDir + "/program.out"),
      m_errFile(slotDir + "/program.err") {
    // The wrapper's words come first, so its first word is what gets executed, and it needs a path
    // because execve does not search PATH.
    std::vector<std::string> argv = wrapper;
    argv.push_back(ORV_PROGRAM_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = frameCounterEnvironment(m_counterFile);
    environment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    // The caller's entries go last because later changes win: "LIBGL_ALWAYS_SOFTWARE=" removes the
    // setting made above. An LD_PRELOAD passed here would replace the frame counter.
    environment.insert(environment.end(), env.begin(), env.end());
    m_process = std::make_unique<BackgroundProcess>(argv, slotDir, environment, m_outFile, m_errFile);
}

RunningProgram::~RunningProgram() {
    // stop() allows its default two seconds after SIGTERM; leaving it to BackgroundProcess's
    // destructor would allow half a second.
    if(m_process->running()) m_process->stop();
}

std::vector<std::string> RunningProgram::frameCounterEnvironment(const std::string& counterFile) {
    std::vector<std::string> environment = preloadEnvironment(frameCounterLibrary());
    environment.push_back("ORV_FRAME_COUNTER=" + counterFile);
    return environment;
}

unsigned long long RunningProgram::frames() const { return countedFrames(m_counterFile); }

// The count is the first eight bytes of the file in the machine's own byte order. A file that is
// missing or still too short reads as 0 frames.
unsigned long long RunningProgram::countedFrames(const std::string& counterFile) {
    const int file = ::open(counterFile.c_str(), O_RDONLY | O_CLOEXEC);
    if(file < 0) return 0;
    std::uint64_t count = 0;
    if(::pread(file, &count, sizeof count, 0) != static_cast<ssize_t>(sizeof count)) count = 0;
    ::close(file);
    return count;
}

bool RunningProgram::waitForFrames(unsigned long long count, double seconds) {
    // The program's exit also ends the wait, so a crash does not use up the whole time. The count
    // is then read again: a program that drew enough frames before it ended still yields true.
    return waitUntil([&] { return frames() >= count || !m_process->running(); }, seconds) && frames() >= count;
}

unsigned long RunningProgram::window(double seconds) {
    // Only a window that was found is remembered; after a 0 the next call searches again. The
    // search relies on the window's class name matching the program's file name.
    if(m_window == 0) m_window = waitForWindow(programName(), seconds);
    return m_window;
}

// Reads a line such as "VmRSS:   51200 kB": strtol skips the blanks after the label and stops at
// the unit, giving 51200. The result is 0 when the process is gone or has no such line.
long RunningProgram::residentKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
    std::string line;
    while(std::getline(status, line)) {
        if(line.compare(0, 6, "VmRSS:") == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

double RunningProgram::cpuSeconds() const { return processCpuSeconds(pid()); }

// Adds user and system time, both counted in clock ticks: 150 and 50 ticks at 100 per second give
// 2.0. A process that has vanished or is a zombie gives -1, which keeps it apart from one that has
// used no time.
double processCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if(!std::getline(stat, text)) return -1;
    // After "pid (name) ": state is field 3, utime and stime are fields 14 and 15; the name may
    // hold spaces and parentheses, so count from its last ')'.
    const std::size_t close = text.rfind(')');
    if(close == std::string::npos) return -1;
    // Skips the parenthesis and the blank after it, so the first word read is field 3. For "42 (a
    // b) S 1 ..." that is "S".
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for(int index = 3; index <= 15 && fields >> field; ++index) {
        if(index == 3 && field == "Z") return -1;
        if(index == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if(index == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// True means that xdotool ran successfully. It does not wait for the new size, so the program may
// still draw frames at the old one.
bool RunningProgram::resize(int width, int height) {
    const unsigned long id = window();
    if(id == 0) return false;
    return xtool({"xdotool", "windowsize", std::to_string(id), std::to_string(width), std::to_string(height)})
               .exitCode == 0;
}

bool RunningProgram::key(const std::string& key) {
    const unsigned long id = window();
    if(id == 0) return false;
    // Without a window manager the keyboard follows the pointer: put it over the window.
    return xtool({"xdotool", "mousemove", "--window", std::to_string(id), "0", "0", "key", key}).exitCode == 0;
}

// The result of key() is ignored, since a program that has already ended counts as a success too;
// the exit alone decides.
bool RunningProgram::quit(double seconds) {
    key("Escape");
    return m_process->waitForExit(seconds);
}

// A file that does not exist yet reads as empty text, so these can be called at any time in the
// run.
std::string RunningProgram::out() const { return fileExists(m_outFile) ? readFile(m_outFile) : ""; }
std::string RunningProgram::err() const { return fileExists(m_errFile) ? readFile(m_errFile) : ""; }

std::string RunningProgram::log() const {
    const std::string path = m_slotDir + "/" + ErrorHandler::LOG_FILE_NAME;
    return fileExists(path) ? readFile(path) : "";
}

std::string RunningProgram::diagnostics() const {
    const std::string path = m_slotDir + "/stderrgfx.txt";
    return fileExists(path) ? readFile(path) : "";
}

RunningSimulator::RunningSimulator(const std::string& slotDir, const std::vector<std::string>& args,
                                   double readySeconds) {
#ifdef ORV_SIMULATOR_PATH
    static unsigned serial = 0;
    // Process id and serial number keep the files of several simulators in one slot apart, as in
    // "simulator-4242-1.out" and "simulator-4242-2.out".
    const std::string stem = slotDir + "/simulator-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    m_outFile = stem + ".out";
    m_errFile = stem + ".err";
    std::vector<std::string> argv{ORV_SIMULATOR_PATH, "--slot-dir", slotDir};
    argv.insert(argv.end(), args.begin(), args.end());
    m_process = std::make_unique<BackgroundProcess>(argv, slotDir, std::vector<std::string>{}, m_outFile, m_errFile);
    // The wait ends on "ready" in the output or on the simulator's exit. The second running()
    // check turns the latter into false, even if "ready" had been printed before.
    m_ready = waitUntil(
                  [&] {
                      return (fileExists(m_outFile) && readFile(m_outFile).find("ready") != std::string::npos) ||
                             !m_process->running();
                  },
                  readySeconds) &&
              m_process->running();
#else
    (void)slotDir;
    (void)args;
    (void)readySeconds;
#endif
}

RunningSimulator::~RunningSimulator() {
    if(m_process && m_process->running()) m_process->stop();
}

// Gives -1 when no simulator was started. Otherwise the result follows BackgroundProcess: the
// simulator's own status if it handles SIGTERM, 143 (128 + 15) if that signal ends it, 137 if
// SIGKILL was needed after five seconds.
int RunningSimulator::stop() {
    if(!m_process) return -1;
    if(m_process->running()) m_process->stop(5.0);
    return m_process->exitCode();
}

std::string RunningSimulator::err() const { return fileExists(m_errFile) ? readFile(m_errFile) : ""; }

// Counting starts with the watch set here; earlier events are not seen. The descriptor is
// non-blocking so that count() can empty the queue and return.
FileOpenCounter::FileOpenCounter(const std::string& directory, const std::string& name, std::uint32_t events)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(name) {
    static_assert(IN_OPEN == 0x20, "the header's default stands for IN_OPEN");
    if(m_fd < 0 || ::inotify_add_watch(m_fd, directory.c_str(), events) < 0)
        throw std::runtime_error("cannot watch " + directory);
}

FileOpenCounter::~FileOpenCounter() {
    if(m_fd >= 0) ::close(m_fd);
}

// Drains the events queued since the last call and adds them to a running total, so the result
// covers the object's whole life. To count one step, take the difference of two calls.
unsigned long FileOpenCounter::count() {
    // The records are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    while((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
        for(ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events on the directory itself carry no name and have length 0. The name is padded
            // with zero bytes, so it is compared as a C string and not by `len`.
            if(event->len > 0 && m_name == event->name) ++m_count;
            // Records vary in size: a 16-byte header with a name field of 16 bytes moves on by 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return m_count;
}

// Counts lines, not occurrences: a line that holds `needle` twice adds 1. An empty `needle`
// matches each line.
std::size_t countLines(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    std::istringstream lines(text);
    std::string line;
    while(std::getline(lines, line)) {
        if(line.find(needle) != std::string::npos) ++count;
    }
    return count;
}

} // namespace orvtest
