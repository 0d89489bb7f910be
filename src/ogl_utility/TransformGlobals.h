// The process-wide client area size. The camera matrices are the scenes' own and are handed to
// what draws with them.
#pragma once

#include <GL/glew.h>

class TransformGlobals {
public:
    TransformGlobals();
    virtual ~TransformGlobals();

    // Height first; ends the process when either is 0.
    static void setClientScreenDimensions(GLuint height, GLuint width);
    static GLuint getClientScreenHeight();
    static GLuint getClientScreenWidth();

private:
    static GLuint m_height;
    static GLuint m_width;
};
