#include "GravityStatus.h"

#include "StatusText.h"

#include <cmath>

namespace orvstatus {

std::string gravityStatus(double rightAscension, double declination, double fractionDone, double cpuTime) {
    return StatusText(gravity::SCHEMA)
        .number(gravity::SKYPOS_RAC, rightAscension)
        .number(gravity::SKYPOS_DEC, declination)
        .number(gravity::FRACTION_DONE, fractionDone)
        .number(gravity::CPU_TIME, cpuTime)
        .str();
}

std::string gravityStatusText(const std::string& rightAscension, const std::string& declination,
                              const std::string& fractionDone, const std::string& cpuTime) {
    return StatusText(gravity::SCHEMA)
        .text(gravity::SKYPOS_RAC, rightAscension)
        .text(gravity::SKYPOS_DEC, declination)
        .text(gravity::FRACTION_DONE, fractionDone)
        .text(gravity::CPU_TIME, cpuTime)
        .str();
}

void sweepPosition(double elapsed, double sweepSeconds, double& rightAscension, double& declination) {
    rightAscension = 2.0 * M_PI * std::fmod(elapsed / sweepSeconds, 1.0);
    // Stays within 1.4 radians, short of the poles at about 1.571.
    declination = 1.4 * std::sin(2.0 * M_PI * elapsed / (sweepSeconds * 0.37));
}

} // namespace orvstatus
