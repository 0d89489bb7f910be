// A BOINC slot for in-process tests: a scratch directory that is the working directory for the
// object's life, an init data file written with BOINC's own writer, and graphics segments
// created with BOINC's own call, the way the client and the science application make them.
//
//   orvtest::BoincSlot slot;                       // cwd = a fresh scratch directory
//   orvtest::BoincInitData data;
//   data.userName = "Jürgen";
//   data.projectPreferences = orvtest::BoincSlot::graphicsPreferences("30", "high", "800", "600");
//   slot.writeInitData(data);                      // ./init_data.xml
//   slot.writeSegment("OrvantaHS", "<graphics_info>\n ...");   // text plus its zero byte
//   BOINCClientAdapter adapter("OrvantaHS");       // now reads both through the BOINC library
#pragma once

#include "TestSupport.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace orvtest {

// The values the slot writes into the init data file; the rest of the record stays as BOINC
// default-constructs it.
struct BoincInitData {
    std::string userName = "Volunteer";
    std::string teamName = "Team";
    double userTotalCredit = 0;
    double userExpavgCredit = 0;
    double hostTotalCredit = 0;
    double hostExpavgCredit = 0;
    std::string wuName = "wu";
    double wuCpuTime = 0;
    std::string appName = "orvanta";
    int appVersion = 0;
    int majorVersion = 7, minorVersion = 20, release = 5;
    double fpopsEstimated = 0, fpopsBound = 0, memoryBound = 0, diskBound = 0;
    int slot = 0;
    // The inner text of the project preferences (the writer wraps it in its own element);
    // `hasProjectPreferences` false writes none at all.
    bool hasProjectPreferences = true;
    std::string projectPreferences;
};

class BoincSlot {
public:
    // Size of a segment made by writeSegment() when it does not exist yet.
    static constexpr std::size_t DEFAULT_SEGMENT_SIZE = 4096;

    // `inheritable`: a death test's child works in the same directory (see ScratchDir).
    explicit BoincSlot(bool inheritable = false);
    ~BoincSlot();
    BoincSlot(const BoincSlot&) = delete;
    BoincSlot& operator=(const BoincSlot&) = delete;

    const std::string& path() const { return m_dir.path(); }
    std::string file(const std::string& name) const { return m_dir.file(name); }

    // Writes "init_data.xml" with write_init_data_file (replacing it atomically).
    void writeInitData(const BoincInitData& data);
    void removeInitData();
    // A `graphics` element with the attributes given; an empty value is left out, so
    // graphicsPreferences("", "medium") carries only quality="medium".
    static std::string graphicsPreferences(const std::string& fps, const std::string& quality = "",
                                           const std::string& width = "", const std::string& height = "");

    // Creates the segment with boinc_graphics_make_shmem (zero-filled, `size` bytes) under the
    // slot number of the init data last written (0 without one); returns its address here.
    char* createSegment(const std::string& identifier, std::size_t size = DEFAULT_SEGMENT_SIZE);
    // Copies `text` and a zero byte into the segment (created when missing); a text too long
    // for it is cut so that the zero byte still fits.
    void writeSegment(const std::string& identifier, const std::string& text);
    // Copies exactly `bytes` (no zero byte added, cut at the segment's size) into the segment.
    void writeSegmentBytes(const std::string& identifier, const std::string& bytes);
    // Fills the whole segment with `byte`: with a non-zero byte no terminator remains.
    void fillSegment(const std::string& identifier, char byte);
    std::size_t segmentSize(const std::string& identifier) const;
    // The file that backs the segment in the slot directory.
    std::string segmentFile(const std::string& identifier) const;

private:
    struct Segment {
        char* address;
        std::size_t size;
    };
    Segment& segment(const std::string& identifier);

    ScratchDir m_dir;
    std::unique_ptr<WorkingDirectory> m_cwd;
    int m_slot = 0;
    std::map<std::string, Segment> m_segments;
};

} // namespace orvtest
