// The gravitational-wave search's status as its science application publishes it in the
// "OrvantaHS" graphics segment: the layout the graphics program's decoder reads, written in one
// place for every program that stands in for or is a science application.
#pragma once

#include <string>

namespace orvstatus {

// The segment identifier the graphics program attaches to.
inline const char* const GRAVITY_SEGMENT = "OrvantaHS";

// The status text: sky position in radians, fraction done (0..1), CPU time in seconds.
std::string gravityStatus(double rightAscension, double declination, double fractionDone, double cpuTime);

// A sky position that sweeps the whole sky once in `sweepSeconds` (right ascension) and swings
// in declination, at `elapsed` seconds.
void sweepPosition(double elapsed, double sweepSeconds, double& rightAscension, double& declination);

} // namespace orvstatus
