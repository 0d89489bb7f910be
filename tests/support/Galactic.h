// Galactic latitude for the catalogue tests: remnants of the Galaxy's own supernovae crowd its plane.
#pragma once

#include <cmath>

namespace orvtest {

// Galactic latitude in degrees of a J2000 direction in degrees (the Hipparcos rotation's third row).
inline double galacticLatitude(double ra, double de) {
    const double deg = 3.14159265358979323846 / 180.0;
    const double x = std::cos(de * deg) * std::cos(ra * deg);
    const double y = std::cos(de * deg) * std::sin(ra * deg);
    const double z = std::sin(de * deg);
    return std::asin(-0.8676661490190047 * x - 0.1980763734312015 * y + 0.4559837761750669 * z) / deg;
}

} // namespace orvtest
