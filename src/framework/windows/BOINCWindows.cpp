#include "BOINCWindows.h"

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace {

// BOINC's error codes for a file that cannot be opened or parsed.
const int ERR_FOPEN = -108;
const int ERR_XML_PARSE = -112;

// The library's own record, as BOINC keeps one per process.
APP_INIT_DATA g_initData;

// Set once standard error goes to STDERR_FILE; BOINC's size limit for that file.
bool g_stderrRedirected = false;
const long long STDERR_FILE_LIMIT = 2048LL * 1024;

void copyText(char* field, std::size_t capacity, const char* text) { std::snprintf(field, capacity, "%s", text); }

// The local time now as `format` (strftime) into `stamp`.
void localStamp(char (&stamp)[32], const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    std::strftime(stamp, sizeof stamp, format, &local);
}

// The time stamp BOINC puts before a message: "HH:MM:SS (pid): ".
void logLine(const char* message) {
    char stamp[32];
    localStamp(stamp, "%H:%M:%S");
    std::fprintf(stderr, "%s (%lu): %s\n", stamp, static_cast<unsigned long>(GetCurrentProcessId()), message);
}

// BOINC's date-stamped parser message: "21-Dec-2026 15:04:04: ...".
void parserLine(const char* message) {
    char stamp[32];
    localStamp(stamp, "%d-%b-%Y %H:%M:%S");
    std::fprintf(stderr, "%s: %s\n", stamp, message);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Decodes a numeric character reference or an entity at `p` (just past '&'); false when it is
// neither, so the text stays as written.
bool decodeReference(const char*& p, const char* end, std::string& out) {
    static const struct {
        const char* name;
        char byte;
    } entities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    for(const auto& entity : entities) {
        const std::size_t length = std::strlen(entity.name);
        if(static_cast<std::size_t>(end - p) >= length && std::memcmp(p, entity.name, length) == 0) {
            out += entity.byte;
            p += length;
            return true;
        }
    }
    if(p < end && *p == '#') {
        const char* digits = p + 1;
        const char* q = digits;
        unsigned value = 0;
        while(q < end && q - digits < 4 && *q >= '0' && *q <= '9')
            value = value * 10 + static_cast<unsigned>(*q++ - '0');
        // One byte per reference below 256: the client wrote each byte of a UTF-8 text on its own.
        if(q > digits && q < end && *q == ';' && value > 0 && value < 256) {
            out += static_cast<char>(value);
            p = q + 1;
            return true;
        }
    }
    return false;
}

// BOINC's reading of a text in the init data: entities, CDATA and numeric references, where a
// reference below 256 stands for one byte (the client writes every byte above 127 of a UTF-8
// text as its own reference) and any other reference stays as written; white space at both
// ends dropped.
std::string unescape(const char* begin, const char* end) {
    std::string out;
    out.reserve(static_cast<std::size_t>(end - begin));
    for(const char* p = begin; p < end;) {
        static const char cdataOpen[] = "<![CDATA[";
        const std::size_t openLength = sizeof cdataOpen - 1;
        if(*p == '<' && static_cast<std::size_t>(end - p) >= openLength && std::memcmp(p, cdataOpen, openLength) == 0) {
            const char* contents = p + openLength;
            const char* close = contents;
            while(close + 2 < end && std::memcmp(close, "]]>", 3) != 0) ++close;
            if(close + 2 < end) {
                out.append(contents, close);
                p = close + 3;
                continue;
            }
        }
        if(*p == '&') {
            const char* next = p + 1;
            if(decodeReference(next, end, out)) {
                p = next;
                continue;
            }
        }
        out += *p++;
    }
    std::size_t first = 0;
    while(first < out.size() && isSpace(out[first])) ++first;
    std::size_t last = out.size();
    while(last > first && isSpace(out[last - 1])) --last;
    return out.substr(first, last - first);
}

int parseInt(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if(end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    return static_cast<int>(value);
}

// A number that is not one, whole and finite, leaves the field at zero.
double parseDouble(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if(end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return 0;
    return value;
}

// Stores the text of the init data element `name` (`raw` as written) in its field of `data`;
// other elements are not used here. A text longer than its field is kept as BOINC's reader keeps
// it: its first bytes as written, references and all.
void assignField(const std::string& name, const std::string& raw, APP_INIT_DATA& data) {
    const std::string value = unescape(raw.data(), raw.data() + raw.size());
    using Record = APP_INIT_DATA;
    static const std::pair<const char*, int Record::*> integers[] = {{"major_version", &Record::major_version},
                                                                     {"minor_version", &Record::minor_version},
                                                                     {"release", &Record::release},
                                                                     {"app_version", &Record::app_version},
                                                                     {"slot", &Record::slot}};
    static const std::pair<const char*, double Record::*> reals[] = {
        {"wu_cpu_time", &Record::wu_cpu_time},
        {"user_total_credit", &Record::user_total_credit},
        {"user_expavg_credit", &Record::user_expavg_credit},
        {"host_total_credit", &Record::host_total_credit},
        {"host_expavg_credit", &Record::host_expavg_credit},
        {"rsc_fpops_est", &Record::rsc_fpops_est},
        {"rsc_fpops_bound", &Record::rsc_fpops_bound},
        {"rsc_memory_bound", &Record::rsc_memory_bound},
        {"rsc_disk_bound", &Record::rsc_disk_bound}};
    static const std::pair<const char*, char(Record::*)[256]> texts[] = {{"app_name", &Record::app_name},
                                                                         {"user_name", &Record::user_name},
                                                                         {"team_name", &Record::team_name},
                                                                         {"wu_name", &Record::wu_name}};
    for(const auto& field : integers)
        if(name == field.first) data.*field.second = parseInt(value);
    for(const auto& field : reals)
        if(name == field.first) data.*field.second = parseDouble(value);
    for(const auto& field : texts)
        if(name == field.first)
            copyText(data.*field.second, sizeof(data.*field.second),
                     raw.size() < sizeof(data.*field.second) ? value.c_str() : raw.c_str());
}

// Parses the init data document into `data`; the message names what is wrong, as BOINC's parser
// does, and nullptr is returned on success.
const char* parseInitData(const std::string& text, APP_INIT_DATA& data) {
    static const char startTag[] = "<app_init_data>";
    static const char endTag[] = "</app_init_data>";
    std::size_t position = text.find(startTag);
    if(position == std::string::npos) return "no start tag in app init data";
    position += sizeof startTag - 1;
    for(;;) {
        position = text.find('<', position);
        if(position == std::string::npos) return "parse_init_data_file: no end tag";
        if(text.compare(position, sizeof endTag - 1, endTag) == 0) return nullptr;
        const std::size_t nameStart = position + 1;
        std::size_t nameEnd = nameStart;
        while(nameEnd < text.size() && text[nameEnd] != '>' && text[nameEnd] != '/' && !isSpace(text[nameEnd]))
            ++nameEnd;
        const std::size_t tagEnd = text.find('>', nameEnd);
        if(tagEnd == std::string::npos || nameEnd == nameStart) return "parse_init_data_file: no end tag";
        const std::string name = text.substr(nameStart, nameEnd - nameStart);
        if(name[0] == '?' || name[0] == '!' || text[tagEnd - 1] == '/') {
            // A declaration, a comment or an empty element: nothing to take.
            position = tagEnd + 1;
            continue;
        }
        const std::string closeTag = "</" + name + ">";
        const std::size_t contentsStart = tagEnd + 1;
        const std::size_t close = text.find(closeTag, contentsStart);
        if(close == std::string::npos) return "parse_init_data_file: no end tag";
        position = close + closeTag.size();

        const char* begin = text.data() + contentsStart;
        const char* end = text.data() + close;
        if(name == "project_preferences") {
            // The preferences keep their markup, wrapped in their element as BOINC hands them on.
            const std::string preferences =
                "<project_preferences>\n" + std::string(begin, end) + "</project_preferences>";
            std::free(data.project_preferences);
            data.project_preferences = _strdup(preferences.c_str());
            continue;
        }
        assignField(name, std::string(begin, end), data);
    }
}

// BOINC's writing of a text: markup characters as entities, every byte above 127 (and every
// control byte) as its own numeric reference.
void writeEscaped(FILE* file, const char* text) {
    for(const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if(*p == '<')
            std::fputs("&lt;", file);
        else if(*p == '&')
            std::fputs("&amp;", file);
        else if(*p > 127 || *p < 32)
            std::fprintf(file, "&#%d;", *p);
        else
            std::fputc(*p, file);
    }
}

std::string segmentName(const char* prefix) {
    return "boinc_" + std::string(prefix) + "_" + std::to_string(g_initData.slot);
}

} // namespace

APP_INIT_DATA::APP_INIT_DATA() : project_preferences(nullptr) { clear(); }

APP_INIT_DATA::APP_INIT_DATA(const APP_INIT_DATA& other) : project_preferences(nullptr) { *this = other; }

APP_INIT_DATA& APP_INIT_DATA::operator=(const APP_INIT_DATA& other) {
    if(this == &other) return *this;
    char* preferences = other.project_preferences != nullptr ? _strdup(other.project_preferences) : nullptr;
    std::free(project_preferences);
    std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    project_preferences = preferences;
    return *this;
}

APP_INIT_DATA::~APP_INIT_DATA() { std::free(project_preferences); }

void APP_INIT_DATA::clear() {
    std::free(project_preferences);
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    project_preferences = nullptr;
}

int boinc_parse_init_data_file() {
    FILE* file = std::fopen(INIT_DATA_FILE, "rb");
    if(file == nullptr) {
        logLine("Can't open init data file - running in standalone mode");
        return ERR_FOPEN;
    }
    std::string text;
    char buffer[4096];
    std::size_t got;
    // A sane init data file is a few kilobytes; a huge one is read no further than 16 MiB.
    while((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (16u << 20)) text.append(buffer, got);
    std::fclose(file);
    APP_INIT_DATA parsed;
    if(const char* problem = parseInitData(text, parsed)) {
        parserLine(problem);
        logLine("Can't parse init data file - running in standalone mode");
        return ERR_XML_PARSE;
    }
    g_initData = parsed;
    return 0;
}

int boinc_get_init_data(APP_INIT_DATA& data) {
    data = g_initData;
    return 0;
}

int write_init_data_file(FILE* file, APP_INIT_DATA& data) {
    std::fprintf(file,
                 "<app_init_data>\n<major_version>%d</major_version>\n<minor_version>%d</minor_version>\n"
                 "<release>%d</release>\n<app_version>%d</app_version>\n",
                 data.major_version, data.minor_version, data.release, data.app_version);
    std::fputs("<app_name>", file);
    writeEscaped(file, data.app_name);
    std::fputs("</app_name>\n", file);
    if(data.project_preferences != nullptr && data.project_preferences[0] != '\0') {
        std::fprintf(file, "<project_preferences>\n%s</project_preferences>\n", data.project_preferences);
    }
    std::fputs("<team_name>", file);
    writeEscaped(file, data.team_name);
    std::fputs("</team_name>\n<user_name>", file);
    writeEscaped(file, data.user_name);
    std::fputs("</user_name>\n<wu_name>", file);
    writeEscaped(file, data.wu_name);
    std::fputs("</wu_name>\n", file);
    std::fprintf(file,
                 "<slot>%d</slot>\n<wu_cpu_time>%f</wu_cpu_time>\n<user_total_credit>%f</user_total_credit>\n"
                 "<user_expavg_credit>%f</user_expavg_credit>\n<host_total_credit>%f</host_total_credit>\n"
                 "<host_expavg_credit>%f</host_expavg_credit>\n<rsc_fpops_est>%f</rsc_fpops_est>\n"
                 "<rsc_fpops_bound>%f</rsc_fpops_bound>\n<rsc_memory_bound>%f</rsc_memory_bound>\n"
                 "<rsc_disk_bound>%f</rsc_disk_bound>\n</app_init_data>\n",
                 data.slot, data.wu_cpu_time, data.user_total_credit, data.user_expavg_credit, data.host_total_credit,
                 data.host_expavg_credit, data.rsc_fpops_est, data.rsc_fpops_bound, data.rsc_memory_bound,
                 data.rsc_disk_bound);
    return std::ferror(file) ? ERR_FOPEN : 0;
}

void* boinc_graphics_make_shmem(const char* prefix, int size) {
    if(size <= 0) return nullptr;
    const std::string name = segmentName(prefix);
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size),
                                        ("Global\\" + name).c_str());
    if(mapping == nullptr) {
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size),
                                     name.c_str());
    }
    if(mapping == nullptr) return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, static_cast<SIZE_T>(size));
    // The handle stays open for the process's life: the mapping lives as long as a handle does.
    if(view == nullptr) CloseHandle(mapping);
    return view;
}

void* boinc_graphics_get_shmem(const char* prefix) {
    const std::string name = segmentName(prefix);
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, ("Global\\" + name).c_str());
    if(mapping == nullptr) mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    if(mapping == nullptr) return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    // The view keeps the mapping alive; the handle is not needed any more.
    CloseHandle(mapping);
    return view;
}

std::size_t boinc_mapped_view_size(const void* address) {
    MEMORY_BASIC_INFORMATION region;
    if(address == nullptr || VirtualQuery(address, &region, sizeof region) != sizeof region) return 0;
    if(region.State != MEM_COMMIT || region.Type != MEM_MAPPED) return 0;
    const auto offset =
        static_cast<std::size_t>(static_cast<const char*>(address) - static_cast<const char*>(region.BaseAddress));
    return region.RegionSize > offset ? region.RegionSize - offset : 0;
}

int boinc_init_graphics_diagnostics(int flags) {
    if(flags & (BOINC_DIAG_REDIRECTSTDERR | BOINC_DIAG_REDIRECTSTDERROVERWRITE)) {
        const char* mode = (flags & BOINC_DIAG_REDIRECTSTDERROVERWRITE) ? "w" : "a";
        if(std::freopen(STDERR_FILE, mode, stderr) == nullptr) return ERR_FOPEN;
        std::setvbuf(stderr, nullptr, _IONBF, 0);
        g_stderrRedirected = true;
    }
    return 0;
}

int diagnostics_cycle_logs() {
    if(!g_stderrRedirected) return 0;
    // The open file's own length: the directory's may lag behind while it is being written.
    const long long size = _filelengthi64(_fileno(stderr));
    if(size <= STDERR_FILE_LIMIT) return 0;
    // An open file cannot be renamed on Windows: it is copied over the older file and then
    // emptied in place, so standard error is never without a file.
    std::fflush(stderr);
    if(!CopyFileA(STDERR_FILE, STDERR_ARCHIVE_FILE, FALSE)) return ERR_FOPEN;
    if(_chsize_s(_fileno(stderr), 0) != 0) return ERR_FOPEN;
    std::rewind(stderr);
    return 0;
}

double dtime() {
    // The precise clock where Windows has it (8 and later), looked up rather than imported so that
    // the program starts on Windows 7; there, the system time (in steps of the timer resolution,
    // which SDL sets to 1 ms).
    using SystemTimeFunction = VOID(WINAPI*)(LPFILETIME);
    static const SystemTimeFunction systemTime = [] {
        const FARPROC precise = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime");
        return precise != nullptr ? reinterpret_cast<SystemTimeFunction>(reinterpret_cast<void*>(precise))
                                  : &GetSystemTimeAsFileTime;
    }();
    FILETIME now;
    systemTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // 100 ns ticks since 1601; 11644473600 s from then to 1970.
    return static_cast<double>(ticks.QuadPart) / 1e7 - 11644473600.0;
}
