// The sky scene's geometry, projection, camera, roll and feature switches, in a real GL context.
#include "CaeloraTestScene.h"
#include "Galactic.h"
#include "gamma_list.h"
#include "pulsar_list.h"
#include "snr_list.h"
#include "starlist.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <set>
#include <utility>

using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

// Rounding allowance for a point on the unit sphere; checks at a larger radius multiply it by that
// radius.
const float kRound = 2e-6f;

// A tolerance of 0 demands equal components, which suits points that come from the same
// sphVertex3D() call on both sides.
void expectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The first three axes the scene draws from the C library's generator after srand(7): three
// numbers of 0 to 32767 each, mapped onto -1 to 1.
const glm::vec3 kAxesAfterSeed7[3] = {{0.49937439f, 0.535386205f, -0.887020469f},
                                      {-0.551805139f, -0.587084532f, -0.701467931f},
                                      {-0.0706503391f, 0.430768728f, -0.635731101f}};

// glm matrices are indexed by column first, so the printed pair reads column, then row.
void expectMatrix(const glm::mat4& actual, const glm::mat4& expected, float tolerance) {
    for(int c = 0; c < 4; ++c)
        for(int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "[" << c << "][" << r << "]";
}

} // namespace

class CaeloraGeometry : public SceneTest {};

TEST_F(CaeloraGeometry, SphericalPointsOnTheAxes) {
    TestScene scene;
    expectVec(SkySphere::sphVertex3D(0, 0, 5), glm::vec3(5, 0, 0), 0.0f, "alpha 0");
    // The float cosine of 90 degrees is not exactly 0, so this check needs an allowance, unlike
    // the one at alpha 0.
    expectVec(SkySphere::sphVertex3D(90, 0, 5), glm::vec3(0, 0, -5), kRound * 5, "alpha 90");
    // At the pole the cosine of the declination vanishes, so an arbitrary right ascension such as
    // 123 must give the same point.
    expectVec(SkySphere::sphVertex3D(123, 90, 5), glm::vec3(0, 5, 0), kRound * 5, "pole");
    // Right ascension grows counter-clockwise seen from +y: 270 degrees faces +z.
    expectVec(SkySphere::sphVertex3D(270, 0, 1), glm::vec3(0, 0, 1), kRound, "alpha 270");
    // The mapping keeps the radius whatever the angles, also outside 0-360 and +-90.
    for(float ra : {-30.0f, 45.0f, 400.0f})
        for(float dec : {-100.0f, -45.0f, 10.0f, 95.0f})
            EXPECT_NEAR(glm::length(SkySphere::sphVertex3D(ra, dec, 5.1f)), 5.1f, 1e-5f);
}

TEST_F(CaeloraGeometry, StarsKeepTheirFirstOccurrenceOnly) {
    TestScene scene;
    // Rows 0, 1, 2 and 6 survive. Row 3 repeats row 1, rows 4 and 5 repeat row 0, and row 7
    // repeats row 2, so repeats are covered both side by side and far apart.
    const float rows[][2] = {{10, 20}, {30, 40}, {10, 21}, {30, 40}, {10, 20}, {10, 20}, {11, 20}, {10, 21}};
    std::vector<glm::vec3> vertices;
    SkyLayers::starVertices(rows, 8, vertices);
    ASSERT_EQ(vertices.size(), 4u);
    // Same right ascension, other declination: a star of its own; order of first appearance kept.
    expectVec(vertices[0], SkySphere::sphVertex3D(10, 20, 5), 0);
    expectVec(vertices[1], SkySphere::sphVertex3D(30, 40, 5), 0);
    expectVec(vertices[2], SkySphere::sphVertex3D(10, 21, 5), 0);
    expectVec(vertices[3], SkySphere::sphVertex3D(11, 20, 5), 0);
}

TEST_F(CaeloraGeometry, ConstellationLinesLeaveATenthAtEachEnd) {
    TestScene scene;
    // Rows are taken in pairs: 0 with 1 makes an ordinary line, 2 with 3 a line of no length, and
    // row 4 has no partner.
    const float rows[][2] = {{10, 20}, {30, 40}, {50, -10}, {50, -10}, {0, 0}};
    std::vector<glm::vec3> vertices;
    SkyLayers::constellationVertices(rows, 5, vertices); // the odd last row starts no line
    ASSERT_EQ(vertices.size(), 4u);
    const glm::vec3 a = SkySphere::sphVertex3D(10, 20, 5);
    const glm::vec3 b = SkySphere::sphVertex3D(30, 40, 5);
    const float chord = glm::distance(a, b);
    EXPECT_NEAR(glm::distance(a, vertices[0]), 0.1f * chord, 1e-5f);
    EXPECT_NEAR(glm::distance(b, vertices[1]), 0.1f * chord, 1e-5f);
    // The three lengths add up to the whole chord, which is possible only if both vertices lie on
    // it in this order.
    EXPECT_NEAR(glm::distance(vertices[0], vertices[1]), 0.8f * chord, 1e-5f);
    // On the chord, not on the sphere: the ends lie inside it.
    EXPECT_LT(glm::length(vertices[0]), 5.0f);
    // A line whose two rows are equal has both ends on the star.
    expectVec(vertices[2], SkySphere::sphVertex3D(50, -10, 5), 0);
    expectVec(vertices[3], SkySphere::sphVertex3D(50, -10, 5), 0);
}

TEST_F(CaeloraGeometry, GridIndicesRunMeridiansThenParallels) {
    TestScene scene;
    std::vector<glm::vec3> vertices;
    std::vector<GLuint> indices;
    SkyLayers::gridGeometry(vertices, indices);
    // Two poles and 17 rings of 36 vertices make 614.
    ASSERT_EQ(vertices.size(), 614u);
    // The 36 meridians have 18 segments each and the 17 parallels 36 each; at two indices a
    // segment that is 1296 + 1224 = 2520.
    ASSERT_EQ(indices.size(), 2520u);
    // The first meridian leaves the pole at 0, meets ring 1 at vertex 1 and then steps by 36, the
    // size of a ring.
    const GLuint first[] = {0, 1, 1, 37, 37, 73};
    for(int i = 0; i < 6; ++i) EXPECT_EQ(indices[i], first[i]) << i;
    EXPECT_EQ(indices[35], 613u);          // end of the first meridian
    EXPECT_EQ(indices[36 * 36 - 1], 613u); // end of the meridian part
    EXPECT_EQ(indices[36 * 36], 1u);       // first parallel starts at its ring's first vertex
    // The last ring occupies vertices 577 to 612, and its final segment runs from 612 back to 577
    // to close the circle.
    const GLuint last[] = {611, 611, 612, 612, 577};
    for(int i = 0; i < 5; ++i) EXPECT_EQ(indices[2515 + i], last[i]) << i;
    // An index past the last vertex, 613, would make the draw read outside the vertex data.
    GLuint largest = 0;
    for(GLuint index : indices) largest = std::max(largest, index);
    EXPECT_EQ(largest, 613u);
    expectVec(vertices[0], glm::vec3(0, 5.1f, 0), 1e-5f);
    expectVec(vertices[613], glm::vec3(0, -5.1f, 0), 1e-5f);
    // Ring 1, meridian 9: declination 80, right ascension 90.
    expectVec(vertices[1 + 9], SkySphere::sphVertex3D(90, 80, 5.1f), 0);
    // Vertex 612 is 1 + 16 * 36 + 35, hence ring 17 at declination 90 - 170 = -80 and meridian 35
    // at right ascension 350.
    expectVec(vertices[612], SkySphere::sphVertex3D(350, -80, 5.1f), 0);
}

TEST_F(CaeloraGeometry, LayerCountsFollowTheTables) {
    TestScene scene;
    // The window size and the camera are set up first, because the layers are built one by one
    // here without the scene's own initialisation.
    scene.prepareCamera(1024, 768);
    scene.skyLayers().build(Caelora::KeyBoardKey(Caelora::STARS));
    scene.skyLayers().build(Caelora::KeyBoardKey(Caelora::CONSTELLATIONS));
    scene.skyLayers().build(Caelora::KeyBoardKey(Caelora::GRID));
    // Counts the distinct positions independently of starVertices(), so the expected number
    // follows the table when the table changes.
    std::set<std::pair<float, float>> distinct;
    for(GLuint i = 0; i < Nstars; ++i) distinct.insert({star_info[i][0], star_info[i][1]});
    EXPECT_EQ(scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::STARS)).count,
              static_cast<GLsizei>(distinct.size()));
    // Two vertices a line; the grid's lines are pairs of indices.
    EXPECT_EQ(scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::CONSTELLATIONS)).count / 2,
              static_cast<GLsizei>(Nstars / 2));
    EXPECT_EQ(scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::GRID)).vertices, 614u);
    // Half of the 2520 indices that GridIndicesRunMeridiansThenParallels expects.
    EXPECT_EQ(scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::GRID)).count / 2, 1260);
    EXPECT_NE(scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::STARS)).task, nullptr);
    EXPECT_NE(scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::CONSTELLATIONS)).task, nullptr);
    EXPECT_NE(scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::GRID)).task, nullptr);
    // GL errors stay pending until they are queried, so this one check covers the three builds
    // above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CaeloraGeometry, SearchMarkerChangesNothing) {
    TestScene scene;
    scene.prepareCamera(1024, 768);
    // Flags and camera are copied before the marker is made; a reference would follow a change and
    // hide it.
    const int flags = scene.features();
    const glm::mat4 camera = scene.sceneCamera().sky();
    scene.marker().make(scene.skyLayers(), 120, 30, 2);
    EXPECT_EQ(scene.features(), flags);
    EXPECT_EQ(scene.sceneCamera().sky(), camera);
    // The star layer was not built in this test, so a task or a count here would mean that making
    // the marker had built it.
    EXPECT_EQ(scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::STARS)).task, nullptr);
    EXPECT_EQ(scene.skyLayers().drawing(Caelora::KeyBoardKey(Caelora::STARS)).count, 0);
}

// The catalogue tables against facts known apart from the generator.
class CaeloraCatalogues : public ::testing::Test {};

namespace {

bool hasRowNear(const float (*rows)[2], GLuint count, double ra, double dec, double degrees) {
    for(GLuint i = 0; i < count; ++i) {
        // The remainder takes the short way round the circle: 359.9 against 0.1 differs by -0.2,
        // not 359.8. The cosine then shrinks the step in right ascension to its true size on the
        // sky, so at declination 60 one degree counts as half. This flat distance holds for small
        // separations, which is how the tests use it.
        const double dra = std::remainder(rows[i][0] - ra, 360.0) * std::cos(dec * M_PI / 180.0);
        const double ddec = rows[i][1] - dec;
        if(std::sqrt(dra * dra + ddec * ddec) <= degrees) return true;
    }
    // An empty table ends here as well and counts as no match.
    return false;
}

void expectInRange(const float (*rows)[2], GLuint count, const char* table) {
    for(GLuint i = 0; i < count; ++i) {
        // The range is half open, since 360 would be a second way to write 0. A NaN fails too,
        // because comparisons with it are false.
        EXPECT_TRUE(rows[i][0] >= 0.0f && rows[i][0] < 360.0f) << table << " row " << i;
        EXPECT_TRUE(rows[i][1] >= -90.0f && rows[i][1] <= 90.0f) << table << " row " << i;
    }
}

} // namespace

TEST_F(CaeloraCatalogues, ConstellationFiguresJoinTheirStars) {
    // 88 western figures with 676 segments, two rows each.
    EXPECT_EQ(Nstars, 2u * 676u);
    // The first lines are beta to alpha and alpha to gamma Aquilae; the last ends at gamma Velorum.
    EXPECT_NEAR(star_info[0][0], 298.8283, 2e-3);
    EXPECT_NEAR(star_info[0][1], 6.4068, 2e-3);
    // A star shared by two segments must have equal coordinates in both rows:
    // LayerCountsFollowTheTables counts distinct pairs by exact value, so a difference in rounding
    // would count as another star.
    EXPECT_EQ(star_info[1][0], star_info[2][0]);
    EXPECT_EQ(star_info[1][1], star_info[2][1]);
    EXPECT_NEAR(star_info[Nstars - 1][0], 122.3831, 2e-3);
    EXPECT_NEAR(star_info[Nstars - 1][1], -47.3366, 2e-3);
    // Bright figure stars at their Hipparcos J2000 positions (within 20 arcseconds).
    const struct {
        const char* name;
        double ra, dec;
    } stars[] = {{"Altair", 297.69583, 8.86832},    {"Vega", 279.23473, 38.78369},   {"Sirius", 101.28716, -16.71612},
                 {"Betelgeuse", 88.79294, 7.40706}, {"Polaris", 37.95456, 89.26411}, {"Acrux", 186.64956, -63.09909},
                 {"Antares", 247.35192, -26.43200}, {"Deneb", 310.35798, 45.28034}};
    for(const auto& star : stars)
        EXPECT_TRUE(hasRowNear(star_info, Nstars, star.ra, star.dec, 20.0 / 3600)) << star.name;
    expectInRange(star_info, Nstars, "star_info");
}

TEST_F(CaeloraCatalogues, RadioPulsars) {
    EXPECT_GT(Npulsars, 3000u);
    expectInRange(pulsar_info, Npulsars, "pulsar_info");
    const struct {
        const char* name;
        double ra, dec;
    } pulsars[] = {{"J0534+2200 (Crab)", 83.63308, 22.01449},
                   {"J0835-4510 (Vela)", 128.83583, -45.17633},
                   {"J1939+2134", 294.91067, 21.58309},
                   {"J0437-4715", 69.31617, -47.25253}};
    // The tolerance of 0.01 degrees is 36 arcseconds.
    for(const auto& psr : pulsars) EXPECT_TRUE(hasRowNear(pulsar_info, Npulsars, psr.ra, psr.dec, 0.01)) << psr.name;
    // The Vela pulsar shines in gamma rays too; Geminga is one of the brightest gamma-ray pulsars.
    EXPECT_TRUE(hasRowNear(gamma_info, Ngammas, 128.83583, -45.17633, 0.01));
    EXPECT_TRUE(hasRowNear(gamma_info, Ngammas, 98.47564, 17.77025, 0.01));
}

TEST_F(CaeloraCatalogues, SupernovaRemnantsLieAlongTheGalaxy) {
    EXPECT_GT(NSNRs, 200u);
    expectInRange(SNR_info, NSNRs, "SNR_info");
    const struct {
        const char* name;
        double ra, dec;
    } remnants[] = {{"Crab G184.6-5.8", 83.633, 22.015},
                    {"Cas A G111.7-2.1", 350.85, 58.815},
                    {"SN 1006 G327.6+14.6", 225.71, -41.94},
                    {"Sgr A East G0.0+0.0", 266.43, -29.0}};
    // Remnants are extended objects whose quoted centres vary, so a quarter of a degree is
    // allowed, 25 times the allowance for pulsars.
    for(const auto& snr : remnants) EXPECT_TRUE(hasRowNear(SNR_info, NSNRs, snr.ra, snr.dec, 0.25)) << snr.name;
    // Galactic remnants crowd the Galactic plane.
    GLuint nearPlane = 0;
    for(GLuint i = 0; i < NSNRs; ++i) {
        if(std::fabs(orvtest::galacticLatitude(SNR_info[i][0], SNR_info[i][1])) < 10.0) ++nearPlane;
    }
    // The integer division rounds the bound down: with 210 rows it asks for 19950 / 100 = 199.
    EXPECT_GE(nearPlane, NSNRs * 95 / 100);
}

TEST_F(CaeloraCatalogues, GammaRayPulsarsSpanTheSkyInDegrees) {
    EXPECT_GT(Ngammas, 18u);
    expectInRange(gamma_info, Ngammas, "gamma_info");
    EXPECT_TRUE(hasRowNear(gamma_info, Ngammas, 0.74238, 62.26928, 0.001)); // PSR J0002+6216
    EXPECT_TRUE(hasRowNear(gamma_info, Ngammas, 83.63308, 22.01449, 0.01)); // the Crab pulsar
    // Right ascension in degrees, not hours: every 30-degree sector holds some.
    int sectors[12] = {0};
    // A right ascension of 83.6 falls in sector 2. Values in hours stay below 24 and would all
    // land in sector 0, leaving the others empty. The modulo folds a value of exactly 360 back to
    // sector 0.
    for(GLuint i = 0; i < Ngammas; ++i) ++sectors[static_cast<int>(gamma_info[i][0] / 30.0f) % 12];
    for(int s = 0; s < 12; ++s) EXPECT_GT(sectors[s], 0) << "sector " << s;
}

class CaeloraCamera : public SceneTest {};

TEST_F(CaeloraCamera, ResizeSetsAspectAnchorsAndLogs) {
    TestScene scene;
    // Width and height differ, so a swap between setClientScreenDimensions(), which takes the
    // height first, and resize(), which takes the width first, would show in the checks below.
    scene.prepareCamera(1024, 768);
    EXPECT_FLOAT_EQ(scene.sceneCamera().aspect(), 1.3333334f);
    // The head-up anchors sit 10 pixels inside the window: 1024 - 10 here and 768 - 10 for the
    // top.
    EXPECT_EQ(scene.hudRight(), 1014.0f);
    EXPECT_EQ(scene.hudTop(), 758.0f);
    EXPECT_EQ(TransformGlobals::getClientScreenWidth(), 1024u);
    EXPECT_EQ(TransformGlobals::getClientScreenHeight(), 768u);
    // A stream prints six significant digits by default, hence 1.33333 in the log.
    EXPECT_NE(log().find("INFO : Caelora::resize() : m_aspect = 1024/768 = 1.33333\n"), std::string::npos) << log();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
}

TEST_F(CaeloraCamera, ResizeToZeroHeightEndsTheProcess) {
    TestScene scene;
    // The statement runs in a child process, so this one survives the exit. The pattern is matched
    // against the child's stderr, where the second message appears without the prefix it has in
    // the log file.
    EXPECT_EXIT(scene.resize(800, 0), ::testing::ExitedWithCode(1),
                "WARN : Caelora::resize\\(\\) : screen height = 0 and width = 800\n"
                "Caelora::resize\\(\\) : invalid screen dimensions!\n");
    // The child writes its log in the slot directory, so the parent can read the file after the
    // child has ended.
    EXPECT_NE(log().find("WARN : Caelora::resize() : screen height = 0 and width = 800\n"
                         "FATAL EXIT: Caelora::resize() : invalid screen dimensions!\n"),
              std::string::npos)
        << log();
}

TEST_F(CaeloraCamera, ProjectionTakesTheAngleInRadiansWithUnitW) {
    TestScene scene;
    scene.prepareCamera(1024, 768);
    const glm::mat4& p = scene.sceneCamera().perspective();
    // 22.5 radians lie about 0.50885 past seven half turns, and the tangent repeats every half
    // turn, so this is the tangent of 0.50885.
    const float tanHalf = 0.5578517f; // tan(22.5 rad)
    EXPECT_NEAR(p[1][1], 1.0f / tanHalf, 1e-5f);
    EXPECT_NEAR(p[0][0], 1.0f / (1.3333334f * tanHalf), 1e-5f);
    // These two terms follow from a near plane at 0.1 and a far plane at 100: -(100 + 0.1) / (100
    // - 0.1), and -2 * 100 * 0.1 / (100 - 0.1) below.
    EXPECT_NEAR(p[2][2], -100.1f / 99.9f, 1e-6f);
    EXPECT_NEAR(p[3][2], -20.0f / 99.9f, 1e-6f);
    EXPECT_EQ(p[2][3], -1.0f);
    // Together with the -1 above, this makes the clip w equal to 1 - z in eye space, where the
    // usual perspective matrix has 0 here and gives -z. A point at z = -9 therefore gets w = 10.
    EXPECT_EQ(p[3][3], 1.0f);
    EXPECT_EQ(p[1][0], 0.0f);
    EXPECT_EQ(p[2][0], 0.0f);
    EXPECT_EQ(p[3][0], 0.0f);
    // Pixel coordinates with the origin at the lower left.
    const glm::mat4& o = scene.sceneCamera().orthographic();
    // The scale of 2 / 1024 and the shift of -1 below take x = 0 to -1 and x = 1024 to 1, the
    // edges of clip space.
    EXPECT_FLOAT_EQ(o[0][0], 2.0f / 1024);
    EXPECT_FLOAT_EQ(o[1][1], 2.0f / 768);
    EXPECT_FLOAT_EQ(o[3][0], -1.0f);
    EXPECT_FLOAT_EQ(o[3][1], -1.0f);
    EXPECT_FLOAT_EQ(o[2][2], -1.0f);
}

TEST_F(CaeloraCamera, MouseReachesTheCameraWithinItsLimits) {
    TestScene scene;
    scene.prepareCamera(1024, 768);
    const ViewCamera& camera = scene.sceneCamera().viewCamera();
    EXPECT_EQ(camera.distance(), 10.5f);
    // Dragging up moves the camera away; 1000 pixels go far past the limit, so the distance stops
    // at 20.
    scene.mouseMoveEvent(0, -1000, AbstractGraphicsEngine::MouseButtonRight);
    EXPECT_EQ(camera.distance(), 20.0f);
    scene.mouseMoveEvent(0, 1000, AbstractGraphicsEngine::MouseButtonRight);
    EXPECT_EQ(camera.distance(), 1.5f) << "the closest approach stays outside the Earth";
    // A factor per pixel: three halving lengths out from 1.5 is 12.
    scene.mouseMoveEvent(0, -3 * static_cast<int>(ViewCamera::DRAG_ZOOM_HALVING_PIXELS),
                         AbstractGraphicsEngine::MouseButtonRight);
    // Each halving length dragged upwards doubles the distance: 1.5 * 2 * 2 * 2 = 12.
    EXPECT_FLOAT_EQ(camera.distance(), 12.0f);
    // Small drags count too.
    scene.mouseMoveEvent(0, 4, AbstractGraphicsEngine::MouseButtonRight);
    // Dragging down brings the camera closer, so the exponent is negative and the factor lies just
    // below 1.
    const float dragged = 12.0f * std::exp2(-4.0f / ViewCamera::DRAG_ZOOM_HALVING_PIXELS);
    EXPECT_FLOAT_EQ(camera.distance(), dragged);
    scene.mouseWheelEvent(2);
    // Two wheel steps multiply the distance by 0.9 twice, which is 0.81. The check reads the
    // target distance, the value that the wheel sets.
    EXPECT_FLOAT_EQ(camera.targetDistance(), dragged * 0.81f);

    // A left drag across the window: half a turn; the elevation held short of the pole.
    scene.mouseMoveEvent(1024, 0, AbstractGraphicsEngine::MouseButtonLeft);
    // Half a turn may be stored as 180 or -180, the same direction, so the sign is dropped.
    EXPECT_FLOAT_EQ(std::fabs(camera.azimuth()), 180.0f);
    scene.mouseMoveEvent(0, 100000, AbstractGraphicsEngine::MouseButtonLeft);
    EXPECT_EQ(camera.elevation(), 89.0f);
    EXPECT_EQ(camera.elevation(), 89.0f);
}

TEST_F(CaeloraCamera, KeysToggleTheirFeatures) {
    using Engine = AbstractGraphicsEngine;
    const struct {
        Engine::KeyBoardKey key;
        Caelora::Features feature;
    } keys[] = {{Engine::KeyA, Caelora::AXES},
                {Engine::KeyC, Caelora::CONSTELLATIONS},
                {Engine::KeyU, Caelora::GAMMAS},
                {Engine::KeyG, Caelora::GRID},
                {Engine::KeyL, Caelora::LOGO},
                {Engine::KeyM, Caelora::MARKER},
                {Engine::KeyO, Caelora::OBSERVATORIES},
                {Engine::KeyP, Caelora::PULSARS},
                {Engine::KeyI, Caelora::SEARCHINFO},
                {Engine::KeyR, Caelora::SNRS},
                {Engine::KeyS, Caelora::STARS},
                {Engine::KeyX, Caelora::XRAYS},
                {Engine::KeyE, Caelora::EARTH},
                {Engine::KeyH, Caelora::ROLL_STOP},
                {Engine::KeyN, Caelora::CONSTELLATION_NAMES},
                {Engine::KeyB, Caelora::STAR_NAMES},
                {Engine::KeyD, Caelora::POINTER_NAMES},
                {Engine::KeyT, Caelora::TRACK}};
    TestScene scene;
    // Sets a known starting state, so the comparisons below can name the exact flags expected.
    scene.onlyFeatures(orvtest::kDefaultFeatures);
    for(const auto& entry : keys) {
        const bool before = scene.isFeature(entry.feature);
        scene.keyboardPressEvent(entry.key);
        EXPECT_NE(scene.isFeature(entry.feature), before) << entry.key;
        // The exclusive or leaves the bits that differ from the start, so a key that also changed
        // a second feature would fail here.
        EXPECT_EQ(scene.features() ^ orvtest::kDefaultFeatures, static_cast<int>(entry.feature)) << entry.key;
        scene.keyboardPressEvent(entry.key);
        EXPECT_EQ(scene.features(), orvtest::kDefaultFeatures) << entry.key;
        // The names and the layer table agree: each name's key is the row's.
        ASSERT_NE(Caelora::layerOf(entry.key), nullptr) << entry.key;
    }
    // These keys belong to no feature and must leave the flags as they are.
    for(Engine::KeyBoardKey other :
        {Engine::KeyJ, Engine::KeyZ, Engine::KeyF1, Engine::KeySpace, Engine::KeyKP1, Engine::KeyComma}) {
        scene.keyboardPressEvent(other);
        EXPECT_EQ(scene.features(), orvtest::kDefaultFeatures) << other;
    }
    scene.setFeature(Caelora::GRID, true);
    // The repeated call shows that setFeature() sets the flag to the given value; a toggle would
    // have cleared it again.
    scene.setFeature(Caelora::GRID, true);
    EXPECT_EQ(scene.features(), orvtest::kDefaultFeatures | Caelora::GRID);
    scene.setFeature(Caelora::STARS, false);
    EXPECT_FALSE(scene.isFeature(Caelora::STARS));
    EXPECT_EQ(scene.features(), (orvtest::kDefaultFeatures | Caelora::GRID) & ~Caelora::STARS);
}

TEST_F(CaeloraCamera, RollStartsWithKeyHAndChangesAxisEvery300Frames) {
    TestScene scene;
    scene.prepareCamera(1024, 768);
    scene.onlyFeatures(orvtest::kDefaultFeatures);
    // The same time is passed to each render, so the roll seen below comes from counting frames
    // and not from the clock.
    const double t = 946728000.0;

    // Stopped by default, yet the axis is drawn on frame 0.
    const glm::vec3 first = kAxesAfterSeed7[0];
    // The seed is set right before the first render because frame 0 draws the axis; another rand()
    // call in between would shift the sequence away from kAxesAfterSeed7.
    std::srand(7);
    scene.render(t);
    EXPECT_EQ(scene.sceneCamera().rotation(), glm::mat4(1.0f));
    EXPECT_EQ(scene.sceneCamera().axis(), first);
    // The counter has already moved on after frame 0, so it holds the number of the next frame.
    EXPECT_EQ(scene.sceneCamera().frameCount(), 1u);

    scene.keyboardPressEvent(AbstractGraphicsEngine::KeyH);
    for(int frame = 1; frame <= 10; ++frame) scene.render(t);
    // Ten frames of 0.0025 radians each give 0.025 in total. The axis need not have unit length,
    // since glm::rotate normalises it.
    expectMatrix(scene.sceneCamera().rotation(), glm::rotate(glm::mat4(1.0f), 10 * 0.0025f, first), 1e-5f);
    // The camera carries the roll.
    expectMatrix(scene.sceneCamera().sky(),
                 scene.sceneCamera().perspective() * glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -10.5f)) *
                     scene.sceneCamera().rotation(),
                 1e-5f);

    // Frames 11 to 299 keep the axis, frame 300 draws the next one, frame 600 the one after.
    const glm::vec3 second = kAxesAfterSeed7[1];
    const glm::vec3 third = kAxesAfterSeed7[2];
    // Jumps ahead, so that the next render is frame 299, the last with the first axis, and the one
    // after it is frame 300.
    scene.sceneCamera().setFrameCount(299);
    scene.render(t);
    EXPECT_EQ(scene.sceneCamera().axis(), first);
    // Copied before the axis changes, because the new roll continues from this rotation instead of
    // starting again from the identity.
    const glm::mat4 before = scene.sceneCamera().rotation();
    scene.render(t);
    EXPECT_EQ(scene.sceneCamera().frameCount(), 301u);
    EXPECT_EQ(scene.sceneCamera().axis(), second);
    expectMatrix(scene.sceneCamera().rotation(), glm::rotate(before, 0.0025f, second), 1e-5f);
    // The frames skipped by this jump draw no random numbers, so frame 600 takes the third axis of
    // the sequence.
    scene.sceneCamera().setFrameCount(600);
    scene.render(t);
    EXPECT_EQ(scene.sceneCamera().axis(), third);

    // Stopping again freezes the rotation.
    scene.keyboardPressEvent(AbstractGraphicsEngine::KeyH);
    const glm::mat4 stopped = scene.sceneCamera().rotation();
    scene.render(t);
    // Compared exactly: a stopped roll must leave the matrix untouched, not turn it by a tiny
    // angle.
    EXPECT_EQ(scene.sceneCamera().rotation(), stopped);
    for(float c : {third.x, third.y, third.z}) EXPECT_TRUE(c >= -1.0f && c <= 1.0f);
}
