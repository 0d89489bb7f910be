// The search's track: the trail along the positions a status gave, drawn where they project and
// only while its layer is on, not joined across a jump; its memory fixed however long the run
// (thinned when full, the start of the run kept, the newest position its end), adding and
// drawing allocating nothing. Global allocation is counted here.
#include "AllocationCounter.h"
#include "CaeloraTestScene.h"
#include "SearchTrack.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using orvtest::project;
using orvtest::RGBA;
using orvtest::SceneTest;
using orvtest::WindowPoint;

namespace {

const int W = 1024;
const int H = 768;
const double T = 946728000.0;

glm::vec3 onSky(double ra, double dec) {
    return SkySphere::sphVertex3D(static_cast<GLfloat>(ra), static_cast<GLfloat>(dec), SkySphere::SPHERE_RADIUS);
}

// The track's faint blue-green, dimmed by the line's smoothing at its edges, over black.
bool isTrack(const RGBA& p) { return p.r <= 10 && p.g >= 25 && p.b >= 30 && p.b > p.r + 20; }

class TrackScene : public orvtest::TestScene {
public:
    using Caelora::updateSearchPosition;
};

class SearchTrackGL : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        m_scene.initialize(W, H, font());
        testing::internal::GetCapturedStdout();
        m_scene.onlyFeatures(Caelora::TRACK | Caelora::ROLL_STOP);
        m_scene.render(T);
        // The right ascension that faces the start view, on the equator.
        double best = 1e9;
        for(int ra = 0; ra < 360; ra += 5) {
            const WindowPoint p = project(m_scene.sceneCamera().sky(), onSky(ra, 0), W, H);
            const double off = std::hypot(p.x - W / 2, p.y - H / 2);
            if(p.inside && off < best) best = off, m_facing = ra;
        }
        ASSERT_LT(best, 100.0);
    }
    // Track pixels within 2 pixels of where the chord from a to b crosses its middle.
    bool trackAtMiddle(const glm::vec3& a, const glm::vec3& b) {
        const WindowPoint p = project(m_scene.sceneCamera().sky(), (a + b) * 0.5f, W, H);
        EXPECT_TRUE(p.inside);
        return orvtest::anyPixelNear(p, 2, isTrack);
    }

    TrackScene m_scene;
    double m_facing = 0;
};

} // namespace

TEST_F(SearchTrackGL, TheTrailRunsAlongTheStatusPositionsWhileItsLayerIsOnAndNotAcrossAJump) {
    // Twelve positions two degrees apart across the facing side, then a jump of 50 degrees south.
    std::vector<glm::vec3> positions;
    for(int k = 0; k < 12; ++k) {
        const double ra = m_facing - 12 + 2 * k, dec = 10 + k * 0.5;
        m_scene.updateSearchPosition(ra, dec);
        positions.push_back(onSky(ra, dec));
    }
    EXPECT_TRUE(m_scene.track().uploadDue()) << "uploaded at the next frame, not per position";
    m_scene.render(T);
    EXPECT_FALSE(m_scene.track().uploadDue());
    for(std::size_t k = 1; k < positions.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(trackAtMiddle(positions[k - 1], positions[k]));
    }
    m_scene.updateSearchPosition(m_facing, -40.0);
    m_scene.render(T);
    EXPECT_FALSE(trackAtMiddle(positions.back(), onSky(m_facing, -40.0))) << "a jump is not joined";
    EXPECT_TRUE(trackAtMiddle(positions[0], positions[1])) << "the trail before the jump stays";

    // Its key switches it off, and back on.
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyT);
    m_scene.render(T);
    for(std::size_t k = 1; k < positions.size(); ++k) EXPECT_FALSE(trackAtMiddle(positions[k - 1], positions[k])) << k;
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyT);
    m_scene.render(T);
    EXPECT_TRUE(trackAtMiddle(positions[3], positions[4]));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Frames that add positions and upload them, thinning and all, and frames that add none,
// allocate nothing once the trail has been drawn through a thinning (the software renderer
// compiles a few variants of its line drawing in the first such frames; the track itself never
// allocates).
TEST_F(SearchTrackGL, AddingAndDrawingPositionsAllocatesNothing) {
    const int C = static_cast<int>(SearchTrack::CAPACITY);
    auto run = [&](int from, int to) {
        for(int k = from; k < to; ++k) {
            m_scene.updateSearchPosition(m_facing + 0.01 * k, 0.002 * k);
            if(k % 100 == 0) m_scene.render(T);
        }
    };
    run(0, 2 * C);
    const long before = g_allocations.load();
    run(2 * C, 6 * C);
    for(int frame = 0; frame < 10; ++frame) m_scene.render(T);
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(m_scene.track().stride(), 8u) << "thinned three times";
    // The cost of a frame of the default layers with a long trail, and without it (figures).
    auto frameMilliseconds = [&](int features) {
        m_scene.onlyFeatures(features);
        m_scene.render(T);
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        for(int frame = 0; frame < 20; ++frame) m_scene.render(T);
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 20;
    };
    const double with = frameMilliseconds(orvtest::kDefaultFeatures);
    const double without = frameMilliseconds(orvtest::kDefaultFeatures & ~Caelora::TRACK);
    std::printf(
        "[ figures  ] a frame of the default layers at %d x %d with a trail of %zu segments: %.2f ms, "
        "without the trail %.2f ms (software renderer)\n",
        W, H, m_scene.track().segmentVertices() / 2, with, without);
}

// However many positions come, the track keeps at most its capacity, the start of the run stays
// its first point and the newest its end; after each thinning it keeps one in twice as many, so
// the kept positions stay evenly spread over the whole run.
TEST(SearchTrack, ItsMemoryIsFixedTheStartStaysAndTheNewestEndsIt) {
    const std::size_t C = SearchTrack::CAPACITY;
    const struct {
        std::size_t positions;
        std::size_t kept;   // after them
        std::size_t stride; // one kept in this many, now
    } cases[] = {{1, 1, 1},
                 {C, C, 1},
                 {C + 1, C / 2 + 1, 2},
                 {2 * C, C, 2},
                 {2 * C + 1, C / 2 + 1, 4},
                 // Six thinnings: 100000 / 64 positions kept, the last of them the 99968th.
                 {100000, 1563, 64}};
    for(const auto& c : cases) {
        SCOPED_TRACE(c.positions);
        SearchTrack track;
        // A slow spiral: every position differs from the one before.
        auto ra = [](std::size_t i) { return std::fmod(0.01 * static_cast<double>(i), 360.0); };
        auto dec = [](std::size_t i) { return -60.0 + 1e-3 * static_cast<double>(i); };
        for(std::size_t i = 0; i < c.positions; ++i) track.add(ra(i), dec(i));
        EXPECT_EQ(track.added(), c.positions);
        EXPECT_LE(track.kept(), C);
        EXPECT_EQ(track.stride(), c.stride);
        EXPECT_EQ(track.kept(), c.kept);
        EXPECT_EQ(track.keptPosition(0), onSky(ra(0), dec(0))) << "the start of the run stays";
        EXPECT_EQ(track.newest(), onSky(ra(c.positions - 1), dec(c.positions - 1)));
        // Kept position k is the one that came k * stride-th (as far back as the last thinning).
        for(std::size_t k = 0; k < track.kept(); k += 97) {
            EXPECT_EQ(track.keptPosition(k), onSky(ra(k * track.stride()), dec(k * track.stride()))) << k;
        }
        // The trail's segments join neighbours and end at the newest position.
        ASSERT_LE(track.segmentVertices(), 2 * C);
        if(c.positions > 1) {
            ASSERT_GE(track.segmentVertices(), 2u);
            EXPECT_EQ(track.segmentVertex(track.segmentVertices() - 1), track.newest());
        }
    }
}

// The same position again adds nothing; a position more than BREAK_DEGREES away is kept but
// not joined to the one before.
TEST(SearchTrack, RepeatsAddNothingAndJumpsAreNotJoined) {
    SearchTrack track;
    track.add(10, 10);
    track.add(10, 10);
    EXPECT_EQ(track.added(), 1u);
    EXPECT_EQ(track.segmentVertices(), 0u);
    track.add(12, 10);
    EXPECT_EQ(track.segmentVertices(), 2u);
    track.add(12, 10 + SearchTrack::BREAK_DEGREES + 1);
    EXPECT_EQ(track.kept(), 3u);
    EXPECT_EQ(track.segmentVertices(), 2u) << "no segment across the jump";
    track.add(12, 10 + SearchTrack::BREAK_DEGREES + 3);
    EXPECT_EQ(track.segmentVertices(), 4u);
}
