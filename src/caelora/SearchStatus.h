// What the scene knows of the science application's status: nothing yet, a status that keeps
// changing, or one unchanged for longer than STATUS_STALE_SECONDS; the one line the search
// panels show in place of their numbers while it is not current; whether a status's values are
// plausible (implausible ones reported once per text, a run of them counted); and the search's
// sky position. No GL call.
#pragma once

#include "RepeatLimiter.h"

#include <string>

class SearchStatus {
public:
    enum StatusState { STATUS_WAITING, STATUS_CURRENT, STATUS_STALE };

    // A status unchanged for longer than this many seconds (a few update periods) is stale.
    static constexpr double STATUS_STALE_SECONDS = 10.0;
    // What a status may hold to be shown: angles in degrees (a right ascension may come
    // unreduced), a fraction done with room for rounding, the CPU seconds of a task (30 years).
    static constexpr double SKY_ANGLE_LIMIT = 720.0;
    static constexpr double DECLINATION_LIMIT = 90.001;
    static constexpr double FRACTION_LIMIT = 1.001;
    static constexpr double CPU_SECONDS_LIMIT = 1e9;
    // The state line before any status came.
    static constexpr const char* WAITING_LINE = "Waiting for the science application\u2026";

    // True when `value` is a finite number within [low, high].
    static bool inRange(double value, double low, double high);
    // The values both search scenes show, in range: degrees (from the science application's
    // radians), a fraction, seconds of one task.
    static bool searchValuesPlausible(double rightAscension, double declination, double fraction, double cpuSeconds);

    // Takes note of the status `text` read at `now` (`decoded`: it matched the format;
    // `plausible`: the decoder's values are finite and in range) and rebuilds the state line; an
    // implausible text is reported once (lines of `logSource`'s refresh). True when the state changed.
    bool note(const std::string& text, double now, const char* logSource, bool decoded, bool plausible);
    StatusState state() const { return m_state; }
    // Empty while the status is current.
    const std::string& line() const { return m_line; }

    // A new sky position (degrees); true when it changed.
    bool updatePosition(double rightAscension, double declination);
    // Negative before the first status.
    double rightAscension() const { return m_rightAscension; }
    double declination() const { return m_declination; }
    // The fraction of the task done (0 to 1) with the last plausible status; negative before it.
    void setProgress(double fraction) { m_progress = fraction; }
    double progress() const { return m_progress; }

private:
    StatusState m_state = STATUS_WAITING;
    std::string m_line = WAITING_LINE;
    // The status text last taken as new and when, and the last one reported as implausible.
    std::string m_lastText;
    double m_lastTime = 0;
    std::string m_rejectedText;
    // A new implausible text at every update (a value that keeps changing) is counted, not
    // written each time.
    RepeatLimiter m_implausibleReports;
    // No position yet: the first status counts as a change.
    double m_rightAscension = -1.0;
    double m_declination = -1.0;
    double m_progress = -1.0;
};
