// Registry of the projection matrices and the client size; see TransformGlobals.h.
#include "TransformGlobals.h"

#include "ErrorHandler.h"

#include <string>

// Keeps one shared set of matrix addresses and one client size for the whole process, all in
// static members. Since only addresses are stored, a change made to a matrix in place is seen by
// whoever holds its pointer, without registering it again. The matrices have to be set before the
// first getter call, because a null address is FATAL there.
glm::mat4* TransformGlobals::m_transform_matrix_camera(nullptr);
glm::mat4* TransformGlobals::m_transform_matrix_orthographic(nullptr);
GLuint TransformGlobals::m_height(0);
GLuint TransformGlobals::m_width(0);

TransformGlobals::TransformGlobals() {}

TransformGlobals::~TransformGlobals() {}

// Registering another matrix does not reach code that already fetched the old address; passing
// null makes the next fetch FATAL.
void TransformGlobals::setCameraTransformMatrix(glm::mat4* camera) { m_transform_matrix_camera = camera; }

void TransformGlobals::setOrthographicTransformMatrix(glm::mat4* orthographic) {
    m_transform_matrix_orthographic = orthographic;
}

glm::mat4* TransformGlobals::getCameraTransformMatrix() {
    if(m_transform_matrix_camera == nullptr) {
        ErrorHandler::record("TransformGlobals::getPerspectiveTransformMatrix() : access attempt before set !",
                             ErrorHandler::FATAL);
    }
    return m_transform_matrix_camera;
}

glm::mat4* TransformGlobals::getOrthographicTransformMatrix() {
    if(m_transform_matrix_orthographic == nullptr) {
        ErrorHandler::record("TransformGlobals::getOrthographicTransformMatrix() : access attempt before set !",
                             ErrorHandler::FATAL);
    }
    return m_transform_matrix_orthographic;
}

// Both parameters have the same type, so swapped arguments still compile: an 800 wide and 600 high
// area is passed as (600, 800).
void TransformGlobals::setClientScreenDimensions(GLuint height, GLuint width) {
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

// Stays 0 until a size has been set.
GLuint TransformGlobals::getClientScreenHeight() { return m_height; }

GLuint TransformGlobals::getClientScreenWidth() { return m_width; }
