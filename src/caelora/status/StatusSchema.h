// The search statuses as the science applications publish them in their graphics segments: the
// segment's name, the root element, the fields' element names, their order in the text and the
// decimals the science application writes each number with. Written here once, for the decoders
// (OrvantaGravityAdapter, OrvantaRadioAdapter) and for the writers of tools/status that stand in
// for the science applications. The texts are the science applications' own: a change here is a
// change of what the decoders accept.
#pragma once

#include <cstddef>

namespace orvstatus {

// One field of a status: its element's name and the decimals its number is written with
// (0 for a field that is not a number).
struct FieldFormat {
    const char* name;
    int decimals;
};

// A status's layout: every field's element, one a line, indented by INDENT, inside the root
// element, whose tags stand on lines of their own. `order` lists the fields as the text has them.
struct Schema {
    const char* segment;
    const char* root;
    const FieldFormat* fields;
    const int* order;
    int count;
};

inline constexpr const char* INDENT = "  ";

namespace gravity {
// The order of the text, which the decoder's pattern follows.
enum Field { SKYPOS_RAC, SKYPOS_DEC, FRACTION_DONE, CPU_TIME, FIELD_COUNT };
inline constexpr FieldFormat FIELDS[FIELD_COUNT] = {
    {"skypos_rac", 9}, {"skypos_dec", 9}, {"fraction_done", 6}, {"cpu_time", 3}};
inline constexpr int ORDER[FIELD_COUNT] = {SKYPOS_RAC, SKYPOS_DEC, FRACTION_DONE, CPU_TIME};
inline constexpr Schema SCHEMA = {"OrvantaHS", "graphics_info", FIELDS, ORDER, FIELD_COUNT};
} // namespace gravity

namespace radio {
// The numbers (the decoder keeps them in an array by field), then the spectrum.
enum Field {
    SKYPOS_RAC,
    SKYPOS_DEC,
    DISPERSION,
    ORB_RADIUS,
    ORB_PERIOD,
    ORB_PHASE,
    FRACTION_DONE,
    CPU_TIME,
    POWER_SPECTRUM,
    FIELD_COUNT
};
inline constexpr FieldFormat FIELDS[FIELD_COUNT] = {{"skypos_rac", 9},    {"skypos_dec", 9}, {"dispersion", 3},
                                                    {"orb_radius", 6},    {"orb_period", 3}, {"orb_phase", 6},
                                                    {"fraction_done", 6}, {"cpu_time", 3},   {"power_spectrum", 0}};
// The text has the spectrum before the progress.
inline constexpr int ORDER[FIELD_COUNT] = {SKYPOS_RAC, SKYPOS_DEC,     DISPERSION,    ORB_RADIUS, ORB_PERIOD,
                                           ORB_PHASE,  POWER_SPECTRUM, FRACTION_DONE, CPU_TIME};
inline constexpr Schema SCHEMA = {"OrvantaRadio", "pulsar_searchinfo", FIELDS, ORDER, FIELD_COUNT};
// The spectrum's bins, each written as two hexadecimal digits.
inline constexpr std::size_t POWER_SPECTRUM_BINS = 40;
} // namespace radio

} // namespace orvstatus
