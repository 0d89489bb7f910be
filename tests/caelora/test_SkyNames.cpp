// The names on the sky, in the scene's frames: a constellation's name at its figure's label point
// on the near side and nowhere once the view has turned it to the far side, fainter towards the
// limb, never over a head-up part; the names near the pointer (only of layers shown, only on the
// near side, a frame asked for only when they change); one atlas for all of them.
#include "CaeloraTestScene.h"
#include "SkySphere.h"
#include "constellation_names.h"
#include "gamma_names.h"
#include "pulsar_list.h"
#include "pulsar_names.h"
#include "snr_names.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>

using orvtest::RGBA;
using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

const int W = 1024;
const int H = 768;
const double T = 946728000.0;
using Engine = AbstractGraphicsEngine;

glm::vec3 rowColour(Engine::KeyBoardKey key) { return Caelora::layerOf(key)->colour; }

// A pixel lit in the hue of `colour` (any brightness from a fifth of it up): the names are
// blended, faded and smoothed.
bool hueOf(const RGBA& p, const glm::vec3& colour) {
    const float full = std::max({colour.r, colour.g, colour.b});
    const float peak = static_cast<float>(std::max({p.r, p.g, p.b}));
    if(peak < 0.2f * 255.0f * full) return false;
    const glm::vec3 shown(p.r / peak, p.g / peak, p.b / peak);
    const glm::vec3 wanted = colour / full;
    return std::fabs(shown.r - wanted.r) < 0.15f && std::fabs(shown.g - wanted.g) < 0.15f &&
           std::fabs(shown.b - wanted.b) < 0.15f;
}

// The pixels of a box (lower left x, y; width, height) read back.
std::vector<RGBA> box(int x, int y, int width, int height) {
    x = std::max(0, x);
    y = std::max(0, y);
    width = std::min(width, W - x);
    height = std::min(height, H - y);
    return orvtest::readPixels(x, y, width, height);
}

int countHue(const std::vector<RGBA>& pixels, const glm::vec3& colour) {
    return static_cast<int>(
        std::count_if(pixels.begin(), pixels.end(), [&](const RGBA& p) { return hueOf(p, colour); }));
}

int brightest(const std::vector<RGBA>& pixels) {
    int peak = 0;
    for(const RGBA& p : pixels) peak = std::max({peak, static_cast<int>(p.r), static_cast<int>(p.g)});
    return peak;
}

// A scene whose head-up parts are a given rectangle (where the names must not go).
class CoveredScene : public TestScene {
public:
    SkyNames::Rectangle cover{0.0f, 0.0f, 0.0f, 0.0f};
    // The scene's own rectangles, for the test to read.
    std::size_t baseRectangles(SkyNames::Rectangle* out, std::size_t room) const {
        return Caelora::hudRectangles(out, room);
    }

protected:
    std::size_t hudRectangles(SkyNames::Rectangle* out, std::size_t room) const override {
        if(room == 0) return 0;
        out[0] = cover;
        return 1;
    }
};

class SkyNamesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        m_scene.initialize(W, H, font());
        testing::internal::GetCapturedStdout();
    }
    // Where a scene point is in the window and how much it faces the camera (the names' alpha).
    glm::vec2 shown(const glm::vec3& point) const {
        const orvtest::WindowPoint p = orvtest::project(m_scene.sceneCamera().sky(), point, W, H);
        return glm::vec2(p.x, p.y);
    }
    float facing(const glm::vec3& point) const {
        const SceneCamera& camera = m_scene.sceneCamera();
        const glm::mat4 eye = camera.view() * camera.rotation();
        return SkyLabelAtlas::limbAlpha(glm::vec3(eye * glm::vec4(point, 1.0f)), glm::vec3(eye[3]));
    }
    // The pixels of constellation `c`'s name box, centred at its label point, and a margin.
    std::vector<RGBA> nameBox(GLuint c, int margin = 2) const {
        const SkyLabelAtlas::Rectangle& r = m_scene.names().atlas().rectangle(SkyNames::constellationLabel(c));
        const glm::vec2 at = shown(SkyNames::constellationPoint(c));
        return box(static_cast<int>(at.x) - r.width / 2 - margin, static_cast<int>(at.y) - r.height / 2 - margin,
                   r.width + 2 * margin, r.height + 2 * margin);
    }
    // The atlas's inked texels of a label.
    int inkedTexels(std::size_t label) const {
        const SkyLabelAtlas& atlas = m_scene.names().atlas();
        const SkyLabelAtlas::Rectangle& r = atlas.rectangle(label);
        int inked = 0;
        for(int y = 0; y < r.height; ++y)
            for(int x = 0; x < r.width; ++x)
                inked += atlas.texels()[static_cast<std::size_t>(r.y + y) * SkyLabelAtlas::WIDTH + r.x + x] > 128;
        return inked;
    }
    // The pointer at a window point (origin at the lower left, as read back), as SDL gives it.
    void pointAt(glm::vec2 at) {
        m_scene.takeFrameRequest();
        m_scene.pointerEvent(static_cast<int>(std::lround(at.x)), H - static_cast<int>(std::lround(at.y)), true);
    }

    CoveredScene m_scene;
};

} // namespace

// Constellation names: at their label points on the near side, gone once a half turn has put
// the same point on the far side, back after the turn back.
TEST_F(SkyNamesTest, AConstellationsNameStandsAtItsLabelPointOnlyOnTheNearSide) {
    m_scene.onlyFeatures(Caelora::ROLL_STOP | Caelora::CONSTELLATION_NAMES);
    m_scene.render(T);
    const glm::vec3 colour = rowColour(Engine::KeyN);
    // The constellation whose label point faces the camera most.
    GLuint best = 0;
    for(GLuint c = 0; c < Nconstellations; ++c) {
        const glm::vec2 at = shown(SkyNames::constellationPoint(c));
        if(at.x < 100 || at.x > W - 100 || at.y < 100 || at.y > H - 100) continue;
        if(facing(SkyNames::constellationPoint(c)) >= facing(SkyNames::constellationPoint(best))) best = c;
    }
    SCOPED_TRACE(constellation_names[best].name);
    ASSERT_FLOAT_EQ(facing(SkyNames::constellationPoint(best)), 1.0f);
    const int inked = inkedTexels(SkyNames::constellationLabel(best));
    ASSERT_GT(inked, 20);
    // Its text in its row's colour, about as many pixels as the atlas has inked texels.
    const int near = countHue(nameBox(best), colour);
    EXPECT_GE(near, inked * 8 / 10);
    EXPECT_LE(near, inked * 2);

    // Half a turn about the pole: the label point on the far side, seen through the sphere.
    m_scene.mouseMoveEvent(W, 0, Engine::MouseButtonLeft);
    m_scene.render(T);
    const glm::vec3 point = SkyNames::constellationPoint(best);
    ASSERT_EQ(facing(point), 0.0f);
    const glm::vec2 far = shown(point);
    ASSERT_TRUE(far.x > 0 && far.x < W && far.y > 0 && far.y < H);
    // No near-side name there that the pixels could be taken for.
    ASSERT_FALSE(m_scene.names().covers(far));
    EXPECT_EQ(countHue(nameBox(best), colour), 0);
    EXPECT_GT(m_scene.names().drawnCount(), 10u) << "the near side's names";

    m_scene.mouseMoveEvent(-W, 0, Engine::MouseButtonLeft);
    m_scene.render(T);
    EXPECT_EQ(countHue(nameBox(best), colour), near);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Towards the limb a name fades with its point's facing: no brighter than its alpha lets it be,
// and not gone while it faces the camera at all.
TEST_F(SkyNamesTest, NamesFadeTowardsTheLimb) {
    m_scene.onlyFeatures(Caelora::ROLL_STOP | Caelora::CONSTELLATION_NAMES);
    m_scene.render(T);
    const glm::vec3 colour = rowColour(Engine::KeyN);
    const int full = static_cast<int>(255.0f * std::max(colour.r, colour.g) * SkyNames::NAME_ALPHA);
    int faded = 0;
    for(GLuint c = 0; c < Nconstellations; ++c) {
        const glm::vec3 point = SkyNames::constellationPoint(c);
        const float alpha = facing(point);
        if(alpha < 0.2f || alpha > 0.7f || m_scene.names().covers(shown(point)) == false) continue;
        SCOPED_TRACE(constellation_names[c].name);
        const int peak = brightest(nameBox(c, 0));
        EXPECT_LE(peak, static_cast<int>(full * alpha) + 4) << alpha;
        EXPECT_GT(peak, static_cast<int>(full * alpha / 2)) << alpha;
        ++faded;
    }
    EXPECT_GE(faded, 2);
}

// No name crosses a head-up part: with the left half of the window a head-up part, the names
// are all in the right half; without it the left half has some. The scene's own parts are its
// logo and the volunteer's four lines.
TEST_F(SkyNamesTest, NoNameCrossesAHeadUpPart) {
    m_scene.onlyFeatures(Caelora::ROLL_STOP | Caelora::CONSTELLATION_NAMES | Caelora::STAR_NAMES);
    const glm::vec3 constellation = rowColour(Engine::KeyN), star = rowColour(Engine::KeyB);
    auto named = [&](int x) {
        const std::vector<RGBA> half = box(x, 0, W / 2, H);
        return countHue(half, constellation) + countHue(half, star);
    };
    m_scene.render(T);
    const int left = named(0), right = named(W / 2);
    EXPECT_GT(left, 200);
    EXPECT_GT(right, 200);
    m_scene.cover = SkyNames::Rectangle(0.0f, 0.0f, W / 2.0f, static_cast<GLfloat>(H));
    m_scene.render(T);
    EXPECT_EQ(named(0), 0);
    // The right half's names stay, less those that crossed the middle.
    EXPECT_GT(named(W / 2), right * 9 / 10);
    EXPECT_LE(named(W / 2), right);

    SkyNames::Rectangle parts[SkyNames::HUD_RECTANGLES];
    m_scene.setFeature(Caelora::LOGO, true);
    EXPECT_EQ(m_scene.baseRectangles(parts, SkyNames::HUD_RECTANGLES), 1 + UserLines::LINE_COUNT);
    // The logo at the upper left, the lines at the upper right.
    EXPECT_LT(parts[0].x, W / 4.0f);
    EXPECT_GT(parts[0].y + parts[0].w, H - 20.0f);
    for(std::size_t line = 1; line <= UserLines::LINE_COUNT; ++line) {
        EXPECT_GT(parts[line].x + parts[line].z, W - 20.0f) << line;
        EXPECT_GT(parts[line].y, H / 2.0f) << line;
    }
    m_scene.setFeature(Caelora::LOGO, false);
    EXPECT_EQ(m_scene.baseRectangles(parts, SkyNames::HUD_RECTANGLES), std::size_t(UserLines::LINE_COUNT));
    // The help shown: its box too, round the window's middle.
    m_scene.keyboardPressEvent(Engine::KeyF1);
    ASSERT_EQ(m_scene.baseRectangles(parts, SkyNames::HUD_RECTANGLES), UserLines::LINE_COUNT + 1u);
    const SkyNames::Rectangle& help = parts[UserLines::LINE_COUNT];
    EXPECT_TRUE(help.x < W / 2.0f && help.x + help.z > W / 2.0f && help.y < H / 2.0f && help.y + help.w > H / 2.0f);
    m_scene.keyboardPressEvent(Engine::KeyF1);
    EXPECT_EQ(m_scene.baseRectangles(parts, 2), 2u);
}

// The pointer resting by a pulsar names it, right of it in the pulsars' colour, and asks for a
// frame; moving over empty sky asks for none; leaving the window takes the name away. Only the
// layers shown and only the near side are named.
TEST_F(SkyNamesTest, ThePointerNamesThePulsarItRestsBy) {
    m_scene.onlyFeatures(Caelora::ROLL_STOP | Caelora::PULSARS | Caelora::POINTER_NAMES);
    m_scene.render(T);
    // A pulsar facing the camera with no other within twice the naming distance.
    GLuint chosen = Npulsars;
    glm::vec2 at;
    for(GLuint row = 0; row < Npulsars && chosen == Npulsars; ++row) {
        const glm::vec3 point = SkyNames::objectPosition(SkyNames::PULSAR, row);
        at = shown(point);
        if(facing(point) < 1.0f || at.x < 100 || at.x > W - 300 || at.y < 100 || at.y > H - 200) continue;
        bool alone = true;
        for(GLuint other = 0; other < Npulsars && alone; ++other) {
            const glm::vec2 o = shown(SkyNames::objectPosition(SkyNames::PULSAR, other));
            alone = other == row || glm::length(o - at) > 2.0f * SkyNames::POINTER_RADIUS;
        }
        if(alone) chosen = row;
    }
    ASSERT_LT(chosen, Npulsars);
    SCOPED_TRACE(pulsar_names[chosen].name);
    const glm::vec3 colour = rowColour(Engine::KeyP);
    const int boxX = static_cast<int>(at.x + SkyNames::POINTER_NAME_OFFSET) - 2, boxY = static_cast<int>(at.y) - 12;
    const std::vector<RGBA> before = box(boxX, boxY, 120, 24);

    pointAt(at + glm::vec2(5.0f, 3.0f));
    EXPECT_TRUE(m_scene.frameRequested());
    ASSERT_EQ(m_scene.names().nearCount(), 1u);
    EXPECT_EQ(m_scene.names().nearObject(0).kind, SkyNames::PULSAR);
    EXPECT_EQ(m_scene.names().nearObject(0).row, chosen);
    EXPECT_STREQ(SkyNames::nearName(m_scene.names().nearObject(0)), pulsar_names[chosen].name);
    m_scene.render(T);
    // Its name: pulsar-coloured text where there was at most the pulsars' points.
    EXPECT_GT(countHue(box(boxX, boxY, 120, 24), colour), countHue(before, colour) + 40);

    // A pixel further: the same name, no frame.
    pointAt(at + glm::vec2(6.0f, 3.0f));
    EXPECT_FALSE(m_scene.frameRequested());
    // Gone from the window: the name goes with a frame.
    m_scene.takeFrameRequest();
    m_scene.pointerEvent(-1, -1, false);
    EXPECT_TRUE(m_scene.frameRequested());
    EXPECT_EQ(m_scene.names().nearCount(), 0u);
    m_scene.render(T);
    EXPECT_EQ(countHue(box(boxX, boxY, 120, 24), colour), countHue(before, colour));

    // The pulsars hidden: nothing named by them.
    m_scene.setFeature(Caelora::PULSARS, false);
    pointAt(at);
    EXPECT_EQ(m_scene.names().nearCount(), 0u);
    m_scene.setFeature(Caelora::PULSARS, true);
    // The names near the pointer off: none either.
    m_scene.setFeature(Caelora::POINTER_NAMES, false);
    pointAt(at);
    EXPECT_EQ(m_scene.names().nearCount(), 0u);
    m_scene.setFeature(Caelora::POINTER_NAMES, true);

    // Turned to the far side, where it still shows through: not what the pointer is on.
    m_scene.mouseMoveEvent(W, 0, Engine::MouseButtonLeft);
    m_scene.render(T);
    const glm::vec2 far = shown(SkyNames::objectPosition(SkyNames::PULSAR, chosen));
    pointAt(far);
    for(std::size_t i = 0; i < m_scene.names().nearCount(); ++i) EXPECT_NE(m_scene.names().nearObject(i).row, chosen);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A resting pointer whose view turns under it: the names follow what is under it now, at the
// next frame, with no pointer motion.
TEST_F(SkyNamesTest, TheNamesFollowTheViewUnderARestingPointer) {
    m_scene.onlyFeatures(Caelora::ROLL_STOP | Caelora::PULSARS | Caelora::SNRS | Caelora::GAMMAS |
                         Caelora::POINTER_NAMES);
    m_scene.render(T);
    // Into the crowded plane of the Galaxy: several names, nearest first, at most the limit.
    std::size_t most = 0;
    glm::vec2 busiest(0.0f);
    for(GLuint row = 0; row < Npulsars; row += 7) {
        const glm::vec3 point = SkyNames::objectPosition(SkyNames::PULSAR, row);
        const glm::vec2 at = shown(point);
        if(facing(point) < 1.0f || at.x < 50 || at.x > W - 300 || at.y < 100 || at.y > H - 100) continue;
        pointAt(at);
        if(m_scene.names().nearCount() > most) {
            most = m_scene.names().nearCount();
            busiest = at;
        }
    }
    pointAt(busiest);
    ASSERT_EQ(m_scene.names().nearCount(), SkyNames::POINTER_NAMES);
    for(std::size_t i = 1; i < SkyNames::POINTER_NAMES; ++i)
        EXPECT_LE(m_scene.names().nearObject(i - 1).distance, m_scene.names().nearObject(i).distance);
    EXPECT_LE(m_scene.names().nearObject(SkyNames::POINTER_NAMES - 1).distance, SkyNames::POINTER_RADIUS);
    const SkyNames::NearObject first = m_scene.names().nearObject(0);
    // Every name drawn whole beside the sky's others: its labels (a common name is one, a
    // designation one a character), each five times with its outline.
    std::size_t labels = 0;
    for(std::size_t i = 0; i < SkyNames::POINTER_NAMES; ++i) {
        const char* name = SkyNames::nearName(m_scene.names().nearObject(i));
        const SkyNames::NearObject& object = m_scene.names().nearObject(i);
        const char* commonName = object.kind == SkyNames::PULSAR    ? pulsar_names[object.row].commonName
                                 : object.kind == SkyNames::REMNANT ? snr_names[object.row].commonName
                                                                    : gamma_names[object.row].commonName;
        const bool common = *commonName != '\0';
        labels += common ? 1 : std::strlen(name);
    }
    m_scene.setFeatures(m_scene.features() | Caelora::CONSTELLATION_NAMES | Caelora::STAR_NAMES);
    m_scene.render(T);
    const std::size_t withPointer = m_scene.names().drawnCount();
    m_scene.setFeature(Caelora::POINTER_NAMES, false);
    m_scene.render(T);
    EXPECT_EQ(withPointer - m_scene.names().drawnCount(), (SkyNames::OUTLINE_SHADOWS + 1) * labels);
    m_scene.setFeature(Caelora::POINTER_NAMES, true);
    // A quarter turn: other objects under the pointer, found at the frame.
    m_scene.mouseMoveEvent(W / 2, 0, Engine::MouseButtonLeft);
    m_scene.render(T);
    EXPECT_TRUE(m_scene.names().nearCount() == 0 || m_scene.names().nearObject(0).row != first.row ||
                m_scene.names().nearObject(0).kind != first.kind);
}

// A catalogue object's name near the pointer: its common name where the catalogue has one,
// else its designation.
TEST(SkyNamesText, CommonNameElseDesignation) {
    GLuint common = 0, plain = 0;
    while(common < NpulsarNames && *pulsar_names[common].commonName == '\0') ++common;
    while(plain < NSNRNames && *snr_names[plain].commonName != '\0') ++plain;
    ASSERT_LT(common, NpulsarNames);
    ASSERT_LT(plain, NSNRNames);
    EXPECT_STREQ(SkyNames::nearName({SkyNames::PULSAR, common, 0.0f}), pulsar_names[common].commonName);
    EXPECT_STREQ(SkyNames::nearName({SkyNames::REMNANT, plain, 0.0f}), snr_names[plain].designation);
}

// All the names in one atlas, every one of them placed; its size is printed.
TEST_F(SkyNamesTest, OneAtlasHoldsEveryName) {
    const SkyLabelAtlas& atlas = m_scene.names().atlas();
    ASSERT_GT(atlas.size(), Nconstellations + m_scene.names().brightStars().size());
    for(std::size_t label = 0; label < atlas.size(); ++label) EXPECT_FALSE(atlas.rectangle(label).empty()) << label;
    std::cout << "atlas: " << SkyLabelAtlas::WIDTH << " x " << atlas.height() << " texels (one byte each), "
              << atlas.size() << " labels" << std::endl;
    RecordProperty("atlas_height", std::to_string(atlas.height()));
    // What building the names costs (at the start and at each new head-up scale): a figure.
    const std::vector<unsigned char>* bytes = font()->data();
    const auto start = std::chrono::steady_clock::now();
    m_scene.names().build(bytes->data(), bytes->size(), 1.0f);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::cout << "names built (fonts opened, every label rendered and packed): " << ms << " ms" << std::endl;
    EXPECT_EQ(m_scene.names().atlas().size(), atlas.size());
    EXPECT_LE(atlas.height(), 512);
}

// A window twice the reference height: the names rendered again at twice the size, a texel per
// window pixel (the constellation's name as many pixels wide as its texels), once per scale.
TEST_F(SkyNamesTest, NamesAreRenderedAtTheHeadUpScale) {
    const SkyLabelAtlas::Rectangle small = m_scene.names().atlas().rectangle(SkyNames::constellationLabel(0));
    const int smallHeight = m_scene.names().atlas().height();
    m_scene.resize(2 * W, 2 * H);
    EXPECT_FLOAT_EQ(m_scene.names().builtScale(), 2.0f);
    const SkyLabelAtlas::Rectangle large = m_scene.names().atlas().rectangle(SkyNames::constellationLabel(0));
    EXPECT_NEAR(large.width, 2 * small.width, 4);
    EXPECT_NEAR(large.height, 2 * small.height, 3);
    std::cout << "atlas at scale 2: " << SkyLabelAtlas::WIDTH << " x " << m_scene.names().atlas().height()
              << " texels (at scale 1: " << smallHeight << ")" << std::endl;
    // A second resize at the same scale renders nothing again: the same texels stay.
    const unsigned char* texels = m_scene.names().atlas().texels().data();
    m_scene.resize(2 * W + 2, 2 * H);
    EXPECT_EQ(m_scene.names().atlas().texels().data(), texels);
    m_scene.resize(W, H);
}
