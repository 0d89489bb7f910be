// The head-up display's texts; see HUDText.h.
#include "HUDText.h"

#include "ErrorHandler.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <vector>

const char* const HUDText::NO_VALUE = "\u2014";
const char* const HUDText::ELLIPSIS = "\u2026";

namespace {
bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }
} // namespace

std::string HUDText::checked(const std::string& label, bool valid, const std::string& line, double value,
                             const char* what) {
    if(valid) {
        m_Reported.erase(label);
        return line;
    }
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", value);
    auto reported = m_Reported.find(label);
    if(reported == m_Reported.end() || reported->second != shown) {
        m_Reported[label] = shown;
        ErrorHandler::record("HUDText::" + std::string(what) + "() : " + label + shown +
                                 " is not believable; shown as " + NO_VALUE,
                             ErrorHandler::WARN);
    }
    return label + NO_VALUE;
}

std::string HUDText::creditLine(const std::string& label, double value) {
    const bool valid = within(value, 0.0, CREDIT_LIMIT);
    std::ostringstream line;
    if(valid) line << std::fixed << std::setprecision(2) << label << value;
    return checked(label, valid, line.str(), value, "creditLine");
}

std::string HUDText::cpuTimeLine(const std::string& label, double seconds) {
    const bool valid = within(seconds, 0.0, CPU_SECONDS_LIMIT);
    return checked(label, valid, valid ? cpuTimeText(label, seconds) : std::string(), seconds, "cpuTimeLine");
}

std::string HUDText::cpuTimeText(const std::string& label, double totalSeconds) {
    // A CPU time that is not a number, infinite or negative is no time: shown as none. Hours
    // that an int cannot hold stop at its largest value (the conversion would be undefined).
    if(!std::isfinite(totalSeconds) || totalSeconds < 0.0) totalSeconds = 0.0;
    const double wholeHours = std::floor(totalSeconds / 3600.0);
    const int hours = wholeHours >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(wholeHours);
    // Truncated parts with floating-point remainders; the hours widen beyond two digits.
    const int minutes = static_cast<int>(std::fmod(totalSeconds, 3600.0) / 60.0);
    const int seconds = static_cast<int>(std::fmod(totalSeconds, 60.0));
    std::ostringstream line;
    line << std::setfill('0') << std::right << label << std::setw(2) << hours << ":" << std::setw(2) << minutes << ":"
         << std::setw(2) << seconds;
    return line.str();
}

std::string HUDText::fit(const std::string& text, int width, const Measure& measure) {
    if(measure(text) <= width) return text;
    // The places where a whole UTF-8 character ends, shortest start first.
    std::vector<std::size_t> ends;
    for(std::size_t at = 1; at < text.size(); ++at) {
        if((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) ends.push_back(at);
    }
    // The longest start that fits with the ellipsis: widths grow with the start.
    std::string best = measure(ELLIPSIS) <= width ? ELLIPSIS : "";
    std::size_t low = 0, high = ends.size();
    while(low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::string candidate = text.substr(0, ends[middle]) + ELLIPSIS;
        if(measure(candidate) <= width) {
            best = candidate;
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return best;
}

std::string HUDText::fit(const std::string& text, int width, TTF_Font* font) {
    if(font == nullptr) return text;
    return fit(text, width, [font](const std::string& candidate) {
        int w = 0, h = 0;
        return TTF_SizeUTF8(font, candidate.c_str(), &w, &h) == 0 ? w : INT_MAX;
    });
}

std::string HUDText::fit(const std::string& text, int width, TextRenderer& fonts) {
    if(fonts.mainFont() == nullptr) return text;
    return fit(text, width, [&fonts](const std::string& candidate) { return fonts.measure(candidate); });
}
