// The Earth's mesh levels measured from pixels: at each zoom the globe is drawn alone with every
// level and compared with the full mesh; the level the scene chooses by the disc's size must be
// the coarsest that cannot be told from the full mesh there. The measured table is printed.
#include "CaeloraTestScene.h"
#include "TexturedHUDParallelogram.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <vector>

using orvtest::RGBA;
using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

const int W = 1024;
const int H = 768;
const double T = 1710892800.0; // 2024-03-20 00:00 UTC
// The frames show the Earth alone (the user lines, always drawn, blacked out: their ink is no
// disc). A pixel differs when a channel differs by more than 12 % of its range.
const int VISIBLE_STEP = 31;
// At most this share of the disc's pixels may differ for a level to count as the same picture:
// scattered pixels at the rim and on the relief, not an edge or a shape that moved.
const double INDISTINGUISHABLE = 0.005;

struct Comparison {
    int disc = 0;      // pixels the full mesh lights
    int differing = 0; // of all pixels, those that differ visibly
};

Comparison compare(const std::vector<RGBA>& full, const std::vector<RGBA>& level) {
    Comparison result;
    for(size_t i = 0; i < full.size(); ++i) {
        const RGBA& a = full[i];
        const RGBA& b = level[i];
        if(a.r + a.g + a.b > 0) ++result.disc;
        if(std::abs(a.r - b.r) > VISIBLE_STEP || std::abs(a.g - b.g) > VISIBLE_STEP ||
           std::abs(a.b - b.b) > VISIBLE_STEP)
            ++result.differing;
    }
    return result;
}

class EarthLevels : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        m_scene.initialize(W, H, font());
        testing::internal::GetCapturedStdout();
        m_scene.onlyFeatures(Caelora::EARTH | Caelora::ROLL_STOP);
    }
    std::vector<RGBA> frame(int level) {
        m_scene.setEarthLevel(level);
        m_scene.render(T);
        std::vector<RGBA> pixels = orvtest::readPixels(0, 0, W, H);
        // The user lines' box blacked out: their ink is no disc.
        int left = W, bottom = H;
        for(std::size_t line = 0; line < UserLines::LINE_COUNT; ++line) {
            const TexturedHUDParallelogram* quad = m_scene.userLines().quad(line);
            if(quad == nullptr) continue;
            left = std::min(left, static_cast<int>(std::floor(quad->position().x)));
            bottom = std::min(bottom, static_cast<int>(std::floor(quad->position().y + quad->heightOffset().y)));
        }
        for(int y = std::max(0, bottom); y < H; ++y) {
            for(int x = std::max(0, left); x < W; ++x) pixels[static_cast<size_t>(y) * W + x] = RGBA{0, 0, 0, 0};
        }
        return pixels;
    }
    TestScene m_scene;
};

} // namespace

TEST_F(EarthLevels, TheChosenLevelCannotBeToldFromTheFullMesh) {
    std::printf("[ figures  ] distance, disc radius (px), level chosen; per level: differing pixels / disc pixels\n");
    // From the farthest view to a disc that fills most of the window's height.
    for(float distance : {20.0f, 10.5f, 7.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.5f}) {
        m_scene.sceneCamera().viewCamera() =
            ViewCamera(distance, Caelora::CLOSEST_VIEWPOINT, Caelora::FARTHEST_VIEWPOINT);
        const std::size_t chosen = m_scene.earthLevel();
        const std::vector<RGBA> full = frame(0);
        std::printf("[ figures  ] %5.1f %6.1f  %zu ", distance, m_scene.earthDiscPixels(), chosen);
        for(std::size_t level = 1; level < Caelora::EARTH_LEVELS; ++level) {
            const Comparison c = compare(full, frame(static_cast<int>(level)));
            std::printf("  step %u: %d / %d (%.2f %%)", Caelora::EARTH_LEVEL_STEPS[level], c.differing, c.disc,
                        100.0 * c.differing / c.disc);
            // The chosen level cannot be told from the full mesh; the next coarser one can: the
            // coarsest that is indistinguishable, not merely one that is.
            if(level == chosen) {
                EXPECT_LE(c.differing, INDISTINGUISHABLE * c.disc) << "distance " << distance << ", level " << level;
            } else if(level == chosen + 1) {
                EXPECT_GT(c.differing, INDISTINGUISHABLE * c.disc) << "distance " << distance << ", level " << level;
            }
        }
        std::printf("\n");
        m_scene.setEarthLevel(-1);
    }
    // Coarser levels are chosen for a small disc at all: the default view draws fewer triangles.
    m_scene.sceneCamera().viewCamera() = ViewCamera(10.5f, Caelora::CLOSEST_VIEWPOINT, Caelora::FARTHEST_VIEWPOINT);
    EXPECT_GT(m_scene.earthLevel(), 0u);
}

TEST_F(EarthLevels, EachLevelCoversTheWholeGridWithTheSameVertices) {
    for(std::size_t level = 0; level < Caelora::EARTH_LEVELS; ++level) {
        const GLuint step = Caelora::EARTH_LEVEL_STEPS[level];
        std::vector<GLuint> indices;
        Caelora::earthLevelIndices(step, indices);
        ASSERT_EQ(static_cast<GLsizei>(indices.size()), Caelora::earthLevelIndexCount(step));
        // Both poles and the seam's last column are reached; every index is a vertex of the grid
        // on the level's rows and columns.
        GLuint largest = 0;
        for(GLuint index : indices) {
            largest = std::max(largest, index);
            EXPECT_EQ(index / 289 % step, 0u);
            EXPECT_EQ(index % 289 % step, 0u);
        }
        EXPECT_EQ(largest, 145u * 289u - 1u) << "step " << step;
        EXPECT_EQ(indices.front(), 0u);
    }
}
