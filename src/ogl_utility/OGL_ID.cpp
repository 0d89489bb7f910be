// Storage of a GL object name; see OGL_ID.h.
#include "OGL_ID.h"

const GLuint OGL_ID::NO_ID(0);

OGL_ID::OGL_ID() : m_ident(NO_ID) {}

OGL_ID::~OGL_ID() {}

GLuint OGL_ID::ID() const { return m_ident; }

void OGL_ID::set_ID(GLuint ident) { m_ident = ident; }

void OGL_ID::reset_ID() { m_ident = NO_ID; }

bool OGL_ID::isCurrentAt(GLenum binding_query) const {
    GLint current = 0;
    glGetIntegerv(binding_query, &current);
    // The GL reports 0 when nothing is bound, which equals NO_ID; without the first test a
    // nameless object would then count as current.
    return m_ident != NO_ID && static_cast<GLuint>(current) == m_ident;
}

bool OGL_ID::isFlaggedForDeletion(PFNGLGETSHADERIVPROC query) const {
    // Name 0 is no shader or program, and querying it would raise a GL error.
    if(m_ident == NO_ID) {
        return false;
    }
    GLint deleted = GL_FALSE;
    query(m_ident, GL_DELETE_STATUS, &deleted);
    return deleted == GL_TRUE;
}
