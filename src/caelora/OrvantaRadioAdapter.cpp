/*
 * Reads a status document node by node and stores the values of the elements it knows, with sky
 * coordinates in degrees and the power spectrum as bytes. refresh updates the client adapter
 * before parsing, while decode parses its present copy. One reader, and the text it points into,
 * are kept from call to call. Values go straight into the members as their elements are met, so a
 * result of false can follow after some have changed. An unreadable number does not by itself make
 * the result false; valueUnreadable reports it.
 */
#include "OrvantaRadioAdapter.h"

#include "BOINCClientAdapter.h"
#include "ProjectSettings.h"

#include <libxml/parser.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {
// 180 / 3.14159265, the science application's own radians-to-degrees factor.
const double RADIANS_TO_DEGREES = 57.29577957855229;
// Two hexadecimal digits for each of the 40 bins.
const std::size_t POWER_SPECTRUM_TEXT_LENGTH = 80;
} // namespace

const std::string OrvantaRadioAdapter::SharedMemoryIdentifier = "OrvantaRadio";

OrvantaRadioAdapter::OrvantaRadioAdapter(BOINCClientAdapter* boincClient)
    : boincClient(boincClient), m_xmlReader(nullptr), m_WUSkyPosRightAscension(0.0), m_WUSkyPosDeclination(0.0),
      m_WUDispersionMeasure(0.0), m_WUTemplateOrbitalRadius(0.0), m_WUTemplateOrbitalPeriod(0.0),
      m_WUTemplateOrbitalPhase(0.0), m_WUTemplatePowerSpectrum(POWER_SPECTRUM_BINS, 0), m_WUFractionDone(0.0),
      m_WUCPUTime(0.0), m_RightAscensionRead(false), m_DeclinationRead(false) {}

OrvantaRadioAdapter::~OrvantaRadioAdapter() {
    // The reader goes first: it points into m_Document, which is destroyed only after this body.
    if(m_xmlReader != nullptr) xmlFreeTextReader(m_xmlReader);
    xmlCleanupParser();
}

bool OrvantaRadioAdapter::refresh() {
    boincClient->refresh();
    return parseApplicationInformation();
}

bool OrvantaRadioAdapter::decode() { return parseApplicationInformation(); }

bool OrvantaRadioAdapter::parseApplicationInformation() {
    std::string text = boincClient->applicationInformation();
    if(text.empty()) return false;

    std::istringstream conversionStream;
    // Makes a failed extraction throw, which processXmlNode catches; otherwise it would pass
    // unnoticed.
    conversionStream.exceptions(std::ios::failbit | std::ios::badbit);

    // Options 0: no entity substitution, no DTD or external entity loaded, no network.
    const int length = text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
    // The reader is created once and re-pointed at later documents. length was taken before the
    // swap, since text holds the earlier document after it.
    if(m_xmlReader == nullptr) {
        m_Document.swap(text);
        m_xmlReader = xmlReaderForMemory(m_Document.data(), length, ORV_PROJECT_MASTER_URL, "UTF-8", 0);
        if(m_xmlReader == nullptr) {
            std::cerr << "Error creating XML reader for shared memory data!" << std::endl;
            return false;
        }
    } else {
        m_Document.swap(text);
        if(xmlReaderNewMemory(m_xmlReader, m_Document.data(), length, ORV_PROJECT_MASTER_URL, "UTF-8", 0) != 0) {
            std::cerr << "Error updating XML reader for shared memory data!" << std::endl;
            return false;
        }
    }

    // The reader reads m_Document in place; the earlier text, swapped into `text`, outlives the re-pointing.
    m_RightAscensionRead = false;
    m_DeclinationRead = false;
    m_ValueUnreadable = false;
    int read = 0;
    while((read = xmlTextReaderRead(m_xmlReader)) == 1) processXmlNode(m_xmlReader, conversionStream);
    // 0: the document ended well; -1: it broke off (what came before it still counts, as ever).
    const bool wellFormed = read == 0;

    // An element missing from this document leaves its member in degrees from an earlier one;
    // scaling that again would turn 180 into about 10313. Hence only coordinates just read are
    // converted.
    if(m_RightAscensionRead) m_WUSkyPosRightAscension *= RADIANS_TO_DEGREES;
    if(m_DeclinationRead) m_WUSkyPosDeclination *= RADIANS_TO_DEGREES;

    if(m_WUTemplatePowerSpectrumString.size() != POWER_SPECTRUM_TEXT_LENGTH) {
        std::cerr << "Invalid power spectrum shared memory data encountered!" << std::endl;
        return false;
    }
    // Bin 3 takes characters 6 and 7, and the pair "1f" gives 31. A pair that does not start with
    // a number is refused, and the bins before it have been replaced by then.
    for(std::size_t bin = 0; bin < POWER_SPECTRUM_BINS; ++bin) {
        const char pair[3] = {m_WUTemplatePowerSpectrumString[2 * bin], m_WUTemplatePowerSpectrumString[2 * bin + 1],
                              '\0'};
        char* end = nullptr;
        const long value = std::strtol(pair, &end, 16);
        if(end == pair) {
            std::cerr << "Error processing power spectrum shared memory data!" << std::endl;
            return false;
        }
        m_WUTemplatePowerSpectrum[bin] = static_cast<unsigned char>(value & 0xFF);
    }
    return wellFormed;
}

// For an element, moves the shared reader on to the node after its start, so the caller's loop
// resumes behind that node. An element name that is not listed changes nothing.
void OrvantaRadioAdapter::processXmlNode(xmlTextReaderPtr reader, std::istringstream& conversionStream) {
    if(xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) return;

    // Borrowed from the reader, so the name is copied before the next read moves on.
    const xmlChar* localName = xmlTextReaderConstLocalName(reader);
    if(localName == nullptr) {
        std::cerr << "Error parsing XML node (invalid name)" << std::endl;
        return;
    }
    const std::string name(reinterpret_cast<const char*>(localName));

    // The element's value is the node right after its start: an element whose first child is
    // another element, or an empty element, gives none and is skipped.
    if(xmlTextReaderRead(reader) != 1 || xmlTextReaderHasValue(reader) != 1) return;
    const xmlChar* value = xmlTextReaderConstValue(reader);
    if(value == nullptr) {
        std::cerr << "Error parsing XML node (invalid value)" << std::endl;
        return;
    }

    // Reading a number up to the end of its text leaves the end-of-file state set, and a failure
    // leaves its own; without clear the next extraction would throw.
    conversionStream.clear();
    conversionStream.str(reinterpret_cast<const char*>(value));
    try {
        if(name == "skypos_rac") {
            // A failed conversion throws before the flag is set, so parseApplicationInformation
            // does not scale that member.
            conversionStream >> m_WUSkyPosRightAscension;
            m_RightAscensionRead = true;
        } else if(name == "skypos_dec") {
            conversionStream >> m_WUSkyPosDeclination;
            m_DeclinationRead = true;
        } else if(name == "dispersion") {
            conversionStream >> m_WUDispersionMeasure;
        } else if(name == "orb_radius") {
            conversionStream >> m_WUTemplateOrbitalRadius;
        } else if(name == "orb_period") {
            conversionStream >> m_WUTemplateOrbitalPeriod;
        } else if(name == "orb_phase") {
            conversionStream >> m_WUTemplateOrbitalPhase;
        } else if(name == "power_spectrum") {
            conversionStream >> m_WUTemplatePowerSpectrumString;
        } else if(name == "fraction_done") {
            conversionStream >> m_WUFractionDone;
        } else if(name == "cpu_time") {
            conversionStream >> m_WUCPUTime;
        }
    } catch(const std::ios_base::failure&) {
        // The exception stops here, so the elements after a bad value are still read.
        std::cerr << "Error converting XML reader node content!" << std::endl;
        m_ValueUnreadable = true;
    }
}

double OrvantaRadioAdapter::wuSkyPosRightAscension() const { return m_WUSkyPosRightAscension; }
double OrvantaRadioAdapter::wuSkyPosDeclination() const { return m_WUSkyPosDeclination; }
double OrvantaRadioAdapter::wuDispersionMeasure() const { return m_WUDispersionMeasure; }
double OrvantaRadioAdapter::wuTemplateOrbitalRadius() const { return m_WUTemplateOrbitalRadius; }
double OrvantaRadioAdapter::wuTemplateOrbitalPeriod() const { return m_WUTemplateOrbitalPeriod; }
double OrvantaRadioAdapter::wuTemplateOrbitalPhase() const { return m_WUTemplateOrbitalPhase; }
const std::vector<unsigned char>* OrvantaRadioAdapter::wuTemplatePowerSpectrum() const {
    return &m_WUTemplatePowerSpectrum;
}
double OrvantaRadioAdapter::wuFractionDone() const { return m_WUFractionDone; }
double OrvantaRadioAdapter::wuCPUTime() const { return m_WUCPUTime; }
// Cleared when the next document starts to be read; an empty text leaves it as it was.
bool OrvantaRadioAdapter::valueUnreadable() const { return m_ValueUnreadable; }
