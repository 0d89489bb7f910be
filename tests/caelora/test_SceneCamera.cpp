// The scene's camera without a GL context: the projections, the roll (its axis drawn every
// ROLL_AXIS_FRAMES frames, held while stopped or too close to the centre) and the Earth's turn.
#include "SceneCamera.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>

namespace {

void expectMatrix(const glm::mat4& actual, const glm::mat4& expected, float tolerance) {
    for(int c = 0; c < 4; ++c)
        for(int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "[" << c << "][" << r << "]";
}

} // namespace

TEST(SceneCamera, ProjectsThePerspectiveForTheAspectAndTheHeadUpAreaOnto) {
    SceneCamera camera;
    camera.setAspect(2.0f);
    camera.project(800.0f, 400.0f);
    const float tanHalf = 0.5578517f; // tan(22.5 rad): the angle is taken as radians
    EXPECT_NEAR(camera.perspective()[1][1], 1.0f / tanHalf, 1e-5f);
    EXPECT_NEAR(camera.perspective()[0][0], 1.0f / (2.0f * tanHalf), 1e-5f);
    EXPECT_EQ(camera.perspective()[3][3], 1.0f);
    EXPECT_FLOAT_EQ(camera.orthographic()[0][0], 2.0f / 800);
    EXPECT_FLOAT_EQ(camera.orthographic()[1][1], 2.0f / 400);
    EXPECT_EQ(camera.orthographicMatrix(), &camera.orthographic()) << "the shaders read it in place";
}

TEST(SceneCamera, RollsAboutANewAxisEveryThreeHundredFramesUnlessStopped) {
    SceneCamera camera;
    camera.setAspect(4.0f / 3.0f);
    camera.project(1024.0f, 768.0f);
    std::srand(7);
    camera.frame(0.0, true, 0.0f);
    EXPECT_EQ(camera.frameCount(), 1u);
    EXPECT_EQ(camera.rotation(), glm::mat4(1.0f)) << "stopped";
    const glm::vec3 first = camera.axis();
    EXPECT_NE(first, glm::vec3(1.0f, 0.0f, 0.0f)) << "an axis drawn at frame 0";
    for(int frame = 1; frame < 300; ++frame) camera.frame(0.0, false, 0.0f);
    EXPECT_EQ(camera.axis(), first);
    expectMatrix(camera.rotation(), glm::rotate(glm::mat4(1.0f), 299 * SceneCamera::ROLL_RATE, first), 1e-4f);
    camera.frame(0.0, false, 0.0f);
    EXPECT_NE(camera.axis(), first) << "frame 300 draws the next axis";
    // The sky's camera carries the roll, the Earth's the roll and the turn.
    expectMatrix(camera.sky(), camera.perspective() * camera.view() * camera.rotation(), 1e-5f);
    camera.frame(0.0, true, 90.0f);
    expectMatrix(camera.earth(),
                 camera.perspective() * camera.view() * camera.rotation() *
                     glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0)),
                 1e-5f);
}
