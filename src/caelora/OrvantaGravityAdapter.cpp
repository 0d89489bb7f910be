#include "OrvantaGravityAdapter.h"

#include "BOINCClientAdapter.h"
#include "StatusSchema.h"

#include <cstdio>
#include <iostream>

namespace {
namespace schema = orvstatus::gravity;

// The science application's status layout as scanf patterns: the root's start tag, then every
// field's line in the schema's order (the end tag is not looked at); white space in them matches
// any run of white space. Each pattern but the first reads one number, and each ends by noting
// how far it read, so that they are matched one after the other as one pattern of them all.
struct StatusPatterns {
    std::string root;
    std::string fields[schema::FIELD_COUNT];
};
StatusPatterns statusPatterns() {
    StatusPatterns patterns;
    patterns.root = std::string("<") + schema::SCHEMA.root + ">\n%n";
    for(int i = 0; i < schema::FIELD_COUNT; ++i) {
        const std::string name = schema::FIELDS[schema::ORDER[i]].name;
        patterns.fields[i] = orvstatus::INDENT + ("<" + name + ">%lf</" + name + ">\n%n");
    }
    return patterns;
}
const StatusPatterns STATUS_PATTERNS = statusPatterns();

// Reads every field of `text` into `values` (by field); false when the text is not in the layout.
// What follows the last number need not be there.
bool scanStatus(const char* text, double* values) {
    int read = -1;
    std::sscanf(text, STATUS_PATTERNS.root.c_str(), &read);
    for(int i = 0; i < schema::FIELD_COUNT; ++i) {
        if(read < 0) return false;
        text += read;
        read = -1;
        if(std::sscanf(text, STATUS_PATTERNS.fields[i].c_str(), &values[schema::ORDER[i]], &read) != 1) return false;
    }
    return true;
}
// 180 / 3.14159265, the science application's own radians-to-degrees factor.
const double RADIANS_TO_DEGREES = 57.29577957855229;
} // namespace

const std::string OrvantaGravityAdapter::SharedMemoryIdentifier = schema::SCHEMA.segment;

OrvantaGravityAdapter::OrvantaGravityAdapter(BOINCClientAdapter* boincClient) : boincClient(boincClient) {}

OrvantaGravityAdapter::~OrvantaGravityAdapter() {}

bool OrvantaGravityAdapter::refresh() {
    boincClient->refresh();
    return parseApplicationInformation();
}

bool OrvantaGravityAdapter::decode() { return parseApplicationInformation(); }

bool OrvantaGravityAdapter::parseApplicationInformation() {
    const std::string text = boincClient->applicationInformation();
    if(text.empty()) return false;

    double values[schema::FIELD_COUNT] = {};
    if(!scanStatus(text.c_str(), values)) {
        for(const std::string& line : m_Complaints.pass("Incompatible shared memory data encountered!")) {
            std::cerr << line << std::endl;
        }
        return false;
    }
    for(const std::string& line : m_Complaints.settle()) std::cerr << line << std::endl;
    for(int field = 0; field < schema::FIELD_COUNT; ++field) {
        const bool skyAngle = field == schema::SKYPOS_RAC || field == schema::SKYPOS_DEC;
        m_values[field] = skyAngle ? values[field] * RADIANS_TO_DEGREES : values[field];
    }
    return true;
}
