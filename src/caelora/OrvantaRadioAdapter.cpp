#include "OrvantaRadioAdapter.h"

#include "BOINCClientAdapter.h"
#include "DecimalText.h"
#include "ProjectSettings.h"
#include "StatusSchema.h"
#include "XmlErrorCapture.h"

#include <libxml/parser.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {
// 180 / 3.14159265, the science application's own radians-to-degrees factor.
const double RADIANS_TO_DEGREES = 57.29577957855229;
// Two hexadecimal digits per bin.
const std::size_t POWER_SPECTRUM_TEXT_LENGTH = 2 * orvstatus::radio::POWER_SPECTRUM_BINS;

// The status's fields (StatusSchema.h); `numbers` in readDocument holds them by field (the
// spectrum's slot unused).
using namespace orvstatus::radio;
// The lines, kept word for word where they were written before.
const char* const INVALID_SPECTRUM = "Invalid power spectrum shared memory data encountered!";
const char* const BAD_SPECTRUM_PAIR = "Error processing power spectrum shared memory data!";
const char* const NOT_A_NUMBER = "Error converting XML reader node content!";

int fieldOf(const xmlChar* localName) {
    if(localName == nullptr) return FIELD_COUNT;
    for(int field = 0; field < FIELD_COUNT; ++field) {
        if(std::strcmp(reinterpret_cast<const char*>(localName), FIELDS[field].name) == 0) return field;
    }
    return FIELD_COUNT;
}

// The text of the element the reader stands on, read up to its end tag: false when it is empty
// or holds anything but text (an element, an entity reference), or the document breaks off.
bool elementText(xmlTextReaderPtr reader, std::string& text) {
    text.clear();
    if(xmlTextReaderIsEmptyElement(reader) != 0) return false;
    const int depth = xmlTextReaderDepth(reader);
    while(xmlTextReaderRead(reader) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        if(type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(reader) == depth) return true;
        if(type == XML_READER_TYPE_COMMENT || type == XML_READER_TYPE_PROCESSING_INSTRUCTION) continue;
        if(type != XML_READER_TYPE_TEXT && type != XML_READER_TYPE_CDATA && type != XML_READER_TYPE_WHITESPACE &&
           type != XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
            return false;
        }
        const xmlChar* value = xmlTextReaderConstValue(reader);
        if(value != nullptr) text += reinterpret_cast<const char*>(value);
    }
    return false;
}

// The spectrum's 80 hexadecimal digits (white space around them allowed) as 40 bins; the
// reason when the text is not that.
std::string spectrumBins(const std::string& text, unsigned char* bins) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const std::string digits = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if(digits.size() != POWER_SPECTRUM_TEXT_LENGTH) return INVALID_SPECTRUM;
    for(std::size_t bin = 0; bin < OrvantaRadioAdapter::POWER_SPECTRUM_BINS; ++bin) {
        const char pair[3] = {digits[2 * bin], digits[2 * bin + 1], '\0'};
        if(!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
            return BAD_SPECTRUM_PAIR;
        }
        bins[bin] = static_cast<unsigned char>(std::strtol(pair, nullptr, 16));
    }
    return std::string();
}
} // namespace

const std::string OrvantaRadioAdapter::SharedMemoryIdentifier = SCHEMA.segment;

OrvantaRadioAdapter::OrvantaRadioAdapter(BOINCClientAdapter* boincClient)
    : boincClient(boincClient), m_xmlReader(nullptr), m_WUTemplatePowerSpectrum(POWER_SPECTRUM_BINS, 0) {}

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

void OrvantaRadioAdapter::say(const std::vector<std::string>& lines) {
    for(const std::string& line : lines) std::cerr << line << std::endl;
}

std::string OrvantaRadioAdapter::pointReader() {
    // Options 0: no entity substitution, no DTD or external entity loaded, no network.
    const int length =
        m_Document.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(m_Document.size());
    if(m_xmlReader == nullptr) {
        m_xmlReader = xmlReaderForMemory(m_Document.data(), length, ORV_PROJECT_MASTER_URL, "UTF-8", 0);
        if(m_xmlReader == nullptr) return "Error creating XML reader for shared memory data!";
    } else if(xmlReaderNewMemory(m_xmlReader, m_Document.data(), length, ORV_PROJECT_MASTER_URL, "UTF-8", 0) != 0) {
        return "Error updating XML reader for shared memory data!";
    }
    return std::string();
}

std::string OrvantaRadioAdapter::readDocument(double* numbers, std::string& spectrum) {
    bool seen[FIELD_COUNT] = {};
    std::string text;
    XmlErrorCapture errors;
    int read = 0;
    while((read = xmlTextReaderRead(m_xmlReader)) == 1) {
        if(xmlTextReaderNodeType(m_xmlReader) != XML_READER_TYPE_ELEMENT) continue;
        const int field = fieldOf(xmlTextReaderConstLocalName(m_xmlReader));
        if(field == FIELD_COUNT) continue;
        if(!elementText(m_xmlReader, text)) break;
        // A field given twice counts with its later value.
        seen[field] = true;
        if(field == POWER_SPECTRUM) {
            spectrum = text;
        } else if(!DecimalText::parse(text, numbers[field])) {
            return NOT_A_NUMBER;
        }
    }
    if(!errors.first().empty()) return "Invalid shared memory data encountered: " + errors.first();
    if(read != 0) return NOT_A_NUMBER;
    for(int field = 0; field < FIELD_COUNT; ++field) {
        if(!seen[field]) return std::string("Incomplete shared memory data encountered: no ") + FIELDS[field].name;
    }
    return std::string();
}

bool OrvantaRadioAdapter::parseApplicationInformation() {
    std::string text = boincClient->applicationInformation();
    if(text.empty()) return false;
    // The reader reads m_Document in place; the earlier text, swapped into `text`, outlives the
    // re-pointing.
    m_Document.swap(text);
    std::string problem = pointReader();
    double numbers[FIELD_COUNT] = {};
    std::string spectrum;
    unsigned char bins[POWER_SPECTRUM_BINS] = {};
    if(problem.empty()) problem = readDocument(numbers, spectrum);
    if(problem.empty()) problem = spectrumBins(spectrum, bins);
    if(!problem.empty()) {
        say(m_Complaints.pass(problem));
        return false;
    }
    say(m_Complaints.settle());
    for(int field = 0; field < FIELD_COUNT; ++field) {
        const bool skyAngle = field == SKYPOS_RAC || field == SKYPOS_DEC;
        m_values[field] = skyAngle ? numbers[field] * RADIANS_TO_DEGREES : numbers[field];
    }
    m_WUTemplatePowerSpectrum.assign(bins, bins + POWER_SPECTRUM_BINS);
    return true;
}
