// The program's entry point: command line, version report, library start-up,
// then the scene engine, the window and the event loop until the user ends the program.
#include "AbstractGraphicsEngine.h"
#include "BOINCClientAdapter.h"
#include "DesktopPresence.h"
#include "ErrorHandler.h"
#include "GraphicsEngineFactory.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "Revision.h"
#include "SessionWatch.h"
#include "StandardDescriptors.h"
#include "WindowManager.h"
#include "X11ErrorHandler.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <diagnostics.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

// BOINC's default diagnostic flags: call-stack dump, heap and leak checks,
// standard error redirected to its file, trace to standard error.
const int GRAPHICS_DIAGNOSTICS_FLAGS = 0x227;
// SDL subsystems: timer, video, events.
const Uint32 SDL_SUBSYSTEMS = SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// What the command line asks for. Only exactly one argument counts; anything else, and any
// other argument, is a plain windowed start.
enum class Mode { Windowed, Screensaver, Demo, Version };

Mode parseCommandLine(int argc, char* argv[]) {
    if(argc != 2) return Mode::Windowed;
    const std::string option(argv[1]);
    if(option == "--version" || option == "-v") return Mode::Version;
    if(option == "--fullscreen") return Mode::Screensaver;
    if(option == "--demo") return Mode::Demo;
    return Mode::Windowed;
}

// Does not return.
void reportVersion() {
    const std::string report = std::string("Version information:\n") +
                               "Graphics Application Revision: " + ORV_GRAPHICS_REVISION + "\n" +
                               "BOINC Revision: " + ORV_BOINC_REVISION + "\n";
    ErrorHandler::record(report, ErrorHandler::NORMAL_EXIT);
}

std::string versionText(const SDL_version& version) {
    std::ostringstream text;
    text << static_cast<int>(version.major) << "." << static_cast<int>(version.minor) << "."
         << static_cast<int>(version.patch);
    return text.str();
}

void atexitTTFQuit() { TTF_Quit(); }
void atexitSDLQuit() {
    // SDL takes the window down: an X error about it now is no news.
    X11ErrorHandler::ending();
    SDL_Quit();
}

// SDL, SDL_ttf and BOINC's diagnostics; a failure ends the program.
void startLibraries() {
    SDL_SetMainReady();
    WindowManager::requireX11Display();
    // Before SDL's video, which puts back at its end the handler it found.
    X11ErrorHandler::installFirst();
    if(SDL_Init(SDL_SUBSYSTEMS) != 0) {
        ErrorHandler::record("\nUnable to initialize SDL:  " + ErrorHandler::check_SDL2_Error(__FILE__, __LINE__) +
                                 "\n",
                             ErrorHandler::FATAL);
    }
    std::atexit(atexitSDLQuit);

    if(TTF_Init() != 0) {
        ErrorHandler::record("\nUnable to initialize SDL TTF:  " + ErrorHandler::check_SDL2_TTF_Error() + "\n",
                             ErrorHandler::FATAL);
    }
    std::atexit(atexitTTFQuit);

    SDL_version compiled;
    SDL_TTF_VERSION(&compiled);
    ErrorHandler::record("SDL_TTF compiled version : " + versionText(compiled), ErrorHandler::INFORM);
    ErrorHandler::record("SDL_TTF linked version : " + versionText(*TTF_Linked_Version()), ErrorHandler::INFORM);

    // BOINC's diagnostics read the init data file with a blocking open: a named pipe in its place
    // would stop the program before its first frame. Standard error then stays where it was.
    if(BOINCClientAdapter::initDataFileBlocks()) {
        ErrorHandler::record(
            "Caelora::main() : the init data file is not a regular file; BOINC's diagnostics are "
            "not started",
            ErrorHandler::WARN);
        return;
    }
    boinc_init_graphics_diagnostics(GRAPHICS_DIAGNOSTICS_FLAGS);
}

// The font the engine draws its texts with, loaded; a missing or empty one ends the program
// (`graphics` is freed first: the exit unwinds nothing).
std::unique_ptr<const Resource> loadFont(const ResourceFactory& factory,
                                         std::unique_ptr<AbstractGraphicsEngine>& graphics) {
    std::unique_ptr<const Resource> fontResource(factory.createInstance("FontSansSerif"));
    if(fontResource == nullptr) {
        graphics.reset();
        ErrorHandler::record("Caelora::main() : Font resource is NULL!", ErrorHandler::FATAL);
    }
    if(fontResource->data()->empty()) {
        graphics.reset();
        fontResource.reset();
        ErrorHandler::record("Caelora::main() : Font resource could not be loaded!", ErrorHandler::FATAL);
    }
    return fontResource;
}

// The window keeps its default icon when the resource is missing or empty.
void setIcon(const ResourceFactory& factory, const WindowManager& window) {
    // An empty icon resource is freed as well.
    const std::unique_ptr<const Resource> iconResource(factory.createInstance("AppIconBMP"));
    if(iconResource != nullptr && !iconResource->data()->empty()) {
        window.setWindowIcon(iconResource->data()->data(), static_cast<int>(iconResource->data()->size()));
    } else {
        ErrorHandler::record("Caelora::main() : Icon resource could not be loaded! Continuing anyway...",
                             ErrorHandler::WARN);
    }
}

// Shows the scene in the window in the mode asked for until the user ends the program.
void run(Mode mode, WindowManager& window, AbstractGraphicsEngine* graphics, const Resource* fontResource) {
    window.setWindowCaption("Orvanta");
    window.registerEventObserver(graphics);
    graphics->initialize(window.windowWidth(), window.windowHeight(), fontResource);
    graphics->refreshBOINCInformation();

    SessionWatch::leaveIfEnded();

    window.setScreensaverMode(mode == Mode::Screensaver);
    graphics->setHelpHint(mode != Mode::Screensaver);
    if(mode == Mode::Demo || mode == Mode::Screensaver) {
        ErrorHandler::record("Caelora::main() : Fullscreen & demo mode ...", ErrorHandler::INFORM);
        // Input queued before the switch must not end a screensaver (a quit request stays).
        window.flushEvents();
        window.toggleFullscreen();
    }

    window.eventLoop();
    window.unregisterEventObserver(graphics);
}

} // namespace

int main(int argc, char* argv[]) {
    // Done already as the program was loaded (this links it in): before any file is opened.
    StandardDescriptors::openClosedOnNullDevice();
    // Before SDL starts, which would otherwise take them.
    SessionWatch::takeEndSignals();
    const Mode mode = parseCommandLine(argc, argv);
    if(mode == Mode::Version) reportVersion();

    // A screensaver's stand-in has nobody to read a message box.
    if(mode != Mode::Screensaver) ErrorHandler::setFatalNotifier(DesktopPresence::showFatalMessage);
    startLibraries();
    // From the start: a launcher that ends during the start-up must be told from a late end.
    SessionWatch::watchLauncher();
    // An end that came during the start ends it between its long steps, until the loop looks.
    SessionWatch::leaveIfEnded();

    // The search this build serves (ORV_SEARCH in the build settings).
    const GraphicsEngineFactory::Applications scienceApplication =
        ORV_SEARCH_RADIO ? GraphicsEngineFactory::OrvantaRadio : GraphicsEngineFactory::OrvantaGravity;
    std::unique_ptr<AbstractGraphicsEngine> graphics(
        GraphicsEngineFactory::createInstance(GraphicsEngineFactory::Caelora, scienceApplication));
    if(graphics == nullptr) {
        ErrorHandler::record("Caelora::main() : Requested graphics engine could not be found/instantiated!",
                             ErrorHandler::FATAL);
    }

    WindowManager window(graphics->boincAdapter());
    if(!window.initialize(WindowManager::PREFERRED_SCREEN_WIDTH, WindowManager::PREFERRED_SCREEN_HEIGHT,
                          WindowManager::PREFERRED_SCREEN_FRAME_RATE)) {
        graphics.reset();
        ErrorHandler::record("Caelora::main() : Window manager could not be initialized!", ErrorHandler::FATAL);
    }
    SessionWatch::leaveIfEnded();

    ResourceFactory factory;
    std::unique_ptr<const Resource> fontResource = loadFont(factory, graphics);
    setIcon(factory, window);

    run(mode, window, graphics.get(), fontResource.get());

    // The scene goes before its font; the exit unwinds nothing and leaves the window as it is.
    graphics.reset();
    fontResource.reset();
    std::exit(0);
}
