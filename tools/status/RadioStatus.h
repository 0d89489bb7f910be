// The radio pulsar search's status as its science application publishes it in the
// "OrvantaRadio" graphics segment (layout in StatusSchema.h).
#pragma once

#include "StatusSchema.h"

#include <string>

namespace orvstatus {

struct RadioValues {
    double rightAscension = 0; // radians
    double declination = 0;    // radians
    double dispersion = 0;
    double orbitalRadius = 0;
    double orbitalPeriod = 0;
    double orbitalPhase = 0;
    unsigned char spectrum[radio::POWER_SPECTRUM_BINS] = {};
    double fractionDone = 0; // 0..1
    double cpuTime = 0;      // seconds
};

std::string radioStatus(const RadioValues& values);

// The spectrum's text: two upper-case hexadecimal digits per bin, bin 0 first.
std::string spectrumText(const unsigned char* bins, std::size_t count = radio::POWER_SPECTRUM_BINS);

} // namespace orvstatus
