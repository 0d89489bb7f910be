/*
 * Formats a search's progress as a short tagged text and derives a moving sky position from
 * elapsed time, keeping no state between calls.
 */
#include "GravityStatus.h"

#include <cmath>
#include <cstdio>

namespace orvstatus {

std::string gravityStatus(double rightAscension, double declination, double fractionDone, double cpuTime) {
    // Tags and line breaks take 147 characters, leaving 108 for the four numbers before snprintf
    // truncates.
    char text[256];
    std::snprintf(text, sizeof text,
                  "<graphics_info>\n  <skypos_rac>%.9f</skypos_rac>\n  <skypos_dec>%.9f</skypos_dec>\n"
                  "  <fraction_done>%.6f</fraction_done>\n  <cpu_time>%.3f</cpu_time>\n</graphics_info>\n",
                  rightAscension, declination, fractionDone, cpuTime);
    return text;
}

void sweepPosition(double elapsed, double sweepSeconds, double& rightAscension, double& declination) {
    rightAscension = 2.0 * M_PI * std::fmod(elapsed / sweepSeconds, 1.0);
    // Stays within 1.4 radians, short of the poles at about 1.571.
    declination = 1.4 * std::sin(2.0 * M_PI * elapsed / (sweepSeconds * 0.37));
}

} // namespace orvstatus
