/*
 * Settles LP_NUM_THREADS in two steps around the driver probe: choose() sets it before a context
 * exists, and settle() keeps or removes it once the renderer is known. s_chosen links them,
 * recording that the value came from here.
 */
#include "RasterizerThreads.h"

#include "ErrorHandler.h"

#include <cstdlib>

namespace {

const char* const VARIABLE = "LP_NUM_THREADS";

} // namespace

bool RasterizerThreads::s_chosen = false;

void RasterizerThreads::choose() {
#ifndef _WIN32
    const char* own = std::getenv(VARIABLE);
    // A variable that is set but empty counts as not chosen, which is why setenv below is told to
    // overwrite.
    if(own != nullptr && *own != '\0') return;
    s_chosen = ::setenv(VARIABLE, std::to_string(CHOSEN_THREADS).c_str(), 1) == 0;
#endif
}

void RasterizerThreads::settle(const std::string& renderer) {
#ifndef _WIN32
    if(renderer.find("llvmpipe") == std::string::npos) {
        // Only a value set by choose() is removed; an empty renderer text also leads here.
        if(s_chosen) ::unsetenv(VARIABLE);
        s_chosen = false;
        return;
    }
    const char* value = std::getenv(VARIABLE);
    const std::string text = std::string(VARIABLE) + "=" + (value != nullptr ? value : "");
    ErrorHandler::record("RasterizerThreads::settle() : " + renderer + " renders in software: " + text +
                             (s_chosen ? " (not set: one thread per core would wake every core at each frame)"
                                       : " as set in the environment"),
                         ErrorHandler::INFORM);
#else
    (void)renderer;
#endif
}
