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

// A step of the hand is a factor of the distance: equal drags give equal ratios near the Earth and
// far from it, and a 30-pixel step is a modest one (it was 4.5 to 1.5 radii near the Earth).
TEST(ViewCamera, RightDragZoomsByAFactorPerPixelAtOnce) {
    const float stepRatio = std::exp2(-30.0f / ViewCamera::DRAG_ZOOM_HALVING_PIXELS);
    EXPECT_GT(stepRatio, 0.7f);
    EXPECT_LT(stepRatio, 0.9f);
    for(const float start : {2.0f, 4.5f, 10.5f, 18.0f}) {
        SCOPED_TRACE(start);
        ViewCamera camera(start, kClosest, kFarthest);
        float before = camera.distance();
        for(int step = 0; step < 3; ++step) {
            camera.dragZoom(30);
            const float after = camera.distance();
            if(after == kClosest) break;
            EXPECT_NEAR(after / before, stepRatio, 1e-5f) << "step " << step << " closer";
            before = after;
        }
        ViewCamera away(start, kClosest, kFarthest);
        away.dragZoom(-30);
        if(away.distance() < kFarthest) {
            EXPECT_NEAR(away.distance() / start, 1.0f / stepRatio, 1e-5f) << "away";
        }
        // Small steps add up to the large one.
        ViewCamera small(start, kClosest, kFarthest), large(start, kClosest, kFarthest);
        for(int i = 0; i < 10; ++i) small.dragZoom(3);
        large.dragZoom(30);
        EXPECT_NEAR(small.distance(), large.distance(), 1e-4f * start);
    }
}

TEST(ViewCamera, RightDragForgetsTheWheelAndStopsAtTheLimits) {
    ViewCamera camera(10.5f, kClosest, kFarthest);
    camera.wheel(3.0f);
    camera.dragZoom(static_cast<int>(ViewCamera::DRAG_ZOOM_HALVING_PIXELS)); // half the distance, at once
    EXPECT_FLOAT_EQ(camera.distance(), 5.25f);
    EXPECT_FALSE(camera.moving()) << "the wheel's target is forgotten";
    camera.dragZoom(2000);
    EXPECT_FLOAT_EQ(camera.distance(), kClosest);
    camera.dragZoom(1);
    EXPECT_FLOAT_EQ(camera.distance(), kClosest) << "held at 1.5 radii";
    camera.dragZoom(-2000);
    EXPECT_FLOAT_EQ(camera.distance(), kFarthest);
    camera.dragZoom(-1);
    EXPECT_FLOAT_EQ(camera.distance(), kFarthest) << "held at 20 radii";
    // From the limit, the first step back out is a whole factor again.
    camera.dragZoom(30);
    EXPECT_NEAR(camera.distance(), kFarthest * std::exp2(-30.0f / ViewCamera::DRAG_ZOOM_HALVING_PIXELS), 1e-4f);
    EXPECT_FLOAT_EQ(ViewCamera(0.5f, kClosest, kFarthest).distance(), kClosest) << "a start inside is moved out";
}

// Turn and zoom keys step the targets and the view eases to them as it does after the wheel.
TEST(ViewCamera, KeyStepsAreEasedAsTheWheel) {
    ViewCamera camera(10.0f, kClosest, kFarthest);
    camera.advance(100.0);
    camera.turnStep(2, -1);
    camera.zoomStep(1);
    EXPECT_FLOAT_EQ(camera.targetAzimuth(), 2 * ViewCamera::KEY_TURN_DEGREES);
    EXPECT_FLOAT_EQ(camera.targetElevation(), -ViewCamera::KEY_TURN_DEGREES);
    EXPECT_FLOAT_EQ(camera.targetDistance(), 9.0f) << "a zoom step is a wheel notch";
    EXPECT_FLOAT_EQ(camera.azimuth(), 0.0f) << "not before time passes";
    EXPECT_TRUE(camera.moving());
    camera.advance(100.0 + ViewCamera::WHEEL_EASING_SECONDS);
    const float left = 1.0f / std::exp(1.0f);
    EXPECT_NEAR(camera.azimuth(), 10.0f * (1.0f - left), 1e-4f);
    EXPECT_NEAR(camera.elevation(), -5.0f * (1.0f - left), 1e-4f);
    EXPECT_NEAR(camera.distance(), 9.0f + left, 1e-4f);
    double t = 100.0;
    int frames = 0;
    while(camera.advance(t += 0.05) && frames < 1000) ++frames;
    EXPECT_FLOAT_EQ(camera.azimuth(), 10.0f);
    EXPECT_FLOAT_EQ(camera.elevation(), -5.0f);
    EXPECT_FLOAT_EQ(camera.distance(), 9.0f);
    EXPECT_LT(frames, 40) << "it settles within two seconds at 20 frames per second";
    // Steps beyond the poles stop at the limit; steps round the pole keep the azimuth within a turn.
    camera.turnStep(0, 100);
    EXPECT_FLOAT_EQ(camera.targetElevation(), ViewCamera::ELEVATION_LIMIT);
    camera.turnStep(-150, 0);
    while(camera.advance(t += 0.05) && frames < 2000) ++frames;
    EXPECT_FALSE(camera.moving());
    EXPECT_NEAR(std::remainder(camera.azimuth() - (10.0f - 750.0f), 360.0f), 0.0f, 1e-3f);
    EXPECT_LT(std::fabs(camera.azimuth()), 360.0f);
    EXPECT_FLOAT_EQ(camera.elevation(), ViewCamera::ELEVATION_LIMIT);
    // A drag takes over from a step still easing: the view stays where the hand put it.
    camera.turnStep(3, 3);
    camera.drag(0, -1024, 1024);
    EXPECT_FALSE(camera.moving());
    EXPECT_FLOAT_EQ(camera.elevation(), -ViewCamera::ELEVATION_LIMIT);
}

// The reset puts back exactly what a new camera has, at once, from anywhere.
TEST(ViewCamera, ResetReturnsExactlyToTheStart) {
    const ViewCamera fresh(10.5f, kClosest, kFarthest);
    ViewCamera camera(10.5f, kClosest, kFarthest);
    camera.advance(5.0);
    camera.drag(300, -200, 1024);
    camera.dragZoom(77);
    camera.wheel(-4.0f);
    camera.turnStep(7, 2);
    camera.advance(5.03);
    ASSERT_TRUE(camera.moving());
    ASSERT_NE(camera.view(), fresh.view());
    camera.reset();
    EXPECT_FALSE(camera.moving()) << "nothing left to ease";
    EXPECT_EQ(camera.azimuth(), fresh.azimuth());
    EXPECT_EQ(camera.elevation(), fresh.elevation());
    EXPECT_EQ(camera.distance(), fresh.distance());
    EXPECT_EQ(camera.targetDistance(), fresh.targetDistance());
    EXPECT_EQ(camera.view(), fresh.view());
    EXPECT_EQ(camera.turn(), fresh.turn());
    EXPECT_EQ(camera.startDistance(), 10.5f);
    // And it stays there while time passes.
    EXPECT_FALSE(camera.advance(6.0));
    EXPECT_EQ(camera.view(), fresh.view());
    // A start outside the limits is the clamped one.
    ViewCamera inside(0.5f, kClosest, kFarthest);
    inside.dragZoom(-100);
    inside.reset();
    EXPECT_EQ(inside.distance(), kClosest);
}

} // namespace
