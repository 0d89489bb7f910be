#include "BOINCClientAdapter.h"

#include "Libxml2Adapter.h"
#include "ProjectSettings.h"

#include <boinc_api.h>
#include <graphics2.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

namespace {

// The length of the mapping that starts at `address`, as the kernel lists it; the segment is
// mapped whole, so this bounds every read of it. Falls back to one page, which any mapping of
// a non-empty segment covers.
#ifdef _WIN32
// Windows: the view's size from Windows' own query of the region.
std::size_t mappedLength(const void* address) {
    const std::size_t length = boinc_mapped_view_size(address);
    return length > 0 ? length : 4096;
}
#else
std::size_t mappedLength(const void* address) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::size_t length = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if(maps == nullptr) return length;
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    char line[1024];
    while(std::fgets(line, sizeof line, maps) != nullptr) {
        std::uintmax_t start = 0, end = 0;
        if(std::sscanf(line, "%jx-%jx", &start, &end) == 2 && start == wanted && end > start) {
            length = static_cast<std::size_t>(end - start);
            break;
        }
    }
    std::fclose(maps);
    return length;
}
#endif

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
    : m_Initialized(false),
      m_SharedMemoryAreaIdentifier(std::move(sharedMemoryIdentifier)),
      m_SharedMemoryArea(nullptr),
      m_SharedMemoryAreaAvailable(false),
      m_GraphicsFrameRate(20),
      m_GraphicsQualitySetting(LowGraphicsQualitySetting),
      m_GraphicsWindowWidth(1024),
      m_GraphicsWindowHeight(768),
      m_xmlIFace(new Libxml2Adapter()),
      m_SharedMemoryAreaSize(0) {}

BOINCClientAdapter::~BOINCClientAdapter() { delete m_xmlIFace; }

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

void BOINCClientAdapter::readUserInfo() {
    boinc_parse_init_data_file();
    // The library's assignment duplicates the preferences text over the one held without freeing
    // it (its destructor frees it with free()): release it first, or every refresh leaks the text.
    std::free(m_UserData.project_preferences);
    m_UserData.project_preferences = nullptr;
    boinc_get_init_data(m_UserData);
}

void BOINCClientAdapter::readSharedMemoryArea() {
    if(!m_SharedMemoryAreaAvailable) {
        m_SharedMemoryArea = static_cast<char*>(boinc_graphics_get_shmem(m_SharedMemoryAreaIdentifier.c_str()));
        if(m_SharedMemoryArea == nullptr) {
            m_SharedMemoryAreaContents.clear();
            m_SharedMemoryAreaAvailable = false;
            return;
        }
        m_SharedMemoryAreaSize = mappedLength(m_SharedMemoryArea);
        m_SharedMemoryAreaAvailable = true;
    }
    // The publisher may fill the segment without a zero byte: the copy ends at the mapping's end.
    const void* zero = std::memchr(m_SharedMemoryArea, '\0', m_SharedMemoryAreaSize);
    const std::size_t length = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - m_SharedMemoryArea)
                                               : m_SharedMemoryAreaSize;
    m_SharedMemoryAreaContents.assign(m_SharedMemoryArea, length);
    // A rewrite during the copy may have put a zero byte into the copied range.
    const std::size_t embedded = m_SharedMemoryAreaContents.find('\0');
    if(embedded != std::string::npos) m_SharedMemoryAreaContents.resize(embedded);
}

void BOINCClientAdapter::readProjectPreferences() {
    m_xmlIFace->setXmlDocument(projectInformation(), ORV_PROJECT_MASTER_URL);

    std::string value = m_xmlIFace->getSingleNodeContentByXPath("/project_preferences/graphics/@fps");
    if(!value.empty() && !parseInteger(value, m_GraphicsFrameRate)) {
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
std::string BOINCClientAdapter::userName() const { return m_UserData.user_name; }
std::string BOINCClientAdapter::teamName() const { return m_UserData.team_name; }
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

int BOINCClientAdapter::graphicsFrameRate() const { return m_GraphicsFrameRate; }
BOINCClientAdapter::GraphicsQualitySetting BOINCClientAdapter::graphicsQualitySetting() const { return m_GraphicsQualitySetting; }
int BOINCClientAdapter::graphicsWindowWidth() const { return m_GraphicsWindowWidth; }
int BOINCClientAdapter::graphicsWindowHeight() const { return m_GraphicsWindowHeight; }
