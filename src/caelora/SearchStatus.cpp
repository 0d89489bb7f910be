// The science application's status as the scene knows it; see SearchStatus.h.
#include "SearchStatus.h"

#include "ErrorHandler.h"

#include <cmath>
#include <sstream>
#include <vector>

bool SearchStatus::inRange(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

bool SearchStatus::searchValuesPlausible(double rightAscension, double declination, double fraction,
                                         double cpuSeconds) {
    return inRange(rightAscension, -SKY_ANGLE_LIMIT, SKY_ANGLE_LIMIT) &&
           inRange(declination, -DECLINATION_LIMIT, DECLINATION_LIMIT) && inRange(fraction, 0.0, FRACTION_LIMIT) &&
           inRange(cpuSeconds, 0.0, CPU_SECONDS_LIMIT);
}

bool SearchStatus::note(const std::string& text, double now, const char* logSource, bool decoded, bool plausible) {
    std::vector<std::string> reports;
    // A repeat of the text rejected last enters neither branch, so reading it again adds nothing
    // to the run of reports and does not settle it either.
    if(!plausible && text != m_rejectedText) {
        m_rejectedText = text;
        reports = m_implausibleReports.pass(std::string(logSource) +
                                                "::refreshBOINCInformation() : implausible search status ignored "
                                                "(a value is not a number or out of range); the last good values stay",
                                            now);
    } else if(plausible) {
        reports = m_implausibleReports.settle(now);
    }
    for(const std::string& report : reports) ErrorHandler::record(report, ErrorHandler::WARN);
    const StatusState before = m_state;
    // The first good status is taken whatever its text; after that only a changed text renews the
    // time, so an unchanged or implausible one lets the status age. At exactly 10 seconds it is
    // still current, beyond that stale.
    if(decoded && plausible && (m_state == STATUS_WAITING || text != m_lastText)) {
        m_lastText = text;
        m_lastTime = now;
        m_state = STATUS_CURRENT;
    } else if(m_state != STATUS_WAITING && now - m_lastTime > STATUS_STALE_SECONDS) {
        m_state = STATUS_STALE;
    }

    // Rebuilt at every call while stale, so the age shown keeps growing although the state, and
    // with it the return value, no longer changes.
    if(m_state == STATUS_STALE) {
        const long seconds = static_cast<long>(now - m_lastTime);
        std::ostringstream line;
        line << "No status for ";
        // Whole units, rounded down, each kept until two of the next: 119 gives 119 s, 120 gives 2
        // min, 7199 gives 119 min and 7200 gives 2 h.
        if(seconds < 120) {
            line << seconds << " s";
        } else if(seconds < 120 * 60) {
            line << seconds / 60 << " min";
        } else {
            line << seconds / 3600 << " h";
        }
        m_line = line.str();
    } else if(m_state == STATUS_CURRENT) {
        m_line.clear();
    }
    return m_state != before;
}

bool SearchStatus::updatePosition(double rightAscension, double declination) {
    // Compared exactly, so even the smallest difference counts as a move.
    if(rightAscension == m_rightAscension && declination == m_declination) return false;
    m_rightAscension = rightAscension;
    m_declination = declination;
    return true;
}
