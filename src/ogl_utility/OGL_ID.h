// An acquirable object that holds the name of one OpenGL object.
#pragma once

#include "Acquirable.h"

#include <GL/glew.h>

class OGL_ID : public Acquirable {
public:
    // The name that stands for no GL object.
    static const GLuint NO_ID;

    virtual ~OGL_ID();

    bool acquire() override = 0;
    void release() override = 0;

    GLuint ID() const;

protected:
    OGL_ID();
    void set_ID(GLuint ident);
    void reset_ID();
    // Whether this object's name is the one the GL reports for `binding_query` (for example
    // GL_ARRAY_BUFFER_BINDING); an object without a name never is.
    bool isCurrentAt(GLenum binding_query) const;
    // Whether the GL has flagged this object for deletion; `query` is the kind's parameter query
    // (glGetShaderiv or glGetProgramiv). An object without a name never is.
    bool isFlaggedForDeletion(PFNGLGETSHADERIVPROC query) const;

private:
    GLuint m_ident;
};
