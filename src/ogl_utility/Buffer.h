// A GL object filled from the caller's data, which it neither copies nor owns.
#pragma once

#include "Bindable.h"
#include "OGL_ID.h"

#include <GL/glew.h>

class Buffer : public OGL_ID, public Bindable {
public:
    // Validates the data pointer, then the size; no GL call.
    Buffer(const GLvoid* data, GLuint size);
    virtual ~Buffer();

    bool acquire() override = 0;
    void release() override = 0;
    // Uploads the caller's data into the bound GL object.
    virtual void loadBuffer() = 0;

    GLuint size() const;

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

protected:
    const GLvoid* data() const;

    // The steps every buffer kind shares: take a freshly generated GL name and upload the data
    // into it (bind, load, unbind); forget the name after its deletion; ask a binding point.
    void adoptNameAndUpload(GLuint name);
    void forgetName();
    bool isBoundAt(GLenum bindingQuery) const;
    // GL_STREAM_DRAW, GL_STATIC_DRAW or GL_DYNAMIC_DRAW.
    static bool isDrawUsage(GLenum usage);

private:
    GLuint m_size;
    const GLvoid* m_data;
};
