// A small science application of the gravitational-wave search, built against BOINC's API so that
// the real BOINC client can run it as a task: it starts with boinc_init, makes the "OrvantaHS"
// graphics segment, publishes the search status there and its fraction done to the client once
// a second, and finishes with boinc_finish(0) after its run time or when its stop file appears
// in the working directory (the slot).
//
//   orv_science_app [--seconds S] [--stop-file NAME] [--sweep-seconds X]
//
// Defaults: 600 s, "orvanta_finish", a sweep of the sky in 120 s.
#include "GravityStatus.h"

#include <boinc_api.h>
#include <graphics2.h>
#include <util.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const int SEGMENT_SIZE = 4096;

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

double positive(const char* option, const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if(end == text || *end != '\0' || !(value > 0) || value > 1e9) {
        std::fprintf(stderr, "orv_science_app: %s needs a positive number, not \"%s\"\n", option, text);
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 600, sweepSeconds = 120;
    std::string stopFile = "orvanta_finish";
    for(int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if(std::strcmp(argv[i], "--seconds") == 0 && hasValue)
            seconds = positive(argv[i], argv[i + 1]), ++i;
        else if(std::strcmp(argv[i], "--sweep-seconds") == 0 && hasValue)
            sweepSeconds = positive(argv[i], argv[i + 1]), ++i;
        else if(std::strcmp(argv[i], "--stop-file") == 0 && hasValue)
            stopFile = argv[++i];
        else {
            std::fprintf(stderr, "usage: orv_science_app [--seconds S] [--stop-file NAME] [--sweep-seconds X]\n");
            return 2;
        }
    }

    const int started = boinc_init();
    if(started != 0) {
        std::fprintf(stderr, "orv_science_app: boinc_init failed (%d)\n", started);
        return boinc_finish(started);
    }
    // Named after the slot number in the init data the client wrote, which boinc_init has read.
    char* segment = static_cast<char*>(boinc_graphics_make_shmem(orvstatus::GRAVITY_SEGMENT, SEGMENT_SIZE));
    if(segment == nullptr) {
        std::fprintf(stderr, "orv_science_app: boinc_graphics_make_shmem(%s) failed\n", orvstatus::GRAVITY_SEGMENT);
        return boinc_finish(1);
    }
    std::fprintf(stderr, "orv_science_app: running for %g s or until \"%s\" exists\n", seconds, stopFile.c_str());

    const double start = now();
    for(double next = start;; next += 1.0) {
        const double elapsed = now() - start;
        const double fractionDone = std::min(1.0, elapsed / seconds);
        double rightAscension = 0, declination = 0, cpuTime = 0;
        orvstatus::sweepPosition(elapsed, sweepSeconds, rightAscension, declination);
        boinc_wu_cpu_time(cpuTime);
        const std::string status = orvstatus::gravityStatus(rightAscension, declination, fractionDone, cpuTime);
        const size_t length = std::min(status.size(), static_cast<size_t>(SEGMENT_SIZE - 1));
        std::memcpy(segment, status.data(), length);
        segment[length] = '\0';
        boinc_fraction_done(fractionDone);
        if(elapsed >= seconds || exists(stopFile)) break;
        const double left = next + 1.0 - now();
        if(left > 0) boinc_sleep(left);
    }
    std::fprintf(stderr, "orv_science_app: done\n");
    return boinc_finish(0);
}
