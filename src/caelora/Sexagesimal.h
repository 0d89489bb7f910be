// Sky coordinates as astronomers write them: right ascension in hours, minutes and seconds of
// time ("9h 36m 00s"), declination in degrees, minutes and seconds of arc ("+60° 13′ 12″", the
// sign always written, a minus as U+2212). Whole seconds: finer than the status's two decimals of
// a degree (0.01° is 2.4 s of right ascension and 36″ of declination). No allocation in the
// buffer forms; no GL call.
#pragma once

#include <cstddef>
#include <string>

class Sexagesimal {
public:
    // Room for the longest text either writes ("−90° 00′ 00″" is 19 bytes of UTF-8) and its NUL.
    static constexpr std::size_t BUFFER_SIZE = 24;
    // What stands for a value that is not a number, infinite, or (declination) beyond a pole.
    static const char* const NO_VALUE;

    // `degrees` (any finite value: taken modulo 360°) as "9h 36m 00s", rounded to the second of
    // time, so that 23h 59m 59.5s and above reads "0h 00m 00s".
    static std::string rightAscension(double degrees);
    // `degrees` in [−90°, 90°] as "+60° 13′ 12″", rounded to the second of arc; the sign is that of
    // the rounded value ("+0° 00′ 00″" for −0.0, "−0° 12′ 00″" for −0.2°).
    static std::string declination(double degrees);

    // The same into `buffer` of `size` bytes (BUFFER_SIZE is always enough), NUL-terminated and
    // cut short if it must; returns the length of the whole text. Allocates nothing.
    static std::size_t rightAscension(double degrees, char* buffer, std::size_t size);
    static std::size_t declination(double degrees, char* buffer, std::size_t size);
};
