// Soak: the real program in a simulator slot on a private X server for a bounded time while the
// simulator rewrites the status segment at 100 Hz and faults come in turn (unterminated full
// segment, cut-off text, random bytes, the radio search's document, empty, elements out of
// order), the init data changes its credits, turns to garbage now and then or disappears, and
// the window is resized. The program must keep rendering, report every incompatible status,
// keep its resident memory flat after the warm-up and end with exit code 0 on Escape.
//
// ORV_SOAK_SECONDS sets the length (default 120, the CI form; at least four rounds of 24 s).
// The long form, half an hour, needs no ctest (CTest's limit is 300 s):
//   ORV_SOAK_SECONDS=1800 build/tests/program_test_soak
#include "RadioStatus.h"
#include "RunningProgram.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using orvtest::countLines;
using orvtest::monotonicSeconds;
using orvtest::RunningProgram;
using orvtest::RunningSimulator;
using orvtest::ScratchDir;
using orvtest::sleepSeconds;

namespace {

const char* const kIncompatible = "Incompatible shared memory data encountered!";
// Processor time of the program within which a phase must have done its work.
const double kPhaseCpu = 60.0;

// What happens to the init data file while a phase runs.
enum class InitData { Simulator, Garbage, Binary, Removed, Kept };

struct Phase {
    const char* name;
    std::vector<std::string> simulator; // options after --slot-dir
    InitData initData;
    bool rejected; // the status must be reported as incompatible
};

// A radio pulsar search status: well-formed, but not the gravitational-wave pattern.
std::string radioDocument() {
    orvstatus::RadioValues values;
    values.rightAscension = 1.5;
    values.declination = 0.3;
    values.dispersion = 120.5;
    values.orbitalRadius = 0.7;
    values.orbitalPeriod = 3600;
    values.orbitalPhase = 1.2;
    for(std::size_t bin = 0; bin < orvstatus::radio::POWER_SPECTRUM_BINS; ++bin)
        values.spectrum[bin] = static_cast<unsigned char>(0x11 * (bin % 16));
    values.fractionDone = 0.25;
    values.cpuTime = 100;
    return orvstatus::radioStatus(values);
}

std::vector<Phase> phases(const ScratchDir& files) {
    const std::vector<std::string> fast{"--rate", "100"};
    auto with = [&](std::vector<std::string> options) {
        options.insert(options.begin(), fast.begin(), fast.end());
        return options;
    };
    return {
        {"good status, credit rising at every update", with({"--credit-step", "0.5"}), InitData::Simulator, false},
        {"unterminated full segment", with({"--fault", "unterminated", "--no-init-data"}), InitData::Garbage, false},
        {"cut-off text", with({"--fault", "truncated", "--no-init-data"}), InitData::Removed, true},
        {"good status, fresh init data", with({"--credit-step", "2"}), InitData::Simulator, false},
        {"random bytes", with({"--fault", "random", "--seed", "7", "--no-init-data"}), InitData::Binary, true},
        {"the radio search's document", with({"--status-file", files.file("radio.txt"), "--no-init-data"}),
         InitData::Kept, true},
        {"empty status", with({"--status-file", files.file("empty.txt"), "--credit-step", "0.25"}), InitData::Simulator,
         false},
        {"elements out of order", with({"--fault", "incompatible", "--no-init-data"}), InitData::Removed, true},
    };
}

void changeInitData(const ScratchDir& slot, InitData what, std::mt19937& random) {
    const std::string path = slot.file("init_data.xml");
    switch(what) {
    case InitData::Garbage: orvtest::writeFile(path, "<app_init_data>\n<user_name>Half a rec"); break;
    case InitData::Binary: {
        std::string bytes(2048, '\0');
        std::uniform_int_distribution<int> byte(0, 255);
        for(char& c : bytes) c = static_cast<char>(byte(random));
        orvtest::writeFile(path, bytes);
        break;
    }
    case InitData::Removed: std::remove(path.c_str()); break;
    default: break;
    }
}

double soakSeconds() {
    const char* text = std::getenv("ORV_SOAK_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 120.0;
    return std::max(seconds, 60.0);
}

struct Sample {
    double time;
    unsigned long long frames;
    long residentKiB;
};

} // namespace

TEST(Soak, FaultyPublisherChangingInitDataAndResizes) {
    orvtest::PrivateDisplay display;
    ScratchDir slot;
    orvtest::writeFile(slot.file("radio.txt"), radioDocument());
    orvtest::writeFile(slot.file("empty.txt"), "");

    const std::vector<Phase> plan = phases(slot);
    const double phaseSeconds = 3.0;
    // Whole rounds only, so that memory is compared at the same point of each round (after the
    // last phase, at the same window size); the first round is the warm-up.
    const std::size_t rounds =
        std::max<std::size_t>(4, static_cast<std::size_t>(soakSeconds() / (phaseSeconds * plan.size()) + 0.5));
    // Sizes set at the start of the phase of the same index (0: unchanged).
    const std::vector<std::pair<int, int>> sizes{{0, 0},      {800, 600}, {0, 0},     {1, 1},
                                                 {1024, 768}, {0, 0},     {640, 480}, {1024, 768}};

    auto simulator = std::make_unique<RunningSimulator>(slot.path(), plan[0].simulator);
    ASSERT_TRUE(simulator->ready()) << simulator->err();
    RunningProgram program(slot.path());
    ASSERT_NE(program.window(60.0), 0ul) << program.err();
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();

    std::mt19937 random(11);
    std::vector<Sample> samples;
    const double start = monotonicSeconds();
    // Resizes come in the first half of the rounds only: each rebuilds the scene, which takes and
    // gives back tens of megabytes (textures, the renderer's buffers) and leaves the allocator's
    // resident size wandering by as much. Memory is judged in the second half, where the faults
    // and the init data changes go on without resizes: the median resident size of its first
    // round against that of the last one. (Leaks at a resize are the sanitizer and valgrind
    // runs' business: they report every lost block.)
    const std::size_t resizeRounds = std::max<std::size_t>(1, rounds / 2);
    std::vector<long> roundMedianKiB;
    std::vector<long> roundKiB;
    std::size_t round = 0;
    std::size_t resizes = 0;
    std::vector<std::string> failures;
    std::size_t rejectedPhases = 0;
    for(std::size_t index = 0; index < rounds * plan.size(); ++index) {
        const Phase& phase = plan[index % plan.size()];
        if(index % plan.size() == 0) ++round;
        if(index > 0) {
            simulator.reset();
            simulator = std::make_unique<RunningSimulator>(slot.path(), phase.simulator);
            EXPECT_TRUE(simulator->ready()) << phase.name << ": " << simulator->err();
        }
        changeInitData(slot, phase.initData, random);
        const auto size = sizes[index % sizes.size()];
        if(size.first > 0 && round <= resizeRounds) {
            EXPECT_TRUE(program.resize(size.first, size.second)) << "resize in " << phase.name;
            int width = 0, height = 0;
            EXPECT_TRUE(orvtest::waitUntil(
                [&] {
                    return orvtest::windowSize(program.window(), width, height) && width == size.first &&
                           height == size.second;
                },
                5.0))
                << "the window is " << width << " x " << height << ", not " << size.first << " x " << size.second;
            ++resizes;
        }

        const std::size_t before = countLines(program.diagnostics(), kIncompatible);
        // A phase lasts its time and, on a loaded machine, until the program has drawn frames in
        // it. A run of rejected statuses is reported once, so the log cannot pace a phase.
        const double phaseEnd = monotonicSeconds() + phaseSeconds;
        const unsigned long long framesAtPhase = program.frames();
        const auto phaseDone = [&] { return monotonicSeconds() >= phaseEnd && program.frames() >= framesAtPhase + 2; };
        const double cpuAtPhase = program.cpuSeconds();
        while(!phaseDone()) {
            sleepSeconds(0.5); // the sampling interval of the figures below
            samples.push_back({monotonicSeconds() - start, program.frames(), program.residentKiB()});
            if(samples.back().residentKiB > 0) roundKiB.push_back(samples.back().residentKiB);
            if(!program.running()) break;
            // Patience in the program's own work: a program that is stuck or spinning ends the phase.
            if(program.cpuSeconds() - cpuAtPhase > kPhaseCpu) break;
        }
        if(program.running() && program.frames() < framesAtPhase + 2) {
            failures.push_back(std::string(phase.name) + ": frames stopped");
        }
        if(!program.running()) {
            ADD_FAILURE() << "the program ended during \"" << phase.name << "\" (round " << round << "), exit code "
                          << program.exitCode() << "\n"
                          << program.err();
            return;
        }
        const std::size_t reported = countLines(program.diagnostics(), kIncompatible) - before;
        // A run of rejected statuses is reported once, with its count when it ends (a minute's
        // summaries do not come within a phase): at most the pending count of the run before
        // and the first line of this one; a good or empty phase at most the count of the run
        // that it ends.
        if(phase.rejected) {
            ++rejectedPhases;
            if(reported > 2) {
                failures.push_back(std::string(phase.name) + ": " + std::to_string(reported) +
                                   " incompatible-data lines");
            }
        }
        if(!phase.rejected && reported > 1) {
            failures.push_back(std::string(phase.name) + ": " + std::to_string(reported) + " incompatible-data lines");
        }
        if(index % plan.size() == plan.size() - 1) {
            std::sort(roundKiB.begin(), roundKiB.end());
            if(round > resizeRounds) roundMedianKiB.push_back(roundKiB.empty() ? 0 : roundKiB[roundKiB.size() / 2]);
            roundKiB.clear();
        }
    }
    simulator.reset();
    ASSERT_GE(roundMedianKiB.size(), 2u);
    const long baselineKiB = roundMedianKiB.front();
    const long finalKiB = roundMedianKiB.back();
    const unsigned long long frames = program.frames();
    const double elapsed = monotonicSeconds() - start;

    // Frames throughout (every phase checked it): the longest stretch without a frame, a figure.
    double longestGap = 0;
    std::size_t from = 0;
    for(std::size_t i = 1; i < samples.size(); ++i) {
        if(samples[i].frames != samples[from].frames) {
            from = i;
            continue;
        }
        longestGap = std::max(longestGap, samples[i].time - samples[from].time);
    }
    long peakKiB = 0;
    for(const Sample& s : samples) peakKiB = std::max(peakKiB, s.residentKiB);

    std::printf(
        "soak: %.0f s, %zu rounds of %zu phases, %zu resizes, %llu frames (%.1f/s), longest stretch "
        "without a frame %.1f s\n",
        elapsed, round, plan.size(), resizes, frames, frames / elapsed, longestGap);
    std::string byRound;
    for(long kib : roundMedianKiB) byRound += " " + std::to_string(kib);
    std::printf(
        "soak: median resident memory of each round after the resizes (KiB):%s; growth %+ld KiB, peak %ld "
        "KiB\n",
        byRound.c_str(), finalKiB - baselineKiB, peakKiB);
    std::printf("soak: %zu incompatible-data lines logged\n", countLines(program.diagnostics(), kIncompatible));

    for(const std::string& failure : failures) ADD_FAILURE() << failure;
    // Rejected statuses were said, but not at every update (that would be three a phase).
    const std::size_t incompatible = countLines(program.diagnostics(), kIncompatible);
    EXPECT_GE(incompatible, 1u) << "a rejected status was never reported";
    EXPECT_LE(incompatible, 2 * rejectedPhases) << "rejected statuses reported at every update";
    ASSERT_GT(baselineKiB, 0);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine holds freed memory back by design: resident memory says nothing.
    std::printf("soak: sanitizer build, memory growth not judged\n");
#else
    EXPECT_LT(finalKiB - baselineKiB, 2048) << "resident memory grew after the warm-up";
#endif

    ASSERT_TRUE(program.quit(30.0)) << "no exit after Escape";
    EXPECT_EQ(program.exitCode(), 0) << program.err();
    EXPECT_NE(program.log().find("WindowManager::eventLoop() : normal exit on user request"), std::string::npos);
}
