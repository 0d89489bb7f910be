#include "RadioStatus.h"

#include "StatusText.h"

#include <cstdio>

namespace orvstatus {

std::string radioStatus(const RadioValues& values) {
    return StatusText(radio::SCHEMA)
        .number(radio::SKYPOS_RAC, values.rightAscension)
        .number(radio::SKYPOS_DEC, values.declination)
        .number(radio::DISPERSION, values.dispersion)
        .number(radio::ORB_RADIUS, values.orbitalRadius)
        .number(radio::ORB_PERIOD, values.orbitalPeriod)
        .number(radio::ORB_PHASE, values.orbitalPhase)
        .text(radio::POWER_SPECTRUM, spectrumText(values.spectrum))
        .number(radio::FRACTION_DONE, values.fractionDone)
        .number(radio::CPU_TIME, values.cpuTime)
        .str();
}

std::string spectrumText(const unsigned char* bins, std::size_t count) {
    std::string text;
    char pair[3];
    for(std::size_t bin = 0; bin < count; ++bin) {
        std::snprintf(pair, sizeof pair, "%02X", bins[bin]);
        text += pair;
    }
    return text;
}

} // namespace orvstatus
