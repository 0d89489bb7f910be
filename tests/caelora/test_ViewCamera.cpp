// The view's turn, zoom and limits, without GL: drags, wheel notches and the wheel's easing.
#include "ViewCamera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kClosest = 1.5f;
const float kFarthest = 20.0f;

TEST(ViewCamera, DragTurnsHalfATurnAcrossTheWindowAndStopsShortOfThePoles) {
    struct Case {
        const char* what;
        int dx, dy, width;
        float azimuth, elevation; // after this drag, starting from the previous case
    };
    const Case cases[] = {
        {"across the window: half a turn", 1024, 0, 1024, 180.0f, 0.0f},
        {"a quarter of the window down", 0, 256, 1024, 180.0f, 45.0f},
        {"the rate follows the window's width", -960, 0, 1920, 90.0f, 45.0f},
        {"far down: held at the limit", 0, 5000, 1024, 90.0f, 89.0f},
        {"far up: held at the other limit", 0, -20000, 1024, 90.0f, -89.0f},
        {"a one-pixel drag counts", 1, 1, 180, 91.0f, -88.0f},
        {"no window: nothing", 500, 500, 0, 91.0f, -88.0f},
        {"three half turns: one and a half turns, azimuth reduced", 3 * 1024, 0, 1024, -89.0f, -88.0f},
    };
    ViewCamera camera(10.5f, kClosest, kFarthest);
    for(const Case& c : cases) {
        camera.drag(c.dx, c.dy, c.width);
        EXPECT_NEAR(std::remainder(camera.azimuth() - c.azimuth, 360.0f), 0.0f, 1e-3f) << c.what;
        EXPECT_NEAR(camera.elevation(), c.elevation, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(camera.distance(), 10.5f) << c.what;
    }
}

TEST(ViewCamera, TheTurnIsAboutThePoleThenTilted) {
    ViewCamera camera(10.5f, kClosest, kFarthest);
    camera.drag(256, 128, 1024); // 45 degrees of azimuth, 22.5 of elevation
    const glm::vec4 pole = camera.turn() * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
    // The pole keeps its place under the azimuth and leans towards the viewer with the tilt.
    EXPECT_NEAR(pole.x, 0.0f, 1e-6f);
    EXPECT_NEAR(pole.y, std::cos(glm::radians(22.5f)), 1e-6f);
    EXPECT_NEAR(pole.z, std::sin(glm::radians(22.5f)), 1e-6f);
    // A point on the equator in front of the viewer moves to the right with a drag to the right.
    const glm::vec4 front = camera.turn() * glm::vec4(0.0f, 0.0f, 5.0f, 1.0f);
    EXPECT_NEAR(front.x, 5.0f * std::sin(glm::radians(45.0f)), 1e-5f);
    const glm::vec4 eye = camera.view() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(eye.z, -10.5f);
}

TEST(ViewCamera, WheelNotchesZoomByAFixedFractionWithinTheLimits) {
    struct Case {
        const char* what;
        float notches;
        float target;
    };
    const Case cases[] = {
        {"one notch closer", 1.0f, 9.0f},
        {"one notch back out", -1.0f, 10.0f},
        {"half a notch (a precise wheel)", 0.5f, 10.0f * std::sqrt(0.9f)},
        {"far in: held at 1.5 Earth radii", 200.0f, kClosest},
        {"far out: held at the farthest", -400.0f, kFarthest},
        {"not a number: nothing", std::nanf(""), kFarthest},
    };
    ViewCamera camera(10.0f, kClosest, kFarthest);
    for(const Case& c : cases) {
        camera.wheel(c.notches);
        EXPECT_NEAR(camera.targetDistance(), c.target, 1e-4f) << c.what;
    }
}

TEST(ViewCamera, TheWheelEasesTowardsItsTargetAndSettles) {
    ViewCamera camera(10.0f, kClosest, kFarthest);
    camera.advance(100.0);
    camera.wheel(1.0f);
    EXPECT_FLOAT_EQ(camera.distance(), 10.0f) << "not before time passes";
    EXPECT_TRUE(camera.moving());
    camera.advance(100.0 + ViewCamera::WHEEL_EASING_SECONDS);
    // One time constant: 1/e of the way left.
    EXPECT_NEAR(camera.distance(), 9.0f + 1.0f / std::exp(1.0f), 1e-4f);
    double t = 100.0;
    int frames = 0;
    while(camera.advance(t += 0.05) && frames < 1000) ++frames;
    EXPECT_FLOAT_EQ(camera.distance(), 9.0f);
    EXPECT_FALSE(camera.moving());
    EXPECT_LT(frames, 40) << "it settles within two seconds at 20 frames per second";
    // A clock that goes back moves nothing.
    camera.wheel(1.0f);
    camera.advance(50.0);
    EXPECT_FLOAT_EQ(camera.distance(), 9.0f);
}

TEST(ViewCamera, RightDragZoomsAtOnceAndStopsOutsideTheEarth) {
    ViewCamera camera(10.5f, kClosest, kFarthest);
    camera.wheel(3.0f);
    camera.dragZoom(30); // three units closer, and the wheel's target forgotten
    EXPECT_FLOAT_EQ(camera.distance(), 7.5f);
    EXPECT_FALSE(camera.moving());
    camera.dragZoom(2000);
    EXPECT_FLOAT_EQ(camera.distance(), kClosest);
    camera.dragZoom(-2000);
    EXPECT_FLOAT_EQ(camera.distance(), kFarthest);
    EXPECT_FLOAT_EQ(ViewCamera(0.5f, kClosest, kFarthest).distance(), kClosest) << "a start inside is moved out";
}

} // namespace
