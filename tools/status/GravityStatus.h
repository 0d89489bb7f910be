// The gravitational-wave search's status as its science application publishes it in the
// "OrvantaHS" graphics segment (layout in StatusSchema.h), for every program that stands in for
// or is a science application.
#pragma once

#include "StatusSchema.h"

#include <string>

namespace orvstatus {

// The segment identifier the graphics program attaches to.
inline const char* const GRAVITY_SEGMENT = gravity::SCHEMA.segment;

// The status text: sky position in radians, fraction done (0..1), CPU time in seconds.
std::string gravityStatus(double rightAscension, double declination, double fractionDone, double cpuTime);
// The same layout with each number's text as given ("1.2e3", "nan"): what a decoder makes of the
// texts a science application might write.
std::string gravityStatusText(const std::string& rightAscension, const std::string& declination,
                              const std::string& fractionDone, const std::string& cpuTime);

// A sky position that sweeps the whole sky once in `sweepSeconds` (right ascension) and swings
// in declination, at `elapsed` seconds.
void sweepPosition(double elapsed, double sweepSeconds, double& rightAscension, double& declination);

} // namespace orvstatus
