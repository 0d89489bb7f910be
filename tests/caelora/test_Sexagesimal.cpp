// Right ascension and declination as astronomers write them: rounding at the second, the wrap at
// 24 h, the signs of −0°, the poles, values that are no coordinates, and no allocation.
#include "AllocationCounter.h"
#include "Sexagesimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Quiet, so arithmetic on it raises no signal; it compares unequal even to itself, which is why
// the tests check the text it yields and not a number.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Degrees of right ascension of h hours, m minutes and s seconds of time.
double hms(double h, double m, double s) { return (h * 3600 + m * 60 + s) / 240.0; }

// One row of a table: what names the row in a failure message, degrees is the input and text the
// exact result, byte for byte in UTF-8.
struct Case {
    const char* what;
    double degrees;
    const char* text;
};

// A degree is 240 seconds of time, so 144 degrees are 34560 s, or 9h 36m 00s. The rows require
// rounding the total before splitting it, otherwise 59.6 s would read 60s, and wrapping after
// rounding: 359.99999 degrees are 86399.9976 s, which round to 86400, a full day, and so to 0h.
// Negative input wraps upwards: -1 s becomes 86399 s.
TEST(Sexagesimal, RightAscensionInHoursMinutesAndSecondsOfTime) {
    const Case cases[] = {
        {"zero", 0.0, "0h 00m 00s"},
        {"minus zero", -0.0, "0h 00m 00s"},
        {"144 degrees", 144.0, "9h 36m 00s"},
        {"a hundredth of a degree is 2.4 s", 0.01, "0h 00m 02s"},
        {"the Crab pulsar, 5h 34m 31.97s", hms(5, 34, 31.97), "5h 34m 32s"},
        {"1.4 s rounds down", hms(0, 0, 1.4), "0h 00m 01s"},
        {"1.6 s rounds up", hms(0, 0, 1.6), "0h 00m 02s"},
        {"59.6 s carries into the minute", hms(10, 59, 59.6), "11h 00m 00s"},
        {"23h 59m 59.4s stays", hms(23, 59, 59.4), "23h 59m 59s"},
        {"23h 59m 59.99s rounds to 0h, not 24h", hms(23, 59, 59.99), "0h 00m 00s"},
        {"359.99999 degrees rounds to 0h", 359.99999, "0h 00m 00s"},
        {"a whole turn", 360.0, "0h 00m 00s"},
        {"two turns and an hour", 735.0, "1h 00m 00s"},
        {"minus an hour", -15.0, "23h 00m 00s"},
        {"minus a second of time", -1.0 / 240.0, "23h 59m 59s"},
        {"not a number", NaN, "\u2014"},
        {"infinite", INF, "\u2014"},
        {"minus infinite", -INF, "\u2014"},
    };
    for(const Case& c : cases) EXPECT_EQ(Sexagesimal::rightAscension(c.degrees), c.text) << c.what;
}

TEST(Sexagesimal, DeclinationInDegreesMinutesAndSecondsOfArcWithItsSign) {
    const Case cases[] = {
        {"zero", 0.0, "+0\u00b0 00\u2032 00\u2033"},
        {"minus zero reads plus", -0.0, "+0\u00b0 00\u2032 00\u2033"},
        {"60.22 degrees", 60.22, "+60\u00b0 13\u2032 12\u2033"},
        {"a fifth of a degree south", -0.2, "\u22120\u00b0 12\u2032 00\u2033"},
        {"south, but rounding to zero: plus", -0.0001, "+0\u00b0 00\u2032 00\u2033"},
        {"south by a rounded second", -0.0002, "\u22120\u00b0 00\u2032 01\u2033"},
        {"negative", -45.5125, "\u221245\u00b0 30\u2032 45\u2033"},
        {"the Crab pulsar, +22 00 52.1", 22.0 + 52.1 / 3600.0, "+22\u00b0 00\u2032 52\u2033"},
        {"59.5 seconds of arc carry into the degree", 11.0 + 59.0 / 60.0 + 59.5 / 3600.0,
         "+12\u00b0 00\u2032 00\u2033"},
        {"the north pole", 90.0, "+90\u00b0 00\u2032 00\u2033"},
        {"the south pole", -90.0, "\u221290\u00b0 00\u2032 00\u2033"},
        {"rounding up to the pole", 89.99999, "+90\u00b0 00\u2032 00\u2033"},
        {"beyond the pole", 90.001, "\u2014"},
        {"beyond the other pole", -180.0, "\u2014"},
        {"not a number", NaN, "\u2014"},
        {"infinite", INF, "\u2014"},
        {"minus infinite", -INF, "\u2014"},
    };
    for(const Case& c : cases) EXPECT_EQ(Sexagesimal::declination(c.degrees), c.text) << c.what;
}

// Any finite right ascension is a time of day: the huge and the tiny ones too.
TEST(Sexagesimal, ExtremeValuesStillGiveWellFormedTexts) {
    // The largest double times 240 overflows to infinity, so scaling to seconds before reducing to
    // one turn would lose it. At 1e300 neighbouring doubles lie far more than a turn apart, so
    // only the form and the ranges are checked.
    const double values[] = {1e300,
                             -1e300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             1e-300};
    for(double v : values) {
        const std::string ra = Sexagesimal::rightAscension(v);
        // A field that sscanf leaves unread keeps -1, which the range check below refuses.
        int h = -1, m = -1, s = -1;
        ASSERT_EQ(std::sscanf(ra.c_str(), "%dh %2dm %2ds", &h, &m, &s), 3) << v << ": " << ra;
        EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60) << v << ": " << ra;
    }
    EXPECT_EQ(Sexagesimal::declination(std::numeric_limits<double>::denorm_min()), "+0\u00b0 00\u2032 00\u2033");
    EXPECT_EQ(Sexagesimal::declination(-std::numeric_limits<double>::denorm_min()), "+0\u00b0 00\u2032 00\u2033");
}

// The longest texts fit BUFFER_SIZE; a smaller buffer holds what fits, terminated, and the length
// returned is the whole text's; no buffer at all is asked for the length only.
TEST(Sexagesimal, BufferFormsCutShortAndTerminate) {
    char buffer[Sexagesimal::BUFFER_SIZE];
    // Twelve characters but 19 bytes: the minus and the two primes take three bytes each in UTF-8,
    // the degree sign two. Lengths here are bytes.
    const std::string longest = "\u221290\u00b0 00\u2032 00\u2033";
    EXPECT_EQ(Sexagesimal::declination(-90.0, buffer, sizeof buffer), longest.size());
    EXPECT_STREQ(buffer, longest.c_str());
    // Strictly less, because the terminator needs a byte of its own.
    EXPECT_LT(longest.size(), Sexagesimal::BUFFER_SIZE);
    EXPECT_EQ(Sexagesimal::rightAscension(hms(23, 59, 59), buffer, sizeof buffer), 11u);
    EXPECT_STREQ(buffer, "23h 59m 59s");

    // The filler makes a missing terminator or a write past the given size visible.
    std::memset(buffer, 'x', sizeof buffer);
    // Size 5 leaves room for four characters and the terminator, while the result is still the 10
    // of "9h 36m 00s".
    EXPECT_EQ(Sexagesimal::rightAscension(144.0, buffer, 5), 10u);
    EXPECT_STREQ(buffer, "9h 3");
    EXPECT_EQ(buffer[5], 'x') << "nothing written past the size given";
    EXPECT_EQ(Sexagesimal::declination(60.22, nullptr, 0), std::string("+60\u00b0 13\u2032 12\u2033").size());
    buffer[0] = 'x';
    // With size 1 only the terminator fits, yet the dash's three bytes are reported.
    EXPECT_EQ(Sexagesimal::rightAscension(NaN, buffer, 1), std::strlen("\u2014"));
    EXPECT_EQ(buffer[0], '\0');
}

TEST(Sexagesimal, TheBufferFormsAllocateNothing) {
    char buffer[Sexagesimal::BUFFER_SIZE];
    std::size_t total = 0;
    const long before = g_allocations.load();
    // The steps cover right ascensions from -740 to 740 degrees, beyond two turns either way, and
    // declinations from about pole to pole. No expectation stands inside the counted stretch,
    // since the test framework may allocate too.
    for(int i = -2000; i <= 2000; ++i) {
        total += Sexagesimal::rightAscension(i * 0.37, buffer, sizeof buffer);
        total += Sexagesimal::declination(i * 0.045, buffer, sizeof buffer);
    }
    // The dash for a value that is no coordinate is counted as well.
    total += Sexagesimal::declination(NaN, buffer, sizeof buffer);
    EXPECT_EQ(g_allocations.load(), before);
    EXPECT_GT(total, 0u);
}

} // namespace
