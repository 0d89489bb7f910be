// Whole-program runs: the real executable started in a BOINC slot that the science-application
// simulator has written, on an X server of this test program's own, with real X input, window
// queries and screenshots of the running program.
#pragma once

#include "ErrorHandler.h"
#include "PrivateDisplayEnvironment.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "RunningProgram.h"
#include "TestSupport.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orvtest {

// Every test program that includes this gets its own X server (PrivateDisplayEnvironment.h).

// The executable's name: BOINC's screensaver finds the window by this class.
inline const char* const kProgramClass = "orvanta_graphics";
// The screen of the private server.
inline const int kScreenWidth = 1280;
inline const int kScreenHeight = 1024;

// A screenshot: rows from the top, 3 bytes per pixel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // Pixels in the rectangle for which `test(r, g, b)` holds.
    template <typename Test> int count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for(int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for(int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const unsigned char* p = at(x, y);
                if(test(p[0], p[1], p[2])) ++n;
            }
        return n;
    }
};

// Width and height in pixels of `text` rendered as the scene renders its user lines.
inline bool userLineSize(const std::string& text, int& width, int& height) {
    ResourceFactory factory;
    std::unique_ptr<const Resource> font(factory.createInstance("FontSansSerif"));
    if(!font || TTF_Init() != 0) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(font->data()->data(), static_cast<int>(font->data()->size()));
    TTF_Font* face = TTF_OpenFontRW(stream, 1, 11);
    const bool ok = face != nullptr && TTF_SizeText(face, text.c_str(), &width, &height) == 0;
    if(face != nullptr) TTF_CloseFont(face);
    TTF_Quit();
    return ok;
}

// The ink of `text` rendered as the scene renders its user lines, summed down each column of
// pixels (alpha, rows `firstRow` to `lastRow` of the line); empty when the font cannot be used.
inline std::vector<double> userLineColumns(const std::string& text, int firstRow, int lastRow) {
    std::vector<double> columns;
    ResourceFactory factory;
    std::unique_ptr<const Resource> font(factory.createInstance("FontSansSerif"));
    if(!font || TTF_Init() != 0) return columns;
    SDL_RWops* stream = SDL_RWFromConstMem(font->data()->data(), static_cast<int>(font->data()->size()));
    TTF_Font* face = TTF_OpenFontRW(stream, 1, 11);
    SDL_Surface* surface = face ? TTF_RenderUTF8_Blended(face, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if(surface != nullptr) {
        columns.assign(static_cast<size_t>(surface->w), 0.0);
        SDL_LockSurface(surface);
        for(int y = std::max(0, firstRow); y <= std::min(surface->h - 1, lastRow); ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                                static_cast<size_t>(surface->pitch) * y);
            for(int x = 0; x < surface->w; ++x)
                columns[static_cast<size_t>(x)] += (row[x] & surface->format->Amask) >> surface->format->Ashift;
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
    }
    if(face != nullptr) TTF_CloseFont(face);
    TTF_Quit();
    return columns;
}

inline bool isLit(int r, int g, int b) { return std::max(r, std::max(g, b)) > 60; }
// The Earth's oceans: clearly blue, which no sky layer is.
inline bool isOceanBlue(int r, int g, int b) { return b > 70 && b > r + 40 && b > g + 10; }

class ProgramTest : public ::testing::Test {
protected:
    void TearDown() override {
        if(m_program) m_program->stop();
    }

    const ScratchDir& slot() const { return m_slot; }

    // Writes the init data and one status into the slot, as the BOINC client and the science
    // application would; `options` go to the simulator (e.g. "--fps", "30").
    void prepareSlot(const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{ORV_SIMULATOR_PATH, "--slot-dir", m_slot.path(), "--once", "--quiet"};
        argv.insert(argv.end(), options.begin(), options.end());
        const ProcessResult run = runProcess(argv, m_slot.path(), {}, 30.0);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        ASSERT_TRUE(fileExists(m_slot.file("init_data.xml")));
    }

    // Starts the program in the slot with the pointer resting in the middle of the screen, so
    // that key presses reach its window and no motion is made afterwards. `program`: the
    // gravitational-wave search's unless given (ORV_RADIO_PROGRAM_PATH serves the radio search).
    void start(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {},
               const std::string& program = ORV_PROGRAM_PATH) {
        ASSERT_EQ(xtool({"xdotool", "mousemove", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight / 2)})
                      .exitCode,
                  0);
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment = RunningProgram::frameCounterEnvironment(m_slot.file("frames.count"));
        environment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        environment.insert(environment.end(), env.begin(), env.end());
        m_program = std::make_unique<BackgroundProcess>(argv, m_slot.path(), environment, m_slot.file("program.out"),
                                                        m_slot.file("program.err"));
    }

    // The program's window once it is mapped; 0 after the time limit.
    unsigned long window(double seconds = 60.0) { return waitForWindow(kProgramClass, seconds); }

    std::string log() const { return readFile(m_slot.file(ErrorHandler::LOG_FILE_NAME)); }
    std::vector<std::string> logLines() const { return splitLines(log()); }
    bool waitForLog(const std::string& text, double seconds = 60.0) const {
        return waitUntil([&] { return log().find(text) != std::string::npos; }, seconds);
    }
    std::string programOutput() const { return readFile(m_slot.file("program.out")); }

    bool running() { return m_program && m_program->running(); }
    // Frames the program has presented so far.
    unsigned long long frames() const { return RunningProgram::countedFrames(m_slot.file("frames.count")); }
    // Waits for `more` frames after the ones so far: the event loop has gone on past all input
    // sent before the call (an input that ended it leaves this false), however loaded the machine.
    bool waitForMoreFrames(unsigned long long more, double seconds = 60.0) {
        const unsigned long long target = frames() + more;
        return waitUntil([&] { return frames() >= target || !running(); }, seconds) && frames() >= target;
    }
    // The exit code, or -1 when the program still runs after `seconds`.
    int waitForExit(double seconds = 30.0) {
        if(!m_program || !m_program->waitForExit(seconds)) return -1;
        return m_program->exitCode();
    }

    // Presses the key of every sky layer that is on at start, once each, so that only the
    // head-up display stays lit; false when a key could not be sent. A new layer on at start
    // is added here, the one list of them the whole-program tests keep.
    static bool hideSky() {
        for(const char* key : {"b", "c", "d", "e", "m", "n", "o", "p", "r", "s", "t", "u"})
            if(xdotool({"key", key}).exitCode != 0) return false;
        return true;
    }

    static ToolResult xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return xtool(argv);
    }

    // Asks the window to close, as a window manager's close button does.
    static void closeWindow(unsigned long window) {
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        XCloseDisplay(display);
    }

    // Captures the window until `shows` holds for what it shows, within `seconds`; `image` keeps
    // the last capture.
    template <typename Shows>
    bool captureUntil(unsigned long window, Image& image, Shows shows, double seconds = 30.0) const {
        return waitUntil(
            [&] {
                image = capture(window);
                return shows(image);
            },
            seconds);
    }

    // The window's content as the X server shows it.
    Image capture(unsigned long window) const {
        Image image;
        if(!windowSize(window, image.width, image.height)) return image;
        const std::string file = m_slot.file("capture.rgb");
        const ToolResult shot = xtool({"import", "-window", std::to_string(window), "-depth", "8", "rgb:" + file});
        const std::string bytes = fileExists(file) ? readFile(file) : std::string();
        if(shot.exitCode != 0 || bytes.size() != static_cast<size_t>(image.width) * image.height * 3) {
            image.width = image.height = 0;
            return image;
        }
        image.rgb.assign(bytes.begin(), bytes.end());
        return image;
    }

    ScratchDir m_slot;
    std::unique_ptr<BackgroundProcess> m_program;
};

} // namespace orvtest
