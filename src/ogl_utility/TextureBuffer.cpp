// Texture upload; see TextureBuffer.h.
#include "TextureBuffer.h"

#include "ErrorHandler.h"

// Checks the description of a 2D image and uploads it to whichever texture is bound to
// GL_TEXTURE_2D, so the methods that upload need the bind done first. loadBuffer() makes the
// storage and sets swizzle, wrap and filters; reloadTexels() and replaceTexels() rely on those
// settings and send only texels. All three go through upload(), which translates formats a core
// context lacks.
const GLint TextureBuffer::DEFAULT_MIPMAP_BASE_LEVEL(0);
const GLint TextureBuffer::DEFAULT_IMAGE_BORDER_WIDTH(0);
const GLsizei TextureBuffer::MIN_TEX_WIDTH(2);
const GLsizei TextureBuffer::MIN_TEX_HEIGHT(2);

namespace {

bool isFormat(GLenum format) {
    switch(format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_LUMINANCE_ALPHA:
    case GL_RGB:
    case GL_BGR:
    case GL_RGBA:
    case GL_BGRA: return true;
    default: return false;
    }
}

bool isDataType(GLenum type) {
    return type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 ||
           type == GL_UNSIGNED_SHORT_5_5_5_1;
}

// GL_CLAMP passes here although a core context rejects it, because coreWrap() swaps it at upload.
// The stored value is unchanged, so wrapTypeS() and wrapTypeT() still return GL_CLAMP.
bool isWrapType(GLenum wrap) {
    return wrap == GL_REPEAT || wrap == GL_CLAMP || wrap == GL_CLAMP_TO_EDGE || wrap == GL_CLAMP_TO_BORDER;
}

// A core context rejects GL_CLAMP; clamping to the edge texels is its nearest core equivalent.
GLint coreWrap(GLenum wrap) { return static_cast<GLint>(wrap == GL_CLAMP ? GL_CLAMP_TO_EDGE : wrap); }

// A core context rejects the luminance and alpha formats: they are uploaded as one or two
// channels and the swizzle rebuilds the RGBA texel a compatibility context would have made.
struct core_upload {
    // The format the caller named, used as the search key; the next field is what is passed to GL
    // in its place.
    GLenum format;
    GLenum core_format;
    // Where the shader's red, green, blue and alpha each come from, in that order.
    GLint swizzle[4];
};

// For example a GL_LUMINANCE_ALPHA texel (200, 128) is uploaded as red 200, green 128, and the
// shader samples red, green and blue from 200 and alpha from 128. A GL_ALPHA texel of 128 reads as
// black with alpha 128.
const core_upload CORE_UPLOADS[] = {
    {GL_ALPHA, GL_RED, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {GL_LUMINANCE, GL_RED, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {GL_LUMINANCE_ALPHA, GL_RG, {GL_RED, GL_RED, GL_RED, GL_GREEN}},
};

// The other formats go as they are, with the identity swizzle.
core_upload uploadFormat(GLenum format) {
    for(const core_upload& upload : CORE_UPLOADS) {
        if(upload.format == format) {
            return upload;
        }
    }
    return core_upload{format, format, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
}

} // namespace

// The base class gets the data pointer and byte count. The checks run in the body once the members
// are set, and make no GL call, so a texture can be described before there is a context.
TextureBuffer::TextureBuffer(const GLvoid* texture_data, GLuint bytes, GLsizei width, GLsizei height, GLenum format,
                             GLenum data_type, GLenum wrap_type_s, GLenum wrap_type_t, bool mipmaps)
    : Buffer(GL_TEXTURE_2D, texture_data, bytes), m_format(static_cast<GLint>(format)), m_width(width),
      m_height(height), m_data_type(data_type), m_wrap_type_s(wrap_type_s), m_wrap_type_t(wrap_type_t),
      m_mipmaps(mipmaps) {
    if(m_width < MIN_TEX_WIDTH) {
        ErrorHandler::record("TextureBuffer::TextureBuffer() : Insufficient texel width.", ErrorHandler::FATAL);
    }
    if(m_height < MIN_TEX_HEIGHT) {
        ErrorHandler::record("TextureBuffer::TextureBuffer() : Insufficient texel height.", ErrorHandler::FATAL);
    }
    if(!isFormat(format)) {
        ErrorHandler::record("TextureBuffer::TextureBuffer() : Bad format type provided.", ErrorHandler::FATAL);
    }
    if(!isDataType(m_data_type)) {
        ErrorHandler::record("TextureBuffer::TextureBuffer() : Bad data type provided.", ErrorHandler::FATAL);
    }
    if(!isWrapType(m_wrap_type_s)) {
        ErrorHandler::record("TextureBuffer::TextureBuffer() : Bad horizontal wrap type provided.",
                             ErrorHandler::FATAL);
    }
    if(!isWrapType(m_wrap_type_t)) {
        ErrorHandler::record("TextureBuffer::TextureBuffer() : Bad vertical wrap type provided.", ErrorHandler::FATAL);
    }
}

void TextureBuffer::upload(bool replaceTexels) {
    const core_upload upload = uploadFormat(static_cast<GLenum>(m_format));
    // The rows of the caller's data are tightly packed: width x height texels, no row padding.
    GLint previous_alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous_alignment);
    // GL otherwise assumes rows that start on multiples of the alignment. A GL_RGB byte image 3
    // texels wide has rows of 9 bytes; with an alignment of 4 GL would step 12, skewing the
    // picture and reading past the data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if(replaceTexels) {
        // Writes into existing storage, so loadBuffer() must have run before and the width and
        // height must still be those it was made with.
        glTexSubImage2D(GL_TEXTURE_2D, DEFAULT_MIPMAP_BASE_LEVEL, 0, 0, m_width, m_height, upload.core_format,
                        m_data_type, data());
    } else {
        // The internal format is GL_RGBA whatever the caller's format; for one or two channel
        // uploads the swizzle then picks the channels that carry data.
        glTexImage2D(GL_TEXTURE_2D, DEFAULT_MIPMAP_BASE_LEVEL, GL_RGBA, m_width, m_height, DEFAULT_IMAGE_BORDER_WIDTH,
                     upload.core_format, m_data_type, data());
    }
    // The alignment is state of the whole context, not of this texture, so other uploads would be
    // affected if it were left at 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, previous_alignment);
}

void TextureBuffer::reloadTexels() {
    upload(true);
    // The upload changes only the base level; without this the smaller levels would still show the
    // old picture from a distance.
    if(m_mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

void TextureBuffer::replaceTexels(const GLvoid* texture_data, GLuint bytes, GLsizei width, GLsizei height) {
    // Both sizes are checked before any member changes.
    if(width < MIN_TEX_WIDTH) {
        ErrorHandler::record("TextureBuffer::replaceTexels() : Insufficient texel width.", ErrorHandler::FATAL);
    }
    if(height < MIN_TEX_HEIGHT) {
        ErrorHandler::record("TextureBuffer::replaceTexels() : Insufficient texel height.", ErrorHandler::FATAL);
    }
    // The data pointer and size must be stored before upload(), which takes its input from the
    // members and not from arguments. New storage is asked for because the size may differ;
    // swizzle, wrap and filters belong to the texture object and survive.
    replaceData(texture_data, bytes);
    m_width = width;
    m_height = height;
    upload(false);
    if(m_mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

void TextureBuffer::loadBuffer() {
    upload(false);
    // From here on this local name hides the method upload(), which is why the method is called
    // first.
    const core_upload upload = uploadFormat(static_cast<GLenum>(m_format));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, upload.swizzle);

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, coreWrap(m_wrap_type_s));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, coreWrap(m_wrap_type_t));
    if(m_mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // This filter blends between mipmap levels and needs the full chain, which the next call
        // generates from the base level already uploaded.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Has to be set explicitly: GL's default minifying filter uses mipmaps, and a texture with
        // only its base level would then be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
}
