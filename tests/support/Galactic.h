// Galactic coordinates for the catalogue tests: remnants of the Galaxy's own supernovae crowd its
// plane, and each is named after its Galactic longitude and latitude.
#pragma once

#include <algorithm>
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

// The J2000 right ascension and declination in degrees of Galactic (l, b) in degrees, through the
// transpose of the same rotation (ESA SP-1200, 1.5.3).
inline void galacticToEquatorial(double l, double b, double& ra, double& de) {
    const double deg = 3.14159265358979323846 / 180.0;
    const double m[3][3] = {{-0.0548755604162154, -0.8734370902348850, -0.4838350155487132},
                            {+0.4941094278755837, -0.4448296299600112, +0.7469822444972189},
                            {-0.8676661490190047, -0.1980763734312015, +0.4559837761750669}};
    const double g[3] = {std::cos(b * deg) * std::cos(l * deg), std::cos(b * deg) * std::sin(l * deg),
                         std::sin(b * deg)};
    double e[3];
    for(int j = 0; j < 3; ++j) e[j] = m[0][j] * g[0] + m[1][j] * g[1] + m[2][j] * g[2];
    ra = std::fmod(std::atan2(e[1], e[0]) / deg + 360.0, 360.0);
    de = std::asin(std::max(-1.0, std::min(1.0, e[2]))) / deg;
}

} // namespace orvtest
