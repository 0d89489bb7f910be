// Vertex attribute data in a GL_ARRAY_BUFFER object.
#pragma once

#include "Buffer.h"

#include <GL/glew.h>

class VertexBuffer : public Buffer {
public:
    // How the attribute values of the vertices are laid out in the data (a fixed underlying
    // type, so that a value outside the enumerators reaches the vertex fetch's check).
    enum data_mix : int {
        BY_VERTEX = 0,   // interleaved: all attributes of a vertex, vertex after vertex
        BY_ATTRIBUTE = 1 // blocks: all vertices' values of one attribute, attribute after attribute
    };

    // Validates the vertex count, then the usage; no GL call.
    VertexBuffer(const GLvoid* buffer_data, GLuint bytes, GLuint vertices, GLenum usage, data_mix mix);

    void loadBuffer() override;
    // Uploads the first `bytes` of the data again into the storage made (glBufferSubData: none
    // made anew), at most the whole; needs the buffer bound.
    void reloadPrefix(GLuint bytes);

    GLenum usage() const;
    GLuint vertexCount() const;
    data_mix mix() const;

private:
    GLenum m_usage;
    GLuint m_vertex_count;
    data_mix m_mix;
};
