// Validation of the caller's data; see Buffer.h.
#include "Buffer.h"

#include "ErrorHandler.h"

Buffer::Buffer(const GLvoid* data, GLuint size) : m_size(size), m_data(data) {
    if(m_data == nullptr) {
        ErrorHandler::record("Buffer::Buffer() : NULL data pointer provided.", ErrorHandler::FATAL);
    }
    if(m_size == 0) {
        ErrorHandler::record("Buffer::Buffer() : Invalid data size provided.", ErrorHandler::FATAL);
    }
}

Buffer::~Buffer() {}

GLuint Buffer::size() const {
    return m_size;
}

const GLvoid* Buffer::data() const {
    return m_data;
}

void Buffer::adoptNameAndUpload(GLuint name) {
    set_ID(name);
    setAcquisitionState(true);
    bind();
    loadBuffer();
    unbind();
}

void Buffer::forgetName() {
    reset_ID();
    setAcquisitionState(false);
}

bool Buffer::isBoundAt(GLenum bindingQuery) const {
    GLint current = 0;
    glGetIntegerv(bindingQuery, &current);
    return ID() != NO_ID && static_cast<GLuint>(current) == ID();
}

bool Buffer::isDrawUsage(GLenum usage) {
    return usage == GL_STREAM_DRAW || usage == GL_STATIC_DRAW || usage == GL_DYNAMIC_DRAW;
}
