// Index data upload; see IndexBuffer.h.
#include "IndexBuffer.h"

#include "ErrorHandler.h"

namespace {

// Holds index data and the facts a draw needs about it: count and element type. The constructor
// checks them after Buffer has checked pointer and size, and loadBuffer() later uploads the bytes.
// These three types are the ones glDrawElements accepts.
bool isIndexType(GLenum type) {
    return type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT || type == GL_UNSIGNED_INT;
}

} // namespace

IndexBuffer::IndexBuffer(const GLvoid* buffer_data, GLuint bytes, GLuint indices, GLenum usage, GLenum index_type)
    : Buffer(GL_ELEMENT_ARRAY_BUFFER, buffer_data, bytes), m_indices(indices), m_usage(usage),
      m_index_type(index_type) {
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

// Needs this buffer bound, as Buffer::acquire() arranges. The size is in bytes, not indices: six
// GL_UNSIGNED_SHORT indices take 12.
void IndexBuffer::loadBuffer() { glBufferData(GL_ELEMENT_ARRAY_BUFFER, size(), data(), m_usage); }

GLuint IndexBuffer::indexCount() const { return m_indices; }

GLenum IndexBuffer::usage() const { return m_usage; }

GLenum IndexBuffer::indexType() const { return m_index_type; }
