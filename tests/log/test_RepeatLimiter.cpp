// The repeat limiter on a clock of the test's own: the first message, then silence, then one
// count line per interval, the count of a run that stops, and the environment override.
#include "RepeatLimiter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

TEST(RepeatLimiter, FirstLineThenOneCountPerInterval) {
    RepeatLimiter limiter(60.0);
    EXPECT_EQ(limiter.pass("bad", 1000.0), Lines{"bad"});
    // A minute of one message a second: one line in all, then the count.
    std::size_t written = 0;
    for(int second = 1; second < 60; ++second) written += limiter.pass("bad", 1000.0 + second).size();
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(limiter.pass("bad", 1060.0), Lines{"bad \u2026 repeated 60 times in the last 60 s"});
    EXPECT_EQ(limiter.pass("bad", 1061.0), Lines{});
    // A day at one a second writes a line a minute.
    std::size_t day = 0;
    for(int second = 62; second <= 86400; ++second) day += limiter.pass("bad", 1000.0 + second).size();
    EXPECT_LE(day, 1441u);
    EXPECT_GE(day, 1439u);
}

TEST(RepeatLimiter, AnotherMessageOrTheEndOfTheFaultWritesThePendingCount) {
    RepeatLimiter limiter(60.0);
    limiter.pass("bad", 0.0);
    limiter.pass("bad", 1.0);
    limiter.pass("bad", 2.0);
    EXPECT_EQ(limiter.pass("worse", 3.0), (Lines{"bad \u2026 repeated 2 times in the last 3 s", "worse"}));
    EXPECT_EQ(limiter.settle(4.0), Lines{});
    EXPECT_EQ(limiter.pass("worse", 5.0), Lines{"worse"}) << "a settled message is news again";
    limiter.pass("worse", 6.0);
    EXPECT_EQ(limiter.settle(9.0), Lines{"worse \u2026 repeated 1 times in the last 4 s"});
}

TEST(RepeatLimiter, IntervalFromTheEnvironment) {
    struct Case {
        const char* value;
        double interval;
    };
    const Case cases[] = {{nullptr, 60.0}, {"2.5", 2.5}, {"0", 60.0}, {"-3", 60.0}, {"soon", 60.0}, {"inf", 60.0}};
    for(const Case& c : cases) {
        if(c.value == nullptr) {
            unsetenv("ORV_LOG_REPEAT_SECONDS");
        } else {
            setenv("ORV_LOG_REPEAT_SECONDS", c.value, 1);
        }
        EXPECT_EQ(RepeatLimiter::intervalFromEnvironment(), c.interval) << (c.value ? c.value : "unset");
    }
    unsetenv("ORV_LOG_REPEAT_SECONDS");
}
