// The sky scene's log lines; see SceneLog.h.
#include "SceneLog.h"

#include "ResourceFactory.h"

void SceneLog::record(const std::string& operation, const std::string& text, ErrorHandler::message_type type) {
    ErrorHandler::record("Caelora::" + operation + "() : " + text, type);
}

const unsigned char* SceneLog::storeBytes(const std::string& identifier, std::size_t& size, const char* operation) {
    // Stays null when the store lacks the resource; only the FATAL severity below, which ends the
    // process, keeps a caller from receiving that null, so it must not be lowered.
    const unsigned char* data = nullptr;
    if(!ResourceFactory::storeBytes(identifier, data, size)) {
        record(operation, "resource " + identifier + " not found!", ErrorHandler::FATAL);
    }
    return data;
}
