// The program's entry point: command line, version report, library start-up,
// then the scene engine, the window and the event loop until the user ends the program.
#include "ErrorHandler.h"
#include "Revision.h"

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

    // The scene engine, the window and the event loop are not built yet.
    std::exit(0);
}
