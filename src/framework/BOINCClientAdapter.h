// The one access to what the BOINC client provides a graphics application: the init data
// (user, team, credit, work unit), the science application's shared-memory status text, and
// the graphics settings in the project preferences.
#pragma once

#include "RepeatLimiter.h"

#include <app_ipc.h>

#include <cstddef>
#include <memory>
#include <string>

class XMLProcessorInterface;
#ifdef _WIN32
class StatusMapping;
#endif

class BOINCClientAdapter {
public:
    enum GraphicsQualitySetting {
        LowGraphicsQualitySetting = 1,
        MediumGraphicsQualitySetting = 2,
        HighGraphicsQualitySetting = 4
    };

    explicit BOINCClientAdapter(std::string sharedMemoryIdentifier);
    virtual ~BOINCClientAdapter();
    BOINCClientAdapter(const BOINCClientAdapter&) = delete;
    BOINCClientAdapter& operator=(const BOINCClientAdapter&) = delete;

    void initialize();
    void refresh();

    std::string coreVersion() const;
    std::string applicationName() const;
    std::string applicationVersion() const;
    std::string userName() const;
    std::string teamName() const;
    double userCredit() const;
    double userRACredit() const;
    double hostCredit() const;
    double hostRACredit() const;
    std::string wuName() const;
    double wuFPOpsEstimated() const;
    double wuFPOpsBound() const;
    double wuMemoryBound() const;
    double wuDiskBound() const;
    double wuCPUTimeSpent() const;
    std::string applicationInformation() const;
    std::string projectInformation() const;
    // The preferred frame rate, at most FRAME_RATE_LIMIT (a cap is said once, here).
    int graphicsFrameRate() const;
    GraphicsQualitySetting graphicsQualitySetting() const;
    int graphicsWindowWidth() const;
    int graphicsWindowHeight() const;

    // True once the task has ended: its init data and status segment, seen earlier, have both
    // been gone from the slot for TASK_END_SECONDS (the client empties the slot then).
    bool taskEnded() const;
    static constexpr double TASK_END_SECONDS = 5.0;
    // The most of the status segment read at an update; the status is a few hundred bytes.
    static const std::size_t SEGMENT_READ_LIMIT = 64 * 1024;
    // BOINC's parser recurses into every nested element it skips: a deeper init data file than
    // the client ever writes (a few levels) is refused before it is parsed.
    static const std::size_t INIT_DATA_DEPTH_LIMIT = 64;
    // An init data file is a few kilobytes; a larger one than this is not read at all (its size
    // is looked at first), and is refused with a line that a repeat limiter counts.
    static const std::size_t INIT_DATA_READ_LIMIT = 1024 * 1024;
    // More frames a second than this cost the science application its processor for nothing.
    static const int FRAME_RATE_LIMIT = 60;

    // True when the slot's init data file is there but is no regular file (a named pipe, a
    // device): whatever opens it with a blocking open, as BOINC's diagnostics do, would hang.
    static bool initDataFileBlocks();
    // True when `xml` opens elements deeper than `levels` (counting as BOINC's parser would
    // recurse: comments, declarations, character data and quoted attribute values skipped).
    static bool nestedDeeperThan(const std::string& xml, std::size_t levels);

private:
    void readUserInfo();
    // The init data file's bytes, read without blocking from a regular file only; false (and
    // the reason said) otherwise.
    bool readInitDataFile(std::string& contents);
    // BOINC's parser over `contents`; the values are taken only from a file it accepted (true).
    bool parseInitData(const std::string& contents);
    // Writes `problem` with the init data file's name through the repeat limiter.
    void reportInitDataProblem(const std::string& problem);
    // Reads the preferred frame rate from the preferences' text; false when it is no number.
    bool takeFrameRate(const std::string& value);
    void readSharedMemoryArea();
    void readProjectPreferences();
    // The segment file's name, as BOINC's library names it after the slot number.
    std::string segmentFileName() const;
    // Reads the segment file afresh (POSIX): re-opened when replaced, never read past its end.
    bool readSegmentFile(const std::string& path);
    // A new segment under the segment's name: said once per replacement.
    static void noteSegmentReplaced(const std::string& path);
    // Writes a segment problem once, until the segment is read again.
    void reportSegmentProblem(const std::string& problem);
    // A good read after a reported problem: said once.
    void noteSegmentRead(const std::string& path);
    // Keeps the slot's state for taskEnded().
    void watchSlot(bool initDataPresent, bool segmentPresent);

    bool m_Initialized;
    std::string m_SharedMemoryAreaIdentifier;
#ifdef _WIN32
    // The named mapping, followed by its name (Windows has no segment file to read).
    std::unique_ptr<StatusMapping> m_StatusMapping;
#endif
    std::string m_SharedMemoryAreaContents;
    bool m_SharedMemoryAreaAvailable;
    int m_GraphicsFrameRate;
    // The line about a capped frame rate, written where the rate is taken (once).
    mutable std::string m_FrameRateWarning;
    GraphicsQualitySetting m_GraphicsQualitySetting;
    int m_GraphicsWindowWidth;
    int m_GraphicsWindowHeight;
    APP_INIT_DATA m_UserData;
    std::unique_ptr<XMLProcessorInterface> m_xmlIFace;
    // Bytes of the segment last read (on Windows: of the view), within the read limit.
    std::size_t m_SharedMemoryAreaSize;
    // The init data file as last parsed (identity and time stamps): an unchanged file is not
    // parsed again, so a large or broken one costs one parse and one message, not one a second.
    std::string m_InitDataStamp;
    bool m_InitDataParsed;
    // The bytes last parsed (a digest): a file touched or rewritten with the same bytes is read
    // but not parsed again.
    std::size_t m_InitDataDigest;
    bool m_InitDataDigestValid;
    // The init data file's refusals, which come back at every touch of the file.
    RepeatLimiter m_InitDataComplaints;
    // The open segment file, its identity, and the problem last reported.
    int m_SegmentDescriptor;
    std::string m_SegmentIdentity;
    std::string m_SegmentProblem;
    bool m_SlotSeen;
    double m_SlotEmptySince;
    bool m_SlotEmpty;
};
