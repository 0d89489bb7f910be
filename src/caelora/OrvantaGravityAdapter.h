// Decodes the gravitational-wave search's status text ("OrvantaHS" segment): sky position,
// fraction done and CPU time, matched against the science application's fixed pattern.
#pragma once

#include "RepeatLimiter.h"

#include <string>

class BOINCClientAdapter;

class OrvantaGravityAdapter {
public:
    static const std::string SharedMemoryIdentifier;

    // `boincClient` stays owned by the caller and must outlive the adapter.
    explicit OrvantaGravityAdapter(BOINCClientAdapter* boincClient);
    virtual ~OrvantaGravityAdapter();

    // Refreshes the BOINC client adapter, then decodes its copy of the segment text.
    // True when the text matched the status format (the values then come from it).
    bool refresh();
    // Decodes the client adapter's copy as it is, for a caller that has just refreshed it; true
    // as for `refresh`.
    bool decode();

    double wuSkyPosRightAscension() const { return m_WUSkyPosRightAscension; }
    double wuSkyPosDeclination() const { return m_WUSkyPosDeclination; }
    double wuFractionDone() const { return m_WUFractionDone; }
    double wuCPUTime() const { return m_WUCPUTime; }

private:
    bool parseApplicationInformation();

    BOINCClientAdapter* boincClient;
    double m_WUSkyPosRightAscension;
    double m_WUSkyPosDeclination;
    double m_WUFractionDone;
    double m_WUCPUTime;
    // A status that stays incompatible is reported once, then counted.
    RepeatLimiter m_Complaints;
};
