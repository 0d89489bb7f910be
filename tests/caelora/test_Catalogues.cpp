// The compiled-in sky catalogues against facts known independently of the generator:
// catalogue positions of named objects, the size of the figure file, the sky's geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Galactic.h"
#include "gamma_list.h"
#include "pulsar_list.h"
#include "snr_list.h"
#include "starlist.h"

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;
constexpr double ARCSEC = 1.0 / 3600.0;

struct Table {
    const char* name;
    const float (*rows)[2];
    unsigned int count;
};

const std::array<Table, 4> TABLES = {{
    {"star_info", star_info, Nstars},
    {"SNR_info", SNR_info, NSNRs},
    {"pulsar_info", pulsar_info, Npulsars},
    {"gamma_info", gamma_info, Ngammas},
}};

// Angular distance in degrees between two directions given in degrees.
double separation(double ra1, double de1, double ra2, double de2) {
    const double h = std::pow(std::sin((de2 - de1) * DEG / 2), 2) +
                     std::cos(de1 * DEG) * std::cos(de2 * DEG) * std::pow(std::sin((ra2 - ra1) * DEG / 2), 2);
    return 2 * std::asin(std::sqrt(h)) / DEG;
}

double separation(const float row[2], double ra, double de) { return separation(row[0], row[1], ra, de); }

// Sexagesimal J2000 coordinates (as catalogues print them) in degrees.
double hms(double h, double m, double s) { return (h + m / 60 + s / 3600) * 15; }
double dms(double d, double m, double s) { return (d < 0 ? -1 : 1) * (std::fabs(d) + m / 60 + s / 3600); }

// The distance from (ra, de) to the nearest row of the table, in degrees.
double nearest(const Table& table, double ra, double de) {
    double best = 360;
    for(unsigned int i = 0; i < table.count; ++i) best = std::min(best, separation(table.rows[i], ra, de));
    return best;
}

const Table& table(const std::string& name) {
    for(const Table& t : TABLES)
        if(name == t.name) return t;
    throw std::invalid_argument(name);
}

} // namespace

TEST(Catalogues, EveryRowIsAJ2000DirectionInDegrees) {
    for(const Table& t : TABLES) {
        SCOPED_TRACE(t.name);
        ASSERT_GT(t.count, 0u);
        for(unsigned int i = 0; i < t.count; ++i) {
            ASSERT_TRUE(std::isfinite(t.rows[i][0]) && std::isfinite(t.rows[i][1])) << "row " << i;
            EXPECT_GE(t.rows[i][0], 0.0f) << "row " << i;
            EXPECT_LT(t.rows[i][0], 360.0f) << "row " << i;
            EXPECT_GE(t.rows[i][1], -90.0f) << "row " << i;
            EXPECT_LE(t.rows[i][1], 90.0f) << "row " << i;
        }
    }
}

// The western figure file joins 692 distinct stars by 676 segments in 88 figures.
TEST(Catalogues, StarTableHoldsEveryFigureSegmentAsAPairOfDistinctStars) {
    EXPECT_EQ(Nstars, 2u * 676u);
    std::set<std::pair<float, float>> distinct;
    for(unsigned int i = 0; i < Nstars; ++i) distinct.insert({star_info[i][0], star_info[i][1]});
    EXPECT_EQ(distinct.size(), 692u);
    for(unsigned int k = 0; k < Nstars / 2; ++k) {
        const double length = separation(star_info[2 * k], star_info[2 * k + 1][0], star_info[2 * k + 1][1]);
        // A figure never joins a star to itself, and no segment of a figure spans a quarter of the sky.
        EXPECT_GT(length, 0.1) << "segment " << k;
        EXPECT_LT(length, 30.0) << "segment " << k;
    }
}

// The figure file starts with Aquila (beta to alpha, alpha to gamma) and ends at gamma Velorum.
TEST(Catalogues, FigureSegmentsKeepTheFileOrder) {
    struct Expected {
        unsigned int row;
        const char* star;
        double ra, de;
    };
    const Expected expected[] = {
        {0, "beta Aql", 298.82833, 6.406778},
        {1, "alpha Aql", 297.69583, 8.868333},
        {2, "alpha Aql", 297.69583, 8.868333},
        {3, "gamma Aql", 296.56492, 10.613278},
        {Nstars - 1, "gamma Vel", 122.38313, -47.336583},
    };
    for(const Expected& e : expected) {
        SCOPED_TRACE(e.star);
        EXPECT_LT(separation(star_info[e.row], e.ra, e.de), 0.5 * ARCSEC) << "row " << e.row;
    }
}

// Bright figure stars at their Hipparcos J2000 positions, wherever the figures use them.
TEST(Catalogues, NamedFigureStarsLieAtTheirCataloguePositions) {
    struct Star {
        const char* name;
        double ra, de, tolerance_arcsec;
    };
    const Star stars[] = {
        {"Polaris", hms(2, 31, 49.09), dms(89, 15, 50.8), 2},
        {"Sirius", hms(6, 45, 8.917), dms(-16, 42, 58.02), 2},
        {"Betelgeuse", hms(5, 55, 10.305), dms(7, 24, 25.43), 2},
        {"Vega", hms(18, 36, 56.336), dms(38, 47, 1.28), 2},
        {"Canopus", hms(6, 23, 57.11), dms(-52, 41, 44.4), 2},
        // A double star whose position comes from the Bright Star Catalogue (4 decimals).
        {"alpha Cen", hms(14, 39, 36.49), dms(-60, 50, 2.3), 15},
    };
    for(const Star& s : stars) {
        SCOPED_TRACE(s.name);
        EXPECT_LT(nearest(table("star_info"), s.ra, s.de), s.tolerance_arcsec * ARCSEC);
    }
}

// Right ascension is stored in degrees: the gamma-ray pulsars lie all round the sky.
TEST(Catalogues, GammaRayPulsarsSpanTheSkyInRightAscension) {
    std::array<int, 12> perBin{};
    for(unsigned int i = 0; i < Ngammas; ++i) ++perBin[static_cast<int>(gamma_info[i][0] / 30.0f) % 12];
    for(int bin = 0; bin < 12; ++bin)
        EXPECT_GT(perBin[bin], 0) << "no gamma-ray pulsar between " << 30 * bin << " and " << 30 * bin + 30 << " deg";
}

TEST(Catalogues, PulsarsAreSortedIntoRadioAndGammaTablesByType) {
    struct Pulsar {
        const char* name;
        double ra, de;
        bool radio, gamma;
    };
    const Pulsar pulsars[] = {
        {"PSR J0002+6216 (gamma, radio-loud)", 0.74238, 62.26928, true, true},
        {"Vela pulsar J0835-4510", hms(8, 35, 20.611), dms(-45, 10, 34.88), true, true},
        {"Crab pulsar J0534+2200", hms(5, 34, 31.97), dms(22, 0, 52.1), true, true},
        {"CTA 1 pulsar J0007+7303 (radio-quiet)", hms(0, 7, 1.7), dms(73, 3, 7.4), false, true},
        {"PSR B1919+21", hms(19, 21, 44.815), dms(21, 53, 2.25), true, false},
        {"1E 2259+586 (magnetar)", hms(23, 1, 8.29), dms(58, 52, 44.45), false, false},
        {"RX J1856.5-3754 (isolated X-ray neutron star)", hms(18, 56, 35.41), dms(-37, 54, 35.8), false, false},
    };
    for(const Pulsar& p : pulsars) {
        SCOPED_TRACE(p.name);
        const double radio = nearest(table("pulsar_info"), p.ra, p.de);
        const double gamma = nearest(table("gamma_info"), p.ra, p.de);
        if(p.radio)
            EXPECT_LT(radio, 1 * ARCSEC);
        else
            EXPECT_GT(radio, 60 * ARCSEC);
        if(p.gamma)
            EXPECT_LT(gamma, 1 * ARCSEC);
        else
            EXPECT_GT(gamma, 60 * ARCSEC);
    }
    // The catalogue (ATNF v1.67 based) lists 3,302 pulsars; most are radio pulsars, a tenth gamma-ray.
    EXPECT_GT(Npulsars, 3000u);
    EXPECT_LT(Npulsars, 3302u);
    EXPECT_GT(Ngammas, 200u);
    EXPECT_LT(Ngammas, Npulsars / 5);
}

TEST(Catalogues, SupernovaRemnantsLieAtTheirKnownPositionsAndAlongTheGalacticPlane) {
    // Sagittarius A East, G0.0+0.0, comes first in Galactic longitude order, by the Galactic centre.
    EXPECT_LT(separation(SNR_info[0], hms(17, 45, 44), dms(-29, 0, 0)), 0.05);
    EXPECT_LT(separation(SNR_info[0], hms(17, 45, 40.04), dms(-29, 0, 28.2)), 0.1);
    struct Remnant {
        const char* name;
        double ra, de;
    };
    const Remnant remnants[] = {
        {"Crab Nebula G184.6-5.8", hms(5, 34, 31.9), dms(22, 0, 52)},
        {"Cassiopeia A G111.7-2.1", hms(23, 23, 24), dms(58, 48, 54)},
        {"Kepler G4.5+6.8", hms(17, 30, 42), dms(-21, 29, 0)},
        {"SN 1006 G327.6+14.6", hms(15, 2, 50), dms(-41, 56, 0)},
        {"Tycho G120.1+1.4", hms(0, 25, 17), dms(64, 8, 37)},
    };
    for(const Remnant& r : remnants) {
        SCOPED_TRACE(r.name);
        EXPECT_LT(nearest(table("SNR_info"), r.ra, r.de), 0.2);
    }
    // Galactic remnants crowd the plane: far more of them than of random directions (9 %) lie within 5 deg.
    unsigned int nearPlane = 0;
    for(unsigned int i = 0; i < NSNRs; ++i)
        nearPlane += std::fabs(orvtest::galacticLatitude(SNR_info[i][0], SNR_info[i][1])) < 5.0;
    EXPECT_GT(nearPlane, NSNRs * 8 / 10);
    // Each designation occurs once: no two rows at one place.
    std::set<std::pair<float, float>> distinct;
    for(unsigned int i = 0; i < NSNRs; ++i) distinct.insert({SNR_info[i][0], SNR_info[i][1]});
    EXPECT_EQ(distinct.size(), NSNRs);
}
