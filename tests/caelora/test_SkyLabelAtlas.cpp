// The label atlas without GL: shelf packing of real rendered names (no overlap, padding, the
// texels of each label in its rectangle), what does not fit, the frame's set of labels, and the
// projection and limb fade the scene places labels with. Prints the atlas's size for the sky's names.
#include "MemoryFont.h"
#include "ResourceFactory.h"
#include "SkyLabelAtlas.h"
#include "TextRenderer.h"

#include "constellation_names.h"
#include "star_names.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The head-up text's size (Caelora's TTF_FONT_LOAD_TEXT_POINT_SIZE and header size lie either side).
const int kPointSize = 12;

// Gives each test an opened font and a renderer, so that atlases are packed from real glyphs, and
// holds the checks the packing tests share.
class SkyLabelAtlasTest : public testing::Test {
protected:
    // SDL_ttf is started once for the whole suite and has to be running before SetUp() opens a
    // font.
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    // Runs after the last test object, and with it its m_font, is destroyed; a font must not be
    // closed after TTF_Quit().
    static void TearDownTestSuite() { TTF_Quit(); }
    void SetUp() override {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(ResourceFactory::storeBytes("FontSansSerif", data, size));
        ASSERT_TRUE(m_font.open(data, size, kPointSize));
        m_renderer.open(m_font.get(), kPointSize);
    }
    // GoogleTest calls this even when an ASSERT in SetUp() failed, so close() can meet a renderer
    // that was not opened.
    void TearDown() override { m_renderer.close(); }

    // Every label's rectangle lies in the atlas, apart from every other one by the padding.
    void expectPacked(const SkyLabelAtlas& atlas) {
        const int p = SkyLabelAtlas::PADDING;
        for(std::size_t i = 0; i < atlas.size(); ++i) {
            const SkyLabelAtlas::Rectangle& a = atlas.rectangle(i);
            // Labels that render to nothing or found no room have no place to check.
            if(a.empty()) continue;
            EXPECT_GE(a.x, p);
            EXPECT_GE(a.y, p);
            EXPECT_LE(a.x + a.width + p, SkyLabelAtlas::WIDTH);
            EXPECT_LE(a.y + a.height + p, atlas.height());
            for(std::size_t j = i + 1; j < atlas.size(); ++j) {
                const SkyLabelAtlas::Rectangle& b = atlas.rectangle(j);
                if(b.empty()) continue;
                // Each label carries its own border of p texels, so neighbours stand 2 * p apart,
                // and a gap along one axis is enough. With a padding of 1, a label 20 wide at x =
                // 1 would need its right neighbour at x = 23 or beyond. Linear filtering can then
                // not pick up a neighbour's ink at a label's edge.
                const bool apart = a.x + a.width + 2 * p <= b.x || b.x + b.width + 2 * p <= a.x ||
                                   a.y + a.height + 2 * p <= b.y || b.y + b.height + 2 * p <= a.y;
                EXPECT_TRUE(apart) << "labels " << i << " and " << j;
            }
        }
    }

    // The label's texels in the atlas are the text's own rendering.
    void expectTexelsOf(const SkyLabelAtlas& atlas, std::size_t label, const char* text) {
        // The same renderer and size as for the atlas, otherwise the texels could not match
        // exactly. The surface is this method's to free.
        SDL_Surface* surface = m_renderer.render(text, SDL_Color{255, 255, 255, 255});
        ASSERT_NE(surface, nullptr);
        const SkyLabelAtlas::Rectangle& r = atlas.rectangle(label);
        ASSERT_EQ(r.width, surface->w);
        ASSERT_EQ(r.height, surface->h);
        // SDL requires the lock before the pixels of some surfaces may be read directly.
        ASSERT_EQ(SDL_LockSurface(surface), 0);
        int mismatches = 0, inked = 0;
        for(int y = 0; y < r.height; ++y) {
            // The pitch counts bytes and may exceed the width times four, so the row is found in
            // bytes before the cast to 32-bit pixels.
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(surface->pixels) +
                                                                static_cast<std::size_t>(surface->pitch) * y);
            for(int x = 0; x < r.width; ++x) {
                // The mask and shift come from the surface's format, so the channel order does not
                // matter. The atlas keeps just this coverage, one byte a texel.
                const unsigned alpha = (row[x] & surface->format->Amask) >> surface->format->Ashift;
                const unsigned texel =
                    atlas.texels()[static_cast<std::size_t>(r.y + y) * SkyLabelAtlas::WIDTH + r.x + x];
                // Counted instead of expected one by one, so that a misplaced label gives one
                // failure and not one per texel.
                mismatches += alpha != texel;
                // Two blank images would match as well; the count of strong texels proves that
                // there is text.
                inked += texel > 128;
            }
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
        EXPECT_EQ(mismatches, 0) << text;
        EXPECT_GT(inked, 10) << text;
    }

    MemoryFont m_font;
    TextRenderer m_renderer;
    // The atlas is given this matrix's address, so it is a member and outlives the atlases local
    // to the tests.
    const glm::mat4 m_camera = glm::ortho(0.0f, 1024.0f, 0.0f, 768.0f, -1.0f, 1.0f);
};

TEST_F(SkyLabelAtlasTest, TheSkysNamesPackIntoOneAtlasEachAtItsTexels) {
    std::vector<const char*> texts;
    // Constellations go in first and stars after them. A label's number is its place in this list,
    // so Nconstellations - 1 below is the last constellation.
    for(GLuint i = 0; i < Nconstellations; ++i) texts.push_back(constellation_names[i].name);
    for(GLuint i = 0; i < NstarNames; ++i) texts.push_back(star_names[i].name);
    SkyLabelAtlas atlas(&m_camera);
    EXPECT_EQ(atlas.build(texts.data(), texts.size(), m_renderer), texts.size()) << "every name fits";
    ASSERT_EQ(atlas.size(), texts.size());
    // The height grows in whole steps, and the texel store must match it exactly, one byte for
    // each texel.
    EXPECT_EQ(atlas.height() % SkyLabelAtlas::HEIGHT_STEP, 0);
    EXPECT_EQ(atlas.texels().size(), static_cast<std::size_t>(SkyLabelAtlas::WIDTH) * atlas.height());
    expectPacked(atlas);
    // The first label, the last one before the stars and the very last are compared: a slip in
    // numbering or placing would show at these ends.
    expectTexelsOf(atlas, 0, constellation_names[0].name);
    expectTexelsOf(atlas, Nconstellations - 1, constellation_names[Nconstellations - 1].name);
    expectTexelsOf(atlas, texts.size() - 1, texts.back());
    // How well the shelves fill the atlas.
    std::size_t area = 0;
    // Padding is not counted as covered. The figure is printed only; no expectation depends on it.
    for(std::size_t i = 0; i < atlas.size(); ++i) area += atlas.rectangle(i).width * atlas.rectangle(i).height;
    std::printf("atlas of %u constellation and %u star names at %d pt: %d x %d texels, %zu bytes, %.0f %% covered\n",
                Nconstellations, NstarNames, kPointSize, SkyLabelAtlas::WIDTH, atlas.height(), atlas.texels().size(),
                100.0 * static_cast<double>(area) / static_cast<double>(atlas.texels().size()));
}

TEST_F(SkyLabelAtlasTest, WhatDoesNotFitIsLeftOutWithALineAndAnEmptyRectangle) {
    // A long text takes about a quarter of a shelf: more of them than 2048 texels of shelves hold.
    const std::string longText = "A name of a long catalogue object, far too long";
    std::vector<std::string> texts(1000, longText);
    texts[1] = "";        // renders to nothing
    texts[2] = "Polaris"; // short: fits among the first shelves
    SkyLabelAtlas atlas(&m_camera);
    testing::internal::CaptureStdout();
    const std::size_t placed = atlas.build(texts, m_renderer);
    const std::string log = testing::internal::GetCapturedStdout();
    // The empty text needs no place, so 999 labels compete for room.
    EXPECT_LT(placed, texts.size() - 1);
    EXPECT_GT(placed, 100u);
    EXPECT_EQ(atlas.height(), SkyLabelAtlas::MAX_HEIGHT);
    // The line counts labels that wanted room and got none, not the empty one: if 400 were placed,
    // it would say 599.
    EXPECT_NE(log.find("SkyLabelAtlas::pack() : " + std::to_string(texts.size() - 1 - placed) +
                       " of 1000 labels do "
                       "not fit the atlas "
                       "and are left out"),
              std::string::npos)
        << log;
    EXPECT_TRUE(atlas.rectangle(1).empty());
    EXPECT_FALSE(atlas.rectangle(2).empty());
    EXPECT_TRUE(atlas.rectangle(texts.size() - 1).empty()) << "the last of the tall ones is left out";
    expectPacked(atlas);
    // Left-out and empty labels are never added.
    atlas.clear();
    // clear() empties the frame's set but leaves the packing alone, so label 2 can still be added.
    EXPECT_FALSE(atlas.add(1, glm::vec2(100.0f), glm::vec4(1.0f)));
    EXPECT_FALSE(atlas.add(texts.size() - 1, glm::vec2(100.0f), glm::vec4(1.0f)));
    EXPECT_TRUE(atlas.add(2, glm::vec2(100.0f), glm::vec4(1.0f)));
    EXPECT_EQ(atlas.count(), 1u);
}

TEST_F(SkyLabelAtlasTest, TheFramesLabelsStopAtTheCapacityAndSkipTheInvisible) {
    SkyLabelAtlas atlas(&m_camera);
    // The 3 is how many labels a frame may hold. It may exceed the two packed, since one label can
    // be shown at several positions.
    ASSERT_EQ(atlas.build(std::vector<std::string>{"Orion", "Sirius"}, m_renderer, 3), 2u);
    atlas.clear();
    EXPECT_TRUE(atlas.add(0, glm::vec2(10.0f), glm::vec4(1.0f)));
    EXPECT_FALSE(atlas.add(1, glm::vec2(20.0f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f))) << "alpha 0: left out";
    // A NaN fails every ordered comparison, so a check for alpha <= 0 would let it through; the
    // test has to be that alpha is above 0.
    EXPECT_FALSE(atlas.add(1, glm::vec2(20.0f), glm::vec4(1.0f, 1.0f, 1.0f, std::nanf("")))) << "no alpha at all";
    EXPECT_FALSE(atlas.add(2, glm::vec2(20.0f), glm::vec4(1.0f))) << "no such label";
    EXPECT_FALSE(atlas.add(1, glm::vec2(INFINITY, 0.0f), glm::vec4(1.0f))) << "nowhere";
    EXPECT_TRUE(atlas.add(1, glm::vec2(20.0f), glm::vec4(1.0f)));
    EXPECT_TRUE(atlas.add(1, glm::vec2(40.0f), glm::vec4(1.0f))) << "a label may stand twice";
    // Label 0 was accepted above, so only the full set can refuse it here.
    EXPECT_FALSE(atlas.add(0, glm::vec2(60.0f), glm::vec4(1.0f))) << "the capacity asked for: 3";
    EXPECT_EQ(atlas.count(), 3u);
    atlas.clear();
    EXPECT_EQ(atlas.count(), 0u);
    // Nothing was made: releasing needs no context.
    atlas.release();
    atlas.release();
}

TEST(SkyLabelAtlasGeometry, ProjectionGivesWindowPositionsAndNothingBehindTheEye) {
    // The aspect ratio equals 1024 / 768, so the edges of the view fall on the edges of the window
    // units. Positions count from the bottom left: the top edge is y = 768.
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 4.0f / 3.0f, 0.1f, 100.0f);
    const glm::vec2 units(1024.0f, 768.0f);
    struct Case {
        const char* what;
        glm::vec3 point;
        bool seen;
        glm::vec2 position;
    };
    const float edge = std::tan(glm::radians(30.0f)) * 10.0f; // half the height at 10 units
    // The point behind the eye has a clip w of -10. Dividing by it would put the point at the
    // window's centre, as if it were in view, so the sign of w must be tested first. At the eye w
    // is 0 and there is nothing to divide by.
    const Case cases[] = {
        {"straight ahead: the centre", {0.0f, 0.0f, -10.0f}, true, {512.0f, 384.0f}},
        {"at the top edge", {0.0f, edge, -10.0f}, true, {512.0f, 768.0f}},
        {"at the right edge", {edge * 4.0f / 3.0f, 0.0f, -10.0f}, true, {1024.0f, 384.0f}},
        {"behind the eye", {0.0f, 0.0f, 10.0f}, false, {0.0f, 0.0f}},
        {"at the eye", {0.0f, 0.0f, 0.0f}, false, {0.0f, 0.0f}},
    };
    for(const Case& c : cases) {
        // The position is compared only for points that are seen; for the others the returned
        // false is all that counts.
        glm::vec2 position(-1.0f);
        EXPECT_EQ(SkyLabelAtlas::project(projection, c.point, units, position), c.seen) << c.what;
        if(c.seen) {
            EXPECT_NEAR(position.x, c.position.x, 0.01f) << c.what;
            EXPECT_NEAR(position.y, c.position.y, 0.01f) << c.what;
        }
    }
}

TEST(SkyLabelAtlasGeometry, LabelsFadeTowardsTheLimbAndVanishBeyondIt) {
    // A sphere of radius 5 seen from 10.5 units away (the default view): the eye at the origin.
    const glm::vec3 centre(0.0f, 0.0f, -10.5f);
    const float r = 5.0f;
    // At the limb the line of sight touches the sphere at a right angle to the radius, so the
    // cosine of the angle at the centre is radius over distance: 5 / 10.5 gives about 61.6
    // degrees. From this near, less than a hemisphere is visible.
    const float limb = std::acos(r / 10.5f); // angle from the line of sight, at the centre, of the limb
    struct Case {
        const char* what;
        float angle; // from the line to the eye, at the sphere's centre
        float low, high;
    };
    // The rows must stay in order of rising angle, because the loop compares each alpha with the
    // row before. The limb itself is allowed 1e-3 for float rounding.
    const Case cases[] = {
        {"facing the eye", 0.0f, 1.0f, 1.0f},
        {"half way to the limb", limb * 0.5f, 0.99f, 1.0f},
        {"just inside the limb", limb - 0.02f, 0.0f, 0.2f},
        {"at the limb", limb, 0.0f, 1e-3f},
        {"beyond the limb: the far side", limb + 0.1f, 0.0f, 0.0f},
        {"the back of the sphere", 3.14159f, 0.0f, 0.0f},
    };
    // Above any alpha the table allows, so the first row passes the comparison.
    float previous = 2.0f;
    for(const Case& c : cases) {
        // The eye lies along +z from the centre, so angle 0 gives the nearest point, (0, 0, -5.5).
        const glm::vec3 point = centre + r * glm::vec3(std::sin(c.angle), 0.0f, std::cos(c.angle));
        const float alpha = SkyLabelAtlas::limbAlpha(point, centre);
        EXPECT_GE(alpha, c.low) << c.what;
        EXPECT_LE(alpha, c.high) << c.what;
        EXPECT_LE(alpha, previous) << c.what << ": the fade only falls towards the limb";
        previous = alpha;
    }
    // Both calls contain a direction of length zero. Normalizing it would give NaN, which equals
    // nothing and would fail here; the result has to be a plain 0.
    EXPECT_EQ(SkyLabelAtlas::limbAlpha(centre, centre), 0.0f) << "no direction at the centre";
    EXPECT_EQ(SkyLabelAtlas::limbAlpha(glm::vec3(0.0f), centre), 0.0f) << "at the eye";
}

} // namespace
