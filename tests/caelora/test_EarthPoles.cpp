// The Earth's poles at the closest zoom, looked at from above each: the map reaches the pole as it
// does the ground around it, with no blot of another colour at the pole (the map's other pole
// filtered in, or a level of the map so coarse that it averages whole latitudes) and no radial
// streaks (the map smeared along the longitudes); each pixel near the pole shows the map's own
// texel for the ground it sees, found here by casting the pixel's ray onto the globe. With
// ORV_POLE_PICTURES=DIR the frames are written there as PPM files for a look.
#include "CaeloraTestScene.h"
#include "EarthGlobe.h"
#include "ResourceFactory.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

struct Colour {
    double r = 0, g = 0, b = 0;
};

double distance(const Colour& a, const Colour& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class EarthPoles : public SceneTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        m_scene.initialize(W, H, font());
        testing::internal::GetCapturedStdout();
        m_scene.onlyFeatures(Caelora::EARTH | Caelora::ROLL_STOP);
        // As close as the camera comes.
        m_scene.mouseMoveEvent(0, 10000, AbstractGraphicsEngine::MouseButtonRight);
        std::size_t size = 0;
        ASSERT_TRUE(ResourceFactory::storeBytes("Earthmap", m_map, size));
        ASSERT_EQ(size, static_cast<std::size_t>(MAP_WIDTH) * MAP_HEIGHT * 3);
    }

    // The mean colour of the pixels at `inner` to `outer` pixels from `centre`.
    Colour ring(const std::vector<RGBA>& pixels, const WindowPoint& centre, double inner, double outer) const {
        Colour mean;
        int count = 0;
        for(int y = 0; y < H; ++y) {
            for(int x = 0; x < W; ++x) {
                const double d = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
                if(d < inner || d >= outer) continue;
                const RGBA& p = pixels[static_cast<std::size_t>(y) * W + x];
                mean.r += p.r;
                mean.g += p.g;
                mean.b += p.b;
                ++count;
            }
        }
        mean.r /= count;
        mean.g /= count;
        mean.b /= count;
        return mean;
    }

    // The map's colour (bilinear, longitude wrapped, latitude clamped) where the ray through the
    // middle of pixel (x, y) meets the globe of `radius`; false where it misses.
    bool mapColourAt(int x, int y, float radius, Colour& colour) const {
        const glm::mat4 inverse = glm::inverse(m_scene.sceneCamera().earth());
        const glm::vec2 ndc(2.0f * (x + 0.5f) / W - 1.0f, 2.0f * (y + 0.5f) / H - 1.0f);
        const glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
        const glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        const glm::vec3 origin = glm::vec3(nearPoint) / nearPoint.w;
        const glm::vec3 direction = glm::normalize(glm::vec3(farPoint) / farPoint.w - origin);
        const float b = glm::dot(origin, direction);
        const float c = glm::dot(origin, origin) - radius * radius;
        if(b * b - c < 0.0f) return false;
        const glm::vec3 p = glm::normalize(origin + (-b - std::sqrt(b * b - c)) * direction);
        // The mesh's own angles: longitude as the globe's vertices are placed, from the map's left edge.
        const double latitude = std::asin(p.y);
        const double longitude = std::atan2(-p.z, p.x) * 180.0 / 3.14159265358979 - EarthGlobe::GLOBE_TEXTURE_OFFSET;
        const double s = longitude / 360.0 - std::floor(longitude / 360.0);
        const double t = latitude / 3.14159265358979 + 0.5;
        const double u = s * MAP_WIDTH - 0.5, v = std::min(MAP_HEIGHT - 1.0, std::max(0.0, t * MAP_HEIGHT - 0.5));
        const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
        const double fu = u - u0, fv = v - v0;
        colour = Colour();
        for(int k = 0; k < 4; ++k) {
            const int column = ((u0 + (k & 1)) % MAP_WIDTH + MAP_WIDTH) % MAP_WIDTH;
            const int row = std::min(MAP_HEIGHT - 1, v0 + (k >> 1));
            const double weight = ((k & 1) ? fu : 1 - fu) * ((k >> 1) ? fv : 1 - fv);
            const unsigned char* texel = m_map + (static_cast<std::size_t>(row) * MAP_WIDTH + column) * 3;
            colour.r += weight * texel[0];
            colour.g += weight * texel[1];
            colour.b += weight * texel[2];
        }
        return true;
    }

    void save(const std::vector<RGBA>& pixels, const std::string& name) const {
        const char* folder = std::getenv("ORV_POLE_PICTURES");
        if(folder == nullptr) return;
        FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
        if(f == nullptr) return;
        std::fprintf(f, "P6 %d %d 255\n", W, H);
        for(int y = H - 1; y >= 0; --y)
            for(int x = 0; x < W; ++x) std::fwrite(&pixels[static_cast<std::size_t>(y) * W + x], 1, 3, f);
        std::fclose(f);
    }

    static constexpr int MAP_WIDTH = 2048;
    static constexpr int MAP_HEIGHT = 1024;
    TestScene m_scene;
    // The map as the GL has it: first row at the south pole, column 0 at the left edge.
    const unsigned char* m_map = nullptr;
};

} // namespace

// Both shaders of the Earth: the one for a GPU (multisampled rim) and the one smoothing its rim
// itself on a software renderer.
TEST_P(EarthPoles, EachPoleShowsTheMapsOwnGroundWithoutABlotOrStreaks) {
    if(m_scene.skyLayers().smoothInShaders() != GetParam()) {
        ResourceFactory factory;
        m_scene.skyLayers().setSmoothInShaders(GetParam());
        m_scene.skyLayers().setResources(&factory);
        testing::internal::CaptureStdout();
        m_scene.skyLayers().build(AbstractGraphicsEngine::KeyE);
        testing::internal::GetCapturedStdout();
        m_scene.skyLayers().setResources(nullptr);
    }
    struct Case {
        const char* name;
        int drag;       // a drag down past the limit looks from above the north pole, up from below the south
        glm::vec3 pole; // in the Earth's frame
        float radius;   // the globe's there: sea level at the north pole, the ice's height at the south
    };
    // The south pole's height: the mean of the relief map's last row, as the globe takes it.
    const unsigned char* bump = nullptr;
    std::size_t bumpSize = 0;
    ASSERT_TRUE(ResourceFactory::storeBytes("EarthmapBump", bump, bumpSize));
    ASSERT_EQ(bumpSize, 1000u * 500u);
    double southRelief = 0;
    for(int column = 0; column < 1000; ++column) southRelief += bump[499 * 1000 + column];
    const float southIce = 1.0f + static_cast<float>(southRelief / 1000.0) / 256.0f * EarthGlobe::EARTH_RELIEF_HEIGHT;
    const Case cases[] = {{"north", 100000, {0.0f, 1.0f, 0.0f}, 1.0f},
                          {"south", -200000, {0.0f, -1.0f, 0.0f}, southIce}};
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_scene.mouseMoveEvent(0, c.drag, AbstractGraphicsEngine::MouseButtonLeft);
        m_scene.render(T);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::vector<RGBA> pixels = orvtest::readPixels(0, 0, W, H);
        save(pixels, std::string(c.name) + (GetParam() ? "-smoothed" : "-plain"));
        const WindowPoint pole = project(m_scene.sceneCamera().earth(), c.pole * c.radius, W, H);
        ASSERT_TRUE(pole.inside);
        // The pole's few pixels against the ground just around them.
        const Colour centre = ring(pixels, pole, 0.0, 4.0), near = ring(pixels, pole, 6.0, 14.0);
        EXPECT_LT(distance(centre, near), 25.0) << "a blot at the pole";
        // Within 60 pixels of the pole (about 10 degrees of latitude), pixel by pixel against the map.
        double error = 0;
        int compared = 0, far = 0;
        for(int y = static_cast<int>(pole.y) - 60; y <= static_cast<int>(pole.y) + 60; ++y) {
            for(int x = static_cast<int>(pole.x) - 60; x <= static_cast<int>(pole.x) + 60; ++x) {
                Colour expected;
                if(std::hypot(x + 0.5 - pole.x, y + 0.5 - pole.y) > 60.0 || !mapColourAt(x, y, c.radius, expected))
                    continue;
                const RGBA& p = pixels[static_cast<std::size_t>(y) * W + x];
                const double d = distance(Colour{double(p.r), double(p.g), double(p.b)}, expected);
                error += d;
                far += d > 60.0;
                ++compared;
            }
        }
        ASSERT_GT(compared, 10000);
        std::printf(
            "%s pole: centre (%.0f, %.0f, %.0f), around it (%.0f, %.0f, %.0f); within 60 px the map's "
            "colour missed by %.1f on average, by more than 60 at %d of %d pixels\n",
            c.name, centre.r, centre.g, centre.b, near.r, near.g, near.b, error / compared, far, compared);
        EXPECT_LT(error / compared, 5.0);
        EXPECT_LT(far, compared / 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Shaders, EarthPoles, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "smoothed" : "plain"; });
