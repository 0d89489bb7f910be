// The head-up display's texts: a credit or a CPU time checked before it is shown (a value that
// cannot be true stands as "—", said once in the log), and any line fitted to its column's
// width in pixels, cut with an ellipsis. No GL call; fitting needs the line's font.
#pragma once

#include "TextRenderer.h"

#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <string>

class HUDText {
public:
    // The largest credit believed; no volunteer or host comes near it.
    static constexpr double CREDIT_LIMIT = 1e15;
    // The longest CPU time believed for one task: 100 years, in seconds.
    static constexpr double CPU_SECONDS_LIMIT = 100.0 * 365.25 * 86400.0;
    // What stands for a value that is not believed, and what ends a line that was cut.
    static const char* const NO_VALUE;
    static const char* const ELLIPSIS;

    // `label` and the credit with two decimals, or `label` and NO_VALUE when `value` is not a
    // finite number from 0 to CREDIT_LIMIT (one WARN line per such value of that label).
    std::string creditLine(const std::string& label, double value);
    // `label` and the CPU time as in cpuTimeText, or `label` and NO_VALUE when `seconds` is not
    // a finite number from 0 to CPU_SECONDS_LIMIT (said as for a credit).
    std::string cpuTimeLine(const std::string& label, double seconds);
    // `label` followed by the CPU time as hours:minutes:seconds, each at least two digits.
    static std::string cpuTimeText(const std::string& label, double totalSeconds);

    // The width in pixels of a text as it would be drawn.
    using Measure = std::function<int(const std::string&)>;
    // `text` when it is at most `width` pixels wide, else its longest start (whole UTF-8
    // characters) that fits with ELLIPSIS after it; "" when not even the ellipsis fits.
    static std::string fit(const std::string& text, int width, const Measure& measure);
    // The same, measured in `font` (a text the font cannot measure counts as too wide).
    static std::string fit(const std::string& text, int width, TTF_Font* font);
    // The same, measured in the runs and fonts that `fonts` draws the text with.
    static std::string fit(const std::string& text, int width, TextRenderer& fonts);

private:
    // `line` when `valid`; else `label` and NO_VALUE, with the WARN line (about `what`) when
    // `value` is a new one for `label`.
    std::string checked(const std::string& label, bool valid, const std::string& line, double value, const char* what);

    // The last value of each label that was said to be implausible.
    std::map<std::string, std::string> m_Reported;
};
