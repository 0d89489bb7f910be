// Whole frames of the sky scene after `initialize` in a 1024 x 768 context: each layer shows
// where the camera projects its catalogue objects, in its own colour.
#include "CaeloraTestScene.h"
#include "ErrorHandler.h"
#include "TexturedHUDParallelogram.h"
#include "gamma_list.h"
#include "pulsar_list.h"
#include "snr_list.h"
#include "starlist.h"

#include <algorithm>
#include <functional>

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
// The start distance after a right-button drag of 30 pixels towards the Earth (a factor per pixel).
const float kZoomedDistance = 10.5f * std::exp2(-30.0f / ViewCamera::DRAG_ZOOM_HALVING_PIXELS);
// The Earth's disk at the default distance is about 60 pixels in radius.
const double EARTH_DISK = 75.0;

struct PointLayer {
    const char* name;
    Caelora::Features feature;
    const float (*rows)[2];
    GLuint count;
    RGBA colour;
};

const PointLayer kPointLayers[] = {{"gamma-ray pulsars", Caelora::GAMMAS, gamma_info, Ngammas, {0, 255, 0, 0}},
                                   {"radio pulsars", Caelora::PULSARS, pulsar_info, Npulsars, {204, 0, 217, 0}},
                                   {"supernova remnants", Caelora::SNRS, SNR_info, NSNRs, {255, 102, 0, 0}},
                                   {"stars", Caelora::STARS, star_info, Nstars, {255, 255, 255, 0}}};

// A pixel of the layer's colour at 55 % of its brightness or more: on a software renderer the
// points are smoothed in their shader, and one whose centre falls between pixels lights none of
// them fully (at least 59 %).
std::function<bool(const RGBA&)> colourIs(RGBA colour) {
    return [colour](const RGBA& p) {
        const int full = std::max({colour.r, colour.g, colour.b});
        const int peak = std::max({p.r, p.g, p.b});
        const auto scaled = [&](int channel) { return channel * peak / full; };
        return peak * 100 >= full * 55 && near(p.r, scaled(colour.r), 4) && near(p.g, scaled(colour.g), 4) &&
               near(p.b, scaled(colour.b), 4);
    };
}

bool isBlack(const RGBA& p) { return p.r == 0 && p.g == 0 && p.b == 0; }

double distanceToSegment(double px, double py, const WindowPoint& a, const WindowPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

class CaeloraFrames : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        m_scene.initialize(W, H, font());
        m_stdout = testing::internal::GetCapturedStdout();
    }

    WindowPoint sky(float ra, float dec, float radius = 5.0f) const {
        return project(m_scene.sceneCamera().sky(), SkySphere::sphVertex3D(ra, dec, radius), W, H);
    }

    TestScene m_scene;
    std::string m_stdout;
};

} // namespace

TEST_F(CaeloraFrames, InitializeBuildsEveryLayerWithTheDefaults) {
    EXPECT_EQ(m_scene.features(), orvtest::kDefaultFeatures);
    EXPECT_EQ(m_scene.fontResource(), font());
    for(const Caelora::SkyLayer& layer : Caelora::layerTable()) {
        EXPECT_EQ(m_scene.skyLayers().drawing(layer.key).task != nullptr, layer.geometry != nullptr) << layer.label;
    }
    // The two diagnostic lines stand around the Earth's mesh lines.
    const size_t first = m_stdout.find("Apparently an error\n");
    const size_t mesh = m_stdout.find("NUM_VERTICES = 41905\n");
    const size_t second = m_stdout.find("Apparently an error or two\n");
    ASSERT_NE(first, std::string::npos) << m_stdout;
    EXPECT_LT(first, mesh);
    EXPECT_LT(mesh, second);
    EXPECT_NE(second, std::string::npos);
    // Nothing the scene asked of the GL was refused.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    m_scene.render(T);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CaeloraFrames, EachPointLayerAloneShowsAtItsProjections) {
    for(const PointLayer& layer : kPointLayers) {
        m_scene.onlyFeatures(layer.feature | Caelora::ROLL_STOP);
        m_scene.render(T);
        int checked = 0;
        const GLuint step = std::max(1u, layer.count / 60);
        for(GLuint i = 0; i < layer.count; i += step) {
            const WindowPoint p = sky(layer.rows[i][0], layer.rows[i][1]);
            if(!p.inside) continue;
            ++checked;
            EXPECT_TRUE(anyPixelNear(p, 1, colourIs(layer.colour)))
                << layer.name << " row " << i << " at " << p.x << ", " << p.y;
        }
        EXPECT_GT(checked, 5) << layer.name;
        // And nothing of it where no object of the layer projects: the window's corner region.
        bool empty = true;
        for(GLuint i = 0; i < layer.count; ++i) {
            const WindowPoint p = sky(layer.rows[i][0], layer.rows[i][1]);
            if(p.inside && p.x < 24 && p.y < 24) empty = false;
        }
        if(empty) {
            for(const RGBA& pixel : orvtest::readPixels(0, 0, 20, 20)) ASSERT_TRUE(isBlack(pixel)) << layer.name;
        }
    }
}

TEST_F(CaeloraFrames, ConstellationLinesStopShortOfTheirStars) {
    m_scene.onlyFeatures(Caelora::CONSTELLATIONS | Caelora::ROLL_STOP);
    m_scene.render(T);
    const RGBA dim{51, 51, 0, 0};
    auto lineColour = [dim](const RGBA& p) { return p.r > 8 && p.r <= dim.r + 3 && near(p.r, p.g, 2) && p.b == 0; };
    int checked = 0;
    double longest = 0;
    WindowPoint longestStar;
    for(GLuint k = 0; k < Nstars / 2; k += 7) {
        const WindowPoint a = sky(star_info[2 * k][0], star_info[2 * k][1]);
        const WindowPoint b = sky(star_info[2 * k + 1][0], star_info[2 * k + 1][1]);
        if(!a.inside || !b.inside) continue;
        WindowPoint middle;
        middle.x = (a.x + b.x) / 2;
        middle.y = (a.y + b.y) / 2;
        ++checked;
        EXPECT_TRUE(anyPixelNear(middle, 1, lineColour)) << "line " << k;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if(length > longest) {
            longest = length;
            longestStar = a;
        }
    }
    EXPECT_GT(checked, 20);
    // A tenth of a long line is several pixels: its star's own pixel stays dark.
    ASSERT_GT(longest, 60.0);
    EXPECT_TRUE(anyPixelNear(longestStar, 0, isBlack));
}

TEST_F(CaeloraFrames, DefaultFrameShowsEveryLayer) {
    m_scene.render(T);
    std::vector<WindowPoint> points[4];
    for(int l = 0; l < 4; ++l)
        for(GLuint i = 0; i < kPointLayers[l].count; ++i)
            points[l].push_back(sky(kPointLayers[l].rows[i][0], kPointLayers[l].rows[i][1]));
    // The lines as drawn, a tenth short of their stars.
    std::vector<glm::vec3> ends;
    SkyLayers::constellationVertices(star_info, Nstars, ends);
    std::vector<std::pair<WindowPoint, WindowPoint>> lines;
    for(size_t k = 0; k + 1 < ends.size(); k += 2)
        lines.push_back({project(m_scene.sceneCamera().sky(), ends[k], W, H),
                         project(m_scene.sceneCamera().sky(), ends[k + 1], W, H)});

    for(int l = 0; l < 4; ++l) {
        int checked = 0;
        for(size_t i = 0; i < points[l].size() && checked < 8; ++i) {
            const WindowPoint& p = points[l][i];
            if(!p.inside || std::hypot(p.x - W / 2.0, p.y - H / 2.0) < EARTH_DISK) continue;
            // Only objects that nothing of another layer comes near, nor a name on the sky.
            // (At this size a head-up unit is a pixel.)
            bool named = false;
            for(const glm::vec2 d :
                {glm::vec2(0, 0), glm::vec2(-2, -2), glm::vec2(2, -2), glm::vec2(-2, 2), glm::vec2(2, 2)})
                named = named || m_scene.names().covers(glm::vec2(p.x, p.y) + d);
            if(named) continue;
            bool isolated = true;
            for(int o = 0; o < 4 && isolated; ++o) {
                if(o == l) continue;
                for(const WindowPoint& q : points[o])
                    if(q.inside && std::hypot(p.x - q.x, p.y - q.y) < 5) isolated = false;
            }
            for(const auto& line : lines)
                if(isolated && distanceToSegment(p.x, p.y, line.first, line.second) < 4) isolated = false;
            if(!isolated) continue;
            ++checked;
            EXPECT_TRUE(anyPixelNear(p, 1, colourIs(kPointLayers[l].colour)))
                << kPointLayers[l].name << " object " << i << " at " << p.x << ", " << p.y;
        }
        EXPECT_GE(checked, 3) << kPointLayers[l].name;
    }
}

TEST_F(CaeloraFrames, KeysGAndAShowTheGridAndTheAxes) {
    m_scene.onlyFeatures(Caelora::ROLL_STOP);
    // Points of the grid's equator and of the x and y axes, beside the Earth; projected after
    // a frame, when the camera holds the view.
    m_scene.render(T);
    std::vector<WindowPoint> grid;
    for(float ra = 185.0f; ra <= 355.0f; ra += 10.0f) {
        // The middle of an equator segment lies inside the sphere, on the chord.
        const glm::vec3 middle =
            (SkySphere::sphVertex3D(ra - 5, 0, 5.1f) + SkySphere::sphVertex3D(ra + 5, 0, 5.1f)) / 2.0f;
        const WindowPoint p = project(m_scene.sceneCamera().sky(), middle, W, H);
        if(p.inside) grid.push_back(p);
    }
    ASSERT_GT(grid.size(), 5u);
    const WindowPoint xAxis = project(m_scene.sceneCamera().sky(), glm::vec3(3, 0, 0), W, H);
    const WindowPoint yAxis = project(m_scene.sceneCamera().sky(), glm::vec3(0, 3, 0), W, H);
    WindowPoint centre;
    centre.x = W / 2.0;
    centre.y = H / 2.0;
    auto grey = [](const RGBA& p) { return p.r > 15 && p.r < 60 && near(p.r, p.g, 2) && near(p.g, p.b, 2); };
    auto red = [](const RGBA& p) { return p.r > 200 && p.g < 10 && p.b < 10; };

    for(const WindowPoint& p : grid) EXPECT_FALSE(anyPixelNear(p, 1, grey));
    EXPECT_FALSE(anyPixelNear(xAxis, 1, red));

    // The grid's equator and its 90/270 meridians lie on the axes' lines on screen and nearer
    // to the camera: each is looked at alone.
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyA);
    m_scene.render(T);
    EXPECT_TRUE(anyPixelNear(xAxis, 1, red));
    EXPECT_TRUE(anyPixelNear(yAxis, 1, red));
    EXPECT_TRUE(anyPixelNear(centre, 1, red)); // the z axis runs toward the camera
    for(const WindowPoint& p : grid) EXPECT_FALSE(anyPixelNear(p, 1, grey));

    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyA);
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyG);
    m_scene.render(T);
    for(const WindowPoint& p : grid) EXPECT_TRUE(anyPixelNear(p, 1, grey)) << p.x << ", " << p.y;
    EXPECT_FALSE(anyPixelNear(xAxis, 1, red));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CaeloraFrames, ReinitialisationRestoresTheDefaults) {
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyG);
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyA);
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyS);
    m_scene.mouseMoveEvent(0, 30, AbstractGraphicsEngine::MouseButtonRight);
    m_scene.render(T);
    const GLuint frames = m_scene.sceneCamera().frameCount();
    testing::internal::CaptureStdout();
    m_scene.initialize(800, 600, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(m_scene.features(), orvtest::kDefaultFeatures);
    EXPECT_EQ(m_scene.fontResource(), nullptr);
    EXPECT_NE(log().find("WARN : Caelora::initialize() - no fontResource supplied!\n"), std::string::npos);
    // What the user did with the camera survives.
    EXPECT_FLOAT_EQ(m_scene.sceneCamera().viewCamera().distance(), kZoomedDistance);
    EXPECT_EQ(m_scene.sceneCamera().frameCount(), frames);
    EXPECT_FLOAT_EQ(m_scene.sceneCamera().aspect(), 800.0f / 600.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Culling the globe's back faces changes no pixel but a handful where a back face's edge
// rounds the other way (one pixel of the 786,432 at the closest approach, none otherwise): at
// the default distance, at the closest approach (the eye within the relief's reach) and at the
// farthest, with the Earth drawn alone and in the whole default frame. The Earth must show, and
// culling must not outlive its draw.
TEST_F(CaeloraFrames, CullingTheEarthsBackFacesChangesNoPixel) {
    struct Case {
        const char* name;
        int zoom;   // zoomSphere steps from the previous case (positive comes closer; clamped)
        bool alone; // the Earth alone, else every default layer
    };
    const Case cases[] = {{"default distance, alone", 0, true},
                          {"default distance, whole frame", 0, false},
                          {"closest approach, alone", 1000, true},
                          {"farthest, whole frame", -1000, false}};
    const int defaults = m_scene.features();
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_scene.mouseMoveEvent(0, c.zoom, AbstractGraphicsEngine::MouseButtonRight);
        m_scene.onlyFeatures(c.alone ? static_cast<int>(Caelora::EARTH | Caelora::ROLL_STOP) : defaults);
        m_scene.setFaceCulling(true);
        m_scene.render(T);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
        const std::vector<RGBA> culled = orvtest::readPixels(0, 0, W, H);
        m_scene.setFaceCulling(false);
        m_scene.render(T);
        const std::vector<RGBA> both = orvtest::readPixels(0, 0, W, H);
        m_scene.setFaceCulling(true);

        ASSERT_EQ(culled.size(), both.size());
        size_t differing = 0, ocean = 0;
        for(size_t i = 0; i < culled.size(); ++i) {
            const RGBA& a = culled[i];
            const RGBA& b = both[i];
            if(a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
            if(a.b > 70 && a.b > a.r + 40 && a.b > a.g + 10) ++ocean;
        }
        EXPECT_LE(differing, 8u);
        EXPECT_GT(ocean, 100u) << "the Earth must be in the frame";
    }
}

TEST_F(CaeloraFrames, AResizeKeepsTheLayersTheZoomTheTurnAndTheRoll) {
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyG); // grid on
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyS); // stars off
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyH); // rolling
    m_scene.mouseMoveEvent(0, 30, AbstractGraphicsEngine::MouseButtonRight);
    m_scene.mouseMoveEvent(128, 64, AbstractGraphicsEngine::MouseButtonLeft);
    m_scene.render(T);
    m_scene.render(T);
    const int flags = m_scene.features();
    const glm::mat4 roll = m_scene.sceneCamera().rotation();
    ASSERT_NE(roll, glm::mat4(1.0f)) << "the sky has rolled";
    const float azimuth = m_scene.sceneCamera().viewCamera().azimuth(),
                elevation = m_scene.sceneCamera().viewCamera().elevation();

    testing::internal::CaptureStdout();
    m_scene.resize(800, 600);
    testing::internal::GetCapturedStdout();
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyH); // hold the roll for the pixels below
    m_scene.render(T);
    EXPECT_EQ(m_scene.features(), flags ^ static_cast<int>(Caelora::ROLL_STOP));
    EXPECT_FLOAT_EQ(m_scene.sceneCamera().viewCamera().distance(), kZoomedDistance);
    EXPECT_FLOAT_EQ(m_scene.sceneCamera().viewCamera().azimuth(), azimuth);
    EXPECT_FLOAT_EQ(m_scene.sceneCamera().viewCamera().elevation(), elevation);
    EXPECT_EQ(m_scene.sceneCamera().rotation(), roll);
    EXPECT_EQ(log().find("no fontResource supplied"), std::string::npos);

    // From the pixels: the switched-off stars stay off at their projections in the new size.
    const int w = 800, h = 600;
    // The user lines' box (at scale 1, head-up units are pixels): their sharp text is white too.
    double linesLeft = w, linesBottom = h;
    for(std::size_t line = 0; line < UserLines::LINE_COUNT; ++line) {
        const TexturedHUDParallelogram* quad = m_scene.userLines().quad(line);
        ASSERT_NE(quad, nullptr);
        linesLeft = std::min(linesLeft, static_cast<double>(quad->position().x));
        linesBottom = std::min(linesBottom, static_cast<double>(quad->position().y + quad->heightOffset().y));
    }
    int checked = 0, lit = 0;
    for(GLuint i = 0; i < Nstars; i += 7) {
        const WindowPoint p =
            project(m_scene.sceneCamera().sky(), SkySphere::sphVertex3D(star_info[i][0], star_info[i][1], 5.0f), w, h);
        if(!p.inside || (p.x >= linesLeft - 2.0 && p.y >= linesBottom - 2.0)) continue;
        ++checked;
        // A star's own full white.
        if(anyPixelNear(p, 0, [](const RGBA& q) { return near(q.r, 255) && near(q.g, 255) && near(q.b, 255); })) ++lit;
    }
    EXPECT_GT(checked, 20);
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glViewport(0, 0, W, H);
}
