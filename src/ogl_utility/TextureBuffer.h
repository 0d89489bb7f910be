// One 2D texture image in a GL_TEXTURE_2D object; the first row of the data is texture row t = 0.
#pragma once

#include "Buffer.h"

#include <GL/glew.h>

class TextureBuffer : public Buffer {
public:
    static const GLint DEFAULT_MIPMAP_BASE_LEVEL;
    static const GLint DEFAULT_IMAGE_BORDER_WIDTH;
    static const GLsizei MIN_TEX_WIDTH;
    static const GLsizei MIN_TEX_HEIGHT;

    // Validates width, height, format, data type, s wrap and t wrap, in that order; no GL call.
    TextureBuffer(const GLvoid* texture_data, GLuint bytes, GLsizei width, GLsizei height, GLenum format,
                  GLenum data_type, GLenum wrap_type_s, GLenum wrap_type_t, bool mipmaps);

    // Needs the texture bound.
    void loadBuffer() override;
    // Uploads the same data again into the texture as made (glTexSubImage2D: no new storage);
    // needs it bound.
    void reloadTexels();
    // Uploads other data of another size into new storage of the same texture (the same name,
    // format and parameters); needs it bound. The data is not copied, as in the constructor.
    void replaceTexels(const GLvoid* texture_data, GLuint bytes, GLsizei width, GLsizei height);

    GLint format() const { return m_format; }
    GLsizei width() const { return m_width; }
    GLsizei height() const { return m_height; }
    GLenum dataType() const { return m_data_type; }
    GLenum wrapTypeS() const { return m_wrap_type_s; }
    GLenum wrapTypeT() const { return m_wrap_type_t; }
    bool mipmaps() const { return m_mipmaps; }

private:
    // The texels from the data: into new storage, or into the storage already made.
    void upload(bool replaceTexels);

    GLint m_format;
    GLsizei m_width;
    GLsizei m_height;
    GLenum m_data_type;
    GLenum m_wrap_type_s;
    GLenum m_wrap_type_t;
    bool m_mipmaps;
};
