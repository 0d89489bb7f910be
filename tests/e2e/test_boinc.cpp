// The graphics program under Debian's real BOINC client and screensaver.
//
// Every test starts its own client (/usr/bin/boinc) as a child, never the system service, in a
// fresh data directory seeded with a local project "Orvanta Test":
// - client_state.xml: the project (user and team, credit, a scheduler URL on a closed loopback
//   port, no new work), the application "orvanta_hs", an app version whose main program is the
//   small science application (tools/science_app) and whose file with the open name
//   "graphics_app" is the graphics program, a work unit and a result in the downloaded state;
//   network activity "never", computing "always", no version or project-list checks due;
// - the app version's files in projects/<escaped URL>/ with their sizes and MD5 sums;
// - the account file with the project preferences (a `graphics` element, 30 frames per second,
//   800 x 600) inside <project_specific>, which is what the client hands to the task;
// - cc_config.xml allowing unsigned applications, global_prefs_override.xml that lets the task
//   run on a busy machine (the default suspends it above 25 % non-BOINC CPU load), and a
//   gui_rpc_auth.cfg with the test's password.
// The test process enters a network namespace of its own when unshare(CLONE_NEWNET) works
// (loopback brought up): the client, its GUI RPC port (the default one, the only port boincscr
// knows), boincscr, the X server and the programs then share a private loopback. The client runs
// in a mount namespace of its own too, with an empty /tmp/.X11-unix: it opens every X display it
// finds there for idle detection, and Xlib ends it when one of them goes away. Without namespaces
// the client gets a free GUI RPC port and the screensaver tests are skipped.
//
// Checks: the task runs (science application executing, its segment in the slot); the program
// started as the Manager's "Show graphics" does (slot and executable from the client's GUI RPC,
// no arguments) shows the user and team the client wrote and follows the preferences' size and
// frame rate; started by boincscr (on the test's X server, with dwm as the window manager) it is
// embedded in boincscr's window and resized with it to the screen, and it ends within a few
// seconds of boincscr ending; it ends when the task ends and the client empties the slot.
//
// ORV_E2E_APP_DIR: a flat directory with a packaged graphics program (the file whose name starts
// with "orvanta_graphics_") and the files it bundles. When set, every file in it becomes a file of
// the app version (the program under the open name "graphics_app", the others under their own
// names) instead of the build's program, and the Manager-style test runs with it.
// BOINC's headers first: X11's macros (Always, Never, ...) would break them.
#include <gui_rpc_client.h>
#include <md5_file.h>

#include "../program/ProgramRun.h"
#include "RunningProgram.h"

#include <X11/Xatom.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>

using namespace orvtest;

namespace {

const char* const kClient = "/usr/bin/boinc";
const char* const kScreensaver = "/usr/bin/boincscr";
const char* const kWindowManager = "/usr/bin/dwm";
const int kDefaultRpcPort = 31416;
const char* const kPassword = "orvanta-e2e";
const char* const kProjectName = "Orvanta Test";
const char* const kUser = "Mira Castell-Ybarra";
const char* const kTeam = "Lunar Owls of Orvanta";
const char* const kResult = "orv_e2e_wu_0";
const char* const kStopFile = "orvanta_finish";

// Enters a network namespace of the process's own with loopback up; false where that is not
// allowed. Done before any thread or child exists, so that every child shares it.
bool enterOwnNetwork() {
    if(::unshare(CLONE_NEWNET) != 0) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if(fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}
const bool kOwnNetwork = enterOwnNetwork();

// A loopback port that was free a moment ago; nobody listens on it.
int loopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if(fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if(fd >= 0) ::close(fd);
    return port;
}

bool canUseMountNamespace() {
    static const int usable = runProcess({"/usr/bin/unshare", "--mount", "/bin/true"}, "", {}, 20.0).exitCode == 0;
    return usable;
}

std::string md5Of(const std::string& path) {
    char digest[64] = {};
    double bytes = 0;
    if(md5_file(path.c_str(), digest, bytes) != 0) return "";
    return digest;
}

long fileSize(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

bool copyFile(const std::string& from, const std::string& to, bool executable) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    if(!in || !out) return false;
    out << in.rdbuf();
    out.close();
    return out.good() && ::chmod(to.c_str(), executable ? 0755 : 0644) == 0;
}

std::vector<std::string> directoryEntries(const std::string& path) {
    std::vector<std::string> names;
    if(DIR* dir = ::opendir(path.c_str())) {
        while(const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if(name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// Exit status (or 128 + signal) of the processes that processAlive() reaped.
std::map<pid_t, int> g_reaped;

bool processAlive(pid_t pid) {
    if(pid <= 0 || g_reaped.count(pid)) return false;
    // A child of ours (the test is the subreaper of orphans) that has ended is reaped here.
    int status = 0;
    if(::waitpid(pid, &status, WNOHANG) == pid) {
        g_reaped[pid] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    if(::kill(pid, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

// Frames presented so far by a program started with frameCounterEnvironment(file).
unsigned long long framesIn(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::uint64_t count = 0;
    if(!in.read(reinterpret_cast<char*>(&count), sizeof count)) return 0;
    return count;
}

std::vector<std::string> frameCounterEnvironment(const std::string& file) {
    std::vector<std::string> env = RunningProgram::preloadEnvironment(RunningProgram::frameCounterLibrary());
    env.push_back("ORV_FRAME_COUNTER=" + file);
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    return env;
}

// What the test needs of a task, from the client's GUI RPC.
struct Task {
    bool found = false;
    int activeTaskState = -1;
    int slot = -1;
    double fractionDone = 0;
    std::string slotPath;
    std::string graphicsExecPath;
    bool readyToReport = false;
    int exitStatus = -1;
};

// The app version's files: the graphics program and what it bundles.
struct AppFile {
    std::string source;
    std::string name;
    bool graphics = false;
};

std::vector<AppFile> graphicsFiles() {
    const char* packaged = std::getenv("ORV_E2E_APP_DIR");
    if(packaged == nullptr || *packaged == '\0') return {AppFile{ORV_PROGRAM_PATH, "orvanta_graphics", true}};
    std::vector<AppFile> files;
    for(const std::string& name : directoryEntries(packaged)) {
        const std::string path = std::string(packaged) + "/" + name;
        struct stat info;
        if(::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        files.push_back(AppFile{path, name, name.rfind("orvanta_graphics_", 0) == 0});
    }
    return files;
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    for(char c : text) {
        switch(c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// A private BOINC client in a seeded data directory.
class Client {
public:
    Client() {
        m_rpcPort = kOwnNetwork ? kDefaultRpcPort : loopbackPort();
        // Nobody listens there: inside the namespace nothing else runs, outside the port was
        // free a moment ago and the client never contacts it (network activity is "never").
        m_closedPort = loopbackPort();
        m_url = "http://127.0.0.1:" + std::to_string(m_closedPort) + "/orvanta/";
        m_projectDir = m_data.file("projects/127.0.0.1_" + std::to_string(m_closedPort) + "_orvanta");
    }
    ~Client() { stop(); }

    const std::string& dataDir() const { return m_data.path(); }
    int rpcPort() const { return m_rpcPort; }
    const std::string& projectDir() const { return m_projectDir; }
    std::string log() const { return fileExists(m_data.file("client.out")) ? readFile(m_data.file("client.out")) : ""; }

    // Writes the data directory; false (with a message) when a file is missing.
    ::testing::AssertionResult seed(const std::vector<AppFile>& graphics) {
        ::mkdir(m_data.file("projects").c_str(), 0755);
        ::mkdir(m_projectDir.c_str(), 0755);
        std::vector<AppFile> files{AppFile{ORV_SCIENCE_APP_PATH, "orv_science_app", false}};
        files.insert(files.end(), graphics.begin(), graphics.end());
        std::string fileInfos, fileRefs;
        bool haveGraphics = false;
        for(const AppFile& file : files) {
            const std::string target = m_projectDir + "/" + file.name;
            const bool executable = file.graphics || file.name == "orv_science_app";
            if(!copyFile(file.source, target, executable))
                return ::testing::AssertionFailure() << "cannot copy " << file.source;
            fileInfos += "<file_info>\n  <name>" + file.name + "</name>\n  <nbytes>" +
                         std::to_string(fileSize(target)) + "</nbytes>\n  <max_nbytes>0</max_nbytes>\n  <md5_cksum>" +
                         md5Of(target) + "</md5_cksum>\n  <status>1</status>\n" +
                         (executable ? "  <executable/>\n" : "") + "</file_info>\n";
            if(file.name == "orv_science_app")
                fileRefs += "  <file_ref><file_name>orv_science_app</file_name><main_program/></file_ref>\n";
            else
                fileRefs += "  <file_ref><file_name>" + file.name + "</file_name><open_name>" +
                            (file.graphics ? std::string("graphics_app") : file.name) + "</open_name></file_ref>\n";
            haveGraphics = haveGraphics || file.graphics;
        }
        if(!haveGraphics) return ::testing::AssertionFailure() << "no graphics program among the app version's files";
        const long now = static_cast<long>(std::time(nullptr));
        const std::string scheduler = "http://127.0.0.1:" + std::to_string(m_closedPort) + "/orvanta_cgi/cgi";
        writeFile(
            m_data.file("client_state.xml"),
            "<client_state>\n<project>\n  <master_url>" + m_url + "</master_url>\n  <project_name>" + kProjectName +
                "</project_name>\n  <user_name>" + xmlEscape(kUser) + "</user_name>\n  <team_name>" + xmlEscape(kTeam) +
                "</team_name>\n  <user_total_credit>48211.5</user_total_credit>\n"
                "  <user_expavg_credit>312.75</user_expavg_credit>\n  <host_total_credit>2345.5</host_total_credit>\n"
                "  <host_expavg_credit>12.25</host_expavg_credit>\n  <hostid>1</hostid>\n  <scheduler_url>" +
                scheduler +
                "</scheduler_url>\n  <dont_request_more_work/>\n</project>\n"
                "<app>\n  <name>orvanta_hs</name>\n  <user_friendly_name>Orvanta gravitational-wave search</user_friendly_name>\n</app>\n" +
                fileInfos +
                "<app_version>\n  <app_name>orvanta_hs</app_name>\n  <version_num>100</version_num>\n"
                "  <platform>x86_64-pc-linux-gnu</platform>\n  <avg_ncpus>1</avg_ncpus>\n  <flops>1e9</flops>\n" +
                fileRefs +
                "</app_version>\n<workunit>\n  <name>orv_e2e_wu</name>\n  <app_name>orvanta_hs</app_name>\n"
                "  <version_num>100</version_num>\n  <command_line>--seconds 1200 --stop-file " +
                kStopFile +
                "</command_line>\n  <rsc_fpops_est>1e12</rsc_fpops_est>\n  <rsc_fpops_bound>1e16</rsc_fpops_bound>\n"
                "  <rsc_memory_bound>1e8</rsc_memory_bound>\n  <rsc_disk_bound>1e9</rsc_disk_bound>\n</workunit>\n"
                "<result>\n  <name>" +
                kResult +
                "</name>\n  <final_cpu_time>0</final_cpu_time>\n"
                "  <exit_status>0</exit_status>\n  <state>2</state>\n  <platform>x86_64-pc-linux-gnu</platform>\n"
                "  <version_num>100</version_num>\n  <wu_name>orv_e2e_wu</wu_name>\n  <report_deadline>" +
                std::to_string(now + 30 * 86400) + "</report_deadline>\n  <received_time>" + std::to_string(now) +
                "</received_time>\n</result>\n"
                // Computing always, network never, GPUs never; no checks for new versions or
                // project lists due.
                "<user_run_request>1</user_run_request>\n<user_network_request>3</user_network_request>\n"
                "<user_gpu_request>3</user_gpu_request>\n<new_version_check_time>" +
                std::to_string(now) + "</new_version_check_time>\n<all_projects_list_check_time>" +
                std::to_string(now) + "</all_projects_list_check_time>\n</client_state>\n");
        writeFile(
            m_data.file("account_127.0.0.1_" + std::to_string(m_closedPort) + "_orvanta.xml"),
            "<account>\n  <master_url>" + m_url +
                "</master_url>\n  <authenticator>0123456789abcdef0123456789abcdef"
                "</authenticator>\n  <project_name>" +
                kProjectName +
                "</project_name>\n  <project_preferences>\n"
                "    <resource_share>100</resource_share>\n    <project_specific>\n"
                "<graphics fps=\"30\" width=\"800\" height=\"600\"/>\n    </project_specific>\n  </project_preferences>\n"
                "</account>\n");
        writeFile(m_data.file("cc_config.xml"),
                  "<cc_config>\n  <options>\n    <unsigned_apps_ok>1</unsigned_apps_ok>\n"
                  "  </options>\n</cc_config>\n");
        writeFile(m_data.file("global_prefs_override.xml"),
                  "<global_preferences>\n  <run_if_user_active>1</run_if_user_active>\n"
                  "  <suspend_cpu_usage>0</suspend_cpu_usage>\n  <cpu_usage_limit>100</cpu_usage_limit>\n"
                  "  <max_ncpus_pct>100</max_ncpus_pct>\n</global_preferences>\n");
        writeFile(m_data.file("gui_rpc_auth.cfg"), std::string(kPassword) + "\n");
        return ::testing::AssertionSuccess();
    }

    void start() {
        std::vector<std::string> argv;
        if(canUseMountNamespace())
            argv = {"/usr/bin/unshare",
                    "--mount",
                    "--",
                    "/bin/sh",
                    "-c",
                    "mount -t tmpfs orvanta-no-displays /tmp/.X11-unix && exec \"$0\" \"$@\"",
                    kClient};
        else
            argv = {kClient};
        argv.insert(argv.end(), {"--dir", m_data.path(), "--gui_rpc_port", std::to_string(m_rpcPort), "--no_gpus",
                                 "--skip_cpu_benchmarks", "--no_info_fetch", "--allow_multiple_clients"});
        // The client needs no display: it would open it for idle detection.
        m_process = std::make_unique<BackgroundProcess>(argv, m_data.path(), std::vector<std::string>{"DISPLAY="},
                                                        m_data.file("client.out"), m_data.file("client.err"));
    }

    bool running() { return m_process && m_process->running(); }

    // The result's state as the client reports it now (found false when the client does not answer).
    Task query() {
        Task task;
        RPC_CLIENT rpc;
        if(rpc.init("localhost", m_rpcPort) != 0 || rpc.authorize(kPassword) != 0) return task;
        // RESULTS owns its records but frees them only in clear().
        struct Results : RESULTS {
            ~Results() { clear(); }
        } results;
        if(rpc.get_results(results, false) != 0) return task;
        for(const RESULT* result : results.results) {
            if(std::string(result->name) != kResult) continue;
            task.found = true;
            task.activeTaskState = result->active_task_state;
            task.slot = result->slot;
            task.fractionDone = result->fraction_done;
            task.slotPath = result->slot_path;
            task.graphicsExecPath = result->graphics_exec_path;
            task.readyToReport = result->ready_to_report;
            task.exitStatus = result->exit_status;
        }
        return task;
    }

    // Waits until the science application executes in its slot with its segment made and the
    // client knows the graphics program's path.
    bool waitForRunningTask(Task& task, double seconds) {
        return waitUntil(
            [&] {
                task = query();
                return task.found && task.activeTaskState == PROCESS_EXECUTING && !task.slotPath.empty() &&
                       !task.graphicsExecPath.empty() && fileExists(task.slotPath + "/init_data.xml") &&
                       fileExists(task.slotPath + "/boinc_OrvantaHS_" + std::to_string(task.slot));
            },
            seconds);
    }

    void stop() {
        if(!m_process) return;
        if(m_process->running()) {
            RPC_CLIENT rpc;
            if(rpc.init("localhost", m_rpcPort) == 0 && rpc.authorize(kPassword) == 0) rpc.quit();
            if(!m_process->waitForExit(20.0)) m_process->stop(5.0);
        }
        m_process.reset();
    }

private:
    ScratchDir m_data;
    int m_rpcPort = 0;
    int m_closedPort = 0;
    std::string m_url;
    std::string m_projectDir;
    std::unique_ptr<BackgroundProcess> m_process;
};

std::string slotLog(const Task& task) {
    const std::string path = task.slotPath + "/" + ErrorHandler::LOG_FILE_NAME;
    return fileExists(path) ? readFile(path) : "";
}

// The last lines of a log, for failure messages.
std::string lastLines(const std::string& text, size_t count = 12) {
    size_t start = text.size();
    for(size_t lines = 0; start > 0 && lines <= count; --start)
        if(text[start - 1] == '\n') ++lines;
    return text.substr(start);
}

bool waitForSlotLog(const Task& task, const std::string& text, double seconds) {
    return waitUntil([&] { return slotLog(task).find(text) != std::string::npos; }, seconds);
}

// X queries of the window tree. Windows come and go under the queries (the program's while
// boincscr embeds it or ends): an error about a window that is gone is an answer, not a fault.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

class XConnection {
public:
    XConnection() : m_display(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreXError); }
    ~XConnection() {
        if(m_display) XCloseDisplay(m_display);
    }
    Display* get() const { return m_display; }

    unsigned long parent(unsigned long window) const {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if(!XQueryTree(m_display, window, &root, &parent, &children, &count)) return 0;
        if(children) XFree(children);
        return parent;
    }
    unsigned long root() const { return DefaultRootWindow(m_display); }

    std::set<unsigned long> clientList() const {
        std::set<unsigned long> windows;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom list = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
        if(XGetWindowProperty(m_display, root(), list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                              &data) == Success &&
           data != nullptr) {
            for(unsigned long i = 0; i < count; ++i) windows.insert(reinterpret_cast<unsigned long*>(data)[i]);
            XFree(data);
        }
        return windows;
    }

    pid_t windowPid(unsigned long window) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        const Atom property = XInternAtom(m_display, "_NET_WM_PID", False);
        if(XGetWindowProperty(m_display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                              &data) == Success &&
           data != nullptr) {
            if(count == 1) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
        }
        return pid;
    }

    // Asks the window manager to show `window` full screen.
    void fullscreen(unsigned long window) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // add
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_FULLSCREEN", False));
        event.xclient.data.l[3] = 1; // a normal application
        XSendEvent(m_display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(m_display);
    }

private:
    Display* m_display;
};

class BoincClientTest : public ProgramTest {
protected:
    static void SetUpTestSuite() {
        // Programs that boincscr starts become ours when boincscr ends, so that the test can see
        // them end and reap them.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    void SetUp() override {
        for(const char* tool : {kClient, kScreensaver, kWindowManager})
            ASSERT_TRUE(fileExists(tool)) << tool << " is missing: scripts/bootstrap.sh installs it";
        if(!kOwnNetwork)
            std::cerr << "note: no network namespace here; the client uses loopback port " << m_client.rpcPort()
                      << " and its project URL a closed loopback port\n";
        ASSERT_TRUE(m_client.seed(graphicsFiles()));
        m_client.start();
        ASSERT_TRUE(m_client.waitForRunningTask(m_task, 120.0)) << lastLines(m_client.log());
    }

    void TearDown() override {
        if(m_graphics) m_graphics->stop();
        m_graphics.reset();
        if(m_screensaver) m_screensaver->stop();
        m_screensaver.reset();
        for(pid_t pid : m_strays) {
            if(processAlive(pid)) ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        m_client.stop();
        if(m_windowManager) m_windowManager->stop();
        m_windowManager.reset();
        ProgramTest::TearDown();
    }

    // Starts the graphics program as the Manager's "Show graphics" does: the client's graphics
    // executable, in the task's slot, with no arguments.
    void showGraphics() {
        ASSERT_EQ(xdotool({"mousemove", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight / 2)}).exitCode,
                  0);
        m_graphics = std::make_unique<BackgroundProcess>(std::vector<std::string>{m_task.graphicsExecPath},
                                                         m_task.slotPath, frameCounterEnvironment(frameFile()),
                                                         slot().file("graphics.out"), slot().file("graphics.err"));
    }

    std::string frameFile() const { return slot().file("frames.count"); }
    unsigned long long frames() const { return framesIn(frameFile()); }
    bool waitForFrames(unsigned long long count, double seconds) const {
        return waitUntil([&] { return frames() >= count; }, seconds);
    }

    // A program of a package (ORV_E2E_APP_DIR) rather than the build's own.
    static bool packagedProgram() {
        const char* packaged = std::getenv("ORV_E2E_APP_DIR");
        return packaged != nullptr && *packaged != '\0';
    }
    // Frames counted for a while: at most the preferences' rate.
    void measureFrameRate();

    std::string programClass() const { return m_task.graphicsExecPath.substr(m_task.graphicsExecPath.rfind('/') + 1); }

    // Starts the window manager and boincscr as a desktop's screensaver does, and returns the
    // program's window once boincscr has embedded it (0 otherwise).
    unsigned long startScreensaver() {
        m_host = 0;
        m_programPid = 0;
        XConnection x;
        if(x.get() == nullptr || !launchScreensaver()) return 0;
        unsigned long embedded = 0;
        waitUntil(
            [&] {
                const unsigned long window = waitForWindow(programClass(), 0.0);
                if(window == 0) return false;
                const unsigned long host = x.parent(window);
                const std::set<unsigned long> managed = x.clientList();
                // boincscr's own window, which the window manager manages, holds the program's.
                if(host != 0 && host != x.root() && managed.count(host) && !managed.count(window)) {
                    embedded = window;
                    m_host = host;
                    m_programPid = x.windowPid(window);
                    if(m_programPid > 0) m_strays.push_back(m_programPid);
                }
                return embedded != 0;
            },
            90.0);
        return embedded;
    }

    // Starts the window manager (once) and, once it runs, boincscr; false when the window manager
    // does not come.
    bool launchScreensaver() {
        if(!m_windowManager)
            m_windowManager = std::make_unique<BackgroundProcess>(std::vector<std::string>{kWindowManager},
                                                                  slot().path(), std::vector<std::string>{},
                                                                  slot().file("wm.out"), slot().file("wm.err"));
        // A window manager owns the root window's substructure redirection; wait until it does.
        if(!waitUntil(
               [&] {
                   return xtool({"xprop", "-root", "_NET_SUPPORTED"}).out.find("_NET_CLIENT_LIST") != std::string::npos;
               },
               30.0))
            return false;
        m_screensaver = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{kScreensaver, "-boinc_dir", m_client.dataDir()}, m_client.dataDir(),
            // boincscr hands its environment to the program it starts.
            frameCounterEnvironment(frameFile()), slot().file("boincscr.out"), slot().file("boincscr.err"));
        return true;
    }

    Client m_client;
    Task m_task;
    std::unique_ptr<BackgroundProcess> m_graphics;
    std::unique_ptr<BackgroundProcess> m_screensaver;
    std::unique_ptr<BackgroundProcess> m_windowManager;
    unsigned long m_host = 0;
    pid_t m_programPid = 0;
    std::vector<pid_t> m_strays;
};

} // namespace

TEST_F(BoincClientTest, TheTaskRuns) {
    const std::string segment = m_task.slotPath + "/boinc_OrvantaHS_" + std::to_string(m_task.slot);
    // The science application publishes its status and reports progress to the client.
    EXPECT_TRUE(waitUntil([&] { return readFile(segment).find("<graphics_info>\n  <skypos_rac>") == 0; }, 30.0))
        << readFile(segment);
    EXPECT_TRUE(waitUntil([&] { return m_client.query().fractionDone > 0; }, 60.0));
    const std::string initData = readFile(m_task.slotPath + "/init_data.xml");
    EXPECT_NE(initData.find(std::string("<user_name>") + kUser + "</user_name>"), std::string::npos);
    EXPECT_NE(initData.find("<graphics fps=\"30\" width=\"800\" height=\"600\"/>"), std::string::npos);
    // The graphics executable is the app version's file with the open name graphics_app.
    EXPECT_EQ(m_task.graphicsExecPath.rfind(m_client.projectDir() + "/", 0), 0u) << m_task.graphicsExecPath;
    EXPECT_TRUE(fileExists(m_task.slotPath + "/graphics_app"));
    // Nothing was fetched: no file transfer or scheduler request was even tried.
    const std::string log = m_client.log();
    EXPECT_EQ(log.find("Started download"), std::string::npos) << lastLines(log);
    EXPECT_EQ(log.find("Sending scheduler request"), std::string::npos) << lastLines(log);
    // The preferences override keeps the task running on a busy machine.
    EXPECT_EQ(log.find("Suspending computation"), std::string::npos) << lastLines(log);
}

TEST_F(BoincClientTest, ShowGraphicsShowsTheVolunteerAndFollowsThePreferences) {
    showGraphics();
    const unsigned long window = waitForWindow(programClass(), 90.0);
    ASSERT_NE(window, 0ul) << lastLines(slotLog(m_task));
    ASSERT_TRUE(waitForSlotLog(m_task, "Caelora::resize()", 60.0)) << lastLines(slotLog(m_task));
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(window, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    const std::string text = slotLog(m_task);
    for(const char* line : {"INFO : WindowManager::initialize() : BOINC preferred width = 800\n",
                            "INFO : WindowManager::initialize() : BOINC preferred height = 600\n",
                            "INFO : WindowManager::initialize() : BOINC preferred frame rate = 30\n",
                            "INFO : Caelora::resize() : m_aspect = 800/600 = 1.33333\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << lastLines(text, 40);

    // The user and team lines, right-aligned 10 pixels from the right edge, as wide as their texts.
    double top = 10;
    for(const std::string& line : {std::string("User: ") + kUser, std::string("Team: ") + kTeam}) {
        int w = 0, h = 0;
        ASSERT_TRUE(userLineSize(line, w, h));
        const int expectedLeft = 790 - 2 * w;
        const int y0 = static_cast<int>(top + 0.5 * h), y1 = static_cast<int>(top + 1.5 * h);
        const auto bright = [](int r, int g, int b) { return std::min(r, std::min(g, b)) > 150; };
        EXPECT_TRUE(waitUntil(
            [&] {
                const Image image = capture(window);
                if(image.width != 800) return false;
                int right = -1;
                for(int y = y0; y < y1; ++y)
                    for(int x = expectedLeft; x < image.width; ++x)
                        if(bright(image.at(x, y)[0], image.at(x, y)[1], image.at(x, y)[2])) right = std::max(right, x);
                return std::abs(right - 790) <= 8 &&
                       image.count(expectedLeft - 8, y0, expectedLeft + 14, y1, bright) > 10 &&
                       image.count(expectedLeft - 40, y0, expectedLeft - 8, y1, bright) <= 6;
            },
            30.0))
            << line;
        top += 1.8 * h;
    }
    // At most the preferences' 30 frames per second (the program's own default is 20; a loaded
    // machine only makes it slower, so only the upper bound is asserted). A packaged program
    // links SDL statically, out of the preloaded frame counter's reach: its frames are seen in
    // the pixels above, and its rate is not measured.
    if(packagedProgram()) {
        std::cout << "frame rate under the client: not measured for a packaged program\n";
    } else {
        measureFrameRate();
    }
    ASSERT_TRUE(m_graphics->running()) << lastLines(slotLog(m_task));
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_TRUE(m_graphics->waitForExit(30.0));
    EXPECT_EQ(m_graphics->exitCode(), 0) << lastLines(slotLog(m_task));
}

void BoincClientTest::measureFrameRate() {
    ASSERT_TRUE(waitForFrames(3, 60.0));
    const unsigned long long first = frames();
    const double start = monotonicSeconds();
    // Frames come when the picture changes (the clock every second, with a live status), at most
    // at the preferences' rate.
    ASSERT_TRUE(waitForFrames(first + 5, 60.0));
    const double rate = static_cast<double>(frames() - first) / (monotonicSeconds() - start);
    std::cout << "frame rate under the client: " << rate << " per second\n";
    EXPECT_LE(rate, 36.0);
}

TEST_F(BoincClientTest, TheScreensaverEmbedsTheProgramAndSizesItToTheScreen) {
    if(!kOwnNetwork)
        GTEST_SKIP() << "boincscr only talks to the default GUI RPC port, which needs a network of our own";
    const unsigned long window = startScreensaver();
    ASSERT_NE(window, 0ul) << "boincscr did not embed the program; log:\n" << lastLines(slotLog(m_task));
    // Shown full screen, boincscr gives the program its own window's size.
    XConnection x;
    ASSERT_NE(x.get(), nullptr);
    x.fullscreen(m_host);
    EXPECT_TRUE(waitUntil(
        [&] {
            int width = 0, height = 0;
            return windowSize(window, width, height) && width == kScreenWidth && height == kScreenHeight;
        },
        60.0));
    EXPECT_TRUE(waitForSlotLog(m_task, "m_aspect = 1280/1024", 60.0)) << lastLines(slotLog(m_task));
    EXPECT_EQ(x.parent(window), m_host);
    // It draws at its new size: the Earth in the middle of the screen.
    EXPECT_TRUE(waitUntil(
        [&] {
            const Image image = capture(window);
            return image.width == kScreenWidth && image.count(590, 462, 690, 562, isOceanBlue) > 300;
        },
        60.0));
    // boincscr passes no arguments: a window, not the program's own full-screen mode.
    EXPECT_EQ(slotLog(m_task).find("Fullscreen & demo mode"), std::string::npos);
}

TEST_F(BoincClientTest, TheProgramEndsWithinSecondsOfTheScreensaver) {
    if(!kOwnNetwork)
        GTEST_SKIP() << "boincscr only talks to the default GUI RPC port, which needs a network of our own";
    const unsigned long window = startScreensaver();
    ASSERT_NE(window, 0ul) << lastLines(slotLog(m_task));
    ASSERT_GT(m_programPid, 0);
    // Drawing: the scene is built and the log is quiet (a packaged program's frames are seen in
    // its pixels: the Earth in the middle of the window).
    if(packagedProgram()) {
        ASSERT_TRUE(waitUntil(
            [&] {
                const Image image = capture(window);
                return image.width > 0 && image.count(image.width / 2 - 50, image.height / 2 - 50, image.width / 2 + 50,
                                                      image.height / 2 + 50, isOceanBlue) > 300;
            },
            60.0))
            << lastLines(slotLog(m_task));
    } else {
        ASSERT_TRUE(waitForFrames(3, 60.0)) << lastLines(slotLog(m_task));
    }
    // The desktop ends its screensaver with SIGTERM.
    const size_t logBefore = slotLog(m_task).size();
    ::kill(m_screensaver->pid(), SIGTERM);
    ASSERT_TRUE(m_screensaver->waitForExit(20.0));
    const double ended = monotonicSeconds();
    ASSERT_TRUE(waitUntil([&] { return !processAlive(m_programPid); }, 10.0))
        << "the program still runs " << monotonicSeconds() - ended << " s after boincscr ended; log:\n"
        << lastLines(slotLog(m_task));
    // It said why it ended. Its exit code is known when the test became its parent as boincscr
    // ended; boincscr reaps it itself when it ends first.
    const std::string log = slotLog(m_task);
    EXPECT_GT(log.size(), logBefore) << "no log line about the end; stderrgfx.txt:\n"
                                     << lastLines(readFile(m_task.slotPath + "/stderrgfx.txt"), 5);
    if(g_reaped.count(m_programPid)) {
        EXPECT_EQ(g_reaped[m_programPid], 0) << lastLines(log, 5);
    }
}

TEST_F(BoincClientTest, TheProgramEndsWhenTheTaskEnds) {
    showGraphics();
    ASSERT_NE(waitForWindow(programClass(), 90.0), 0ul) << lastLines(slotLog(m_task));
    ASSERT_TRUE(waitForSlotLog(m_task, "Caelora::resize()", 60.0));
    // The science application finishes; the client ends the task and empties the slot.
    writeFile(m_task.slotPath + "/" + kStopFile, "");
    Task ended;
    ASSERT_TRUE(waitUntil([&] { return (ended = m_client.query()).readyToReport; }, 120.0))
        << lastLines(m_client.log());
    EXPECT_EQ(ended.exitStatus, 0) << lastLines(m_client.log());
    ASSERT_TRUE(waitUntil([&] { return !fileExists(m_task.slotPath + "/init_data.xml"); }, 60.0));
    EXPECT_FALSE(fileExists(m_task.slotPath + "/boinc_OrvantaHS_" + std::to_string(m_task.slot)));
    // Several seconds without init data and segment: the program ends normally.
    EXPECT_TRUE(m_graphics->waitForExit(60.0)) << "the program still runs in the emptied slot";
    EXPECT_EQ(m_graphics->exitCode(), 0);
}

namespace {

// What a cycle's end left behind that is not a clean end: a signal, a crash line in BOINC's
// redirected standard error, no end line in the program's log.
std::string abnormalEnd(const std::string& log, const std::string& diagnostics, int exitCode) {
    if(exitCode > 0) return "exit code " + std::to_string(exitCode);
    for(const char* crash : {"SIGSEGV", "SIGABRT", "SIGBUS", "corrupted", "double free", "X Error", "Segmentation"})
        if(diagnostics.find(crash) != std::string::npos) return std::string("\"") + crash + "\" in stderrgfx.txt";
    const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
    if(last.find("normal exit") == std::string::npos) return "last log line: " + last;
    return "";
}

// Processes still running the program (the graphics executable) in this test's namespaces.
int programsLeft(const std::string& executable) {
    int left = 0;
    for(const std::string& entry : directoryEntries("/proc")) {
        if(entry.find_first_not_of("0123456789") != std::string::npos) continue;
        char target[4096] = {};
        const ssize_t length = ::readlink(("/proc/" + entry + "/exe").c_str(), target, sizeof target - 1);
        if(length > 0 && std::string(target, static_cast<size_t>(length)) == executable &&
           processAlive(static_cast<pid_t>(std::stol(entry))))
            ++left;
    }
    return left;
}

} // namespace

// The screensaver started and ended again and again under one client, as a desktop does: each
// time the program fills boincscr's full-screen window, and boincscr's end (SIGTERM, or SIGKILL
// every fourth time) ends it cleanly, with no process left. On an X server without shared memory
// (a remote display, one in another container): the software renderer sends every frame with
// XPutImage there, where a frame drawn after the window's end wrote past its buffers.
// The cycles are shared out among shards, each a test program of its own with its own client, X
// servers and network (CTest runs them side by side); every cycle keeps its number, and with it
// its signal and the moment of its frames at which it ends.
constexpr int kCycleShards = 6;

class ScreensaverCycles : public BoincClientTest, public ::testing::WithParamInterface<int> {
protected:
    static int cycles() { return packagedProgram() ? 10 : 30; }
};

TEST_P(ScreensaverCycles, TheScreensaverEndedManyTimesInARowEndsTheProgramCleanlyEachTime) {
    if(!kOwnNetwork)
        GTEST_SKIP() << "boincscr only talks to the default GUI RPC port, which needs a network of our own";
    PrivateDisplay withoutSharedMemory(kScreenWidth, kScreenHeight, false);
    const int first = GetParam() * cycles() / kCycleShards, end = (GetParam() + 1) * cycles() / kCycleShards;
    int abnormal = 0, notFull = 0;
    for(int cycle = first; cycle < end; ++cycle) {
        const std::string logFile = m_task.slotPath + "/" + ErrorHandler::LOG_FILE_NAME;
        const std::string diagnosticsFile = m_task.slotPath + "/stderrgfx.txt";
        std::remove(logFile.c_str());
        std::remove(diagnosticsFile.c_str());
        const unsigned long window = startScreensaver();
        ASSERT_NE(window, 0ul) << "cycle " << cycle << ": not embedded; log:\n" << lastLines(slotLog(m_task));
        XConnection x;
        ASSERT_NE(x.get(), nullptr);
        x.fullscreen(m_host);
        const bool full = waitUntil(
            [&] {
                int width = 0, height = 0, hostWidth = 0, hostHeight = 0;
                return windowSize(window, width, height) && windowSize(m_host, hostWidth, hostHeight) &&
                       hostWidth == kScreenWidth && width == hostWidth && height == hostHeight &&
                       slotLog(m_task).find("m_aspect = 1280/1024") != std::string::npos;
            },
            60.0);
        if(!full) ++notFull;
        // Ended while it draws, at another moment of its frames each time (a packaged program's
        // frames are not counted: it is ended once it fills the window).
        if(!packagedProgram()) waitForFrames(frames() + 2 + static_cast<unsigned long long>(cycle % 5) * 4, 30.0);
        const int signal = cycle % 4 == 3 ? SIGKILL : SIGTERM;
        ::kill(m_screensaver->pid(), signal);
        ASSERT_TRUE(m_screensaver->waitForExit(20.0));
        ASSERT_TRUE(waitUntil([&] { return !processAlive(m_programPid); }, 20.0))
            << "cycle " << cycle << ": the program still runs after boincscr ended";
        // Known when the test adopted it (boincscr reaps it itself when it ends it first).
        const int exitCode = g_reaped.count(m_programPid) ? g_reaped[m_programPid] : 0;
        const std::string why = abnormalEnd(slotLog(m_task), readFile(diagnosticsFile), exitCode);
        if(!why.empty()) {
            ++abnormal;
            std::cout << "cycle " << cycle << " (" << (signal == SIGKILL ? "SIGKILL" : "SIGTERM") << "): " << why
                      << "\n"
                      << lastLines(slotLog(m_task), 4);
        }
        m_screensaver.reset();
    }
    std::printf(
        "[ figure ] screensaver cycles %d to %d of %d: %d abnormal ends, %d windows not at the parent's full "
        "size\n",
        first, end - 1, cycles(), abnormal, notFull);
    EXPECT_EQ(abnormal, 0);
    EXPECT_EQ(notFull, 0);
    EXPECT_EQ(programsLeft(m_task.graphicsExecPath), 0);
    // Before its display goes.
    m_windowManager->stop();
    m_windowManager.reset();
}

INSTANTIATE_TEST_SUITE_P(Shards, ScreensaverCycles, ::testing::Range(0, kCycleShards));

namespace {

// A child of `parent` that runs `executable` and has its own code running (a handler of its own
// for SIGTERM: the loader is done); 0 for none.
pid_t runningChild(pid_t parent, const std::string& executable) {
    for(const std::string& entry : directoryEntries("/proc")) {
        if(entry.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string dir = "/proc/" + entry;
        char target[4096] = {};
        const ssize_t length = ::readlink((dir + "/exe").c_str(), target, sizeof target - 1);
        if(length <= 0 || std::string(target, static_cast<size_t>(length)) != executable) continue;
        std::ifstream status(dir + "/status");
        pid_t ppid = 0;
        unsigned long long caught = 0;
        for(std::string line; std::getline(status, line);) {
            if(line.rfind("PPid:", 0) == 0) ppid = static_cast<pid_t>(std::stol(line.substr(5)));
            if(line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16);
        }
        if(ppid == parent && ((caught >> (SIGTERM - 1)) & 1u)) return static_cast<pid_t>(std::stol(entry));
    }
    return 0;
}

} // namespace

// boincscr ended 0.1 to 0.3 s after it started the program (the user moves the mouse as the
// screensaver starts), before it has embedded the window: the program ends too, each time, with
// a line of a normal end and exit code 0. The moment is counted from when the program's own code
// runs: a screensaver gone while the loader is still at work leaves nothing to tell it by.
TEST_F(BoincClientTest, TheScreensaverEndedAMomentAfterItStartedTheProgramEndsItEachTime) {
    if(!kOwnNetwork)
        GTEST_SKIP() << "boincscr only talks to the default GUI RPC port, which needs a network of our own";
    const double delays[] = {0.1, 0.2, 0.3, 0.15, 0.25, 0.1, 0.2, 0.3, 0.12};
    int abnormal = 0, cycles = 0;
    double slowest = 0;
    for(const double delay : delays) {
        const std::string logFile = m_task.slotPath + "/" + ErrorHandler::LOG_FILE_NAME;
        std::remove(logFile.c_str());
        ASSERT_TRUE(launchScreensaver());
        pid_t program = 0;
        ASSERT_TRUE(waitUntil(
            [&] { return (program = runningChild(m_screensaver->pid(), m_task.graphicsExecPath)) > 0; }, 90.0))
            << "boincscr started no program";
        m_strays.push_back(program);
        sleepSeconds(delay);
        ::kill(m_screensaver->pid(), SIGTERM);
        ASSERT_TRUE(m_screensaver->waitForExit(20.0));
        const double ended = monotonicSeconds();
        const bool gone = waitUntil([&] { return !processAlive(program); }, 20.0);
        ++cycles;
        const int exitCode = g_reaped.count(program) ? g_reaped[program] : 0;
        const std::string why = gone ? abnormalEnd(slotLog(m_task), "", exitCode) : "still running after 20 s";
        if(why.empty()) {
            slowest = std::max(slowest, monotonicSeconds() - ended);
        } else {
            ++abnormal;
            std::cout << "boincscr ended " << delay << " s after the program started: " << why << "\n"
                      << lastLines(slotLog(m_task), 4);
            if(!gone) ::kill(program, SIGKILL);
        }
        m_screensaver.reset();
    }
    std::printf(
        "[ figure ] boincscr ended 0.1-0.3 s after starting the program: %d of %d runs left it running or "
        "ended it abnormally; the slowest end %.2f s after boincscr's\n",
        abnormal, cycles, slowest);
    EXPECT_EQ(abnormal, 0);
    EXPECT_EQ(programsLeft(m_task.graphicsExecPath), 0);
    m_windowManager->stop();
    m_windowManager.reset();
}
