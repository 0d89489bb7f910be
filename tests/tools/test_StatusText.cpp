// The status writer (tools/status) writes the science applications' texts byte for byte: the
// same bytes as their own printf formats, which the real science application and the fuzz
// corpus hold to, for ordinary numbers and for those at the edges of the format. A field the
// schema gains later is left out of the comparison with the formats of the fields known here,
// and held to its own decimals.
#include "GravityStatus.h"
#include "RadioStatus.h"
#include "StatusText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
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

// `text` with only the root's lines and those of the elements `format` names: the fields it
// knows, whatever the schema adds to them.
std::string knownLines(const std::string& text, const std::string& format) {
    std::istringstream lines(text);
    std::string kept, line;
    while(std::getline(lines, line)) {
        const std::size_t open = line.find('<'), close = line.find('>', open);
        if(open == std::string::npos || close == std::string::npos) continue;
        if(format.find(line.substr(open, close - open + 1)) != std::string::npos) kept += line + "\n";
    }
    return kept;
}

// Every field of `schema` set to `value` writes its element around the number with the schema's
// decimals, in the schema's order: the fields known here and any the schema gains alike.
void expectSchemaLines(const orvstatus::Schema& schema, double value) {
    orvstatus::StatusText status(schema);
    std::string expected = std::string("<") + schema.root + ">\n";
    for(int i = 0; i < schema.count; ++i) {
        const orvstatus::FieldFormat& field = schema.fields[schema.order[i]];
        status.number(schema.order[i], value);
        expected += printed("  <%s>%.*f</%s>\n", field.name, field.decimals, value, field.name);
    }
    EXPECT_EQ(status.str(), expected + "</" + schema.root + ">\n") << value;
}

const double kValues[] = {0.0, 1.0, -0.5, 3.14159265358979, 1e-12, 123456.789, -1e6, 0.9999999999};

TEST(StatusText, GravityIsTheScienceApplicationsText) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for(const double value : kValues) {
        EXPECT_EQ(knownLines(orvstatus::gravityStatus(value, -value, value / 2, value * 3), kGravityFormat),
                  printed(kGravityFormat, value, -value, value / 2, value * 3))
            << value;
        expectSchemaLines(orvstatus::gravity::SCHEMA, value);
    }
    EXPECT_EQ(knownLines(orvstatus::gravityStatus(nan, -inf, 1e308, -5), kGravityFormat),
              printed(kGravityFormat, nan, -inf, 1e308, -5.0));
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

// Texts as given, fields left out or in another order: still the schema's names and lines (on a
// schema of the test's own, whose order is not its fields').
TEST(StatusText, TextsOmissionsAndOrder) {
    EXPECT_EQ(knownLines(orvstatus::gravityStatusText("1.2e3", "nan", " 1", ""), kGravityFormat),
              "<graphics_info>\n  <skypos_rac>1.2e3</skypos_rac>\n  <skypos_dec>nan</skypos_dec>\n"
              "  <fraction_done> 1</fraction_done>\n  <cpu_time></cpu_time>\n</graphics_info>\n");
    enum { ANGLE, DONE, SECONDS, COUNT };
    const orvstatus::FieldFormat fields[COUNT] = {{"angle", 9}, {"done", 6}, {"seconds", 3}};
    const int order[COUNT] = {DONE, ANGLE, SECONDS};
    const orvstatus::Schema schema = {"Test", "test_info", fields, order, COUNT};
    EXPECT_EQ(orvstatus::StatusText(schema).text(ANGLE, "x").number(SECONDS, 2.5).str(),
              "<test_info>\n  <done>0.000000</done>\n  <angle>x</angle>\n  <seconds>2.500</seconds>\n</test_info>\n");
    EXPECT_EQ(orvstatus::StatusText(schema).omit(ANGLE).omit(SECONDS).str(),
              "<test_info>\n  <done>0.000000</done>\n</test_info>\n");
    EXPECT_EQ(orvstatus::StatusText(schema).reorder({SECONDS, ANGLE}).str(),
              "<test_info>\n  <seconds>0.000</seconds>\n  <angle>0.000000000</angle>\n</test_info>\n");
}

} // namespace
