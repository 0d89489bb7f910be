// The sky scene's camera; see SceneCamera.h.
#include "SceneCamera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>

glm::mat4 SceneCamera::rollStep(const glm::mat4& rotation, GLfloat angle, const glm::vec3& axis) {
    const glm::mat4 turned = glm::rotate(rotation, angle, axis);
    // Gram-Schmidt on the three columns; the translation part stays as it is.
    const glm::vec3 x = glm::normalize(glm::vec3(turned[0]));
    glm::vec3 y = glm::vec3(turned[1]);
    y = glm::normalize(y - glm::dot(y, x) * x);
    const glm::vec3 z = glm::cross(x, y);
    glm::mat4 result = turned;
    result[0] = glm::vec4(x, 0.0f);
    result[1] = glm::vec4(y, 0.0f);
    result[2] = glm::vec4(z, 0.0f);
    return result;
}

void SceneCamera::project(GLfloat hudWidth, GLfloat hudHeight) {
    // The field-of-view value is taken as radians and w gets 1 - z_eye: together they give
    // the wide, slightly flattened view the project's users know.
    m_perspective_projection =
        glm::perspective(m_viewpt_fov, m_aspect, PERSPECTIVE_NEAR_FRUSTUM_DISTANCE, PERSPECTIVE_FAR_FRUSTUM_DISTANCE);
    m_perspective_projection[3][3] = 1.0f;
    m_orthographic_projection = glm::ortho(0.0f, hudWidth, 0.0f, hudHeight, -1.0f, 1.0f);
}

void SceneCamera::frame(double timeOfDay, bool rollStopped, GLfloat earthDegrees) {
    m_view_camera.advance(timeOfDay);
    m_view = m_view_camera.view();
    m_view_earth = m_view;

    if(m_view_camera.distance() >= ROLL_LEAST_DISTANCE) {
        if(m_framecount % ROLL_AXIS_FRAMES == 0) {
            // Components in [-1, 1] from draws in 0 ... 32767, x first.
            const GLfloat x = 2.0f * static_cast<GLfloat>(std::rand() % 32768) / 32767.0f - 1.0f;
            const GLfloat y = 2.0f * static_cast<GLfloat>(std::rand() % 32768) / 32767.0f - 1.0f;
            const GLfloat z = 2.0f * static_cast<GLfloat>(std::rand() % 32768) / 32767.0f - 1.0f;
            m_axis = glm::vec3(x, y, z);
        }
        if(!rollStopped) m_rotation = rollStep(m_rotation, ROLL_RATE, m_axis);
    }

    m_camera = m_perspective_projection * m_view * m_rotation;
    m_rotation_earth = m_rotation * glm::rotate(glm::mat4(1.0f), glm::radians(earthDegrees), glm::vec3(0, 1, 0));
    m_camera_earth = m_perspective_projection * m_view_earth * m_rotation_earth;
    ++m_framecount;
}
