// Name, binding and validation of the caller's data, shared by every buffer kind; see Buffer.h.
#include "Buffer.h"

#include "ErrorHandler.h"

// Only the pointer is kept, so the caller's memory must stay valid until the upload has read it.
Buffer::Buffer(GLenum target, const GLvoid* data, GLuint size) : m_target(target), m_size(size), m_data(data) {
    if(m_data == nullptr) {
        ErrorHandler::record("Buffer::Buffer() : NULL data pointer provided.", ErrorHandler::FATAL);
    }
    if(m_size == 0) {
        ErrorHandler::record("Buffer::Buffer() : Invalid data size provided.", ErrorHandler::FATAL);
    }
}

// Changes nothing in a GL object that already exists: acquire() skips the upload once the flag is
// set, so loadBuffer() has to run again.
void Buffer::replaceData(const GLvoid* data, GLuint size) {
    if(data == nullptr) {
        ErrorHandler::record("Buffer::replaceData() : NULL data pointer provided.", ErrorHandler::FATAL);
    }
    if(size == 0) {
        ErrorHandler::record("Buffer::replaceData() : Invalid data size provided.", ErrorHandler::FATAL);
    }
    m_data = data;
    m_size = size;
}

Buffer::~Buffer() { release(); }

bool Buffer::acquire() {
    if(!isAcquired()) {
        GLuint name = NO_ID;
        if(isTexture()) {
            glGenTextures(1, &name);
        } else {
            glGenBuffers(1, &name);
        }
        // The name and the flag must be set before bind(), which reads the name and, for a vertex
        // or index buffer, calls acquire() again while the flag is false. In the other order the
        // two would call each other without end.
        set_ID(name);
        setAcquisitionState(true);
        bind();
        loadBuffer();
        unbind();
    }
    return true;
}

void Buffer::release() {
    const GLuint name = ID();
    if(name != NO_ID) {
        if(isTexture()) {
            glDeleteTextures(1, &name);
        } else {
            glDeleteBuffers(1, &name);
        }
    }
    // With the name cleared, a second release() deletes nothing, and a later acquire() generates a
    // new name and uploads again.
    reset_ID();
    setAcquisitionState(false);
}

void Buffer::bind() {
    if(isTexture()) {
        glBindTexture(m_target, ID());
        return;
    }
    if(!isAcquired()) {
        acquire();
    }
    // Needed even right after acquire(), which ends by unbinding the target.
    glBindBuffer(m_target, ID());
}

void Buffer::unbind() {
    if(isTexture()) {
        glBindTexture(m_target, 0);
    } else {
        glBindBuffer(m_target, 0);
    }
}

bool Buffer::isBound() const {
    switch(m_target) {
    case GL_ARRAY_BUFFER: return isCurrentAt(GL_ARRAY_BUFFER_BINDING);
    case GL_ELEMENT_ARRAY_BUFFER: return isCurrentAt(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    default: return isCurrentAt(GL_TEXTURE_BINDING_2D);
    }
}

GLuint Buffer::size() const { return m_size; }

const GLvoid* Buffer::data() const { return m_data; }

bool Buffer::isDrawUsage(GLenum usage) {
    return usage == GL_STREAM_DRAW || usage == GL_STATIC_DRAW || usage == GL_DYNAMIC_DRAW;
}

bool Buffer::isTexture() const { return m_target == GL_TEXTURE_2D; }
