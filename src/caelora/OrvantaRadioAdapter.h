// Decodes the radio pulsar search's status document ("OrvantaRadio" segment) with libxml2's
// streaming reader: sky position, dispersion, orbital template, 40-bin power spectrum, progress.
#pragma once

#include <libxml/xmlreader.h>

#include <sstream>
#include <string>
#include <vector>

class BOINCClientAdapter;

class OrvantaRadioAdapter {
public:
    static const std::string SharedMemoryIdentifier;
    static constexpr std::size_t POWER_SPECTRUM_BINS = 40;

    // `boincClient` stays owned by the caller and must outlive the adapter.
    explicit OrvantaRadioAdapter(BOINCClientAdapter* boincClient);
    virtual ~OrvantaRadioAdapter();
    OrvantaRadioAdapter(const OrvantaRadioAdapter&) = delete;
    OrvantaRadioAdapter& operator=(const OrvantaRadioAdapter&) = delete;

    // Refreshes the BOINC client adapter, then reads its copy of the segment document.
    // True when the text matched the status format (the values then come from it).
    bool refresh();
    // Decodes the client adapter's copy as it is, for a caller that has just refreshed it; true
    // as for `refresh`.
    bool decode();

    double wuSkyPosRightAscension() const;
    double wuSkyPosDeclination() const;
    double wuDispersionMeasure() const;
    double wuTemplateOrbitalRadius() const;
    double wuTemplateOrbitalPeriod() const;
    double wuTemplateOrbitalPhase() const;
    // The adapter's own 40 bins, bin 0 first; they change in place at the next refresh.
    const std::vector<unsigned char>* wuTemplatePowerSpectrum() const;
    double wuFractionDone() const;
    double wuCPUTime() const;
    // True when a value of the last status could not be read (its field then holds 0).
    bool valueUnreadable() const;

private:
    bool parseApplicationInformation();
    void processXmlNode(xmlTextReaderPtr reader, std::istringstream& conversionStream);

    BOINCClientAdapter* boincClient;
    xmlTextReaderPtr m_xmlReader;
    double m_WUSkyPosRightAscension;
    double m_WUSkyPosDeclination;
    double m_WUDispersionMeasure;
    double m_WUTemplateOrbitalRadius;
    double m_WUTemplateOrbitalPeriod;
    double m_WUTemplateOrbitalPhase;
    std::string m_WUTemplatePowerSpectrumString;
    std::vector<unsigned char> m_WUTemplatePowerSpectrum;
    double m_WUFractionDone;
    double m_WUCPUTime;
    // Which sky coordinates the document being read carried, still in radians.
    bool m_RightAscensionRead;
    bool m_DeclinationRead;
    bool m_ValueUnreadable = false;
    // The text the reader points into: it must live as long as the reader reads it.
    std::string m_Document;
};
