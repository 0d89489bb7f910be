#include "BOINCClientAdapter.h"

#include "BOINCFieldText.h"
#include "DecimalText.h"
#include "ErrorHandler.h"
#include "Libxml2Adapter.h"
#include "ProjectSettings.h"
#include "RepeatLimiter.h"

#include <boinc_api.h>
#include <graphics2.h>
#ifdef _WIN32
#include <StatusMapping.h>
#endif

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <utility>

namespace {

#ifdef _WIN32
// The init data file's size and modification time as one text; empty when it does not exist.
std::string fileStamp(const std::string& path) {
    struct _stat64 status;
    if(::_stat64(path.c_str(), &status) != 0) return std::string();
    return std::to_string(status.st_size) + ":" + std::to_string(status.st_mtime);
}
#else
// The file's identity and time stamps as one text; empty when it does not exist.
std::string fileStamp(const std::string& path) {
    struct stat status;
    if(::stat(path.c_str(), &status) != 0) return std::string();
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" + std::to_string(status.st_size) +
           ":" + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + ":" +
           std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec);
}

// The identity of an open file or of a path (device and inode); empty when there is none.
std::string identityOf(const struct stat& status) {
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

// Up to `limit` bytes of the open file from its start, as far as it reaches now: a read past the
// end of a shrunk file returns less, where a mapping would fault (SIGBUS).
bool readWholeFile(int descriptor, std::size_t limit, std::string& contents) {
    struct stat status;
    if(::fstat(descriptor, &status) != 0) return false;
    const std::size_t size =
        status.st_size > 0 ? std::min(static_cast<std::size_t>(status.st_size), limit) : static_cast<std::size_t>(0);
    contents.resize(size);
    std::size_t done = 0;
    while(done < size) {
        const ssize_t got = ::pread(descriptor, &contents[done], size - done, static_cast<off_t>(done));
        if(got < 0 && errno == EINTR) continue;
        if(got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    contents.resize(done);
    return true;
}

#endif

double steadyNow() { return RepeatLimiter::steadySeconds(); }

// Where the markup at `text[at]` (just after its '<') ends, after its '>'; the text's size when it
// does not end. Comments, character data, declarations and processing instructions open nothing.
std::size_t skipMarkup(const std::string& text, std::size_t at, bool& opens, bool& closes) {
    opens = closes = false;
    const auto past = [&](const char* end) {
        const std::size_t found = text.find(end, at);
        return found == std::string::npos ? text.size() : found + std::strlen(end);
    };
    if(text.compare(at, 3, "!--") == 0) return past("-->");
    if(text.compare(at, 8, "![CDATA[") == 0) return past("]]>");
    if(text.compare(at, 1, "?") == 0) return past("?>");
    closes = text.compare(at, 1, "/") == 0;
    const bool declaration = text.compare(at, 1, "!") == 0;
    const unsigned char first = at < text.size() ? static_cast<unsigned char>(text[at]) : ' ';
    const bool name = std::isalpha(first) || first == '_' || first == ':' || first >= 0x80;
    if(!closes && !declaration && !name) return at;
    char quote = '\0';
    int brackets = 0;
    for(std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if(quote != '\0') {
            if(c == quote) quote = '\0';
        } else if(c == '"' || c == '\'') {
            quote = c;
        } else if(declaration && (c == '[' || c == ']')) {
            brackets += c == '[' ? 1 : -1;
        } else if(c == '>' && brackets <= 0) {
            opens = name && text[i - 1] != '/';
            return i + 1;
        }
    }
    // A start tag cut off by the end still opens its element for a parser that goes on.
    opens = name;
    return text.size();
}

// Stream-style integer reading: white space, sign, digits, the rest ignored; false when the
// text does not begin with an integer that fits an int.
bool parseInteger(const std::string& text, int& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    if(end == begin || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

BOINCClientAdapter::BOINCClientAdapter(std::string sharedMemoryIdentifier)
    : m_Initialized(false), m_SharedMemoryAreaIdentifier(std::move(sharedMemoryIdentifier)),
      m_SharedMemoryAreaAvailable(false), m_GraphicsFrameRate(20), m_GraphicsQualitySetting(LowGraphicsQualitySetting),
      m_GraphicsWindowWidth(1024), m_GraphicsWindowHeight(768), m_xmlIFace(std::make_unique<Libxml2Adapter>()),
      m_SharedMemoryAreaSize(0), m_InitDataParsed(false), m_InitDataDigest(0), m_InitDataDigestValid(false),
      m_SegmentDescriptor(-1), m_SlotSeen(false), m_SlotEmptySince(0.0), m_SlotEmpty(false) {}

BOINCClientAdapter::~BOINCClientAdapter() {
#ifndef _WIN32
    if(m_SegmentDescriptor >= 0) ::close(m_SegmentDescriptor);
#endif
}

void BOINCClientAdapter::initialize() {
    if(m_Initialized) return;
    readUserInfo();
    readSharedMemoryArea();
    readProjectPreferences();
    m_Initialized = true;
}

void BOINCClientAdapter::refresh() {
    if(!m_Initialized) {
        std::cerr << "The BOINC Client Adapter has not yet been initialized! Doing so now..." << std::endl;
        initialize();
        return;
    }
    readUserInfo();
    readSharedMemoryArea();
}

bool BOINCClientAdapter::nestedDeeperThan(const std::string& xml, std::size_t levels) {
    std::size_t depth = 0;
    for(std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at)) {
        bool opens = false, closes = false;
        at = skipMarkup(xml, at + 1, opens, closes);
        if(closes && depth > 0) --depth;
        if(opens && ++depth > levels) return true;
    }
    return false;
}

bool BOINCClientAdapter::initDataFileBlocks() {
#ifdef _WIN32
    return false;
#else
    struct stat status;
    return ::stat(INIT_DATA_FILE, &status) == 0 && !S_ISREG(status.st_mode);
#endif
}

void BOINCClientAdapter::readUserInfo() {
    // An unchanged file (or one still missing) says nothing new: the library would parse it
    // again and repeat its complaint at every update.
    const std::string stamp = fileStamp(INIT_DATA_FILE);
    if(m_InitDataParsed && stamp == m_InitDataStamp) return;
    m_InitDataStamp = stamp;
    m_InitDataParsed = true;
    std::string contents;
    if(!readInitDataFile(contents)) return;
    // Read again after refusals: their count is written, and the next refusal is said anew.
    for(const std::string& line : m_InitDataComplaints.settle()) ErrorHandler::record(line, ErrorHandler::WARN);
    // The bytes last parsed (a file only touched, or written again the same): nothing new.
    const std::size_t digest = std::hash<std::string>()(contents);
    if(m_InitDataDigestValid && digest == m_InitDataDigest) return;
    if(nestedDeeperThan(contents, INIT_DATA_DEPTH_LIMIT)) {
        ErrorHandler::record("BOINCClientAdapter::readUserInfo() : the init data file '" + std::string(INIT_DATA_FILE) +
                                 "' is nested deeper than " + std::to_string(INIT_DATA_DEPTH_LIMIT) +
                                 " levels and is not read; the last good values stay",
                             ErrorHandler::WARN);
        return;
    }
    if(parseInitData(contents)) {
        m_InitDataDigest = digest;
        m_InitDataDigestValid = true;
    }
}

void BOINCClientAdapter::reportInitDataProblem(const std::string& problem) {
    const std::string line = "BOINCClientAdapter::readUserInfo() : can't read the init data file '" +
                             std::string(INIT_DATA_FILE) + "' : " + problem + "; the last good values stay";
    for(const std::string& text : m_InitDataComplaints.pass(line)) ErrorHandler::record(text, ErrorHandler::WARN);
}

#ifdef _WIN32
bool BOINCClientAdapter::readInitDataFile(std::string& contents) {
    std::FILE* in = std::fopen(INIT_DATA_FILE, "rb");
    if(in == nullptr) {
        // The library says that it runs in standalone mode; the last good values stay.
        boinc_parse_init_data_file();
        return false;
    }
    struct _stat64 status;
    if(::_fstat64(_fileno(in), &status) == 0 && static_cast<std::uintmax_t>(status.st_size) > INIT_DATA_READ_LIMIT) {
        std::fclose(in);
        reportInitDataProblem("larger than " + std::to_string(INIT_DATA_READ_LIMIT) + " bytes");
        return false;
    }
    char block[4096];
    std::size_t got = 0;
    while(contents.size() <= INIT_DATA_READ_LIMIT && (got = std::fread(block, 1, sizeof block, in)) > 0) {
        contents.append(block, got);
    }
    std::fclose(in);
    return true;
}

bool BOINCClientAdapter::parseInitData(const std::string&) {
    // The Windows module reads the file itself, as BOINC's library does.
    if(boinc_parse_init_data_file() != 0) return false;
    APP_INIT_DATA parsed;
    boinc_get_init_data(parsed);
    std::free(m_UserData.project_preferences);
    m_UserData.project_preferences = nullptr;
    m_UserData = parsed;
    return true;
}
#else
bool BOINCClientAdapter::readInitDataFile(std::string& contents) {
    char prefix[256];
    // Non-blocking: a named pipe in the slot must not stop the program in open().
    const int descriptor = ::open(INIT_DATA_FILE, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if(descriptor < 0 && errno == ENOENT) {
        // BOINC's own line, as its library writes it; the last good values stay.
        std::fprintf(stderr, "%s Can't open init data file - running in standalone mode\n",
                     boinc_msg_prefix(prefix, sizeof prefix));
        return false;
    }
    std::string problem = descriptor < 0 ? std::strerror(errno) : std::string();
    struct stat status;
    if(problem.empty() && (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        problem = "not a regular file";
    } else if(problem.empty() && static_cast<std::uintmax_t>(status.st_size) > INIT_DATA_READ_LIMIT) {
        problem = "larger than " + std::to_string(INIT_DATA_READ_LIMIT) + " bytes";
    }
    if(problem.empty() && !readWholeFile(descriptor, INIT_DATA_READ_LIMIT, contents)) problem = std::strerror(errno);
    if(descriptor >= 0) ::close(descriptor);
    if(problem.empty()) return true;
    reportInitDataProblem(problem);
    return false;
}

bool BOINCClientAdapter::parseInitData(const std::string& contents) {
    // The parser reads the bytes already checked, never the file again (which could have been
    // replaced by then).
    APP_INIT_DATA parsed;
    std::FILE* in = contents.empty() ? nullptr : ::fmemopen(const_cast<char*>(contents.data()), contents.size(), "r");
    const int result = in == nullptr ? -1 : parse_init_data_file(in, parsed);
    if(in != nullptr) std::fclose(in);
    if(result != 0) {
        char prefix[256];
        std::fprintf(stderr, "%s Can't parse init data file - running in standalone mode\n",
                     boinc_msg_prefix(prefix, sizeof prefix));
        return false;
    }
    // The library's assignment duplicates the preferences text over the one held without freeing
    // it (its destructor frees it with free()): release it first, or every change leaks the text.
    std::free(m_UserData.project_preferences);
    m_UserData.project_preferences = nullptr;
    m_UserData = parsed;
    return true;
}
#endif

void BOINCClientAdapter::readSharedMemoryArea() {
    // An adapter with no segment (a test engine's) reads only the init data and the preferences.
    if(m_SharedMemoryAreaIdentifier.empty()) return;
    const std::string path = segmentFileName();
    const bool segmentPresent = readSegmentFile(path);
    if(segmentPresent) {
        // The publisher may fill the segment without a zero byte: the text ends at the first
        // zero byte or at the end of what was read.
        const std::size_t embedded = m_SharedMemoryAreaContents.find('\0');
        if(embedded != std::string::npos) m_SharedMemoryAreaContents.resize(embedded);
    } else {
        m_SharedMemoryAreaContents.clear();
    }
    m_SharedMemoryAreaAvailable = segmentPresent;
    watchSlot(!m_InitDataStamp.empty(), segmentPresent);
}

std::string BOINCClientAdapter::segmentFileName() const {
    return "boinc_" + m_SharedMemoryAreaIdentifier + "_" + std::to_string(m_UserData.slot);
}

#ifdef _WIN32
bool BOINCClientAdapter::readSegmentFile(const std::string& path) {
    if(!m_StatusMapping) m_StatusMapping = std::make_unique<StatusMapping>(m_SharedMemoryAreaIdentifier);
    switch(m_StatusMapping->read(steadyNow(), SEGMENT_READ_LIMIT, m_SharedMemoryAreaContents)) {
    case StatusMapping::Missing: reportSegmentProblem("can't read the status segment '" + path + "'"); return false;
    case StatusMapping::Gone: reportSegmentProblem("the status segment '" + path + "' is gone"); return false;
    case StatusMapping::Replaced: noteSegmentReplaced(path); break;
    case StatusMapping::Read: break;
    }
    m_SharedMemoryAreaSize = m_SharedMemoryAreaContents.size();
    noteSegmentRead(path);
    return true;
}
#else
bool BOINCClientAdapter::readSegmentFile(const std::string& path) {
    struct stat named;
    if(::stat(path.c_str(), &named) != 0) {
        if(m_SegmentDescriptor >= 0) {
            ::close(m_SegmentDescriptor);
            m_SegmentDescriptor = -1;
            m_SegmentIdentity.clear();
            reportSegmentProblem("the status segment '" + path + "' is gone");
        }
        return false;
    }
    // The science application makes a new file when it starts again: follow the name.
    if(m_SegmentDescriptor >= 0 && identityOf(named) != m_SegmentIdentity) {
        ::close(m_SegmentDescriptor);
        m_SegmentDescriptor = -1;
        m_SegmentIdentity.clear();
        noteSegmentReplaced(path);
    }
    if(m_SegmentDescriptor < 0) {
        // Read-only: nothing here writes the status, and a read-only slot must still work.
        // Non-blocking: a named pipe in its place would otherwise hold the program in open().
        m_SegmentDescriptor = S_ISREG(named.st_mode) ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        struct stat opened;
        if(m_SegmentDescriptor < 0 || ::fstat(m_SegmentDescriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            const std::string reason =
                m_SegmentDescriptor < 0 && S_ISREG(named.st_mode) ? std::strerror(errno) : "not a regular file";
            if(m_SegmentDescriptor >= 0) ::close(m_SegmentDescriptor);
            m_SegmentDescriptor = -1;
            reportSegmentProblem("can't read the status segment '" + path + "' : " + reason);
            return false;
        }
        m_SegmentIdentity = identityOf(opened);
    }
    if(!readWholeFile(m_SegmentDescriptor, SEGMENT_READ_LIMIT, m_SharedMemoryAreaContents)) return false;
    m_SharedMemoryAreaSize = m_SharedMemoryAreaContents.size();
    noteSegmentRead(path);
    return true;
}
#endif

void BOINCClientAdapter::noteSegmentReplaced(const std::string& path) {
    ErrorHandler::record("BOINCClientAdapter::readSharedMemoryArea() : the status segment '" + path +
                             "' has been replaced, reading the new one",
                         ErrorHandler::INFORM);
}

void BOINCClientAdapter::noteSegmentRead(const std::string& path) {
    if(m_SegmentProblem.empty()) return;
    m_SegmentProblem.clear();
    ErrorHandler::record("BOINCClientAdapter::readSharedMemoryArea() : reading the status segment '" + path + "' again",
                         ErrorHandler::INFORM);
}

void BOINCClientAdapter::reportSegmentProblem(const std::string& problem) {
    if(problem == m_SegmentProblem) return;
    m_SegmentProblem = problem;
    ErrorHandler::record("BOINCClientAdapter::readSharedMemoryArea() : " + problem, ErrorHandler::WARN);
}

void BOINCClientAdapter::watchSlot(bool initDataPresent, bool segmentPresent) {
    if(initDataPresent || segmentPresent) {
        m_SlotSeen = true;
        m_SlotEmpty = false;
        return;
    }
    if(!m_SlotSeen) return;
    if(!m_SlotEmpty) {
        m_SlotEmpty = true;
        m_SlotEmptySince = steadyNow();
    }
}

bool BOINCClientAdapter::taskEnded() const { return m_SlotEmpty && steadyNow() - m_SlotEmptySince >= TASK_END_SECONDS; }

void BOINCClientAdapter::readProjectPreferences() {
    m_xmlIFace->setXmlDocument(projectInformation(), ORV_PROJECT_MASTER_URL);

    std::string value = m_xmlIFace->getSingleNodeContentByXPath("/project_preferences/graphics/@fps");
    if(!value.empty() && !takeFrameRate(value)) {
        std::cerr << "Error parsing project preferences! Using defaults..." << std::endl;
        return;
    }

    value = m_xmlIFace->getSingleNodeContentByXPath("/project_preferences/graphics/@quality");
    if(value == "high") {
        m_GraphicsQualitySetting = HighGraphicsQualitySetting;
    } else if(value == "medium") {
        m_GraphicsQualitySetting = MediumGraphicsQualitySetting;
    } else if(!value.empty()) {
        m_GraphicsQualitySetting = LowGraphicsQualitySetting;
    }

    value = m_xmlIFace->getSingleNodeContentByXPath("/project_preferences/graphics/@width");
    if(!value.empty() && !parseInteger(value, m_GraphicsWindowWidth)) {
        std::cerr << "Error parsing project preferences! Using defaults..." << std::endl;
        return;
    }

    value = m_xmlIFace->getSingleNodeContentByXPath("/project_preferences/graphics/@height");
    if(!value.empty() && !parseInteger(value, m_GraphicsWindowHeight)) {
        std::cerr << "Error parsing project preferences! Using defaults..." << std::endl;
        return;
    }
}

std::string BOINCClientAdapter::coreVersion() const {
    return std::to_string(m_UserData.major_version) + "." + std::to_string(m_UserData.minor_version) + "." +
           std::to_string(m_UserData.release);
}

std::string BOINCClientAdapter::applicationName() const { return m_UserData.app_name; }
std::string BOINCClientAdapter::applicationVersion() const { return std::to_string(m_UserData.app_version); }
// A long non-ASCII name outgrows its field as references: decoded and ended with an ellipsis.
std::string BOINCClientAdapter::userName() const {
    return BOINCFieldText::shown(m_UserData.user_name, sizeof m_UserData.user_name);
}
std::string BOINCClientAdapter::teamName() const {
    return BOINCFieldText::shown(m_UserData.team_name, sizeof m_UserData.team_name);
}
double BOINCClientAdapter::userCredit() const { return m_UserData.user_total_credit; }
double BOINCClientAdapter::userRACredit() const { return m_UserData.user_expavg_credit; }
double BOINCClientAdapter::hostCredit() const { return m_UserData.host_total_credit; }
double BOINCClientAdapter::hostRACredit() const { return m_UserData.host_expavg_credit; }
std::string BOINCClientAdapter::wuName() const { return m_UserData.wu_name; }
double BOINCClientAdapter::wuFPOpsEstimated() const { return m_UserData.rsc_fpops_est; }
double BOINCClientAdapter::wuFPOpsBound() const { return m_UserData.rsc_fpops_bound; }
double BOINCClientAdapter::wuMemoryBound() const { return m_UserData.rsc_memory_bound; }
double BOINCClientAdapter::wuDiskBound() const { return m_UserData.rsc_disk_bound; }
double BOINCClientAdapter::wuCPUTimeSpent() const { return m_UserData.wu_cpu_time; }
std::string BOINCClientAdapter::applicationInformation() const { return m_SharedMemoryAreaContents; }

std::string BOINCClientAdapter::projectInformation() const {
    if(m_UserData.project_preferences != nullptr) return m_UserData.project_preferences;
    return "<project_preferences />\n";
}

bool BOINCClientAdapter::takeFrameRate(const std::string& value) {
    // Read as a decimal number, the rest ignored as a stream would: "2e9" is a rate of 2e9 that
    // is capped, not a rate of 2. Zero and less mean no preference, as before. A number beyond an
    // int does not parse, as for the other numeric attributes.
    const std::size_t length = DecimalText::prefixLength(value.c_str());
    if(length == 0) return false;
    const double rate = std::trunc(std::strtod(value.substr(0, length).c_str(), nullptr));
    if(!std::isfinite(rate) || rate > static_cast<double>(INT_MAX) || rate < static_cast<double>(INT_MIN)) return false;
    if(rate > FRAME_RATE_LIMIT) {
        m_FrameRateWarning = "BOINCClientAdapter::graphicsFrameRate() : preferred frame rate " + value.substr(0, 40) +
                             " is more than " + std::to_string(FRAME_RATE_LIMIT) + ", using " +
                             std::to_string(FRAME_RATE_LIMIT);
        m_GraphicsFrameRate = FRAME_RATE_LIMIT;
        return true;
    }
    m_GraphicsFrameRate = static_cast<int>(rate);
    return true;
}

int BOINCClientAdapter::graphicsFrameRate() const {
    if(!m_FrameRateWarning.empty()) {
        ErrorHandler::record(m_FrameRateWarning, ErrorHandler::WARN);
        m_FrameRateWarning.clear();
    }
    return m_GraphicsFrameRate;
}
BOINCClientAdapter::GraphicsQualitySetting BOINCClientAdapter::graphicsQualitySetting() const {
    return m_GraphicsQualitySetting;
}
int BOINCClientAdapter::graphicsWindowWidth() const { return m_GraphicsWindowWidth; }
int BOINCClientAdapter::graphicsWindowHeight() const { return m_GraphicsWindowHeight; }
