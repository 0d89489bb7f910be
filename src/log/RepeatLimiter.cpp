/*
 * Turns a stream of messages into the lines worth writing and returns them, leaving the writing to
 * the caller. pass() compares each text with the last one and either opens a new run or counts a
 * repeat, while settle() closes the run. Times given by the caller and the steady clock's must
 * share one scale, since both are subtracted from the same start.
 */
#include "RepeatLimiter.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

double RepeatLimiter::intervalFromEnvironment() {
    const char* text = std::getenv("ORV_LOG_REPEAT_SECONDS");
    if(text == nullptr) return DEFAULT_INTERVAL_SECONDS;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if(end == text || !std::isfinite(seconds) || seconds <= 0.0) return DEFAULT_INTERVAL_SECONDS;
    return seconds;
}

RepeatLimiter::RepeatLimiter(double intervalSeconds) : m_Interval(intervalSeconds), m_Since(0.0), m_Repeats(0) {}

double RepeatLimiter::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string RepeatLimiter::summary(double now) const {
    return m_Last + " \u2026 repeated " + std::to_string(m_Repeats) + " times in the last " +
           std::to_string(static_cast<long long>(std::llround(now - m_Since))) + " s";
}

std::vector<std::string> RepeatLimiter::pass(const std::string& message, double now) {
    std::vector<std::string> lines;
    // An empty m_Last means that no run is open, so an empty message is returned each time, never
    // counted.
    if(message != m_Last || m_Last.empty()) {
        lines = settle(now);
        m_Last = message;
        m_Since = now;
        lines.push_back(message);
        return lines;
    }
    ++m_Repeats;
    // Checked only when a repeat arrives: with an interval of 60 and a start at 10, the first
    // repeat at 70 or later brings the summary.
    if(now - m_Since >= m_Interval) {
        lines.push_back(summary(now));
        m_Since = now;
        m_Repeats = 0;
    }
    return lines;
}

std::vector<std::string> RepeatLimiter::pass(const std::string& message) { return pass(message, steadySeconds()); }

std::vector<std::string> RepeatLimiter::settle(double now) {
    std::vector<std::string> lines;
    if(m_Repeats > 0) lines.push_back(summary(now));
    m_Last.clear();
    m_Repeats = 0;
    return lines;
}

std::vector<std::string> RepeatLimiter::settle() { return settle(steadySeconds()); }
