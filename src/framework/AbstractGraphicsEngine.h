// The interface between the program's shell (entry point, window manager, event loop) and a
// scene engine; each engine also owns the access to its science application's BOINC data.
#pragma once

#include "BOINCClientAdapter.h"

#include <limits>
#include <string>

class Resource;

class AbstractGraphicsEngine {
public:
    enum MouseButton { MouseButtonLeft = 1, MouseButtonRight = 2 };

    // Letters are single bits; every other group is its group number times 2^24 plus an index.
    enum KeyBoardKey {
        KeyA = 1 << 0,
        KeyB = 1 << 1,
        KeyC = 1 << 2,
        KeyD = 1 << 3,
        KeyE = 1 << 4,
        KeyF = 1 << 5,
        KeyG = 1 << 6,
        KeyH = 1 << 7,
        KeyI = 1 << 8,
        KeyJ = 1 << 9,
        KeyK = 1 << 10,
        KeyL = 1 << 11,
        KeyM = 1 << 12,
        KeyN = 1 << 13,
        KeyO = 1 << 14,
        KeyP = 1 << 15,
        KeyQ = 1 << 16,
        KeyR = 1 << 17,
        KeyS = 1 << 18,
        KeyT = 1 << 19,
        KeyU = 1 << 20,
        KeyV = 1 << 21,
        KeyW = 1 << 22,
        KeyX = 1 << 23,
        KeyY = 1 << 24,
        KeyZ = 1 << 25,

        KeyF1 = (2 << 24) + 1,
        KeyF2,
        KeyF3,
        KeyF4,
        KeyF5,
        KeyF6,
        KeyF7,
        KeyF8,
        KeyF9,
        KeyF10,
        KeyF11,
        KeyF12,

        KeyEnter = 4 << 24,
        KeySpace,

        KeyEscape = 8 << 24,

        KeyKP1 = (10 << 24) + 1,
        KeyKP2,
        KeyKP3,
        KeyKP4,
        KeyKP5,
        KeyKP6,
        KeyKP8 = (10 << 24) + 8,
        KeyKP0 = (10 << 24) + 10,
        KeyKPPeriod,

        KeyComma = (11 << 24) + ',',
        KeyPeriod = (11 << 24) + '.',
        KeyForwardSlash = (11 << 24) + '/',
        KeySemiColon = (11 << 24) + ';',
        KeyPlus = (11 << 24) + '+',
        KeyMinus = (11 << 24) + '-',

        KeyLeft = (12 << 24) + 1,
        KeyRight,
        KeyUp,
        KeyDown,
        KeyPageUp,
        KeyPageDown,
        KeyHome,

        Key0 = (13 << 24) + '0'
    };

    virtual ~AbstractGraphicsEngine();
    AbstractGraphicsEngine(const AbstractGraphicsEngine&) = delete;
    AbstractGraphicsEngine& operator=(const AbstractGraphicsEngine&) = delete;

    // Builds the scene for a client area of that size; `font` stays owned by the caller.
    virtual void initialize(int width, int height, const Resource* font) = 0;
    virtual void resize(int width, int height) = 0;
    // Draws one frame into the back buffer; `timeOfDay` is seconds since 1970 (UTC).
    virtual void render(double timeOfDay) = 0;
    virtual void mouseButtonEvent(int positionX, int positionY, MouseButton buttonPressed) = 0;
    virtual void mouseMoveEvent(int deltaX, int deltaY, MouseButton buttonPressed) = 0;
    // A button let go at that place (window pixels from the upper left); nothing by default.
    virtual void mouseButtonReleased(int positionX, int positionY, MouseButton button);
    virtual void mouseWheelEvent(int pos) = 0;
    virtual void keyboardPressEvent(KeyBoardKey keyPressed) = 0;
    // Where the pointer is after any motion, a button held or not: window pixels from the upper
    // left; `inside` false (and the position -1, -1) once it has left the window. The scene asks
    // for a frame itself when what it shows depends on it; nothing by default.
    virtual void pointerEvent(int positionX, int positionY, bool inside);
    // Re-reads the BOINC and science data; called once a second.
    virtual void refreshBOINCInformation() = 0;
    // Whether the scene shows its short hint to the help at start (not in screensaver mode);
    // nothing by default.
    virtual void setHelpHint(bool shown);
    // Escape outside screensaver mode: closes what the scene shows over the sky (the help) and
    // returns true; false when nothing was open, and Escape ends the program. None by default.
    virtual bool dismissOverlay();
    // True once the task has ended and the client has emptied the slot (see BOINCClientAdapter).
    bool taskEnded() const { return m_BoincAdapter.taskEnded(); }
    // The one BOINC adapter of the program: the window reads BOINC's graphics preferences from it.
    BOINCClientAdapter& boincAdapter() { return m_BoincAdapter; }

    // Something the picture shows has changed (input, new data, a window event): the loop draws
    // a frame at its next frame time. Anyone may call it; frames are drawn only when asked for.
    void requestFrame() { m_FrameRequested = true; }
    bool frameRequested() const { return m_FrameRequested; }
    // True when a frame was asked for since the last call; clears the request.
    bool takeFrameRequest() {
        const bool requested = m_FrameRequested;
        m_FrameRequested = false;
        return requested;
    }
    // When, in render()'s clock (seconds since 1970), the picture will next change by itself
    // (an animation, the passing time); `now` when every frame differs, NO_CHANGE when nothing
    // moves until something else asks for a frame.
    virtual double nextChangeTime(double now) const;
    static constexpr double NO_CHANGE = std::numeric_limits<double>::infinity();

protected:
    explicit AbstractGraphicsEngine(std::string sharedMemoryIdentifier);

    // Makes the adapter re-read the init data and the shared-memory segment.
    virtual void refreshLocalBOINCInformation();

    BOINCClientAdapter m_BoincAdapter;

private:
    // The first frame is wanted as soon as the scene is built.
    bool m_FrameRequested = true;
};
