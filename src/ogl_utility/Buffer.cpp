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
