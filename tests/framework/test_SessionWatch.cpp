// The end signals wake a loop that sleeps until something changes: the session watch turns one
// into an event at once, with no timer running that would bring an event anyway.
#include "PrivateDisplayEnvironment.h"
#include "SessionWatch.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace {

struct EndSignalCase {
    const char* name;
    int signalNumber;
    const char* reason;
};

void PrintTo(const EndSignalCase& c, std::ostream* out) { *out << c.name; }

// Run in a child of its own: the note of an end signal lasts for the process. Its exit code says
// what came: 0 the watch's own event with the signal's reason.
[[noreturn]] void signalThenWait(const EndSignalCase& c) {
    // As a program's own start: a signal the test runner ignores (SIGINT for a background job)
    // would stay ignored.
    ::signal(c.signalNumber, SIG_DFL);
    if(SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(2);
    SDL_Window* window = SDL_CreateWindow("watch", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if(window == nullptr) std::_Exit(3);
    SessionWatch watch(window);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ::kill(::getpid(), c.signalNumber);
    SDL_Event event;
    // Far longer than the watch needs: only a missing event waits it out.
    while(SDL_WaitEventTimeout(&event, 30000) == 1) {
        if(event.type != SDL_USEREVENT || event.user.code != SessionWatch::END_SIGNAL_CODE) continue;
        const char* reason = watch.endReason(event);
        std::_Exit(reason != nullptr && std::strcmp(reason, c.reason) == 0 ? 0 : 4);
    }
    std::_Exit(5);
}

class EndSignalWake : public ::testing::TestWithParam<EndSignalCase> {};

TEST_P(EndSignalWake, BringsAnEventAtOnceThatEndsWithTheSignalsLine) {
    EXPECT_EXIT(signalThenWait(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndSignalWake,
    ::testing::Values(EndSignalCase{"SIGTERM", SIGTERM, "normal exit on SIGTERM (asked to end)"},
                      EndSignalCase{"SIGHUP", SIGHUP, "normal exit on SIGHUP (the terminal or session has ended)"},
                      EndSignalCase{"SIGINT", SIGINT, "normal exit on SIGINT (interrupted)"}),
    [](const ::testing::TestParamInfo<EndSignalCase>& info) { return std::string(info.param.name); });

} // namespace
