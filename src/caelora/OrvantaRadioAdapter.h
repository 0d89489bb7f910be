// Decodes the radio pulsar search's status document ("OrvantaRadio" segment) with libxml2's
// streaming reader: sky position, dispersion, orbital template, 40-bin power spectrum, progress.
// A status is taken whole or not at all: every field present as text, each number a decimal
// number and the spectrum 80 hexadecimal digits; otherwise the last good values stay and one
// line says why (a reason that stays is counted, not repeated).
#pragma once

#include "RepeatLimiter.h"
#include "StatusSchema.h"

#include <libxml/xmlreader.h>

#include <string>
#include <vector>

class BOINCClientAdapter;

class OrvantaRadioAdapter {
public:
    static const std::string SharedMemoryIdentifier;
    static constexpr std::size_t POWER_SPECTRUM_BINS = orvstatus::radio::POWER_SPECTRUM_BINS;

    // `boincClient` stays owned by the caller and must outlive the adapter.
    explicit OrvantaRadioAdapter(BOINCClientAdapter* boincClient);
    virtual ~OrvantaRadioAdapter();
    OrvantaRadioAdapter(const OrvantaRadioAdapter&) = delete;
    OrvantaRadioAdapter& operator=(const OrvantaRadioAdapter&) = delete;

    // Refreshes the BOINC client adapter, then reads its copy of the segment document.
    // True when the text was a whole, valid status (the values then come from it).
    bool refresh();
    // Decodes the client adapter's copy as it is, for a caller that has just refreshed it; true
    // as for `refresh`.
    bool decode();

    // The schema's fields, which the search panel's rows name.
    using Field = orvstatus::radio::Field;
    // A number field's value from the last whole status (0 before): the sky position in degrees,
    // every other number as the text has it; 0 for the spectrum, which is not a number.
    double value(Field field) const { return m_values[field]; }

    double wuSkyPosRightAscension() const { return value(orvstatus::radio::SKYPOS_RAC); }
    double wuSkyPosDeclination() const { return value(orvstatus::radio::SKYPOS_DEC); }
    double wuDispersionMeasure() const { return value(orvstatus::radio::DISPERSION); }
    double wuTemplateOrbitalRadius() const { return value(orvstatus::radio::ORB_RADIUS); }
    double wuTemplateOrbitalPeriod() const { return value(orvstatus::radio::ORB_PERIOD); }
    double wuTemplateOrbitalPhase() const { return value(orvstatus::radio::ORB_PHASE); }
    // The adapter's own 40 bins, bin 0 first; they change in place at the next refresh.
    const std::vector<unsigned char>* wuTemplatePowerSpectrum() const { return &m_WUTemplatePowerSpectrum; }
    double wuFractionDone() const { return value(orvstatus::radio::FRACTION_DONE); }
    double wuCPUTime() const { return value(orvstatus::radio::CPU_TIME); }

private:
    bool parseApplicationInformation();
    // Points the reader at m_Document; the reason when that fails, "" otherwise.
    std::string pointReader();
    // Reads the whole document into `numbers` and `spectrum`; the first reason it is not a
    // status, "" when it is.
    std::string readDocument(double* numbers, std::string& spectrum);
    // Writes the lines `lines` (from m_Complaints) to standard error.
    static void say(const std::vector<std::string>& lines);

    BOINCClientAdapter* boincClient;
    xmlTextReaderPtr m_xmlReader;
    double m_values[orvstatus::radio::FIELD_COUNT] = {};
    std::vector<unsigned char> m_WUTemplatePowerSpectrum;
    // The text the reader points into: it must live as long as the reader reads it.
    std::string m_Document;
    // A status that stays invalid is reported once, then counted.
    RepeatLimiter m_Complaints;
};
