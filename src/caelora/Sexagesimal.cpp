// Sexagesimal sky coordinates; see Sexagesimal.h.
#include "Sexagesimal.h"

#include <cmath>
#include <cstring>

namespace {

const long long SECONDS_PER_DAY = 24 * 3600;
// Seconds of time per degree of right ascension (24 h = 360°).
const double TIME_SECONDS_PER_DEGREE = 240.0;
const double ARC_SECONDS_PER_DEGREE = 3600.0;
const char* const MINUS = "\u2212";
const char* const DEGREE = "\u00b0";
const char* const MINUTE_OF_ARC = "\u2032";
const char* const SECOND_OF_ARC = "\u2033";

// Appends to a fixed buffer, counting what would not fit.
class Writer {
public:
    Writer(char* buffer, std::size_t size) : m_buffer(buffer), m_size(size) {}
    // Termination waits until the text is complete. It lands after the last character, or in the
    // final byte when the text was cut; a size of 0 writes nothing.
    ~Writer() {
        if(m_size > 0) m_buffer[m_length < m_size ? m_length : m_size - 1] = '\0';
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void text(const char* s) {
        for(; *s != '\0'; ++s) put(*s);
    }
    // `value` (0 or more) in decimal, at least `digits` digits.
    void number(long long value, int digits) {
        char reversed[24];
        int count = 0;
        // A do loop, so that 0 still yields one digit. Digits come out lowest first, are padded
        // with zeros and then emitted backwards: 6 with two digits gives "06".
        do {
            reversed[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while(value > 0 && count < 20);
        while(count < digits) reversed[count++] = '0';
        while(count > 0) put(reversed[--count]);
    }
    std::size_t length() const { return m_length; }

private:
    void put(char c) {
        // Keeps one byte free for the terminator. The length grows even when nothing is stored, so
        // callers can tell that the text was cut.
        if(m_length + 1 < m_size) m_buffer[m_length] = c;
        ++m_length;
    }

    char* m_buffer;
    std::size_t m_size;
    std::size_t m_length = 0;
};

std::size_t noValue(char* buffer, std::size_t size) {
    Writer out(buffer, size);
    out.text(Sexagesimal::NO_VALUE);
    return out.length();
}

// The parameter's type picks the buffer overload of the two functions of the same name.
template <std::size_t (*Format)(double, char*, std::size_t)> std::string toString(double degrees) {
    char buffer[Sexagesimal::BUFFER_SIZE];
    const std::size_t length = Format(degrees, buffer, sizeof buffer);
    // The reported length may exceed what the buffer holds, so it is capped at the characters
    // really stored.
    return std::string(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

} // namespace

const char* const Sexagesimal::NO_VALUE = "\u2014";

std::size_t Sexagesimal::rightAscension(double degrees, char* buffer, std::size_t size) {
    if(!std::isfinite(degrees)) return noValue(buffer, size);
    // Reduced first, so that the product below stays small for any finite input.
    double turn = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its argument: −90° becomes 270°, which is 18h.
    if(turn < 0.0) turn += 360.0;
    // The remainder is taken after rounding. 359.999° gives 86399.76, which rounds to 86400 and
    // wraps to 0h; 144° gives 34560 s, or 9h 36m 00s.
    const long long seconds = std::llround(turn * TIME_SECONDS_PER_DEGREE) % SECONDS_PER_DAY;
    Writer out(buffer, size);
    out.number(seconds / 3600, 1);
    out.text("h ");
    out.number(seconds / 60 % 60, 2);
    out.text("m ");
    out.number(seconds % 60, 2);
    out.text("s");
    return out.length();
}

std::size_t Sexagesimal::declination(double degrees, char* buffer, std::size_t size) {
    if(!std::isfinite(degrees) || std::fabs(degrees) > 90.0) return noValue(buffer, size);
    // Rounding the total once, before splitting it, means that no field can show 60. 60.22° is
    // 216792 seconds, which splits into 60, 13 and 12.
    const long long seconds = std::llround(std::fabs(degrees) * ARC_SECONDS_PER_DEGREE);
    Writer out(buffer, size);
    // The rounded value decides the sign: −0.0001° is 0.36 seconds, rounds to 0 and gets a plus.
    out.text(degrees < 0.0 && seconds > 0 ? MINUS : "+");
    out.number(seconds / 3600, 1);
    out.text(DEGREE);
    out.text(" ");
    out.number(seconds / 60 % 60, 2);
    out.text(MINUTE_OF_ARC);
    out.text(" ");
    out.number(seconds % 60, 2);
    out.text(SECOND_OF_ARC);
    return out.length();
}

std::string Sexagesimal::rightAscension(double degrees) { return toString<&Sexagesimal::rightAscension>(degrees); }

std::string Sexagesimal::declination(double degrees) { return toString<&Sexagesimal::declination>(degrees); }
