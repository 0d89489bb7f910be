// The names of the compiled-in sky catalogues against facts known independently of the generator:
// each name row belongs to its position row (a J-name and a Green designation encode the place),
// the figures' label points, named stars and pulsars with their published values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Galactic.h"
#include "constellation_names.h"
#include "gamma_list.h"
#include "gamma_names.h"
#include "pulsar_list.h"
#include "pulsar_names.h"
#include "snr_list.h"
#include "snr_names.h"
#include "star_names.h"
#include "starlist.h"

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;
constexpr double ARCSEC = 1.0 / 3600.0;

double separation(double ra1, double de1, double ra2, double de2) {
    const double h = std::pow(std::sin((de2 - de1) * DEG / 2), 2) +
                     std::cos(de1 * DEG) * std::cos(de2 * DEG) * std::pow(std::sin((ra2 - ra1) * DEG / 2), 2);
    return 2 * std::asin(std::min(1.0, std::sqrt(h))) / DEG;
}

double hms(double h, double m, double s) { return (h + m / 60 + s / 3600) * 15; }
double dms(double d, double m, double s) { return (d < 0 ? -1 : 1) * (std::fabs(d) + m / 60 + s / 3600); }

const ConstellationName* constellation(const char* abbreviation) {
    for(unsigned int i = 0; i < Nconstellations; ++i)
        if(std::strcmp(constellation_names[i].abbreviation, abbreviation) == 0) return &constellation_names[i];
    return nullptr;
}

const StarName* star(const char* name) {
    for(unsigned int i = 0; i < NstarNames; ++i)
        if(std::strcmp(star_names[i].name, name) == 0) return &star_names[i];
    return nullptr;
}

// The row of `names` called `name`, or -1.
template <typename Row> long rowNamed(const Row* names, unsigned int count, const char* name) {
    for(unsigned int i = 0; i < count; ++i)
        if(std::strcmp(names[i].name, name) == 0) return static_cast<long>(i);
    return -1;
}

// How far (degrees) a position lies outside the box of right ascension and declination that a
// J2000 pulsar name ("J0534+2200", "J0054+69", "J1748-2446ad") stands for; -1 if no J-name.
double outsideJNameBox(const char* name, double ra, double de) {
    int hh = 0, mm = 0, dd = 0, dm = -1;
    char sign = 0;
    int used = 0;
    if(std::sscanf(name, "J%2d%2d%c%2d%n", &hh, &mm, &sign, &dd, &used) != 4 || (sign != '+' && sign != '-')) return -1;
    if(std::sscanf(name + used, "%2d", &dm) != 1) dm = -1;
    const double raLow = (hh * 60 + mm) * 0.25, raHigh = raLow + 0.25;
    double deLow = dd + (dm >= 0 ? dm / 60.0 : 0.0), deHigh = deLow + (dm >= 0 ? 1 / 60.0 : 1.0);
    if(sign == '-') {
        const double low = -deHigh;
        deHigh = -deLow;
        deLow = low;
    }
    const double dra = (ra >= raLow && ra < raHigh)
                           ? 0.0
                           : std::min(std::fmod(raLow - ra + 720.0, 360.0), std::fmod(ra - raHigh + 720.0, 360.0));
    const double dde = (de >= deLow && de <= deHigh) ? 0.0 : std::min(std::fabs(de - deLow), std::fabs(de - deHigh));
    return std::hypot(dra * std::cos(de * DEG), dde);
}

// Galactic longitude and latitude of a designation "G184.6-5.8"; false if it is not one.
bool parseDesignation(const char* designation, double& l, double& b) {
    char sign = 0;
    double latitude = 0;
    int used = 0;
    if(std::sscanf(designation, "G%lf%c%lf%n", &l, &sign, &latitude, &used) != 3 || designation[used] != '\0')
        return false;
    if(sign != '+' && sign != '-') return false;
    b = sign == '-' ? -latitude : latitude;
    return l >= 0 && l < 360 && latitude <= 90;
}

} // namespace

// The 88 western figures, in star_info's order: their rows follow one another and cover the table.
TEST(CatalogueNames, TheEightyEightConstellationsCoverTheFigureRowsInOrder) {
    ASSERT_EQ(Nconstellations, 88u);
    std::set<std::string> abbreviations, names;
    unsigned int next = 0;
    for(unsigned int i = 0; i < Nconstellations; ++i) {
        const ConstellationName& c = constellation_names[i];
        SCOPED_TRACE(c.abbreviation);
        EXPECT_EQ(std::strlen(c.abbreviation), 3u);
        EXPECT_GT(std::strlen(c.name), 2u);
        abbreviations.insert(c.abbreviation);
        names.insert(c.name);
        EXPECT_EQ(c.firstRow, next);
        EXPECT_GT(c.rows, 0u);
        EXPECT_EQ(c.rows % 2, 0u) << "two rows per line";
        next = c.firstRow + c.rows;
    }
    EXPECT_EQ(next, Nstars);
    EXPECT_EQ(abbreviations.size(), 88u);
    EXPECT_EQ(names.size(), 88u);
    // The file starts with Aquila and ends with Vela (see test_Catalogues).
    EXPECT_STREQ(constellation_names[0].name, "Aquila");
    EXPECT_STREQ(constellation_names[Nconstellations - 1].abbreviation, "Vel");
    const char* const known[][2] = {{"Ori", "Orion"},      {"UMa", "Ursa Major"}, {"CMa", "Canis Major"},
                                    {"Cru", "Crux"},       {"Cyg", "Cygnus"},     {"Sco", "Scorpius"},
                                    {"Cas", "Cassiopeia"}, {"Sgr", "Sagittarius"}};
    for(const auto& k : known) {
        ASSERT_NE(constellation(k[0]), nullptr) << k[0];
        EXPECT_STREQ(constellation(k[0])->name, k[1]);
    }
}

// Each label point is the normalised mean of its figure's distinct stars, taken here from star_info
// itself; Serpens, in two pieces either side of Ophiuchus, is labelled at its head.
TEST(CatalogueNames, LabelPointsStandAtTheMeanOfTheirFiguresStars) {
    for(unsigned int i = 0; i < Nconstellations; ++i) {
        const ConstellationName& c = constellation_names[i];
        SCOPED_TRACE(c.abbreviation);
        std::set<std::pair<float, float>> stars;
        for(unsigned int row = c.firstRow; row < c.firstRow + c.rows; ++row)
            stars.insert({star_info[row][0], star_info[row][1]});
        double x = 0, y = 0, z = 0, nearest = 180;
        for(const auto& s : stars) {
            x += std::cos(s.second * DEG) * std::cos(s.first * DEG);
            y += std::cos(s.second * DEG) * std::sin(s.first * DEG);
            z += std::sin(s.second * DEG);
            nearest = std::min(nearest, separation(c.label[0], c.label[1], s.first, s.second));
        }
        const double ra = std::fmod(std::atan2(y, x) / DEG + 360.0, 360.0);
        const double de = std::asin(z / std::sqrt(x * x + y * y + z * z)) / DEG;
        if(std::strcmp(c.abbreviation, "Ser") == 0) {
            // Between the head and the tail, in Ophiuchus, the whole figure's mean is none of its stars.
            EXPECT_GT(separation(c.label[0], c.label[1], ra, de), 5.0);
        } else {
            EXPECT_LT(separation(c.label[0], c.label[1], ra, de), 1e-3);
        }
        // A label stands within its figure, near one of its stars (Ophiuchus, a wide ring of stars,
        // has the farthest: 9.9 deg).
        EXPECT_LT(nearest, 11.0);
    }
    // Orion's label stands between Betelgeuse and Rigel, a few degrees from the belt (Alnilam).
    const ConstellationName* orion = constellation("Ori");
    ASSERT_NE(orion, nullptr);
    EXPECT_LT(separation(orion->label[0], orion->label[1], hms(5, 36, 12.8), dms(-1, 12, 6.9)), 10.0);
    const double betelgeuse = separation(orion->label[0], orion->label[1], hms(5, 55, 10.3), dms(7, 24, 25.4));
    const double rigel = separation(orion->label[0], orion->label[1], hms(5, 14, 32.3), dms(-8, 12, 5.9));
    EXPECT_LT(betelgeuse, 15.0);
    EXPECT_LT(rigel, 18.0);
    // Serpens Caput: near Unukalhai (alpha Ser), far from Ophiuchus's label.
    const ConstellationName* serpens = constellation("Ser");
    ASSERT_NE(serpens, nullptr);
    EXPECT_LT(separation(serpens->label[0], serpens->label[1], hms(15, 44, 16.1), dms(6, 25, 32.3)), 6.0);
    const ConstellationName* ophiuchus = constellation("Oph");
    ASSERT_NE(ophiuchus, nullptr);
    EXPECT_GT(separation(serpens->label[0], serpens->label[1], ophiuchus->label[0], ophiuchus->label[1]), 10.0);
}

// A star's name sits on that star's row of the figures, at its Hipparcos position.
TEST(CatalogueNames, BrightStarsAreNamedOnTheirOwnRows) {
    struct Known {
        const char* name;
        unsigned int hip;
        const char* figure;
        double ra, de;
        double magnitude, magnitudeTolerance;
    };
    const Known known[] = {
        {"Betelgeuse", 27989, "Ori", hms(5, 55, 10.305), dms(7, 24, 25.43), 0.8, 0.8}, // a variable, 0.0 to 1.6
        {"Rigel", 24436, "Ori", hms(5, 14, 32.272), dms(-8, 12, 5.90), 0.13, 0.1},
        {"Sirius", 32349, "CMa", hms(6, 45, 8.917), dms(-16, 42, 58.02), -1.46, 0.1},
        {"Vega", 91262, "Lyr", hms(18, 36, 56.336), dms(38, 47, 1.28), 0.03, 0.1},
        {"Polaris", 11767, "UMi", hms(2, 31, 49.09), dms(89, 15, 50.8), 1.98, 0.1},
        {"Altair", 97649, "Aql", hms(19, 50, 47.00), dms(8, 52, 6.0), 0.76, 0.1},
    };
    for(const Known& k : known) {
        SCOPED_TRACE(k.name);
        const StarName* s = star(k.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->hip, k.hip);
        ASSERT_LT(s->row, Nstars);
        EXPECT_LT(separation(star_info[s->row][0], star_info[s->row][1], k.ra, k.de), 2 * ARCSEC);
        ASSERT_LT(s->constellation, Nconstellations);
        EXPECT_STREQ(constellation_names[s->constellation].abbreviation, k.figure);
        EXPECT_NEAR(s->magnitude, k.magnitude, k.magnitudeTolerance);
    }
    // Every named star is a figure star of the figure given, named once, rows in order.
    std::set<unsigned int> hips;
    for(unsigned int i = 0; i < NstarNames; ++i) {
        const StarName& s = star_names[i];
        SCOPED_TRACE(s.name);
        EXPECT_GT(std::strlen(s.name), 1u);
        EXPECT_TRUE(hips.insert(s.hip).second) << "HIP " << s.hip << " named twice";
        ASSERT_LT(s.constellation, Nconstellations);
        const ConstellationName& c = constellation_names[s.constellation];
        EXPECT_GE(s.row, c.firstRow);
        EXPECT_LT(s.row, c.firstRow + c.rows);
        if(i > 0) {
            EXPECT_GT(s.row, star_names[i - 1].row);
        }
        EXPECT_GT(s.magnitude, -1.6f);
        EXPECT_LT(s.magnitude, 7.0f);
    }
    // The western culture names about half of the 692 figure stars.
    EXPECT_GT(NstarNames, 200u);
    EXPECT_LT(NstarNames, 692u);
}

// Row k of the name tables names row k of the position tables: each J-name encodes its place.
TEST(CatalogueNames, EveryPulsarNameMatchesItsPositionRow) {
    struct Table {
        const char* what;
        const PulsarName* names;
        unsigned int nameCount;
        const float (*rows)[2];
        unsigned int rowCount;
    };
    const Table tables[] = {{"radio", pulsar_names, NpulsarNames, pulsar_info, Npulsars},
                            {"gamma-ray", gamma_names, NgammaNames, gamma_info, Ngammas}};
    for(const Table& t : tables) {
        SCOPED_TRACE(t.what);
        ASSERT_EQ(t.nameCount, t.rowCount);
        std::set<std::string> distinct;
        for(unsigned int i = 0; i < t.nameCount; ++i) {
            const PulsarName& p = t.names[i];
            const double off = outsideJNameBox(p.name, t.rows[i][0], t.rows[i][1]);
            ASSERT_GE(off, 0.0) << "row " << i << ": " << p.name << " is no J-name";
            // The catalogue's coarse positions lie up to about a degree from their names' boxes.
            EXPECT_LT(off, 1.0) << "row " << i << ": " << p.name;
            EXPECT_TRUE(distinct.insert(p.name).second) << p.name;
            EXPECT_GE(p.period, 0.0f) << p.name;
            EXPECT_LT(p.period, 100.0f) << p.name;
            EXPECT_GE(p.dispersionMeasure, 0.0f) << p.name;
            EXPECT_LT(p.dispersionMeasure, 3000.0f) << p.name;
        }
    }
}

// Published periods and dispersion measures (ATNF); 0 where the catalogue has none.
TEST(CatalogueNames, KnownPulsarsCarryTheirPeriodsAndDispersionMeasures) {
    struct Known {
        const char* name;
        const char* commonName;
        bool radio, gamma;
        double period, dispersionMeasure;
    };
    const Known known[] = {
        {"J0534+2200", "Crab Pulsar", true, true, 0.0333924, 56.77},
        {"J0835-4510", "Vela Pulsar", true, true, 0.0893284, 67.97},
        {"J1939+2134", "", true, true, 0.0015578065, 71.02},
        {"J1915+1606", "Hulse-Taylor Pulsar", true, false, 0.0590300, 168.77},
        {"J0437-4715", "", true, true, 0.00575745, 2.64},
        // Radio-quiet: pulses seen in gamma rays only, so no dispersion measure.
        {"J0007+7303", "CTA 1", false, true, 0.315873, 0.0},
    };
    for(const Known& k : known) {
        SCOPED_TRACE(k.name);
        const long radio = rowNamed(pulsar_names, NpulsarNames, k.name);
        const long gamma = rowNamed(gamma_names, NgammaNames, k.name);
        EXPECT_EQ(radio >= 0, k.radio);
        EXPECT_EQ(gamma >= 0, k.gamma);
        for(const PulsarName* p :
            {radio >= 0 ? &pulsar_names[radio] : nullptr, gamma >= 0 ? &gamma_names[gamma] : nullptr}) {
            if(p == nullptr) continue;
            EXPECT_STREQ(p->commonName, k.commonName);
            EXPECT_NEAR(p->period, k.period, 1e-6 * k.period);
            // Dispersion measures change from epoch to epoch by a fraction of a percent.
            EXPECT_NEAR(p->dispersionMeasure, k.dispersionMeasure, 0.005 * k.dispersionMeasure);
        }
    }
    // The Crab pulsar's row is at the Crab pulsar.
    const long crab = rowNamed(pulsar_names, NpulsarNames, "J0534+2200");
    ASSERT_GE(crab, 0);
    EXPECT_LT(separation(pulsar_info[crab][0], pulsar_info[crab][1], hms(5, 34, 31.97), dms(22, 0, 52.1)), ARCSEC);
}

// Row k of snr_names names row k of SNR_info: a Green designation is its Galactic place.
TEST(CatalogueNames, EveryRemnantDesignationMatchesItsPositionRow) {
    ASSERT_EQ(NSNRNames, NSNRs);
    double previousLongitude = -1;
    for(unsigned int i = 0; i < NSNRNames; ++i) {
        const RemnantName& r = snr_names[i];
        double l = 0, b = 0, ra = 0, de = 0;
        ASSERT_TRUE(parseDesignation(r.designation, l, b)) << "row " << i << ": " << r.designation;
        orvtest::galacticToEquatorial(l, b, ra, de);
        // Within the rounding of a designation to a tenth of a degree and the generator's 0.2 deg.
        EXPECT_LT(separation(SNR_info[i][0], SNR_info[i][1], ra, de), 0.21) << "row " << i << ": " << r.designation;
        EXPECT_GE(l, previousLongitude) << r.designation << ": rows in Galactic longitude order";
        previousLongitude = l;
    }
    struct Known {
        const char* designation;
        const char* commonName;
        double ra, de;
    };
    const Known known[] = {
        {"G184.6-5.8", "Crab Nebula", hms(5, 34, 31.9), dms(22, 0, 52)},
        {"G111.7-2.1", "Cassiopeia A", hms(23, 23, 24), dms(58, 48, 54)},
        {"G263.9-3.0", "Vela SNR", hms(8, 34, 0), dms(-45, 50, 0)},
        {"G74.0-8.6", "Cygnus Loop", hms(20, 51, 0), dms(30, 40, 0)},
        {"G189.0+3.0", "Jellyfish Nebula", hms(6, 17, 0), dms(22, 34, 0)},
        {"G260.4-3.4", "Puppis A", hms(8, 22, 10), dms(-43, 0, 0)},
    };
    for(const Known& k : known) {
        SCOPED_TRACE(k.designation);
        long row = -1;
        for(unsigned int i = 0; i < NSNRNames; ++i)
            if(std::strcmp(snr_names[i].designation, k.designation) == 0) row = static_cast<long>(i);
        ASSERT_GE(row, 0);
        EXPECT_STREQ(snr_names[row].commonName, k.commonName);
        EXPECT_LT(separation(SNR_info[row][0], SNR_info[row][1], k.ra, k.de), 0.5);
    }
    // NGC 6334 carries a remnant's designation in the nebula catalogue but is an H II region: its
    // name is not a remnant's.
    for(unsigned int i = 0; i < NSNRNames; ++i) EXPECT_STRNE(snr_names[i].commonName, "Cat's Paw Nebula");
}
