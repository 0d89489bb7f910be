// The status writer (tools/status) writes the science applications' texts byte for byte: the
// same bytes as their own printf formats, which the real science application and the fuzz
// corpus hold to, for ordinary numbers and for those at the edges of the format.
#include "GravityStatus.h"
#include "RadioStatus.h"
#include "StatusText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// The science applications' own formats.
const char* const kGravityFormat =
    "<graphics_info>\n  <skypos_rac>%.9f</skypos_rac>\n  <skypos_dec>%.9f</skypos_dec>\n"
    "  <fraction_done>%.6f</fraction_done>\n  <cpu_time>%.3f</cpu_time>\n</graphics_info>\n";
const char* const kRadioFormat =
    "<pulsar_searchinfo>\n  <skypos_rac>%.9f</skypos_rac>\n  <skypos_dec>%.9f</skypos_dec>\n"
    "  <dispersion>%.3f</dispersion>\n  <orb_radius>%.6f</orb_radius>\n  <orb_period>%.3f</orb_period>\n"
    "  <orb_phase>%.6f</orb_phase>\n  <power_spectrum>%s</power_spectrum>\n"
    "  <fraction_done>%.6f</fraction_done>\n  <cpu_time>%.3f</cpu_time>\n</pulsar_searchinfo>\n";

template <typename... Values> std::string printed(const char* format, Values... values) {
    char text[4096];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

const double kValues[] = {0.0, 1.0, -0.5, 3.14159265358979, 1e-12, 123456.789, -1e6, 0.9999999999};

TEST(StatusText, GravityIsTheScienceApplicationsText) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for(const double value : kValues) {
        EXPECT_EQ(orvstatus::gravityStatus(value, -value, value / 2, value * 3),
                  printed(kGravityFormat, value, -value, value / 2, value * 3))
            << value;
    }
    EXPECT_EQ(orvstatus::gravityStatus(nan, -inf, 1e308, -5), printed(kGravityFormat, nan, -inf, 1e308, -5.0));
}

TEST(StatusText, RadioIsTheScienceApplicationsText) {
    for(const double value : kValues) {
        orvstatus::RadioValues v;
        v.rightAscension = value;
        v.declination = -value;
        v.dispersion = value * 7;
        v.orbitalRadius = value / 3;
        v.orbitalPeriod = 3600 + value;
        v.orbitalPhase = std::fmod(value, 6.28);
        std::string spectrum;
        for(std::size_t bin = 0; bin < orvstatus::radio::POWER_SPECTRUM_BINS; ++bin) {
            v.spectrum[bin] = static_cast<unsigned char>(bin * 13 + 250);
            spectrum += printed("%02X", static_cast<unsigned>(v.spectrum[bin]));
        }
        v.fractionDone = value / 10;
        v.cpuTime = value * 100;
        EXPECT_EQ(orvstatus::radioStatus(v),
                  printed(kRadioFormat, v.rightAscension, v.declination, v.dispersion, v.orbitalRadius, v.orbitalPeriod,
                          v.orbitalPhase, spectrum.c_str(), v.fractionDone, v.cpuTime))
            << value;
    }
}

// Texts as given, fields left out or in another order: still the schema's names and lines.
TEST(StatusText, TextsOmissionsAndOrder) {
    namespace g = orvstatus::gravity;
    EXPECT_EQ(orvstatus::gravityStatusText("1.2e3", "nan", " 1", ""),
              "<graphics_info>\n  <skypos_rac>1.2e3</skypos_rac>\n  <skypos_dec>nan</skypos_dec>\n"
              "  <fraction_done> 1</fraction_done>\n  <cpu_time></cpu_time>\n</graphics_info>\n");
    EXPECT_EQ(orvstatus::StatusText(g::SCHEMA).omit(g::SKYPOS_RAC).omit(g::CPU_TIME).str(),
              "<graphics_info>\n  <skypos_dec>0.000000000</skypos_dec>\n"
              "  <fraction_done>0.000000</fraction_done>\n</graphics_info>\n");
    EXPECT_EQ(
        orvstatus::StatusText(g::SCHEMA).reorder({g::CPU_TIME, g::SKYPOS_RAC}).str(),
        "<graphics_info>\n  <cpu_time>0.000</cpu_time>\n  <skypos_rac>0.000000000</skypos_rac>\n</graphics_info>\n");
}

} // namespace
