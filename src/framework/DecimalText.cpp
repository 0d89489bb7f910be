// Decimal numbers in outside text; see DecimalText.h.
#include "DecimalText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {
// Without the cast, a byte above 127 could be a negative char, which is undefined for isdigit and
// isspace.
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
} // namespace

std::size_t DecimalText::prefixLength(const char* text) {
    const char* p = text;
    while(space(*p)) ++p;
    if(*p == '+' || *p == '-') ++p;
    // Counted on both sides of the point, so "5." and ".5" are numbers while "-" and "." give 0.
    std::size_t digits = 0;
    for(; digit(*p); ++p) ++digits;
    if(*p == '.') ++p;
    for(; digit(*p); ++p) ++digits;
    if(digits == 0) return 0;
    if(*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if(*exponent == '+' || *exponent == '-') ++exponent;
        // An exponent counts only with a digit in it: "2e+5" has length 4, but "2em" ends after
        // the 2.
        if(digit(*exponent)) {
            for(p = exponent; digit(*p); ++p) {
            }
        }
    }
    return static_cast<std::size_t>(p - text);
}

bool DecimalText::parse(const std::string& text, double& value) {
    const std::size_t length = prefixLength(text.c_str());
    if(length == 0) return false;
    // Runs to size(), so a zero byte inside the text is refused too.
    for(std::size_t i = length; i < text.size(); ++i) {
        if(!space(text[i])) return false;
    }
    // The number alone: strtod must not read on into what follows (there is nothing but space).
    const double parsed = std::strtod(text.substr(0, length).c_str(), nullptr);
    // "1e999" overflows to infinity and is refused; `value` stays untouched on every false.
    if(!std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}
