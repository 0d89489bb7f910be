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

private:
    GLuint m_size;
    const GLvoid* m_data;
};
