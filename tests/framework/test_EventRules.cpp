// The event loop's rules as a table: which handler each event goes to, in windowed and in
// screensaver mode. The loop tests (test_WindowManager.cpp) show what the handlers then do.
#include "EventRules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const Uint32 kRender = 0x8001;
const Uint32 kUpdate = 0x8002;
const Uint32 kWindow = 7;

SDL_Event ofType(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

SDL_Event user(Uint32 code) {
    SDL_Event event = ofType(SDL_USEREVENT);
    event.user.code = static_cast<Sint32>(code);
    return event;
}

SDL_Event key(Uint32 type, SDL_Keycode symbol) {
    SDL_Event event = ofType(type);
    event.key.keysym.sym = symbol;
    return event;
}

SDL_Event motion(int xrel, int yrel) {
    SDL_Event event = ofType(SDL_MOUSEMOTION);
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
}

SDL_Event window(Uint32 id, Uint8 what) {
    SDL_Event event = ofType(SDL_WINDOWEVENT);
    event.window.windowID = id;
    event.window.event = what;
    return event;
}

struct RuleCase {
    const char* name;
    SDL_Event event;
    EventRules::Kind windowed;
    EventRules::Kind screensaver;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class EventRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(EventRulesTest, SortsTheEventIntoItsKind) {
    const EventRules rules(kRender, kUpdate, kWindow);
    EXPECT_EQ(rules.kind(GetParam().event, false), GetParam().windowed) << "windowed";
    EXPECT_EQ(rules.kind(GetParam().event, true), GetParam().screensaver) << "screensaver";
}

using K = EventRules;
INSTANTIATE_TEST_SUITE_P(
    Events, EventRulesTest,
    ::testing::Values(
        // The timers' events are never input, whatever the mode.
        RuleCase{"Render", user(kRender), K::RENDER, K::RENDER},
        RuleCase{"Update", user(kUpdate), K::BOINC_UPDATE, K::BOINC_UPDATE},
        RuleCase{"UserEventOfNobodys", user(kUpdate + 1), K::IGNORED, K::IGNORED},
        // Escape and the letter keys end a screensaver instead of reaching the engine.
        RuleCase{"LetterKey", key(SDL_KEYDOWN, SDLK_a), K::KEY_PRESS, K::SCREENSAVER_INPUT},
        RuleCase{"Escape", key(SDL_KEYDOWN, SDLK_ESCAPE), K::ESCAPE_KEY, K::SCREENSAVER_INPUT},
        RuleCase{"KeyRelease", key(SDL_KEYUP, SDLK_a), K::IGNORED, K::IGNORED},
        RuleCase{"Motion", motion(3, 0), K::MOUSE_MOTION, K::SCREENSAVER_INPUT},
        // SDL's pointer centring at the switch to full screen moves nothing: not input.
        RuleCase{"MotionWithoutMovement", motion(0, 0), K::MOUSE_MOTION, K::MOUSE_MOTION},
        RuleCase{"Wheel", ofType(SDL_MOUSEWHEEL), K::MOUSE_WHEEL, K::SCREENSAVER_INPUT},
        RuleCase{"ButtonPress", ofType(SDL_MOUSEBUTTONDOWN), K::MOUSE_BUTTON, K::SCREENSAVER_INPUT},
        RuleCase{"ButtonRelease", ofType(SDL_MOUSEBUTTONUP), K::MOUSE_BUTTON, K::MOUSE_BUTTON},
        // Closing the window is no input: it ends the program with the user's request line.
        RuleCase{"Quit", ofType(SDL_QUIT), K::QUIT_REQUEST, K::QUIT_REQUEST},
        RuleCase{"OurResize", window(kWindow, SDL_WINDOWEVENT_RESIZED), K::WINDOW_RESIZED, K::WINDOW_RESIZED},
        RuleCase{"AnotherWindowsResize", window(kWindow + 1, SDL_WINDOWEVENT_RESIZED), K::IGNORED, K::IGNORED},
        RuleCase{"OurWindowShown", window(kWindow, SDL_WINDOWEVENT_SHOWN), K::IGNORED, K::IGNORED},
        // Uncovered where the X server kept nothing: drawn again.
        RuleCase{"OurWindowExposed", window(kWindow, SDL_WINDOWEVENT_EXPOSED), K::WINDOW_EXPOSED, K::WINDOW_EXPOSED},
        RuleCase{"AnotherWindowExposed", window(kWindow + 1, SDL_WINDOWEVENT_EXPOSED), K::IGNORED, K::IGNORED},
        // The pointer gone from our window: what the scene showed near it goes.
        RuleCase{"PointerLeftOurWindow", window(kWindow, SDL_WINDOWEVENT_LEAVE), K::POINTER_LEFT, K::POINTER_LEFT},
        RuleCase{"PointerLeftAnotherWindow", window(kWindow + 1, SDL_WINDOWEVENT_LEAVE), K::IGNORED, K::IGNORED}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// A screensaver that ends its graphics by minimising their window (BOINC's on Windows): in
// screensaver mode our window minimised or hidden ends the program, where that is the rule. On
// X11 a window is unmapped for a moment when a screensaver embeds it: there it ends nothing.
struct ClosingCase {
    const char* name;
    SDL_Event event;
    EventRules::Kind windowed;
    EventRules::Kind screensaverWithout; // the rule off (X11)
    EventRules::Kind screensaverWith;    // the rule on (Windows)
};

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.name; }

class ScreensaverClosing : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ScreensaverClosing, EndsOnlyAScreensaverWhereThatIsTheRule) {
    const ClosingCase& c = GetParam();
    const EventRules without(kRender, kUpdate, kWindow, false);
    const EventRules with(kRender, kUpdate, kWindow, true);
    EXPECT_EQ(without.kind(c.event, false), c.windowed) << "windowed, rule off";
    EXPECT_EQ(with.kind(c.event, false), c.windowed) << "windowed, rule on";
    EXPECT_EQ(without.kind(c.event, true), c.screensaverWithout) << "screensaver, rule off";
    EXPECT_EQ(with.kind(c.event, true), c.screensaverWith) << "screensaver, rule on";
}

INSTANTIATE_TEST_SUITE_P(
    WindowEvents, ScreensaverClosing,
    ::testing::Values(
        ClosingCase{"Minimised", window(kWindow, SDL_WINDOWEVENT_MINIMIZED), K::IGNORED, K::IGNORED,
                    K::SCREENSAVER_CLOSED},
        ClosingCase{"Hidden", window(kWindow, SDL_WINDOWEVENT_HIDDEN), K::IGNORED, K::IGNORED, K::SCREENSAVER_CLOSED},
        ClosingCase{"AnotherWindowMinimised", window(kWindow + 1, SDL_WINDOWEVENT_MINIMIZED), K::IGNORED, K::IGNORED,
                    K::IGNORED},
        // Covered, focus lost or restored: still there to be seen again.
        ClosingCase{"FocusLost", window(kWindow, SDL_WINDOWEVENT_FOCUS_LOST), K::IGNORED, K::IGNORED, K::IGNORED},
        ClosingCase{"Restored", window(kWindow, SDL_WINDOWEVENT_RESTORED), K::IGNORED, K::IGNORED, K::IGNORED},
        ClosingCase{"Shown", window(kWindow, SDL_WINDOWEVENT_SHOWN), K::IGNORED, K::IGNORED, K::IGNORED},
        // The other rules keep their places beside it.
        ClosingCase{"Resized", window(kWindow, SDL_WINDOWEVENT_RESIZED), K::WINDOW_RESIZED, K::WINDOW_RESIZED,
                    K::WINDOW_RESIZED},
        ClosingCase{"Key", key(SDL_KEYDOWN, SDLK_a), K::KEY_PRESS, K::SCREENSAVER_INPUT, K::SCREENSAVER_INPUT}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

// The X events handed over as system events: the four that the session watch, the embedding and
// the visibility read are queued; the rest (SDL's own wake-up message, a ClientMessage, among
// them) are not. X.h's numbers (its macros clash with the test framework's names).
TEST(SystemEvents, OnlyThoseReadAreQueued) {
    enum {
        KeyPress = 2,
        ButtonPress = 4,
        MotionNotify = 6,
        FocusIn = 9,
        Expose = 12,
        VisibilityNotify = 15,
        DestroyNotify = 17,
        UnmapNotify = 18,
        MapNotify = 19,
        ReparentNotify = 21,
        ConfigureNotify = 22,
        PropertyNotify = 28,
        ClientMessage = 33,
        GenericEvent = 35
    };
    const struct {
        int type;
        const char* name;
        bool kept;
    } cases[] = {{DestroyNotify, "DestroyNotify", true},     {ReparentNotify, "ReparentNotify", true},
                 {ConfigureNotify, "ConfigureNotify", true}, {VisibilityNotify, "VisibilityNotify", true},
                 {ClientMessage, "ClientMessage", false},    {MotionNotify, "MotionNotify", false},
                 {ButtonPress, "ButtonPress", false},        {Expose, "Expose", false},
                 {PropertyNotify, "PropertyNotify", false},  {MapNotify, "MapNotify", false},
                 {UnmapNotify, "UnmapNotify", false},        {FocusIn, "FocusIn", false},
                 {GenericEvent, "GenericEvent", false},      {KeyPress, "KeyPress", false}};
    for(const auto& c : cases) EXPECT_EQ(EventRules::keepsSystemEvent(c.type), c.kept) << c.name;
}

} // namespace
