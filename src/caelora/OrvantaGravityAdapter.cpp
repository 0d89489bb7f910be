#include "OrvantaGravityAdapter.h"

#include "BOINCClientAdapter.h"

#include <cstdio>
#include <iostream>

namespace {
// The science application's status layout; white space in it matches any run of white space.
const char* const STATUS_PATTERN =
    "<graphics_info>\n"
    "  <skypos_rac>%lf</skypos_rac>\n"
    "  <skypos_dec>%lf</skypos_dec>\n"
    "  <fraction_done>%lf</fraction_done>\n"
    "  <cpu_time>%lf</cpu_time>\n";
// 180 / 3.14159265, the science application's own radians-to-degrees factor.
const double RADIANS_TO_DEGREES = 57.29577957855229;
} // namespace

const std::string OrvantaGravityAdapter::SharedMemoryIdentifier = "OrvantaHS";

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

    double rightAscension = 0.0, declination = 0.0, fractionDone = 0.0, cpuTime = 0.0;
    if(std::sscanf(text.c_str(), STATUS_PATTERN, &rightAscension, &declination, &fractionDone, &cpuTime) != 4) {
        for(const std::string& line : m_Complaints.pass("Incompatible shared memory data encountered!")) {
            std::cerr << line << std::endl;
        }
        return false;
    }
    for(const std::string& line : m_Complaints.settle()) std::cerr << line << std::endl;
    m_WUSkyPosRightAscension = rightAscension * RADIANS_TO_DEGREES;
    m_WUSkyPosDeclination = declination * RADIANS_TO_DEGREES;
    m_WUFractionDone = fractionDone;
    m_WUCPUTime = cpuTime;
    return true;
}
