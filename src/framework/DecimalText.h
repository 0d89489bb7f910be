// Decimal numbers in outside text, read the same way everywhere: an optional sign, digits with
// an optional fraction and an optional decimal exponent. No hexadecimal ("0x1p+5"), no "nan"
// or "inf", whatever the C library's own reader would take.
#pragma once

#include <cstddef>
#include <string>

class DecimalText {
public:
    // The length of the decimal number at the start of `text` after white space (the white
    // space counted in), 0 when there is none.
    static std::size_t prefixLength(const char* text);
    // `text` as a finite decimal number, white space around it allowed and nothing else.
    static bool parse(const std::string& text, double& value);
};
