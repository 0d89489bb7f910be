// The program's entry point: command line, version report, library start-up,
// then the scene engine, the window and the event loop until the user ends the program.
#include "AbstractGraphicsEngine.h"
#include "ErrorHandler.h"
#include "GraphicsEngineFactory.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "Revision.h"
#include "WindowManager.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <diagnostics.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// BOINC's default diagnostic flags: call-stack dump, heap and leak checks,
// standard error redirected to its file, trace to standard error.
const int GRAPHICS_DIAGNOSTICS_FLAGS = 0x227;
// SDL subsystems: timer, video, events.
const Uint32 SDL_SUBSYSTEMS = SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS;

std::string versionText(const SDL_version& version) {
    std::ostringstream text;
    text << static_cast<int>(version.major) << "." << static_cast<int>(version.minor) << "."
         << static_cast<int>(version.patch);
    return text.str();
}

void atexitTTFQuit() { TTF_Quit(); }
void atexitSDLQuit() { SDL_Quit(); }

} // namespace

int main(int argc, char* argv[]) {
    if(argc == 2) {
        const std::string option(argv[1]);
        if(option == "--version" || option == "-v") {
            const std::string report = std::string("Version information:\n") +
                                       "Graphics Application Revision: " + ORV_GRAPHICS_REVISION + "\n" +
                                       "BOINC Revision: " + ORV_BOINC_REVISION + "\n";
            ErrorHandler::record(report, ErrorHandler::NORMAL_EXIT);
        }
    }

    SDL_SetMainReady();
    if(SDL_Init(SDL_SUBSYSTEMS) != 0) {
        ErrorHandler::record("\nUnable to initialize SDL:  " +
                                 ErrorHandler::check_SDL2_Error(__FILE__, __LINE__) + "\n",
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

    boinc_init_graphics_diagnostics(GRAPHICS_DIAGNOSTICS_FLAGS);

    // The search this build serves (ORV_SEARCH in the build settings).
    const GraphicsEngineFactory::Applications scienceApplication =
        ORV_SEARCH_RADIO ? GraphicsEngineFactory::OrvantaRadio : GraphicsEngineFactory::OrvantaGravity;
    AbstractGraphicsEngine* graphics =
        GraphicsEngineFactory::createInstance(GraphicsEngineFactory::Caelora, scienceApplication);
    if(graphics == nullptr) {
        ErrorHandler::record("Caelora::main() : Requested graphics engine could not be found/instantiated!",
                             ErrorHandler::FATAL);
    }

    WindowManager window;
    if(!window.initialize(WindowManager::PREFERRED_SCREEN_WIDTH, WindowManager::PREFERRED_SCREEN_HEIGHT,
                          WindowManager::PREFERRED_SCREEN_FRAME_RATE)) {
        delete graphics;
        ErrorHandler::record("Caelora::main() : Window manager could not be initialized!", ErrorHandler::FATAL);
    }

    ResourceFactory factory;
    const Resource* fontResource = factory.createInstance("FontSansSerif");
    const Resource* iconResource = factory.createInstance("AppIconBMP");

    if(fontResource == nullptr) {
        delete graphics;
        ErrorHandler::record("Caelora::main() : Font resource is NULL!", ErrorHandler::FATAL);
    }
    if(fontResource->data()->empty()) {
        delete graphics;
        delete fontResource;
        ErrorHandler::record("Caelora::main() : Font resource could not be loaded!", ErrorHandler::FATAL);
    }

    if(iconResource != nullptr && !iconResource->data()->empty()) {
        window.setWindowIcon(iconResource->data()->data(), static_cast<int>(iconResource->data()->size()));
    }
    else {
        ErrorHandler::record("Caelora::main() : Icon resource could not be loaded! Continuing anyway...",
                             ErrorHandler::WARN);
    }
    // An empty icon resource is freed as well.
    delete iconResource;

    window.setWindowCaption("Orvanta");
    window.registerEventObserver(graphics);
    graphics->initialize(window.windowWidth(), window.windowHeight(), fontResource);
    graphics->refreshBOINCInformation();

    window.setScreensaverMode(false);
    if(argc == 2) {
        const std::string option(argv[1]);
        if(option == "--fullscreen") window.setScreensaverMode(true);
        if(option == "--demo" || option == "--fullscreen") {
            ErrorHandler::record("Caelora::main() : Fullscreen & demo mode ...", ErrorHandler::INFORM);
            // Input queued before the switch must not end a screensaver.
            window.flushEvents();
            window.toggleFullscreen();
        }
    }

    window.eventLoop();

    window.unregisterEventObserver(graphics);
    delete graphics;
    delete fontResource;
    std::exit(0);
}
