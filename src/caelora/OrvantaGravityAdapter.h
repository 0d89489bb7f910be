// Decodes the gravitational-wave search's status text ("OrvantaHS" segment): every field of its
// schema (StatusSchema.h: sky position, fraction done, CPU time), matched against the science
// application's fixed pattern, which is made from the schema.
#pragma once

#include "RepeatLimiter.h"
#include "StatusSchema.h"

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

    // The schema's fields, which the search panel's rows name.
    using Field = orvstatus::gravity::Field;
    // A field's value from the last status that matched (0 before): the sky position in degrees,
    // every other field as the text has it.
    double value(Field field) const { return m_values[field]; }

    double wuSkyPosRightAscension() const { return value(orvstatus::gravity::SKYPOS_RAC); }
    double wuSkyPosDeclination() const { return value(orvstatus::gravity::SKYPOS_DEC); }
    double wuFractionDone() const { return value(orvstatus::gravity::FRACTION_DONE); }
    double wuCPUTime() const { return value(orvstatus::gravity::CPU_TIME); }

private:
    bool parseApplicationInformation();

    BOINCClientAdapter* boincClient;
    double m_values[orvstatus::gravity::FIELD_COUNT] = {};
    // A status that stays incompatible is reported once, then counted.
    RepeatLimiter m_Complaints;
};
