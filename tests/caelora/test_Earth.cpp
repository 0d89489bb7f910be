// The Earth globe: its sidereal angle against an independent reference, its mesh, the four
// observatories' geometry, and the rendered globe's orientation read back from the screen.
#include "CaeloraTestScene.h"
#include "Gmst82Reference.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

using orvtest::project;
using orvtest::RGBA;
using orvtest::SceneTest;
using orvtest::TestScene;
using orvtest::WindowPoint;

namespace {

const int W = 1024;
const int H = 768;
const GLuint ROW = 289;
const GLuint VERTICES = 145 * 289;

struct EarthVertex {
    glm::vec3 position;
    float s, t;
};

EarthVertex vertexAt(const std::vector<GLfloat>& data, GLuint index) {
    const GLfloat* v = &data[static_cast<size_t>(index) * 5];
    return {glm::vec3(v[0], v[1], v[2]), v[3], v[4]};
}

double wrap180(double degrees) { return std::remainder(degrees, 360.0); }

// An instant of 2024-03-20 00:00 UTC.
const double T0 = 1710892800.0;

} // namespace

class EarthRotation : public ::testing::Test {};

TEST_F(EarthRotation, SiderealAngleAtTheKnownInstants) {
    TestScene scene;
    EXPECT_NEAR(EarthGlobe::RAofZenithGreenwich(946728000.0), 280.46063f, 1e-4f); // 2000-01-01 12:00 UTC
    EXPECT_NEAR(EarthGlobe::RAofZenithGreenwich(946684800.0), 99.96780f, 1e-4f);  // the same day at 0h
    EXPECT_NEAR(EarthGlobe::RAofZenithGreenwich(0.0), -10699.771f, 2e-3f);        // not reduced to 0-360
    // One sidereal day later the angle has grown by 360 degrees and a little.
    EXPECT_NEAR(EarthGlobe::RAofZenithGreenwich(946684800.0 + 86164.0905) -
                    EarthGlobe::RAofZenithGreenwich(946684800.0),
                360.0f, 3e-3f);
}

// The scene's expression is the IAU 1982 mean sidereal time evaluated at 0h UT, without its
// cubic term, advanced through the day at the rounded rate 1.002738. Against the full
// expression (eraGmst82) it can differ by at most
//   rate:    360 * (1.002738 - 1.002737909350795) * T_s / 86400 degrees (3.3e-5 at the end of a day),
//   cubic:   6.2e-6 * T_c^3 seconds of time (below 2e-9 degrees up to 2040),
//   storage: half a unit in the last place of the float that is returned,
// plus 1e-6 degrees for the rate's own slow change and double rounding.
TEST_F(EarthRotation, AgreesWithTheIau1982MeanSiderealTime) {
    TestScene scene;
    double largestMargin = 0;
    for(const orvtest::Gmst82Row& row : orvtest::kGmst82Reference) {
        const float alpha = EarthGlobe::RAofZenithGreenwich(row.secondsSince1970);
        const double T_s = std::fmod(row.secondsSince1970, 86400.0);
        const double T_c = (row.secondsSince1970 - T_s - 946728000.0) / 3155760000.0;
        const double ulp = std::nextafter(std::fabs(alpha), std::numeric_limits<float>::infinity()) - std::fabs(alpha);
        const double bound = 360.0 * (1.002738 - 1.002737909350795) * T_s / 86400.0 +
                             6.2e-6 * std::fabs(T_c * T_c * T_c) * 360.0 / 86400.0 + ulp / 2 + 1e-6;
        const double difference = std::fabs(wrap180(alpha - row.gmstDegrees));
        EXPECT_LE(difference, bound) << row.utc;
        largestMargin = std::max(largestMargin, difference / bound);
    }
    // Not trivially loose either: the rate term alone must show.
    EXPECT_GT(largestMargin, 0.05);
    std::cout << "largest difference / bound: " << largestMargin << std::endl;
}

class EarthMesh : public ::testing::Test {
protected:
    void build(unsigned char fill) {
        m_bump.assign(1000 * 500, fill);
        EarthGlobe::earthGeometry(m_bump.data(), m_vertices, m_indices);
    }
    TestScene m_scene;
    std::vector<unsigned char> m_bump;
    std::vector<GLfloat> m_vertices;
    std::vector<GLuint> m_indices;
};

TEST_F(EarthMesh, TrianglesCoverTheGridInOrder) {
    build(0);
    ASSERT_EQ(m_vertices.size(), static_cast<size_t>(VERTICES) * 5);
    EXPECT_EQ(m_vertices.size() * sizeof(GLfloat), 838100u);
    ASSERT_EQ(m_indices.size(), 248832u);
    const GLuint first[] = {0, 289, 290, 0, 290, 1};
    for(int i = 0; i < 6; ++i) EXPECT_EQ(m_indices[i], first[i]);
    const GLuint last[] = {41614, 41903, 41904, 41614, 41904, 41615};
    for(int i = 0; i < 6; ++i) EXPECT_EQ(m_indices[248826 + i], last[i]) << i;
    GLuint largest = 0;
    for(GLuint index : m_indices) largest = std::max(largest, index);
    EXPECT_EQ(largest, 41904u);
}

TEST_F(EarthMesh, PolesSeamAndTextureCoordinates) {
    build(0);
    // Row 0 is the north pole: one point, t = 1; the last row is the south pole, t = 0.
    for(GLuint j = 0; j < ROW; ++j) {
        const EarthVertex v = vertexAt(m_vertices, j);
        EXPECT_NEAR(v.position.y, 1.0f, 1e-6f) << j;
        EXPECT_NEAR(glm::length(glm::vec2(v.position.x, v.position.z)), 0.0f, 1e-6f) << j;
        EXPECT_EQ(v.t, 1.0f);
        EXPECT_NEAR(vertexAt(m_vertices, 144 * ROW + j).position.y, -1.0f, 1e-6f);
        EXPECT_NEAR(vertexAt(m_vertices, 144 * ROW + j).t, 0.0f, 1e-6f);
    }
    for(GLuint i = 12; i < 144; i += 12) {
        const EarthVertex start = vertexAt(m_vertices, i * ROW);
        const EarthVertex seam = vertexAt(m_vertices, i * ROW + 288);
        EXPECT_EQ(seam.position, start.position) << "row " << i;
        EXPECT_NEAR(seam.s, 1.0f, 1e-6f);
        EXPECT_EQ(start.s, 0.0f);
    }
    // A pole's vertex reads the map in the middle of the one slice whose triangle it is a corner
    // of (the other triangle at the pole has no area): the north pole's vertex j slice j, the
    // south pole's vertex j slice j - 1.
    for(GLuint j = 0; j < ROW; ++j) {
        EXPECT_NEAR(vertexAt(m_vertices, j).s, (j + 0.5f) / 288.0f, 1e-6f) << j;
        EXPECT_NEAR(vertexAt(m_vertices, 144 * ROW + j).s, (j - 0.5f) / 288.0f, 1e-6f) << j;
    }
    for(GLuint k = 0; k < m_indices.size(); k += 3) {
        const GLuint* triangle = &m_indices[k];
        int north = 0, south = 0;
        for(int c = 0; c < 3; ++c) {
            north += triangle[c] < ROW;
            south += triangle[c] >= 144 * ROW;
        }
        if(north != 1 && south != 1) continue;
        // The triangle's other two corners bound the slice whose middle the pole's corner reads.
        float s[2];
        int n = 0;
        float pole = 0;
        for(int c = 0; c < 3; ++c) {
            const bool atPole = north == 1 ? triangle[c] < ROW : triangle[c] >= 144 * ROW;
            if(atPole) {
                pole = vertexAt(m_vertices, triangle[c]).s;
            } else {
                s[n++] = vertexAt(m_vertices, triangle[c]).s;
            }
        }
        ASSERT_EQ(n, 2);
        EXPECT_NEAR(pole, 0.5f * (s[0] + s[1]), 1e-6f) << "triangle " << k / 3;
    }
    // s = 0 lies at model longitude 180, s = 0.5 at 0: the equator's vertex 144 is (1, 0, 0).
    const EarthVertex middle = vertexAt(m_vertices, 72 * ROW + 144);
    EXPECT_NEAR(middle.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(middle.position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(middle.position.z, 0.0f, 1e-5f);
    EXPECT_NEAR(middle.s, 0.5f, 1e-6f);
    EXPECT_NEAR(middle.t, 0.5f, 1e-6f);
    EXPECT_NEAR(vertexAt(m_vertices, 72 * ROW).position.x, -1.0f, 1e-5f);
}

TEST_F(EarthMesh, ReliefRaisesTheRadius) {
    build(255);
    for(GLuint index : {0u, 1000u, 20000u, 41904u})
        EXPECT_FLOAT_EQ(glm::length(vertexAt(m_vertices, index).position), 1.0398438f) << index;

    // Only the relief image's first row lifts the pole row; the row below reads further down.
    m_bump.assign(1000 * 500, 0);
    for(int c = 0; c < 1000; ++c) m_bump[c] = 128;
    EarthGlobe::earthGeometry(m_bump.data(), m_vertices, m_indices);
    for(GLuint j = 0; j < ROW; j += 16) EXPECT_FLOAT_EQ(glm::length(vertexAt(m_vertices, j).position), 1.02f);
    EXPECT_FLOAT_EQ(glm::length(vertexAt(m_vertices, ROW + 5).position), 1.0f);

    // A pole is one point: however its relief row varies, all its vertices take the row's mean.
    for(int c = 0; c < 1000; ++c) {
        m_bump[c] = static_cast<unsigned char>(c % 2 == 0 ? 64 : 192);
        m_bump[499 * 1000 + c] = static_cast<unsigned char>(c < 500 ? 0 : 255);
    }
    EarthGlobe::earthGeometry(m_bump.data(), m_vertices, m_indices);
    for(GLuint j = 0; j < ROW; ++j) {
        EXPECT_FLOAT_EQ(glm::length(vertexAt(m_vertices, j).position), 1.0f + 128.0f / 256.0f * 0.04f) << j;
        EXPECT_FLOAT_EQ(glm::length(vertexAt(m_vertices, 144 * ROW + j).position), 1.0f + 127.5f / 256.0f * 0.04f) << j;
    }
}

class Observatories : public ::testing::Test {
protected:
    void SetUp() override { EarthGlobe::observatoryVertices(m_vertices); }
    glm::vec3 position(int observatory, int vertex) const {
        const GLfloat* v = &m_vertices[static_cast<size_t>(observatory) * 60 + vertex * 6];
        return glm::vec3(v[0], v[1], v[2]);
    }
    glm::vec3 colour(int observatory, int vertex) const {
        const GLfloat* v = &m_vertices[static_cast<size_t>(observatory) * 60 + vertex * 6 + 3];
        return glm::vec3(v[0], v[1], v[2]);
    }
    TestScene m_scene;
    std::vector<GLfloat> m_vertices;
};

TEST_F(Observatories, FourSitesWithAxesAndArms) {
    ASSERT_EQ(m_vertices.size(), 240u);
    EXPECT_EQ(position(0, 0), SkySphere::sphVertex3D(269.3f, 30.5f, 1));
    const float sites[4][4] = {{30.5f, 269.3f, 252.3f, 162.3f},
                               {46.5f, 240.6f, 324.0f, 234.0f},
                               {52.3f, 9.8f, 337.5f, 67.5f},
                               {43.6f, 10.5f, 19.0f, 289.0f}};
    for(int o = 0; o < 4; ++o) {
        const float lat = glm::radians(sites[o][0]), lon = glm::radians(sites[o][1]);
        const glm::vec3 corner = position(o, 0);
        const glm::vec3 zenith = glm::normalize(corner);
        EXPECT_NEAR(glm::length(corner), 1.0f, 1e-6f);
        EXPECT_NEAR(glm::length(position(o, 1)), 1.1f, 1e-6f);
        EXPECT_NEAR(glm::dot(glm::normalize(position(o, 1)), zenith), 1.0f, 1e-6f);
        const glm::vec3 north = position(o, 3) - position(o, 2);
        const glm::vec3 east = position(o, 5) - position(o, 4);
        EXPECT_NEAR(glm::length(north), 0.1f, 1e-6f) << o;
        EXPECT_NEAR(glm::length(east), 0.1f, 1e-6f) << o;
        EXPECT_NEAR(glm::dot(north, zenith), 0.0f, 1e-6f) << o;
        EXPECT_NEAR(glm::dot(east, zenith), 0.0f, 1e-6f) << o;
        EXPECT_NEAR(glm::dot(north, east), 0.0f, 1e-6f) << o;
        // North is the tangent toward the pole, east toward growing longitude.
        const glm::vec3 expectedNorth(-std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
        EXPECT_NEAR(glm::dot(glm::normalize(north), expectedNorth), 1.0f, 1e-5f) << o;
        const glm::vec3 eastward = SkySphere::sphVertex3D(sites[o][1] + 1, sites[o][0], 1) - corner;
        EXPECT_GT(glm::dot(east, eastward), 0.0f) << o;
        // The arms, 0.05 long, at their azimuths from north toward east.
        for(int arm = 0; arm < 2; ++arm) {
            const glm::vec3 start = position(o, 6 + 2 * arm);
            const glm::vec3 tip = position(o, 7 + 2 * arm);
            EXPECT_EQ(start, corner);
            const glm::vec3 a = tip - start;
            EXPECT_NEAR(glm::length(a), 0.05f, 1e-6f);
            const double azimuth =
                std::atan2(glm::dot(a, glm::normalize(east)), glm::dot(a, glm::normalize(north))) * 180 / M_PI;
            EXPECT_NEAR(wrap180(azimuth - sites[o][2 + arm]), 0.0, 1e-3) << o << " arm " << arm;
        }
        for(int v = 0; v < 6; ++v) EXPECT_EQ(colour(o, v), glm::vec3(0.5f, 0.5f, 1.0f));
        for(int v = 6; v < 10; ++v) EXPECT_EQ(colour(o, v), glm::vec3(1.0f, 0.5f, 0.5f));
    }
}

TEST_F(Observatories, NorthOfASouthernSite) {
    float data[36];
    EarthGlobe::make_local_geode_axes(-30.0f, 120.0f, glm::vec3(1, 1, 1), data, 0);
    const glm::vec3 corner(data[0], data[1], data[2]);
    const glm::vec3 north = glm::vec3(data[18], data[19], data[20]) - corner;
    EXPECT_GT(north.y, 0.0f); // toward the north pole from the southern hemisphere too
    EXPECT_NEAR(glm::dot(north, glm::normalize(corner)), 0.0f, 1e-6f);
}

namespace {

// Window pixels averaged over a 3 x 3 square.
RGBA averageNear(const WindowPoint& p) {
    int r = 0, g = 0, b = 0;
    for(const RGBA& q : orvtest::readPixels(static_cast<int>(p.x) - 1, static_cast<int>(p.y) - 1, 3, 3)) {
        r += q.r;
        g += q.g;
        b += q.b;
    }
    return {static_cast<unsigned char>(r / 9), static_cast<unsigned char>(g / 9), static_cast<unsigned char>(b / 9),
            255};
}

} // namespace

class EarthFrames : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        m_scene.initialize(W, H, font());
        m_stdout = testing::internal::GetCapturedStdout();
    }

    // An instant of 2024-03-20 when model longitude `facing` looks straight at the camera:
    // the camera on +z sees right ascension 270 degrees.
    double timeFacing(double facing) {
        const double start = 1710892800.0; // 2024-03-20 00:00 UTC
        const double rate = 360.0 * 1.002738 / 86400.0;
        const double needed =
            std::fmod(std::fmod(270.0 - facing - EarthGlobe::RAofZenithGreenwich(start), 360.0) + 360.0, 360.0);
        return start + needed / rate;
    }

    WindowPoint ground(float latitude, float longitude) const {
        return project(m_scene.sceneCamera().earth(), SkySphere::sphVertex3D(longitude, latitude, 1.02f), W, H);
    }

    TestScene m_scene;
    std::string m_stdout;
};

TEST_F(EarthFrames, MeshDiagnosticsGoToStandardOutput) {
    EXPECT_NE(m_stdout.find("NUM_VERTICES = 41905\nm_earth_triangles = 82944\nsizeof(globe_vertex_data) = 838100\n"),
              std::string::npos)
        << m_stdout;
    EXPECT_EQ(m_scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::EARTH)).count, 3 * 82944);
    EXPECT_EQ(m_scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::OBSERVATORIES)).count, 2 * 20);
}

TEST_F(EarthFrames, ContinentsFaceTheCameraTheRightWayRound) {
    const double t = timeFacing(10.0);
    EXPECT_NEAR(wrap180(EarthGlobe::RAofZenithGreenwich(t) + 10.0 - 270.0), 0.0, 0.01);
    m_scene.onlyFeatures(Caelora::EARTH | Caelora::ROLL_STOP);
    m_scene.render(t);

    auto land = [](const RGBA& p) { return p.r > p.b + 20; };
    auto sea = [](const RGBA& p) { return p.b > p.r + 10; };
    // A map flipped north-south puts the Sahara and Arabia into the South Atlantic and the
    // Indian Ocean; turned by 180 degrees, into the Pacific; mirrored east-west, Arabia into
    // the Atlantic.
    const struct {
        const char* place;
        float lat, lon;
        bool isLand;
    } places[] = {{"Sahara", 23, 10, true},        {"Arabia", 21, 48, true},
                  {"Kalahari", -23, 22, true},     {"South Atlantic", -23, 3, false},
                  {"Gulf of Guinea", 0, 2, false}, {"North Atlantic", 25, -35, false},
                  {"Indian Ocean", -20, 60, false}};
    for(const auto& place : places) {
        const WindowPoint p = ground(place.lat, place.lon);
        ASSERT_TRUE(p.inside) << place.place;
        const RGBA colour = averageNear(p);
        EXPECT_TRUE(place.isLand ? land(colour) : sea(colour))
            << place.place << ": " << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b);
    }
    // Half a sidereal day later the same screen spot shows the Pacific.
    const WindowPoint sahara = ground(23, 10);
    m_scene.render(t + 43082.0);
    EXPECT_TRUE(sea(averageNear(sahara)));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EarthFrames, ObservatoriesTurnWithTheEarth) {
    const double t = timeFacing(10.0);
    m_scene.onlyFeatures(Caelora::OBSERVATORIES | Caelora::ROLL_STOP);
    m_scene.render(t);
    auto axisColour = [](const RGBA& p) { return p.b > 150 && p.r > 40 && p.r < 150 && std::abs(p.r - p.g) < 4; };
    // The local up axes of the two European sites, half way up.
    const WindowPoint third = project(m_scene.sceneCamera().earth(), SkySphere::sphVertex3D(9.8f, 52.3f, 1.05f), W, H);
    const WindowPoint fourth =
        project(m_scene.sceneCamera().earth(), SkySphere::sphVertex3D(10.5f, 43.6f, 1.05f), W, H);
    EXPECT_TRUE(orvtest::anyPixelNear(third, 1, axisColour));
    EXPECT_TRUE(orvtest::anyPixelNear(fourth, 1, axisColour));
    // A quarter of a day on, the sites stand at the globe's limb and the spots are empty.
    m_scene.render(t + 21541.0);
    EXPECT_FALSE(orvtest::anyPixelNear(third, 1, axisColour));
}

// The angle the Earth is drawn with: the sidereal angle reduced to one turn before it became a
// float, so that a second's turn (0.0042 degrees) shows in it on any day.
TEST_F(EarthRotation, DrawnAngleIsReducedToOneTurn) {
    TestScene scene;
    for(double t : {0.0, 946684800.0, 1710892800.0, 4102444800.0}) {
        const float turn = EarthGlobe::earthTurnDegrees(t);
        EXPECT_GE(turn, 0.0f);
        EXPECT_LT(turn, 360.0f);
        const double reduced = std::fmod(std::fmod(EarthGlobe::RAofZenithGreenwich(t), 360.0) + 360.0, 360.0);
        EXPECT_NEAR(turn, reduced, 3e-5) << t;
        const double second = std::remainder(EarthGlobe::earthTurnDegrees(t + 1.0) - turn, 360.0);
        EXPECT_NEAR(second, Caelora::EARTH_TURN_DEGREES_PER_SECOND, 3e-5) << t;
    }
}

namespace {

// The reference for the Earth's next change: the largest distance on screen that any point of a
// globe of `radius` (all that turns with the Earth: relief, the observatories' axes) travels in
// one second of its turn, found by projecting a grid of its points through the scene's own
// projection, the camera `distance` away on the equator (the far side moves slower than the near
// one); and the time that takes to reach half a pixel. The scene computes the same from the
// nearest point alone.
double referenceHalfPixelSeconds(const glm::mat4& projection, float distance, float radius, int width, int height) {
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -distance));
    const double step = Caelora::EARTH_TURN_DEGREES_PER_SECOND;
    double fastest = 0;
    for(int lat = -90; lat <= 90; lat += 2) {
        for(int lon = 0; lon < 360; lon += 1) {
            const glm::vec3 point = TestScene::sphVertex3D(static_cast<float>(lon), static_cast<float>(lat), radius);
            const glm::mat4 turned =
                glm::rotate(glm::mat4(1.0f), glm::radians(static_cast<float>(step * 1000.0)), glm::vec3(0, 1, 0));
            const WindowPoint a = project(projection * view, point, width, height);
            const WindowPoint b = project(projection * view * turned, point, width, height);
            // 1000 seconds of turn, for float precision; the motion is all but straight then.
            fastest = std::max(fastest, std::hypot(b.x - a.x, b.y - a.y) / 1000.0);
        }
    }
    return Caelora::EARTH_TURN_VISIBLE_PIXELS / fastest;
}

} // namespace

TEST_F(EarthFrames, NextChangeIsWhenTheTurnHasMovedHalfAPixel) {
    const float reach = Caelora::EARTH_RADIUS + Caelora::GEODE_AXIS_LENGTH;
    // The default distance (a disc about 130 pixels wide) and a close one (about 600).
    for(float distance : {10.5f, 3.0f}) {
        m_scene.sceneCamera().viewCamera() =
            ViewCamera(distance, Caelora::CLOSEST_VIEWPOINT, Caelora::FARTHEST_VIEWPOINT);
        const double expected = referenceHalfPixelSeconds(m_scene.sceneCamera().perspective(), distance, reach, W, H);
        const double computed = m_scene.earthTurnVisibleSeconds();
        // Never later than the reference (the picture would lag), and not needlessly early.
        EXPECT_LE(computed, expected * 1.001) << distance;
        EXPECT_GE(computed, expected * 0.97) << distance;
        m_scene.onlyFeatures(Caelora::EARTH | Caelora::ROLL_STOP);
        m_scene.render(T0);
        EXPECT_DOUBLE_EQ(m_scene.nextChangeTime(T0 + 1.0), T0 + computed) << distance;
    }
    // The default distance measured: about 100 s; four times closer, far more often.
    m_scene.sceneCamera().viewCamera() = ViewCamera(10.5f, Caelora::CLOSEST_VIEWPOINT, Caelora::FARTHEST_VIEWPOINT);
    const double far = m_scene.earthTurnVisibleSeconds();
    m_scene.sceneCamera().viewCamera() = ViewCamera(3.0f, Caelora::CLOSEST_VIEWPOINT, Caelora::FARTHEST_VIEWPOINT);
    EXPECT_GT(far, 50.0);
    EXPECT_LT(m_scene.earthTurnVisibleSeconds(), far / 3.0);
}

TEST_F(EarthFrames, NextChangeFollowsTheRollAndTheShownLayers) {
    m_scene.onlyFeatures(Caelora::EARTH);
    m_scene.render(T0);
    EXPECT_EQ(m_scene.nextChangeTime(T0 + 0.01), T0 + 0.01) << "rolling: every frame";
    m_scene.onlyFeatures(Caelora::OBSERVATORIES | Caelora::ROLL_STOP);
    EXPECT_LT(m_scene.nextChangeTime(T0), AbstractGraphicsEngine::NO_CHANGE);
    m_scene.onlyFeatures(Caelora::STARS | Caelora::ROLL_STOP);
    EXPECT_EQ(m_scene.nextChangeTime(T0), AbstractGraphicsEngine::NO_CHANGE) << "nothing turns";
}
