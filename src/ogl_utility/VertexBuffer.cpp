// Vertex data upload; see VertexBuffer.h.
#include "VertexBuffer.h"

#include "ErrorHandler.h"

// Keeps the usage hint, the vertex count and the layout beside the bytes that Buffer holds, and
// uploads those bytes to the buffer bound at GL_ARRAY_BUFFER. loadBuffer() makes the storage, so
// it has to run before reloadPrefix(), which rewrites the start of it.
VertexBuffer::VertexBuffer(const GLvoid* buffer_data, GLuint bytes, GLuint vertices, GLenum usage, data_mix mix)
    : Buffer(GL_ARRAY_BUFFER, buffer_data, bytes), m_usage(usage), m_vertex_count(vertices), m_mix(mix) {
    if(m_vertex_count == 0) {
        ErrorHandler::record("VertexBuffer::VertexBuffer() : Strictly positive vertex count required.",
                             ErrorHandler::FATAL);
    }
    if(!isDrawUsage(m_usage)) {
        ErrorHandler::record("VertexBuffer::VertexBuffer() : Bad usage type provided.", ErrorHandler::FATAL);
    }
}

void VertexBuffer::loadBuffer() { glBufferData(GL_ARRAY_BUFFER, size(), data(), m_usage); }

void VertexBuffer::reloadPrefix(GLuint bytes) {
    // With a size() of 100, a request for 250 bytes uploads 100 and one for 40 uploads 40; 0 makes
    // no GL call.
    if(bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes < size() ? bytes : size(), data());
}

GLenum VertexBuffer::usage() const { return m_usage; }

GLuint VertexBuffer::vertexCount() const { return m_vertex_count; }

VertexBuffer::data_mix VertexBuffer::mix() const { return m_mix; }
