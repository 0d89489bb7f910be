#include "OrvantaGravityAdapter.h"

#include "BOINCClientAdapter.h"
#include "StatusSchema.h"

#include <cstdio>
#include <iostream>

namespace {
namespace schema = orvstatus::gravity;

// The science application's status layout as a scanf pattern: the root's start tag and every
// field's line in order (the end tag is not looked at); white space in it matches any run of
// white space.
std::string statusPattern() {
    std::string pattern = std::string("<") + schema::SCHEMA.root + ">\n";
    for(int i = 0; i < schema::FIELD_COUNT; ++i) {
        const std::string name = schema::FIELDS[schema::ORDER[i]].name;
        pattern += orvstatus::INDENT + ("<" + name + ">%lf</" + name + ">\n");
    }
    return pattern;
}
const std::string STATUS_PATTERN = statusPattern();
// 180 / 3.14159265, the science application's own radians-to-degrees factor.
const double RADIANS_TO_DEGREES = 57.29577957855229;
} // namespace

const std::string OrvantaGravityAdapter::SharedMemoryIdentifier = schema::SCHEMA.segment;

OrvantaGravityAdapter::OrvantaGravityAdapter(BOINCClientAdapter* boincClient)
    : boincClient(boincClient), m_WUSkyPosRightAscension(0.0), m_WUSkyPosDeclination(0.0), m_WUFractionDone(0.0),
      m_WUCPUTime(0.0) {}

OrvantaGravityAdapter::~OrvantaGravityAdapter() {}

bool OrvantaGravityAdapter::refresh() {
    boincClient->refresh();
    return parseApplicationInformation();
}

bool OrvantaGravityAdapter::decode() { return parseApplicationInformation(); }

bool OrvantaGravityAdapter::parseApplicationInformation() {
    const std::string text = boincClient->applicationInformation();
    if(text.empty()) return false;

    // In the pattern's order, which is the schema's.
    static_assert(schema::FIELD_COUNT == 4, "the scan reads four numbers");
    double values[schema::FIELD_COUNT] = {};
    if(std::sscanf(text.c_str(), STATUS_PATTERN.c_str(), &values[schema::ORDER[0]], &values[schema::ORDER[1]],
                   &values[schema::ORDER[2]], &values[schema::ORDER[3]]) != schema::FIELD_COUNT) {
        for(const std::string& line : m_Complaints.pass("Incompatible shared memory data encountered!")) {
            std::cerr << line << std::endl;
        }
        return false;
    }
    for(const std::string& line : m_Complaints.settle()) std::cerr << line << std::endl;
    m_WUSkyPosRightAscension = values[schema::SKYPOS_RAC] * RADIANS_TO_DEGREES;
    m_WUSkyPosDeclination = values[schema::SKYPOS_DEC] * RADIANS_TO_DEGREES;
    m_WUFractionDone = values[schema::FRACTION_DONE];
    m_WUCPUTime = values[schema::CPU_TIME];
    return true;
}
