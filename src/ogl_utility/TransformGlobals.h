// Process-wide addresses of the engine's camera and orthographic matrices, and the client area size.
#pragma once

#include <GL/glew.h>
#include <glm/mat4x4.hpp>

class TransformGlobals {
public:
    TransformGlobals();
    virtual ~TransformGlobals();

    // The matrices stay owned by the caller and must outlive every drawable that uses them.
    static void setCameraTransformMatrix(glm::mat4* camera);
    static void setOrthographicTransformMatrix(glm::mat4* orthographic);
    // Ends the process when fetched before set.
    static glm::mat4* getCameraTransformMatrix();
    static glm::mat4* getOrthographicTransformMatrix();

    // Height first; ends the process when either is 0.
    static void setClientScreenDimensions(GLuint height, GLuint width);
    static GLuint getClientScreenHeight();
    static GLuint getClientScreenWidth();

private:
    static glm::mat4* m_transform_matrix_camera;
    static glm::mat4* m_transform_matrix_orthographic;
    static GLuint m_height;
    static GLuint m_width;
};
