// Element indices in a GL_ELEMENT_ARRAY_BUFFER object.
#pragma once

#include "Buffer.h"

#include <GL/glew.h>

class IndexBuffer : public Buffer {
public:
    // Validates the index count, then the usage, then the index type; no GL call.
    IndexBuffer(const GLvoid* buffer_data, GLuint bytes, GLuint indices, GLenum usage, GLenum index_type);

    void loadBuffer() override;

    GLuint indexCount() const;
    GLenum usage() const;
    GLenum indexType() const;

private:
    GLuint m_indices;
    GLenum m_usage;
    GLenum m_index_type;
};
