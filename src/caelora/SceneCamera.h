// The sky scene's camera: the perspective projection and the head-up display's orthographic one,
// the view of a ViewCamera moved by the mouse, the slow random roll of the sky, and the camera
// matrices of the sky and of the turning Earth that the layers' shaders read. No GL call.
#pragma once

#include "ViewCamera.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

class SceneCamera {
public:
    // The camera's distance from the centre: at start, and its limits; the closest approach keeps
    // half an Earth radius (1) between the camera and the globe.
    static constexpr GLfloat START_VIEWPOINT = 10.5f;
    static constexpr GLfloat CLOSEST_VIEWPOINT = 1.5f;
    static constexpr GLfloat FARTHEST_VIEWPOINT = 20.0f;
    static constexpr GLfloat PERSPECTIVE_NEAR_FRUSTUM_DISTANCE = 0.1f;
    static constexpr GLfloat PERSPECTIVE_FAR_FRUSTUM_DISTANCE = 100.0f;
    static constexpr GLfloat PERSPECTIVE_FOV_DEFAULT = 45.0f;
    // The roll: a new random axis every ROLL_AXIS_FRAMES frames, ROLL_RATE radians a frame, while
    // the camera is at least ROLL_LEAST_DISTANCE from the centre.
    static constexpr GLuint ROLL_AXIS_FRAMES = 300;
    static constexpr GLfloat ROLL_RATE = 0.0025f;
    static constexpr GLfloat ROLL_LEAST_DISTANCE = 0.4f;

    // One step of the slow roll: `rotation` turned by `angle` (radians) about `axis`, made a
    // rotation again (orthonormal columns) so that rounding cannot grow or shear the sky over
    // days of steps.
    static glm::mat4 rollStep(const glm::mat4& rotation, GLfloat angle, const glm::vec3& axis);

    // The window's width over its height.
    void setAspect(GLfloat aspect) { m_aspect = aspect; }
    // The projections again: the perspective one for the aspect, the orthographic one over a
    // head-up area of `hudWidth` x `hudHeight` units.
    void project(GLfloat hudWidth, GLfloat hudHeight);
    // One frame at `timeOfDay`: the view eased, the sky rolled unless `rollStopped`, the Earth
    // turned by `earthDegrees` about its axis; counts the frame.
    void frame(double timeOfDay, bool rollStopped, GLfloat earthDegrees);

    GLfloat aspect() const { return m_aspect; }
    const glm::mat4& perspective() const { return m_perspective_projection; }
    const glm::mat4& view() const { return m_view; }
    const glm::mat4& rotation() const { return m_rotation; }
    const glm::vec3& axis() const { return m_axis; }
    // The matrices the shaders read at every draw; their addresses stay for the camera's life.
    glm::mat4* orthographicMatrix() { return &m_orthographic_projection; }
    glm::mat4* skyMatrix() { return &m_camera; }
    glm::mat4* earthMatrix() { return &m_camera_earth; }
    const glm::mat4& orthographic() const { return m_orthographic_projection; }
    const glm::mat4& sky() const { return m_camera; }
    const glm::mat4& earth() const { return m_camera_earth; }
    // Frames drawn; the roll's axis changes at every ROLL_AXIS_FRAMES-th.
    GLuint frameCount() const { return m_framecount; }
    void setFrameCount(GLuint frames) { m_framecount = frames; }
    // Where the sky is seen from: turned by the left-button drag, zoomed by the wheel and the
    // right-button drag; the start is the view the project's users know (no turn).
    ViewCamera& viewCamera() { return m_view_camera; }
    const ViewCamera& viewCamera() const { return m_view_camera; }

private:
    GLuint m_framecount = 0;
    glm::mat4 m_orthographic_projection{1.0f};
    glm::mat4 m_perspective_projection{1.0f};
    glm::mat4 m_view{1.0f};
    glm::mat4 m_rotation{1.0f};
    glm::vec3 m_axis{1.0f, 0.0f, 0.0f};
    glm::mat4 m_camera{1.0f};
    glm::mat4 m_view_earth{1.0f};
    glm::mat4 m_camera_earth{1.0f};
    glm::mat4 m_rotation_earth{1.0f};
    GLfloat m_viewpt_fov = PERSPECTIVE_FOV_DEFAULT;
    GLfloat m_aspect = 0;
    ViewCamera m_view_camera{START_VIEWPOINT, CLOSEST_VIEWPOINT, FARTHEST_VIEWPOINT};
    // The parameters of an automatic wobble and zoom that no drawing uses: kept as the scene's
    // state for a view that will use them; they are not dead code to remove.
    GLfloat wobble_amp = 37;
    GLfloat wobble_period = 17;
    GLfloat zoom_amp = 0;
    GLfloat zoom_period = 29;
    GLfloat rotation_speed = 180;
};
