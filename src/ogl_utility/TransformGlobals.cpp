// The client size; see TransformGlobals.h.
#include "TransformGlobals.h"

#include "ErrorHandler.h"

#include <string>

// Keeps one client size for the whole process: the setter replaces height and width together, and
// the getters return the last accepted pair, which is 0 by 0 until the first accepted call.
GLuint TransformGlobals::m_height(0);
GLuint TransformGlobals::m_width(0);

TransformGlobals::TransformGlobals() {}

TransformGlobals::~TransformGlobals() {}

void TransformGlobals::setClientScreenDimensions(GLuint height, GLuint width) {
    // Both values are checked before either is stored, so a refused pair cannot replace half of
    // the old one.
    if(height == 0 || width == 0) {
        ErrorHandler::record(
            "TransformGlobals::setClientScreenDimensions() : non-strictly positive dimensions \theight = " +
                std::to_string(height) + "\twidth = " + std::to_string(width),
            ErrorHandler::FATAL);
        return;
    }
    m_height = height;
    m_width = width;
}

GLuint TransformGlobals::getClientScreenHeight() { return m_height; }

GLuint TransformGlobals::getClientScreenWidth() { return m_width; }
