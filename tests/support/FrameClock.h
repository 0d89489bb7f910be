// What the preloaded swap counter (frame_counter.c) notes beside the frame count: the frames no
// render timer event led to, when the render timer was added, when the first frame came.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace orvtest {

struct FrameClock {
    std::uint64_t frames = 0;
    std::uint64_t unpaced = 0;         // frames drawn not on a render timer event
    std::uint64_t timerAddedNs = 0;    // CLOCK_MONOTONIC, 0 until the first timer is added
    std::uint64_t firstFrameNs = 0;    // CLOCK_MONOTONIC, 0 until the first frame
    std::uint64_t timerIntervalMs = 0; // the first timer's interval
};

// The counter file of a RunningProgram in `slotDir`.
inline FrameClock readFrameClock(const std::string& slotDir) {
    FrameClock clock;
    const int file = ::open((slotDir + "/frames.count").c_str(), O_RDONLY | O_CLOEXEC);
    if(file < 0) return clock;
    std::uint64_t values[5] = {0, 0, 0, 0, 0};
    const ssize_t got = ::pread(file, values, sizeof values, 0);
    ::close(file);
    if(got >= 16) {
        clock.frames = values[0];
        clock.unpaced = values[1];
    }
    if(got >= static_cast<ssize_t>(sizeof values)) {
        clock.timerAddedNs = values[2];
        clock.firstFrameNs = values[3];
        clock.timerIntervalMs = values[4];
    }
    return clock;
}

} // namespace orvtest
