// Keeps a message that comes back at every update from filling the disk: the first of a run of
// identical messages is written, the rest are counted and written as one line,
// "<message> … repeated N times in the last M s", at most once per interval.
#pragma once

#include <string>
#include <vector>

class RepeatLimiter {
public:
    // Seconds between two summary lines of one message.
    static constexpr double DEFAULT_INTERVAL_SECONDS = 60.0;
    // The interval from ORV_LOG_REPEAT_SECONDS when that holds a positive number (documented
    // for tests that cannot wait a minute), the default otherwise.
    static double intervalFromEnvironment();

    explicit RepeatLimiter(double intervalSeconds = intervalFromEnvironment());

    // The lines to write now for `message` seen at `now` (seconds, any steady clock): the
    // message itself when it differs from the last one (after the last one's pending count),
    // a summary when the interval has passed, nothing otherwise.
    std::vector<std::string> pass(const std::string& message, double now);
    // The same on the steady clock.
    std::vector<std::string> pass(const std::string& message);
    // The pending count of the last message, when there is one, and forgets it: for when the
    // fault is over.
    std::vector<std::string> settle(double now);
    std::vector<std::string> settle();

    static double steadySeconds();

private:
    std::string summary(double now) const;

    double m_Interval;
    std::string m_Last;
    double m_Since;
    unsigned long m_Repeats;
};
