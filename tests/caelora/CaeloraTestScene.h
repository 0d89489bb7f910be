// A concrete sky scene for the tests (the scene class is abstract), and helpers that project scene points to window
// pixels.
#pragma once

#include "BoincSlot.h"
#include "Caelora.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"
#include "TransformGlobals.h"

#include <SDL_ttf.h>
#include <glm/glm.hpp>

#include <cmath>
#include <memory>

namespace orvtest {

// The layers and switches a scene starts with, from the layer table.
inline const int kDefaultFeatures = Caelora::defaultFeatures();

class TestScene : public Caelora {
public:
    TestScene() : Caelora("OrvantaHS") {}
    void refreshBOINCInformation() override { refreshLocalBOINCInformation(); }

    // What `initialize` does before it builds any layer, so that one builder can run alone.
    void prepareCamera(int width, int height) {
        TransformGlobals::setClientScreenDimensions(height, width);
        resize(width, height);
    }
    void onlyFeatures(int flags) { setFeatures(flags); }

protected:
    void renderLogo() override {}
    void renderSearchInformation() override {}
};

// Where a scene point lands in the window, for a camera matrix and the window size.
struct WindowPoint {
    double x = 0, y = 0;
    bool inside = false; // within the window and in front of the camera
};

inline WindowPoint project(const glm::mat4& camera, const glm::vec3& point, int width, int height) {
    const glm::vec4 clip = camera * glm::vec4(point, 1.0f);
    WindowPoint result;
    if(clip.w <= 0) return result;
    result.x = (clip.x / clip.w + 1.0) / 2.0 * width;
    result.y = (clip.y / clip.w + 1.0) / 2.0 * height;
    result.inside = result.x >= 3 && result.y >= 3 && result.x < width - 3 && result.y < height - 3 &&
                    std::fabs(clip.z / clip.w) <= 1.0;
    return result;
}

// True when some pixel within `radius` of the point satisfies `match`.
template <typename Match> bool anyPixelNear(const WindowPoint& point, int radius, Match match) {
    const int x0 = static_cast<int>(std::floor(point.x)) - radius;
    const int y0 = static_cast<int>(std::floor(point.y)) - radius;
    const int side = 2 * radius + 1;
    for(const RGBA& pixel : readPixels(x0, y0, side, side)) {
        if(match(pixel)) return true;
    }
    return false;
}

inline bool near(int value, int expected, int tolerance = 3) { return std::abs(value - expected) <= tolerance; }

// The fixture of the scene tests: a GL context, a BOINC slot as working directory (its init
// data is what the scene reads, its log file is where the scene writes), SDL_ttf running.
class SceneTest : public GLTest {
protected:
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        if(!TTF_WasInit()) TTF_Init();
    }
    void SetUp() override {
        GLTest::SetUp();
        m_slot = std::make_unique<BoincSlot>(true);
        m_slot->writeInitData(m_initData);
    }
    void TearDown() override { m_slot.reset(); }

    std::string log() const { return readFile(m_slot->file("orvss_stderr.txt")); }
    // The font resource, as the entry point hands it over.
    const Resource* font() {
        if(!m_font) m_font.reset(ResourceFactory().createInstance("FontSansSerif"));
        return m_font.get();
    }

    BoincInitData m_initData;
    std::unique_ptr<BoincSlot> m_slot;
    std::unique_ptr<const Resource> m_font;
};

} // namespace orvtest
