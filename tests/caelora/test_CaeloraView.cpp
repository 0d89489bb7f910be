// The view under the mouse, from pixels: a left drag turns the sky by the computed turn, the wheel
// zooms by its fraction per notch, and the closest approach stays outside the Earth.
#include "CaeloraTestScene.h"
#include "starlist.h"

#include <glm/gtc/matrix_transform.hpp>

using orvtest::anyPixelNear;
using orvtest::near;
using orvtest::project;
using orvtest::RGBA;
using orvtest::SceneTest;
using orvtest::TestScene;
using orvtest::WindowPoint;

namespace {

const int W = 1024;
const int H = 768;
// 2000-01-01 12:00 UTC.
const double T = 946728000.0;

// A star's white, at 55 % of its brightness or more: on a software renderer the points are
// smoothed in their shader, and one whose centre falls between pixels lights none fully.
bool isWhite(const RGBA& p) { return p.r >= 140 && near(p.r, p.g, 4) && near(p.g, p.b, 4); }
bool isBlack(const RGBA& p) { return p.r == 0 && p.g == 0 && p.b == 0; }

// The pixels whose colour differs between two frames of the same size.
std::size_t differingPixels(const std::vector<RGBA>& a, const std::vector<RGBA>& b) {
    std::size_t n = 0;
    for(std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
    return n;
}

class CaeloraView : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        m_scene.initialize(W, H, font());
        testing::internal::GetCapturedStdout();
        m_scene.onlyFeatures(Caelora::STARS | Caelora::ROLL_STOP);
    }

    // The camera written out here, independently of the scene: the turn (azimuth about the pole,
    // then elevation, in degrees) and the distance under the scene's projection.
    glm::mat4 expectedCamera(float azimuth, float elevation, float distance) const {
        glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -distance));
        view = glm::rotate(view, glm::radians(elevation), glm::vec3(1.0f, 0.0f, 0.0f));
        view = glm::rotate(view, glm::radians(azimuth), glm::vec3(0.0f, 1.0f, 0.0f));
        return m_scene.sceneCamera().perspective() * view;
    }

    // Every tenth star inside the window under `camera` is drawn at its projection; returns how
    // many were checked.
    int expectStarsAt(const glm::mat4& camera) {
        int checked = 0;
        for(GLuint i = 0; i < Nstars; i += 10) {
            const WindowPoint p = project(camera, SkySphere::sphVertex3D(star_info[i][0], star_info[i][1], 5.0f), W, H);
            if(!p.inside) continue;
            ++checked;
            EXPECT_TRUE(anyPixelNear(p, 1, isWhite)) << "star " << i << " at " << p.x << ", " << p.y;
        }
        return checked;
    }

    // Renders until the wheel's zoom has settled, on a clock of its own (a frame every 50 ms).
    void renderSettled() {
        double t = T;
        for(int frame = 0; frame < 200 && (frame == 0 || m_scene.sceneCamera().viewCamera().moving()); ++frame) {
            m_scene.render(t);
            t += 0.05;
        }
        m_scene.render(t);
    }

    TestScene m_scene;
};

} // namespace

TEST_F(CaeloraView, ALeftDragTurnsTheStarsToTheirTurnedProjections) {
    m_scene.render(T);
    EXPECT_GT(expectStarsAt(expectedCamera(0.0f, 0.0f, 10.5f)), 20);

    // A drag of a quarter of the window's width to the right and an eighth of it up: 45 degrees
    // of azimuth, 22.5 of elevation, in moves of a few pixels as the mouse makes them.
    for(int step = 0; step < 32; ++step) m_scene.mouseMoveEvent(8, -4, AbstractGraphicsEngine::MouseButtonLeft);
    m_scene.render(T);
    const glm::mat4 turned = expectedCamera(45.0f, -22.5f, 10.5f);
    EXPECT_GT(expectStarsAt(turned), 20);
    // The stars have left their old places: most of the first ones projected now elsewhere.
    int moved = 0;
    for(GLuint i = 0; i < Nstars; i += 10) {
        const glm::vec3 star = SkySphere::sphVertex3D(star_info[i][0], star_info[i][1], 5.0f);
        const WindowPoint before = project(expectedCamera(0.0f, 0.0f, 10.5f), star, W, H);
        const WindowPoint after = project(turned, star, W, H);
        if(std::hypot(before.x - after.x, before.y - after.y) > 20.0) ++moved;
    }
    EXPECT_GT(moved, 20);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CaeloraView, TheWheelZoomsByAFixedFractionPerNotch) {
    struct Case {
        int notches;
        float distance; // after this case's notches, from the previous case
    };
    const Case cases[] = {{3, 10.5f * 0.729f}, {-5, 10.5f * 0.729f / 0.59049f}, {1, 10.5f * 0.729f / 0.59049f * 0.9f}};
    for(const Case& c : cases) {
        SCOPED_TRACE(c.notches);
        m_scene.mouseWheelEvent(c.notches);
        renderSettled();
        EXPECT_NEAR(m_scene.sceneCamera().viewCamera().distance(), c.distance, 1e-4f);
        EXPECT_GT(expectStarsAt(expectedCamera(0.0f, 0.0f, c.distance)), 10);
    }
}

TEST_F(CaeloraView, TheClosestApproachLeavesTheEarthsDiscInsideTheWindow) {
    m_scene.onlyFeatures(Caelora::EARTH | Caelora::ROLL_STOP);
    // As close as the wheel goes, and as close as the right-button drag goes, at several turns.
    const int elevations[] = {0, 300, -300};
    for(int wheel = 0; wheel < 2; ++wheel) {
        if(wheel) {
            m_scene.mouseWheelEvent(100);
        } else {
            m_scene.mouseMoveEvent(0, 10000, AbstractGraphicsEngine::MouseButtonRight);
        }
        for(int dy : elevations) {
            m_scene.mouseMoveEvent(200, dy, AbstractGraphicsEngine::MouseButtonLeft);
            renderSettled();
            EXPECT_FLOAT_EQ(m_scene.sceneCamera().viewCamera().distance(), 1.5f);
            const std::vector<RGBA> frame = orvtest::readPixels(0, 0, W, H);
            size_t earth = 0;
            for(const RGBA& p : frame) earth += isBlack(p) ? 0 : 1;
            EXPECT_GT(earth, frame.size() / 20) << "the Earth is in view";
            // The disc never reaches the window's corners.
            for(const auto& corner : {std::make_pair(0, 0), std::make_pair(W - 1, 0), std::make_pair(0, H - 1),
                                      std::make_pair(W - 1, H - 1)}) {
                EXPECT_TRUE(isBlack(frame[static_cast<size_t>(corner.second) * W + corner.first]))
                    << corner.first << ", " << corner.second << " wheel " << wheel << " dy " << dy;
            }
        }
    }
}

// The reset key after a drag, a wheel zoom and a right-button zoom: the very picture of a fresh
// start at the same moment (the same Earth's turn), every layer on as at start, pixel for pixel.
TEST_F(CaeloraView, TheResetKeysGiveTheStartPictureAfterADragAndAZoom) {
    const AbstractGraphicsEngine::KeyBoardKey keys[] = {AbstractGraphicsEngine::KeyHome, AbstractGraphicsEngine::Key0};
    m_scene.onlyFeatures(orvtest::kDefaultFeatures);
    m_scene.render(T);
    const std::vector<RGBA> start = orvtest::readPixels(0, 0, W, H);
    for(AbstractGraphicsEngine::KeyBoardKey key : keys) {
        SCOPED_TRACE(key);
        m_scene.mouseMoveEvent(300, -120, AbstractGraphicsEngine::MouseButtonLeft);
        m_scene.mouseWheelEvent(4);
        renderSettled();
        m_scene.mouseMoveEvent(0, 45, AbstractGraphicsEngine::MouseButtonRight);
        m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyLeft);
        m_scene.render(T);
        ASSERT_GT(differingPixels(orvtest::readPixels(0, 0, W, H), start), 1000u) << "the view moved";
        m_scene.keyboardPressEvent(key);
        EXPECT_FALSE(m_scene.sceneCamera().viewCamera().moving()) << "at once, nothing left to ease";
        m_scene.render(T);
        EXPECT_EQ(differingPixels(orvtest::readPixels(0, 0, W, H), start), 0u);
        EXPECT_FALSE(m_scene.help().shown());
        EXPECT_EQ(m_scene.features(), orvtest::kDefaultFeatures);
    }
}

// Each arrow and zoom key: the view's target moves by one step (a drag's way for the arrows, a
// wheel notch for the zoom keys), eased over frames as the wheel is, and the stars end up at the
// projections of that view; the key asks for frames until it has settled.
TEST_F(CaeloraView, ArrowAndZoomKeysStepTheViewEasedAsTheWheel) {
    using Engine = AbstractGraphicsEngine;
    const float step = ViewCamera::KEY_TURN_DEGREES, d = 10.5f, notch = 1.0f - ViewCamera::WHEEL_FRACTION;
    const struct {
        Engine::KeyBoardKey key;
        float azimuth, elevation, distance;
    } cases[] = {
        {Engine::KeyLeft, -step, 0.0f, d},
        {Engine::KeyRight, step, 0.0f, d},
        {Engine::KeyUp, 0.0f, -step, d},
        {Engine::KeyDown, 0.0f, step, d},
        {Engine::KeyPageUp, 0.0f, 0.0f, d * notch},
        {Engine::KeyPlus, 0.0f, 0.0f, d * notch},
        {Engine::KeyPageDown, 0.0f, 0.0f, d / notch},
        {Engine::KeyMinus, 0.0f, 0.0f, d / notch},
    };
    for(const auto& c : cases) {
        SCOPED_TRACE(c.key);
        m_scene.keyboardPressEvent(Engine::KeyHome);
        m_scene.render(T);
        m_scene.keyboardPressEvent(c.key);
        const ViewCamera& view = m_scene.sceneCamera().viewCamera();
        EXPECT_TRUE(view.moving()) << "eased, not at once";
        EXPECT_EQ(m_scene.nextChangeTime(T), T) << "frames until it settles";
        EXPECT_FLOAT_EQ(view.targetAzimuth(), c.azimuth);
        EXPECT_FLOAT_EQ(view.targetElevation(), c.elevation);
        EXPECT_NEAR(view.targetDistance(), c.distance, 1e-5f);
        renderSettled();
        EXPECT_FLOAT_EQ(view.azimuth(), c.azimuth);
        EXPECT_FLOAT_EQ(view.elevation(), c.elevation);
        EXPECT_NEAR(view.distance(), c.distance, 1e-5f);
        EXPECT_GT(expectStarsAt(expectedCamera(c.azimuth, c.elevation, c.distance)), 10);
        EXPECT_EQ(m_scene.features(), static_cast<int>(Caelora::STARS | Caelora::ROLL_STOP)) << "no layer switched";
    }
}
