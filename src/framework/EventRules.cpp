/*
 * Sorts one SDL event into one Kind by testing rules from top to bottom, where the first match
 * wins. The codes, the window id and the minimising switch are set once in the constructor, and
 * kind() only reads them, so its answer depends on the event and the mode alone. The two static
 * tests use no object: kind() calls isUserInput() for its screensaver rule, while
 * keepsSystemEvent() judges raw X event numbers before they become SDL events.
 */
#include "EventRules.h"

EventRules::EventRules(Uint32 renderCode, Uint32 updateCode, Uint32 windowID, bool minimisingEndsScreensaver)
    : m_RenderCode(renderCode), m_UpdateCode(updateCode), m_WindowID(windowID),
      m_MinimisingEndsScreensaver(minimisingEndsScreensaver) {}

EventRules::Kind EventRules::kind(const SDL_Event& event, bool screensaverMode) const {
    if(event.type == SDL_USEREVENT) {
        // SDL stores the code as a signed number; the cast lets it be compared with the unsigned
        // codes without a sign mismatch.
        const Uint32 code = static_cast<Uint32>(event.user.code);
        if(code == m_RenderCode) return RENDER;
        if(code == m_UpdateCode) return BOINC_UPDATE;
        // A user event with neither code ends here, before the screensaver rules.
        return IGNORED;
    }
    // Before any input rule: see the header.
    if(screensaverMode && isUserInput(event)) return SCREENSAVER_INPUT;
    // The type is tested before event.window is read, since SDL_Event is a union and those fields
    // mean something only for a window event.
    if(screensaverMode && m_MinimisingEndsScreensaver && event.type == SDL_WINDOWEVENT &&
       event.window.windowID == m_WindowID &&
       (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN)) {
        return SCREENSAVER_CLOSED;
    }
    // In screensaver mode, what isUserInput() turns down still arrives here: a motion of 0, 0
    // becomes MOUSE_MOTION and a button release MOUSE_BUTTON.
    switch(event.type) {
    case SDL_MOUSEMOTION: return MOUSE_MOTION;
    case SDL_MOUSEWHEEL: return MOUSE_WHEEL;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return MOUSE_BUTTON;
    case SDL_WINDOWEVENT:
        if(event.window.windowID != m_WindowID) return IGNORED;
        if(event.window.event == SDL_WINDOWEVENT_RESIZED) return WINDOW_RESIZED;
        if(event.window.event == SDL_WINDOWEVENT_LEAVE) return POINTER_LEFT;
        return event.window.event == SDL_WINDOWEVENT_EXPOSED ? WINDOW_EXPOSED : IGNORED;
    case SDL_QUIT: return QUIT_REQUEST;
    case SDL_KEYDOWN: return event.key.keysym.sym == SDLK_ESCAPE ? ESCAPE_KEY : KEY_PRESS;
    default: return IGNORED;
    }
}

// SDL on X11 reports a motion without any movement when it centres the pointer on the window at
// the switch to full screen: not input.
bool EventRules::isUserInput(const SDL_Event& event) {
    // A button release is not listed, so letting go of a button that was already held does not end
    // a screensaver.
    switch(event.type) {
    case SDL_MOUSEMOTION: return event.motion.xrel != 0 || event.motion.yrel != 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN: return true;
    default: return false;
    }
}

bool EventRules::keepsSystemEvent(int xEventType) {
    // The X protocol's numbers (X.h), written out: this file needs no X headers.
    const int DESTROY_NOTIFY = 17;
    const int REPARENT_NOTIFY = 21;
    const int CONFIGURE_NOTIFY = 22;
    const int VISIBILITY_NOTIFY = 15;
    return xEventType == DESTROY_NOTIFY || xEventType == REPARENT_NOTIFY || xEventType == CONFIGURE_NOTIFY ||
           xEventType == VISIBILITY_NOTIFY;
}
