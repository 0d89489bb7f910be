// The card of what the pointer rests on, from frames of the gravitational-wave scene fed the
// pointer's events as the window's loop gives them: a named star's and a pulsar's card after the
// pointer has rested on it (none before, none in screensaver mode), its panel's pixels beside the
// object and its lines from the catalogue; a click pins it, a click on empty sky or Escape drops
// it (Escape then no more: the program would end).
#include "BoincSlot.h"
#include "CaeloraGravity.h"
#include "CaeloraTestScene.h"
#include "GravityStatus.h"
#include "ObjectCard.h"
#include "pulsar_list.h"
#include "pulsar_names.h"
#include "star_names.h"
#include "starlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using orvtest::RGBA;

namespace {

const int W = 1024, H = 768;
const double T = 946728000.0;

class CardProbe : public CaeloraGravity {
public:
    double pointerClock() const override { return now; }
    double now = T;
};

// The card's dark panel over black.
bool isPanel(const RGBA& p) { return std::abs(p.r - 15) <= 3 && std::abs(p.g - 18) <= 3 && std::abs(p.b - 30) <= 3; }
bool isInk(const RGBA& p) { return p.r > 120 && p.g > 120 && p.b > 120; }

class ObjectCardTest : public orvtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_scene.initialize(W, H, font());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        m_scene.setHelpHint(true);
        m_scene.render(T);
    }
    // Where a sky point lies in the window's pixels (from the upper left, as the loop gives
    // them); false on the far side, outside the window's middle, or with another object of the
    // layers `features` shows within twice the picking radius.
    bool pointerAt(const glm::vec3& point, int& x, int& y) {
        const orvtest::WindowPoint p = orvtest::project(m_scene.sceneCamera().sky(), point, W, H);
        if(!p.inside || p.x < 150 || p.x > W - 400 || p.y < 150 || p.y > H - 150) return false;
        const glm::mat4 eye = m_scene.sceneCamera().view() * m_scene.sceneCamera().rotation();
        if((eye * glm::vec4(point, 1.0f)).z < eye[3].z) return false;
        x = static_cast<int>(std::lround(p.x));
        y = H - static_cast<int>(std::lround(p.y));
        return true;
    }
    // The pointer moved to (x, y) at `now`.
    void rest(int x, int y, double now) {
        m_scene.now = now;
        m_scene.pointerEvent(x, y, true);
    }
    int count(const glm::vec4& box, bool (*match)(const RGBA&)) {
        int n = 0;
        for(const RGBA& p : orvtest::readPixels(static_cast<int>(box.x) + 1, static_cast<int>(box.y) + 1,
                                                static_cast<int>(box.z) - 2, static_cast<int>(box.w) - 2))
            n += match(p);
        return n;
    }
    void click(int x, int y) {
        m_scene.mouseButtonEvent(x, y, AbstractGraphicsEngine::MouseButtonLeft);
        m_scene.mouseButtonReleased(x, y, AbstractGraphicsEngine::MouseButtonLeft);
    }
    // A pointer place over empty sky: nothing within the picking radius.
    bool emptySky(int& x, int& y) {
        for(y = 200; y < H - 200; y += 20) {
            for(x = 200; x < W - 400; x += 20) {
                const glm::vec2 hud(static_cast<GLfloat>(x), static_cast<GLfloat>(H - y));
                if(ObjectCard::pick(m_scene.sceneCamera(), glm::vec2(W, H), hud, m_scene.features(), m_scene.status())
                       .kind == ObjectCard::NOTHING)
                    return true;
            }
        }
        return false;
    }

    CardProbe m_scene;
};

} // namespace

// A named star and a pulsar with a period: no card while the pointer has rested less than the
// moment, the card beside the object once it has (the loop is woken for it), its lines what the
// catalogue holds, and gone when the pointer moves on.
TEST_F(ObjectCardTest, AStarsAndAPulsarsCardShowWhenThePointerRestsOnThem) {
    struct Case {
        int features;
        ObjectCard::Kind kind;
    };
    for(const Case& c : {Case{Caelora::STARS | Caelora::ROLL_STOP, ObjectCard::STAR},
                         Case{Caelora::PULSARS | Caelora::ROLL_STOP, ObjectCard::PULSAR}}) {
        SCOPED_TRACE(c.kind);
        m_scene.setFeatures(c.features);
        // The first object of the kind on the near side, in the window's middle, alone.
        int x = 0, y = 0;
        unsigned int row = 0;
        bool found = false;
        const unsigned int rows = c.kind == ObjectCard::STAR ? NstarNames : Npulsars;
        for(row = 0; row < rows && !found; ++row) {
            if(c.kind == ObjectCard::PULSAR && !(pulsar_names[row].period > 0.0f)) continue;
            const float* position = c.kind == ObjectCard::STAR ? star_info[star_names[row].row] : pulsar_info[row];
            if(!pointerAt(SkySphere::sphVertex3D(position[0], position[1], Caelora::SPHERE_RADIUS), x, y)) continue;
            const ObjectCard::Pick picked = ObjectCard::pick(m_scene.sceneCamera(), glm::vec2(W, H),
                                                             glm::vec2(x, H - y), c.features, m_scene.status());
            found = picked.kind == c.kind && picked.row == row;
        }
        ASSERT_TRUE(found);
        --row;
        const double at = T + 5.0;
        rest(x, y, at);
        EXPECT_DOUBLE_EQ(m_scene.nextChangeTime(at), at + ObjectCard::REST_SECONDS) << "the loop wakes for it";
        m_scene.render(at + 0.1);
        EXPECT_FALSE(m_scene.card().shown()) << "not yet";
        m_scene.render(at + ObjectCard::REST_SECONDS);
        ASSERT_TRUE(m_scene.card().shown());
        EXPECT_EQ(m_scene.card().shownPick().kind, c.kind);
        EXPECT_EQ(m_scene.card().shownPick().row, row);
        const HUDTextPanel& text = m_scene.card().text();
        if(c.kind == ObjectCard::STAR) {
            EXPECT_EQ(text.text(0), star_names[row].name);
            EXPECT_EQ(text.text(1).find("star of "), 0u);
        } else {
            EXPECT_EQ(text.text(0).find(std::string("PSR ") + pulsar_names[row].name), 0u);
            EXPECT_EQ(text.text(1), "radio pulsar");
            EXPECT_EQ(text.text(2).find("period "), 0u);
            if(pulsar_names[row].dispersionMeasure > 0.0f) {
                EXPECT_EQ(text.text(3).find("dispersion measure "), 0u);
            }
        }
        // Its panel beside the object, inked with its lines, inside the window.
        const glm::vec4 box = m_scene.card().box();
        EXPECT_GE(box.x, static_cast<float>(x));
        EXPECT_LE(box.y + box.w, static_cast<float>(H - y));
        EXPECT_LE(box.x + box.z, static_cast<float>(W));
        EXPECT_GT(count(box, isPanel), static_cast<int>(box.z * box.w) / 3);
        EXPECT_GT(count(box, isInk), 40);
        EXPECT_GT(m_scene.nextChangeTime(at + 1.0), at + 1.0) << "shown: no more waking for it";
        // Moved on: the card goes.
        rest(x + 40, y + 40, at + 1.0);
        EXPECT_FALSE(m_scene.card().shown());
        EXPECT_TRUE(m_scene.frameRequested());
        m_scene.render(at + 1.0);
        EXPECT_EQ(count(box, isPanel), 0);
        rest(W - 1, H - 1, at + 2.0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// In screensaver mode (no hint wanted) no card comes, however long the pointer rests.
TEST_F(ObjectCardTest, NoCardInScreensaverMode) {
    m_scene.setHelpHint(false);
    m_scene.setFeatures(Caelora::STARS | Caelora::ROLL_STOP);
    int x = 0, y = 0;
    unsigned int s = 0;
    while(s < NstarNames && !pointerAt(SkySphere::sphVertex3D(star_info[star_names[s].row][0],
                                                              star_info[star_names[s].row][1], Caelora::SPHERE_RADIUS),
                                       x, y))
        ++s;
    ASSERT_LT(s, NstarNames);
    rest(x, y, T + 5.0);
    EXPECT_TRUE(std::isinf(m_scene.nextChangeTime(T + 5.0)) || m_scene.nextChangeTime(T + 5.0) > T + 6.0);
    m_scene.render(T + 10.0);
    EXPECT_FALSE(m_scene.card().shown());
    click(x, y);
    EXPECT_FALSE(m_scene.card().shown());
}

// A click on a star pins its card: it stays while the pointer moves away; a click on empty sky
// drops it; pinned again, Escape drops it (and is taken), and Escape once more is not (it ends
// the program). A drag is no click.
TEST_F(ObjectCardTest, AClickPinsTheCardAndAClickElsewhereOrEscapeDropsIt) {
    m_scene.setFeatures(Caelora::STARS | Caelora::ROLL_STOP);
    int x = 0, y = 0;
    unsigned int s = 0;
    while(s < NstarNames && !pointerAt(SkySphere::sphVertex3D(star_info[star_names[s].row][0],
                                                              star_info[star_names[s].row][1], Caelora::SPHERE_RADIUS),
                                       x, y))
        ++s;
    ASSERT_LT(s, NstarNames);
    int ex = 0, ey = 0;
    ASSERT_TRUE(emptySky(ex, ey));

    rest(x, y, T + 5.0);
    // A drag from the star is no click.
    m_scene.mouseButtonEvent(x, y, AbstractGraphicsEngine::MouseButtonLeft);
    m_scene.mouseMoveEvent(10, 0, AbstractGraphicsEngine::MouseButtonLeft);
    m_scene.mouseMoveEvent(-10, 0, AbstractGraphicsEngine::MouseButtonLeft);
    m_scene.mouseButtonReleased(x, y, AbstractGraphicsEngine::MouseButtonLeft);
    EXPECT_FALSE(m_scene.card().pinned());

    click(x, y);
    EXPECT_TRUE(m_scene.card().pinned());
    EXPECT_EQ(m_scene.card().text().text(0), star_names[s].name);
    rest(ex, ey, T + 6.0);
    m_scene.render(T + 7.0);
    EXPECT_TRUE(m_scene.card().shown()) << "pinned, it stays";
    EXPECT_GT(count(m_scene.card().box(), isPanel), 100);
    click(ex, ey);
    EXPECT_FALSE(m_scene.card().shown());
    EXPECT_TRUE(m_scene.frameRequested());

    rest(x, y, T + 8.0);
    click(x, y);
    ASSERT_TRUE(m_scene.card().pinned());
    EXPECT_TRUE(m_scene.dismissOverlay()) << "Escape drops the pinned card";
    EXPECT_FALSE(m_scene.card().shown());
    EXPECT_FALSE(m_scene.dismissOverlay()) << "then Escape ends the program";
}
