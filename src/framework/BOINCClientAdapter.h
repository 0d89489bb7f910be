// The one access to what the BOINC client provides a graphics application: the init data
// (user, team, credit, work unit), the science application's shared-memory status text, and
// the graphics settings in the project preferences.
#pragma once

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

private:
    void readUserInfo();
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
    GraphicsQualitySetting m_GraphicsQualitySetting;
    int m_GraphicsWindowWidth;
    int m_GraphicsWindowHeight;
    APP_INIT_DATA m_UserData;
    XMLProcessorInterface* m_xmlIFace;
    // Bytes of the segment last read (on Windows: of the view), within the read limit.
    std::size_t m_SharedMemoryAreaSize;
    // The init data file as last parsed (identity and time stamps): an unchanged file is not
    // parsed again, so a large or broken one costs one parse and one message, not one a second.
    std::string m_InitDataStamp;
    bool m_InitDataParsed;
    // The open segment file, its identity, and the problem last reported.
    int m_SegmentDescriptor;
    std::string m_SegmentIdentity;
    std::string m_SegmentProblem;
    bool m_SlotSeen;
    double m_SlotEmptySince;
    bool m_SlotEmpty;
};
