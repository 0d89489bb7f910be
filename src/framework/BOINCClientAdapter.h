// The one access to what the BOINC client provides a graphics application: the init data
// (user, team, credit, work unit), the science application's shared-memory status text, and
// the graphics settings in the project preferences.
#pragma once

#include <app_ipc.h>

#include <cstddef>
#include <string>

class XMLProcessorInterface;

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

private:
    void readUserInfo();
    void readSharedMemoryArea();
    void readProjectPreferences();

    bool m_Initialized;
    std::string m_SharedMemoryAreaIdentifier;
    char* m_SharedMemoryArea;
    std::string m_SharedMemoryAreaContents;
    bool m_SharedMemoryAreaAvailable;
    int m_GraphicsFrameRate;
    GraphicsQualitySetting m_GraphicsQualitySetting;
    int m_GraphicsWindowWidth;
    int m_GraphicsWindowHeight;
    APP_INIT_DATA m_UserData;
    XMLProcessorInterface* m_xmlIFace;
    // Bytes mapped at m_SharedMemoryArea: no copy reads past them, zero byte or not.
    std::size_t m_SharedMemoryAreaSize;
};
