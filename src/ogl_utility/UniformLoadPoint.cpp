// The types of the uniform load points; see UniformLoadPoint.h.
#include "UniformLoadPoint.h"

// Maps the GL type of a uniform to the number of floats its value takes and to the name printed
// for it. Both switches cover the same four types, so supporting another one means a case in each.
std::size_t UniformLoadPoint::floats(GLenum type) {
    switch(type) {
    case GL_FLOAT: return 1;
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_MAT4: return MAX_FLOATS;
    default: return 0;
    }
}

const char* UniformLoadPoint::typeName(GLenum type) {
    switch(type) {
    case GL_FLOAT: return "GL_FLOAT";
    case GL_FLOAT_VEC2: return "GL_FLOAT_VEC2";
    case GL_FLOAT_VEC3: return "GL_FLOAT_VEC3";
    case GL_FLOAT_MAT4: return "GL_FLOAT_MAT4";
    default: return "no C++ type";
    }
}
