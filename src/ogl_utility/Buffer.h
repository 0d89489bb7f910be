// A GL object filled from the caller's data, which it neither copies nor owns: a vertex or index
// buffer, or a texture. The kinds differ in their target and in how they upload their data.
#pragma once

#include "Bindable.h"
#include "OGL_ID.h"

#include <GL/glew.h>

class Buffer : public OGL_ID, public Bindable {
public:
    virtual ~Buffer();

    // Generates the GL name and uploads the data into it (bind, load, unbind), once; true.
    bool acquire() override;
    // Deletes the GL name when there is one, so that an object never acquired goes without GL.
    void release() override;
    // A vertex or index buffer acquires first when needed; a texture never acquired binds name 0.
    void bind() override;
    void unbind() override;
    bool isBound() const override;
    // Uploads the caller's data into the bound GL object.
    virtual void loadBuffer() = 0;

    GLuint size() const;

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

protected:
    // `target`: GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER or GL_TEXTURE_2D. Validates the data
    // pointer, then the size; no GL call.
    Buffer(GLenum target, const GLvoid* data, GLuint size);

    const GLvoid* data() const;
    // Other data of `size` bytes for the next upload, validated as in the constructor; no GL call.
    void replaceData(const GLvoid* data, GLuint size);
    // GL_STREAM_DRAW, GL_STATIC_DRAW or GL_DYNAMIC_DRAW.
    static bool isDrawUsage(GLenum usage);

private:
    bool isTexture() const;

    GLenum m_target;
    GLuint m_size;
    const GLvoid* m_data;
};
