// The sky scene's log lines, under the scene's name whichever of its parts writes them
// ("Caelora::<operation>() : <text>", the log's format), and the store's images a scene cannot
// do without. No GL call.
#pragma once

#include "ErrorHandler.h"

#include <cstddef>
#include <string>

class SceneLog {
public:
    static void record(const std::string& operation, const std::string& text, ErrorHandler::message_type type);
    // Image bytes for the GL, read in the store itself (never copied, valid for the whole run),
    // and their number; a missing resource ends the process (the store always holds the
    // scene's images) with a line of `operation`.
    static const unsigned char* storeBytes(const std::string& identifier, std::size_t& size, const char* operation);
};
