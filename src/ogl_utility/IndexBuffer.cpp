// Index data upload; see IndexBuffer.h.
#include "IndexBuffer.h"

#include "ErrorHandler.h"

namespace {

bool isIndexType(GLenum type) {
    return type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT || type == GL_UNSIGNED_INT;
}

} // namespace

IndexBuffer::IndexBuffer(const GLvoid* buffer_data, GLuint bytes, GLuint indices, GLenum usage,
                         GLenum index_type)
    : Buffer(buffer_data, bytes), m_indices(indices), m_usage(usage), m_index_type(index_type) {
    if(m_indices == 0) {
        ErrorHandler::record("IndexBuffer::IndexBuffer() : Strictly positive index count required.",
                             ErrorHandler::FATAL);
    }
    if(!isDrawUsage(m_usage)) {
        ErrorHandler::record("IndexBuffer::IndexBuffer() : Bad usage type provided.", ErrorHandler::FATAL);
    }
    if(!isIndexType(m_index_type)) {
        ErrorHandler::record("IndexBuffer::IndexBuffer() : Bad index type provided.", ErrorHandler::FATAL);
    }
}

IndexBuffer::~IndexBuffer() {
    release();
}

bool IndexBuffer::acquire() {
    if(!isAcquired()) {
        GLuint name = NO_ID;
        glGenBuffers(1, &name);
        adoptNameAndUpload(name);
    }
    return true;
}

void IndexBuffer::release() {
    const GLuint name = ID();
    glDeleteBuffers(1, &name);
    forgetName();
}

void IndexBuffer::loadBuffer() {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, size(), data(), m_usage);
}

void IndexBuffer::bind() {
    if(!isAcquired()) {
        acquire();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ID());
}

void IndexBuffer::unbind() {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool IndexBuffer::isBound() const {
    return isBoundAt(GL_ELEMENT_ARRAY_BUFFER_BINDING);
}

GLuint IndexBuffer::indexCount() const {
    return m_indices;
}

GLenum IndexBuffer::usage() const {
    return m_usage;
}

GLenum IndexBuffer::indexType() const {
    return m_index_type;
}
