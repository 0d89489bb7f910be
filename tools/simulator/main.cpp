// Stands in for the BOINC client and a science application: writes the init data file with
// BOINC's own writer into a slot directory, creates the graphics segment with BOINC's own call
// and rewrites the search status in it at a chosen rate until SIGTERM or SIGINT.
#include "GravityStatus.h"
#include "RadioStatus.h"
#include "StatusText.h"

#include <app_ipc.h>
#include <boinc_api.h>
#include <graphics2.h>

#include <getopt.h>
#ifdef _WIN32
// windows.h first: the other Windows headers need what it declares.
#include <windows.h>

#include <shellapi.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The defaults quoted in this text are typed by hand and repeat the initialisers in Options, so a
// changed default has to be changed in both places. The text goes to standard output for --help
// and to standard error after a usage error.
const char* const USAGE =
    "Usage: orv_simulator [options]\n"
    "Stands in for the BOINC client and a science application in a slot directory: writes\n"
    "init_data.xml with BOINC's writer, creates the graphics segment with\n"
    "boinc_graphics_make_shmem and rewrites the search status in it until SIGTERM/SIGINT.\n"
    "\n"
    "Slot and init data:\n"
    "  --slot-dir DIR        work in DIR (default: the current directory)\n"
    "  --slot N              BOINC slot number written into the init data (default 0)\n"
    "  --user NAME           user name (UTF-8; default \"Volunteer\")\n"
    "  --team NAME           team name (default \"Orvanta Team\")\n"
    "  --user-credit X       user total credit (default 12345.67)\n"
    "  --user-rac X          user recent average credit (default 89.5)\n"
    "  --host-credit X       host total credit (default 2345.5)\n"
    "  --host-rac X          host recent average credit (default 12.25)\n"
    "  --credit-step X       add X to both user credits at every update and rewrite the\n"
    "                        init data (default 0: written once)\n"
    "  --wu-name NAME        work-unit name (default \"orv_wu_0001\")\n"
    "  --wu-cpu-time X       CPU seconds of earlier episodes, wu_cpu_time (default 3600)\n"
    "  --fps N, --quality Q, --width N, --height N\n"
    "                        attributes of the graphics element in the project preferences;\n"
    "                        each is written verbatim and only when given\n"
    "  --preferences FILE    project preferences text taken from FILE (instead of the above)\n"
    "  --no-preferences      no project preferences at all\n"
    "  --no-init-data        write no init data file\n"
    "\n"
    "Status segment:\n"
    "  --search gravity|radio  \"OrvantaHS\" with the gravitational-wave status (default) or\n"
    "                        \"OrvantaRadio\" with the radio pulsar status document\n"
    "  --segment NAME        other segment identifier\n"
    "  --segment-size BYTES  size of the segment (default 4096)\n"
    "  --no-segment          create no segment (init data only)\n"
    "  --rate HZ             status updates per second (default 1)\n"
    "  --delay SECONDS       create the segment only after SECONDS (default 0)\n"
    "  --duration SECONDS    stop after SECONDS (default: run until a signal)\n"
    "  --once                write init data and one status, then exit\n"
    "  --status-file FILE    write the text of FILE as the status (re-read at every update)\n"
    "  --start-at SECONDS    begin the sweep as if SECONDS had passed already (default 0)\n"
    "  --sweep-seconds X     seconds for one sweep of the sky and for the fraction done to\n"
    "                        rise from 0 to 1 (default 600)\n"
    "  --fault MODE          unterminated: the status padded with blanks over the whole\n"
    "                                      segment, no zero byte anywhere\n"
    "                        truncated:    the status cut off in the middle\n"
    "                        random:       random bytes over the whole segment\n"
    "                        incompatible: a status in a layout the reader rejects\n"
    "  --seed N              seed of the random bytes (default 1)\n"
    "  --quiet               no \"ready\" line on standard output\n"
    "  -h, --help            this text\n"
    "\n"
    "The segment file is boinc_<identifier>_<slot> in the slot directory. Standard output gets\n"
    "one line \"ready\" once the init data and the segment exist. Exit codes: 0 on success or\n"
    "signal, 1 on a runtime error, 2 on a usage error.\n";

// The handler does nothing but set this flag, since little else is permitted inside a signal
// handler. sleepUntil and the update loop in main poll it, so a stop takes effect between updates
// and never in the middle of writing a status.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// The modes act at two different stages. Incompatible changes the text that statusText builds and
// is then written normally; Unterminated, Truncated and Random leave the text alone and change how
// writeStatus puts it into the segment. A status taken from --status-file skips statusText, so
// Incompatible has no effect on it.
enum class Fault { None, Unterminated, Truncated, Random, Incompatible };

// Filled once by parseOptions and constant afterwards. Values that change during the run, such as
// the growing credits, are kept as locals in main.
struct Options {
    std::string slotDir;
    int slot = 0;
    std::string user = "Volunteer";
    std::string team = "Orvanta Team";
    double userCredit = 12345.67, userRac = 89.5, hostCredit = 2345.5, hostRac = 12.25;
    double creditStep = 0;
    std::string wuName = "orv_wu_0001";
    double wuCpuTime = 3600;
    // Kept as text because they are copied verbatim into the graphics element, so values that are
    // not numbers can be passed on too. An empty string means the attribute is left out.
    std::string fps, quality, width, height;
    std::string preferencesFile;
    bool noPreferences = false;
    bool noInitData = false;
    bool radio = false;
    // Empty until parseOptions has seen all the options; it then gets the segment name of the
    // chosen search's schema.
    std::string segment;
    long segmentSize = 4096;
    bool noSegment = false;
    double rate = 1;
    double delay = 0;
    // A negative value means no time limit. Zero is a real limit: the loop then ends before its
    // first update.
    double duration = -1;
    bool once = false;
    std::string statusFile;
    double sweepSeconds = 600;
    // Added to the elapsed time only when the status text is computed. It does not shorten
    // --duration.
    double startAt = 0;
    Fault fault = Fault::None;
    unsigned seed = 1;
    bool quiet = false;
};

// Binary mode keeps the bytes exactly as they are in the file, line ends included. If the file
// cannot be opened, text keeps its old content, which lets the update loop go on showing the last
// status it could read. An empty file counts as success and gives an empty text.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if(!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Accepts only a finite number that uses up the whole argument: "12x", an empty string, "nan" and
// "1e999" each end the process with exit code 2. Callers therefore need no error path, but must
// check the range themselves, as parseOptions does at its end.
double parseNumber(const char* option, const char* text) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would make a good number look bad.
    errno = 0;
    const double value = std::strtod(text, &end);
    if(end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
        std::cerr << "orv_simulator: " << option << " needs a number, not \"" << text << "\"\n" << USAGE;
        std::exit(2);
    }
    return value;
}

// Cuts a value that is too long to capacity - 1 bytes and always ends it with a zero byte. Passing
// the value through "%s" keeps a percent sign in a name from being taken as a format.
void copyField(char* field, std::size_t capacity, const std::string& value) {
    std::snprintf(field, capacity, "%s", value.c_str());
}

// With no attribute given the result is "<graphics/>"; with --fps 30 alone it is "<graphics
// fps="30"/>". The values are not escaped, in keeping with the promise in the usage text to write
// them verbatim.
std::string graphicsElement(const Options& o) {
    std::string element = "<graphics";
    const std::pair<const char*, const std::string*> attributes[] = {
        {"fps", &o.fps}, {"quality", &o.quality}, {"width", &o.width}, {"height", &o.height}};
    for(const auto& attribute : attributes) {
        if(!attribute.second->empty()) element += std::string(" ") + attribute.first + "=\"" + *attribute.second + "\"";
    }
    return element + "/>\n";
}

// Moves `from` over `to`, replacing it: std::rename does so on POSIX, while on Windows it
// refuses an existing target ("File exists"), so the move there asks for the replacement.
bool replaceFile(const char* from, const char* to) {
#ifdef _WIN32
    // The length -1 makes the conversion include the terminating zero, so the first call returns
    // the size of the whole buffer and the second fills it. A text that cannot be converted gives
    // size 0 and an empty string, with which the move then fails.
    const auto wide = [](const char* text) {
        std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0)), L'\0');
        if(!out.empty()) MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], static_cast<int>(out.size()));
        return out;
    };
    if(MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // The reason for the caller's message, as std::rename would leave it.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
#else
    return std::rename(from, to) == 0;
#endif
}

// Written beside the final name and moved over it, so a reader never sees half a file.
bool writeInitData(const Options& o, double userCredit, double userRac, const std::string& preferences) {
    // The credits come in as parameters rather than from the options because main raises them with
    // --credit-step; the rest is the same at every rewrite. The paths used below are relative, so
    // main must have entered the slot directory first.
    APP_INIT_DATA data;
    data.major_version = 7;
    data.minor_version = 20;
    data.release = 5;
    data.app_version = 100;
    copyField(data.app_name, sizeof data.app_name, o.radio ? "orvanta_radio" : "orvanta_hs");
    copyField(data.user_name, sizeof data.user_name, o.user);
    copyField(data.team_name, sizeof data.team_name, o.team);
    copyField(data.wu_name, sizeof data.wu_name, o.wuName);
    data.user_total_credit = userCredit;
    data.user_expavg_credit = userRac;
    data.host_total_credit = o.hostCredit;
    data.host_expavg_credit = o.hostRac;
    data.wu_cpu_time = o.wuCpuTime;
    data.slot = o.slot;
    data.rsc_fpops_est = 1.5e13;
    data.rsc_fpops_bound = 1.5e15;
    data.rsc_memory_bound = 2.5e8;
    data.rsc_disk_bound = 1e8;
    // The field is a plain char pointer, so it is given a heap copy of its own instead of a
    // pointer into the caller's string. With --no-preferences it stays as the constructor left it.
    if(!o.noPreferences) data.project_preferences = strdup(preferences.c_str());
    FILE* out = std::fopen("init_data.xml.tmp", "w");
    if(out == nullptr) return false;
    const int written = write_init_data_file(out, data);
    // fclose comes first in the condition so that the file is closed even when the writer reported
    // an error. It also reveals buffered data that could not be flushed. On either failure the
    // move is skipped and an existing init data file stays as it was.
    if(std::fclose(out) != 0 || written != 0) return false;
    return replaceFile("init_data.xml.tmp", INIT_DATA_FILE);
}

// The fields `fields` of `schema` as "name=number" pairs on one line: a status in no layout the
// radio search's reader takes.
std::string pairsLine(const orvstatus::Schema& schema, const std::vector<int>& fields, const double* values) {
    // The values run parallel to the fields: values[i] belongs to fields[i], and the caller must
    // supply at least as many values as fields. The schema gives the name and the decimals, so
    // 0.25 in a field with 3 decimals is written as "name=0.250".
    std::string line;
    char number[64];
    for(std::size_t i = 0; i < fields.size(); ++i) {
        const orvstatus::FieldFormat& field = schema.fields[fields[i]];
        std::snprintf(number, sizeof number, "%.*f", field.decimals, values[i]);
        line += (i == 0 ? "" : " ") + std::string(field.name) + "=" + number;
    }
    return line + "\n";
}

// The search's status at `elapsed` seconds: the sky position sweeps in radians, the fraction
// done rises to 1 and the CPU time grows.
std::string statusText(const Options& o, double elapsed) {
    double rightAscension = 0, declination = 0;
    orvstatus::sweepPosition(elapsed, o.sweepSeconds, rightAscension, declination);
    // The fraction uses the same period as the sweep and stays at 1 once that has passed. For
    // example, 150 s of a 600 s sweep give 0.25, and 900 s give 1.
    const double fractionDone = std::min(1.0, elapsed / o.sweepSeconds);
    const double cpuTime = elapsed * 0.98;
    if(!o.radio) {
        if(o.fault != Fault::Incompatible)
            return orvstatus::gravityStatus(rightAscension, declination, fractionDone, cpuTime);
        namespace g = orvstatus::gravity;
        // All four values are set as for a good status, but reorder is given a list with the
        // declination ahead of the right ascension. The fault thus lies in the layout, not in the
        // numbers.
        return orvstatus::StatusText(g::SCHEMA)
            .number(g::SKYPOS_RAC, rightAscension)
            .number(g::SKYPOS_DEC, declination)
            .number(g::FRACTION_DONE, fractionDone)
            .number(g::CPU_TIME, cpuTime)
            .reorder({g::SKYPOS_DEC, g::SKYPOS_RAC, g::FRACTION_DONE, g::CPU_TIME})
            .str();
    }
    namespace r = orvstatus::radio;
    if(o.fault == Fault::Incompatible) {
        // The order here must match the field list in the next statement, because pairsLine pairs
        // them by position alone.
        const double values[] = {rightAscension, declination, fractionDone, cpuTime};
        return pairsLine(r::SCHEMA, {r::SKYPOS_RAC, r::SKYPOS_DEC, r::FRACTION_DONE, r::CPU_TIME}, values);
    }
    // Each value follows from the elapsed time alone, so equal times give equal statuses. At 150 s
    // of a 600 s sweep the dispersion is 50 + 450 * 0.25 = 162.5, the period is 3600 + 1500 =
    // 5100, and the phase is 45 reduced modulo 2 pi, about 1.02. The radius swings between 0.1 and
    // 0.9.
    orvstatus::RadioValues status;
    status.rightAscension = rightAscension;
    status.declination = declination;
    status.dispersion = 50.0 + 450.0 * fractionDone;
    status.orbitalRadius = 0.5 + 0.4 * std::sin(elapsed * 0.1);
    status.orbitalPeriod = 3600.0 + 10.0 * elapsed;
    status.orbitalPhase = std::fmod(elapsed * 0.3, 2.0 * M_PI);
    // A spectrum peak that wanders over the bins.
    const double peak = 20.0 + 15.0 * std::sin(elapsed * 0.7);
    for(std::size_t bin = 0; bin < r::POWER_SPECTRUM_BINS; ++bin) {
        // The peak moves between bins 5 and 35, and dividing by 4 sets its width: four bins away
        // the first term has dropped to 255 / e, about 94. The ripple adds between 0 and 20.
        const double distance = (static_cast<double>(bin) - peak) / 4.0;
        const int value = static_cast<int>(255.0 * std::exp(-distance * distance) +
                                           20.0 * (0.5 + 0.5 * std::sin(static_cast<double>(bin) + elapsed)));
        // Peak and ripple together can reach 275, which would wrap around in an unsigned char, so
        // the sum is limited to 255 first.
        status.spectrum[bin] = static_cast<unsigned char>(std::min(255, std::max(0, value)));
    }
    status.fractionDone = fractionDone;
    status.cpuTime = cpuTime;
    return orvstatus::radioStatus(status);
}

// Puts one status into the segment the way the fault mode says.
void writeStatus(char* segment, std::size_t size, const std::string& status, Fault fault, std::mt19937& random) {
    // The size must be at least 2, which parseOptions ensures. The modes that end with a zero byte
    // leave the bytes behind it untouched, so the rest of a longer earlier status can remain
    // there.
    switch(fault) {
    case Fault::Unterminated: {
        // The blanks also overwrite any zero byte left from before. A 4-byte status in a 10-byte
        // segment becomes those 4 bytes and 6 blanks, and a longer status fills the segment
        // completely.
        std::memset(segment, ' ', size);
        std::memcpy(segment, status.data(), std::min(status.size(), size));
        return;
    }
    case Fault::Random: {
        // The generator belongs to main and is passed by reference, so each update draws new bytes
        // while the same --seed repeats the whole sequence. The distribution works on int because
        // the standard does not allow it a char type.
        std::uniform_int_distribution<int> byte(0, 255);
        for(std::size_t i = 0; i < size; ++i) segment[i] = static_cast<char>(byte(random));
        return;
    }
    case Fault::Truncated: {
        // Half of a 300-byte status is 150 bytes, followed by the zero byte. The second limit
        // keeps that zero inside the segment when even half the status would not fit.
        const std::size_t length = std::min(status.size() / 2, size - 1);
        std::memcpy(segment, status.data(), length);
        segment[length] = '\0';
        return;
    }
    // None and Incompatible both arrive here. The zero byte needs room too, so a status of exactly
    // the segment's size is already reported and loses its last byte: with 4096 bytes, at most
    // 4095 are text.
    default: {
        if(status.size() >= size)
            std::cerr << "orv_simulator: status of " << status.size() << " bytes cut to the segment\n";
        const std::size_t length = std::min(status.size(), size - 1);
        std::memcpy(segment, status.data(), length);
        segment[length] = '\0';
        return;
    }
    }
}

// The monotonic clock is unaffected by changes to the system time. Its zero point is arbitrary, so
// only differences between two results mean anything.
double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Sleeps until the monotonic time `until` or a stop signal.
void sleepUntil(double until) {
    while(!g_stop) {
        // The remaining time is worked out afresh on each pass, because a signal can end nanosleep
        // early. The loop then either sees the stop flag or sleeps for what is left; a time
        // already past returns at once.
        const double left = until - now();
        if(left <= 0) return;
        timespec t;
        t.tv_sec = static_cast<time_t>(left);
        // The whole seconds go into tv_sec and the rest into nanoseconds: 2.25 s become 2 and
        // 250000000. nanosleep rejects a nanosecond part outside 0 to 999999999.
        t.tv_nsec = static_cast<long>((left - t.tv_sec) * 1e9);
        nanosleep(&t, nullptr);
    }
}

Options parseOptions(int argc, char** argv) {
    // Numbering starts at 1000 to stay clear of the character codes that getopt_long returns for
    // short options and errors, such as 'h' and '?'. A new option needs an entry here, a row in
    // the table, a case in the switch and a line in USAGE.
    enum {
        SlotDir = 1000,
        Slot,
        User,
        Team,
        UserCredit,
        UserRac,
        HostCredit,
        HostRac,
        CreditStep,
        WuName,
        WuCpuTime,
        Fps,
        Quality,
        Width,
        Height,
        Preferences,
        NoPreferences,
        NoInitData,
        Search,
        Segment,
        SegmentSize,
        NoSegment,
        Rate,
        Delay,
        Duration,
        Once,
        StatusFile,
        SweepSeconds,
        StartAt,
        FaultOption,
        Seed,
        Quiet
    };
    static const option longOptions[] = {{"slot-dir", required_argument, nullptr, SlotDir},
                                         {"slot", required_argument, nullptr, Slot},
                                         {"user", required_argument, nullptr, User},
                                         {"team", required_argument, nullptr, Team},
                                         {"user-credit", required_argument, nullptr, UserCredit},
                                         {"user-rac", required_argument, nullptr, UserRac},
                                         {"host-credit", required_argument, nullptr, HostCredit},
                                         {"host-rac", required_argument, nullptr, HostRac},
                                         {"credit-step", required_argument, nullptr, CreditStep},
                                         {"wu-name", required_argument, nullptr, WuName},
                                         {"wu-cpu-time", required_argument, nullptr, WuCpuTime},
                                         {"fps", required_argument, nullptr, Fps},
                                         {"quality", required_argument, nullptr, Quality},
                                         {"width", required_argument, nullptr, Width},
                                         {"height", required_argument, nullptr, Height},
                                         {"preferences", required_argument, nullptr, Preferences},
                                         {"no-preferences", no_argument, nullptr, NoPreferences},
                                         {"no-init-data", no_argument, nullptr, NoInitData},
                                         {"search", required_argument, nullptr, Search},
                                         {"segment", required_argument, nullptr, Segment},
                                         {"segment-size", required_argument, nullptr, SegmentSize},
                                         {"no-segment", no_argument, nullptr, NoSegment},
                                         {"rate", required_argument, nullptr, Rate},
                                         {"delay", required_argument, nullptr, Delay},
                                         {"duration", required_argument, nullptr, Duration},
                                         {"once", no_argument, nullptr, Once},
                                         {"status-file", required_argument, nullptr, StatusFile},
                                         {"sweep-seconds", required_argument, nullptr, SweepSeconds},
                                         {"start-at", required_argument, nullptr, StartAt},
                                         {"fault", required_argument, nullptr, FaultOption},
                                         {"seed", required_argument, nullptr, Seed},
                                         {"quiet", no_argument, nullptr, Quiet},
                                         {"help", no_argument, nullptr, 'h'},
                                         {nullptr, 0, nullptr, 0}};
    // When an option is repeated the last one wins, since each case simply overwrites its field.
    Options o;
    int c;
    while((c = getopt_long(argc, argv, "h", longOptions, nullptr)) != -1) {
        const char* name = optind > 1 ? argv[optind - 1] : "";
        switch(c) {
        case 'h': std::cout << USAGE; std::exit(0);
        case SlotDir: o.slotDir = optarg; break;
        // The cast drops any fraction, so 2.9 becomes slot 2. --segment-size and --seed are
        // converted in the same way.
        case Slot: o.slot = static_cast<int>(parseNumber(name, optarg)); break;
        case User: o.user = optarg; break;
        case Team: o.team = optarg; break;
        case UserCredit: o.userCredit = parseNumber(name, optarg); break;
        case UserRac: o.userRac = parseNumber(name, optarg); break;
        case HostCredit: o.hostCredit = parseNumber(name, optarg); break;
        case HostRac: o.hostRac = parseNumber(name, optarg); break;
        case CreditStep: o.creditStep = parseNumber(name, optarg); break;
        case WuName: o.wuName = optarg; break;
        case WuCpuTime: o.wuCpuTime = parseNumber(name, optarg); break;
        case Fps: o.fps = optarg; break;
        case Quality: o.quality = optarg; break;
        case Width: o.width = optarg; break;
        case Height: o.height = optarg; break;
        case Preferences: o.preferencesFile = optarg; break;
        case NoPreferences: o.noPreferences = true; break;
        case NoInitData: o.noInitData = true; break;
        case Search:
            if(std::strcmp(optarg, "gravity") == 0)
                o.radio = false;
            else if(std::strcmp(optarg, "radio") == 0)
                o.radio = true;
            else {
                std::cerr << "orv_simulator: --search is gravity or radio\n" << USAGE;
                std::exit(2);
            }
            break;
        case Segment: o.segment = optarg; break;
        case SegmentSize: o.segmentSize = static_cast<long>(parseNumber(name, optarg)); break;
        case NoSegment: o.noSegment = true; break;
        case Rate: o.rate = parseNumber(name, optarg); break;
        case Delay: o.delay = parseNumber(name, optarg); break;
        case Duration: o.duration = parseNumber(name, optarg); break;
        case Once: o.once = true; break;
        case StatusFile: o.statusFile = optarg; break;
        case SweepSeconds: o.sweepSeconds = parseNumber(name, optarg); break;
        case StartAt: o.startAt = parseNumber(name, optarg); break;
        case FaultOption:
            if(std::strcmp(optarg, "unterminated") == 0)
                o.fault = Fault::Unterminated;
            else if(std::strcmp(optarg, "truncated") == 0)
                o.fault = Fault::Truncated;
            else if(std::strcmp(optarg, "random") == 0)
                o.fault = Fault::Random;
            else if(std::strcmp(optarg, "incompatible") == 0)
                o.fault = Fault::Incompatible;
            else {
                std::cerr << "orv_simulator: unknown fault \"" << optarg << "\"\n" << USAGE;
                std::exit(2);
            }
            break;
        case Seed: o.seed = static_cast<unsigned>(parseNumber(name, optarg)); break;
        case Quiet: o.quiet = true; break;
        // getopt_long has already printed its own message about an unknown option or a missing
        // value, so only the usage follows.
        default: std::cerr << USAGE; std::exit(2);
        }
    }
    // The tool takes no positional arguments. Whatever getopt_long leaves over is rejected, so
    // that a forgotten "--" does not go unnoticed.
    if(optind < argc) {
        std::cerr << "orv_simulator: unexpected argument \"" << argv[optind] << "\"\n" << USAGE;
        std::exit(2);
    }
    // Later code relies on these limits: the rate and the sweep time are divisors, writeStatus
    // needs one byte of text and one zero byte, and the upper size limit keeps the value within
    // the int that boinc_graphics_make_shmem is given. A negative duration is allowed because it
    // means no limit.
    if(o.rate <= 0 || o.sweepSeconds <= 0 || o.segmentSize < 2 || o.segmentSize > (1L << 30) || o.delay < 0 ||
       o.startAt < 0) {
        std::cerr << "orv_simulator: --rate and --sweep-seconds must be positive, --segment-size 2 to 2^30 bytes, "
                     "--delay and --start-at not negative\n";
        std::exit(2);
    }
    // Chosen only after the loop because --search may come after --segment or be missing; a name
    // given explicitly wins over both schemas.
    if(o.segment.empty()) o.segment = o.radio ? orvstatus::radio::SCHEMA.segment : orvstatus::gravity::SCHEMA.segment;
    return o;
}

#ifdef _WIN32
// Windows hands main() its arguments in the ANSI code page: names are taken from the wide
// command line as UTF-8 instead, as the Linux simulator gets them. Kept for the process's life.
char** utf8Arguments(int& argc, char** fallback) {
    // This also sets argc to the count for the wide command line, so the count and the returned
    // array belong together. If the split fails, the narrow arguments are used.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
    if(wide == nullptr) return fallback;
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    for(int i = 0; i < argc; ++i) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // The reported size includes the terminating zero, which the resize below removes:
        // "--user" needs 7 bytes and ends as a string of length 6. An argument that cannot be
        // converted becomes an empty string, so the later ones keep their positions.
        std::string text(bytes > 0 ? static_cast<std::size_t>(bytes) : 1u, '\0');
        if(bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &text[0], bytes, nullptr, nullptr);
        text.resize(std::strlen(text.c_str()));
        texts.push_back(text);
    }
    LocalFree(wide);
    // The pointers are taken only after the last push_back. A growing vector moves its strings,
    // and short ones may hold their characters inside the string object, so pointers taken earlier
    // could dangle.
    for(std::string& text : texts) pointers.push_back(&text[0]);
    // argv conventionally ends with a null pointer after its last argument.
    pointers.push_back(nullptr);
    return pointers.data();
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    argv = utf8Arguments(argc, argv);
#endif
    const Options o = parseOptions(argc, argv);

#ifdef _WIN32
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
#else
    // The empty braces leave the flags at zero, so no SA_RESTART is requested and a signal can
    // interrupt a blocking call.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif

    // This comes before any file is opened, so relative names given to --preferences and
    // --status-file are looked up in the slot directory, as are the init data and the leftover
    // segment.
    if(!o.slotDir.empty() && chdir(o.slotDir.c_str()) != 0) {
        std::cerr << "orv_simulator: cannot enter " << o.slotDir << ": " << std::strerror(errno) << "\n";
        return 1;
    }

    std::string preferences = graphicsElement(o);
    if(!o.preferencesFile.empty() && !readText(o.preferencesFile, preferences)) {
        std::cerr << "orv_simulator: cannot read " << o.preferencesFile << "\n";
        return 1;
    }
    // Reading the file once here makes an unreadable status file fatal at the start. During the
    // run the same failure is only reported.
    std::string status;
    if(!o.statusFile.empty() && !readText(o.statusFile, status)) {
        std::cerr << "orv_simulator: cannot read " << o.statusFile << "\n";
        return 1;
    }

    double userCredit = o.userCredit, userRac = o.userRac;
    if(!o.noInitData) {
        if(!writeInitData(o, userCredit, userRac, preferences)) {
            std::cerr << "orv_simulator: cannot write " << INIT_DATA_FILE << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        // The library names the segment after the slot number in its own copy of the init data.
        boinc_parse_init_data_file();
    }

    // Taken before the delay, so the waiting time counts towards --duration and towards the sweep.
    // With --delay 5 the first status already shows a sweep 5 s old.
    const double start = now();
    std::mt19937 random(o.seed);
    char* segment = nullptr;
    if(!o.noSegment) {
        // The init data exists by now, so during the delay a reader finds it without a segment. A
        // stop signal in this time ends the run successfully, with no segment made.
        sleepUntil(start + o.delay);
        if(g_stop) return 0;
        // The library keeps a leftover segment file at its old size: replace one of another size
        // (one of the same size is reused, so a reader attached to it sees the new status).
        const std::string leftover = "boinc_" + o.segment + "_" + std::to_string(o.slot);
        struct stat existing;
        if(stat(leftover.c_str(), &existing) == 0 && existing.st_size != o.segmentSize) std::remove(leftover.c_str());
        segment = static_cast<char*>(boinc_graphics_make_shmem(o.segment.c_str(), static_cast<int>(o.segmentSize)));
        if(segment == nullptr) {
            std::cerr << "orv_simulator: boinc_graphics_make_shmem(" << o.segment << ") failed\n";
            return 1;
        }
    }

    const double period = 1.0 / o.rate;
    // The schedule starts after the delay, so the waiting time does not cause a burst of updates
    // to catch up.
    double next = now();
    bool announced = false;
    for(long update = 0; !g_stop; ++update) {
        const double elapsed = now() - start;
        // Checked before writing, so a run of 3 s at 1 Hz without a delay makes updates at about
        // 0, 1 and 2 s and ends on the pass at 3 s.
        if(o.duration >= 0 && elapsed >= o.duration) break;
        if(segment != nullptr) {
            // The first update uses the text read before the loop. If a later read fails, the
            // previous text is written again and the run goes on.
            if(!o.statusFile.empty() && update > 0 && !readText(o.statusFile, status)) {
                std::cerr << "orv_simulator: cannot read " << o.statusFile << "\n";
            }
            const std::string text = o.statusFile.empty() ? statusText(o, o.startAt + elapsed) : status;
            writeStatus(segment, static_cast<std::size_t>(o.segmentSize), text, o.fault, random);
        }
        // The first update shows the credits as given. After that each update adds the step to the
        // total and to the recent average: with a step of 10, the fourth update has added 30 to
        // each. The host credits stay constant.
        if(update > 0 && o.creditStep != 0 && !o.noInitData) {
            userCredit += o.creditStep;
            userRac += o.creditStep;
            if(!writeInitData(o, userCredit, userRac, preferences))
                std::cerr << "orv_simulator: cannot rewrite init data\n";
        }
        // Announced only after the first status is in the segment, so a script waiting for the
        // line can attach a reader at once. std::endl flushes, without which the line could stay
        // in the buffer of a pipe. The --once check comes later so that such a run announces
        // itself too.
        if(!announced) {
            if(!o.quiet) std::cout << "ready" << std::endl;
            announced = true;
        }
        if(o.once) break;
        // Advancing from the planned time instead of the current one keeps the time spent on an
        // update from adding up as drift. After a late update the next ones follow without
        // sleeping until the schedule is met again.
        next += period;
        sleepUntil(next);
    }
    // Nothing here deletes the segment file, so a later run in the same directory may find it as
    // the leftover handled above.
    return 0;
}
