/*
 * Sets up a BOINC slot directory for tests: it writes the init data record and makes and fills the
 * shared memory segments through BOINC's own library. Write the init data before making a segment,
 * because the library takes the slot number in the segment's name from that record. The segment
 * writers share one table of mappings and make a segment on first use; the mappings last until the
 * object is destroyed.
 */
#include "BoincSlot.h"

#include <app_ipc.h>
#include <boinc_api.h>
#include <graphics2.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace orvtest {

namespace {
// A value too long for the field is cut to capacity - 1 bytes and still terminated: "Mira" in a
// field of 4 becomes "Mir".
void copyField(char* field, std::size_t capacity, const std::string& value) {
    std::snprintf(field, capacity, "%s", value.c_str());
}
} // namespace

BoincSlot::BoincSlot(bool inheritable) : m_dir(inheritable), m_cwd(std::make_unique<WorkingDirectory>(m_dir.path())) {}

BoincSlot::~BoincSlot() {
    for(auto& entry : m_segments) ::munmap(entry.second.address, entry.second.size);
    // Released by hand so that it is gone before m_dir is destroyed, whatever the order of the
    // members.
    m_cwd.reset();
}

void BoincSlot::writeInitData(const BoincInitData& data) {
    APP_INIT_DATA record;
    copyField(record.user_name, sizeof record.user_name, data.userName);
    copyField(record.team_name, sizeof record.team_name, data.teamName);
    copyField(record.wu_name, sizeof record.wu_name, data.wuName);
    copyField(record.app_name, sizeof record.app_name, data.appName);
    record.user_total_credit = data.userTotalCredit;
    record.user_expavg_credit = data.userExpavgCredit;
    record.host_total_credit = data.hostTotalCredit;
    record.host_expavg_credit = data.hostExpavgCredit;
    record.wu_cpu_time = data.wuCpuTime;
    record.app_version = data.appVersion;
    record.major_version = data.majorVersion;
    record.minor_version = data.minorVersion;
    record.release = data.release;
    record.rsc_fpops_est = data.fpopsEstimated;
    record.rsc_fpops_bound = data.fpopsBound;
    record.rsc_memory_bound = data.memoryBound;
    record.rsc_disk_bound = data.diskBound;
    record.slot = data.slot;
    if(data.hasProjectPreferences) record.project_preferences = strdup(data.projectPreferences.c_str());

    // Written under another name and renamed when complete, so a reader of init_data.xml never
    // meets a half-written record.
    const std::string temporary = file("init_data.xml.tmp");
    FILE* out = std::fopen(temporary.c_str(), "w");
    if(out == nullptr) throw std::runtime_error("cannot write " + temporary);
    const int written = write_init_data_file(out, record);
    // fclose() stands first in the condition so that the file is closed even when writing the
    // record failed.
    if(std::fclose(out) != 0 || written != 0) throw std::runtime_error("write_init_data_file failed");
    if(std::rename(temporary.c_str(), file("init_data.xml").c_str()) != 0) throw std::runtime_error("rename failed");
    // Set only once the new record is in place; segmentFile() builds its name from it.
    m_slot = data.slot;
}

void BoincSlot::removeInitData() { std::remove(file("init_data.xml").c_str()); }

// Empty strings leave their attribute out: fps "30" and width "800" alone give fps="30"
// width="800", in the table's order.
std::string BoincSlot::graphicsPreferences(const std::string& fps, const std::string& quality, const std::string& width,
                                           const std::string& height) {
    std::string element = "<graphics";
    const std::pair<const char*, const std::string*> attributes[] = {
        {"fps", &fps}, {"quality", &quality}, {"width", &width}, {"height", &height}};
    for(const auto& attribute : attributes) {
        if(!attribute.second->empty()) element += std::string(" ") + attribute.first + "=\"" + *attribute.second + "\"";
    }
    return element + "/>\n";
}

char* BoincSlot::createSegment(const std::string& identifier, std::size_t size) {
    auto found = m_segments.find(identifier);
    // A segment that exists keeps its first size; the size asked for now is ignored.
    if(found != m_segments.end()) return found->second.address;
    // The library names the segment after the slot number of its own init data record.
    if(fileExists(file("init_data.xml"))) boinc_parse_init_data_file();
    void* address = boinc_graphics_make_shmem(identifier.c_str(), static_cast<int>(size));
    if(address == nullptr) throw std::runtime_error("boinc_graphics_make_shmem failed: " + identifier);
    m_segments[identifier] = Segment{static_cast<char*>(address), size};
    return static_cast<char*>(address);
}

BoincSlot::Segment& BoincSlot::segment(const std::string& identifier) {
    createSegment(identifier);
    return m_segments.at(identifier);
}

void BoincSlot::writeSegment(const std::string& identifier, const std::string& text) {
    Segment& target = segment(identifier);
    // One byte is kept for the terminator: 10 characters into a segment of 8 store 7, with the
    // zero at index 7. Bytes after it keep their old content.
    const std::size_t length = std::min(text.size(), target.size - 1);
    std::memcpy(target.address, text.data(), length);
    target.address[length] = '\0';
}

// Adds no terminator, so a test can leave the segment without one; bytes beyond its end are
// dropped.
void BoincSlot::writeSegmentBytes(const std::string& identifier, const std::string& bytes) {
    Segment& target = segment(identifier);
    std::memcpy(target.address, bytes.data(), std::min(bytes.size(), target.size));
}

void BoincSlot::fillSegment(const std::string& identifier, char byte) {
    Segment& target = segment(identifier);
    std::memset(target.address, byte, target.size);
}

// Unlike the writers, this makes no segment: an unknown identifier gives 0.
std::size_t BoincSlot::segmentSize(const std::string& identifier) const {
    auto found = m_segments.find(identifier);
    return found == m_segments.end() ? 0 : found->second.size;
}

std::string BoincSlot::segmentFile(const std::string& identifier) const {
    return file("boinc_" + identifier + "_" + std::to_string(m_slot));
}

} // namespace orvtest
