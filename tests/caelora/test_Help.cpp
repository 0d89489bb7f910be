// The help overlay from real frames of the gravitational-wave scene: F1 and ? show and hide it,
// it lists every key of the layer table and every other control, each row where the help puts
// it; the start hint shows for its ten seconds only when asked for. The README's table of the
// other controls is the help's.
#include "BoincSlot.h"
#include "CaeloraGravity.h"
#include "Framebuffer.h"
#include "HelpOverlay.h"
#include "HudTextCheck.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>

using orvtest::RGBA;

namespace {

const double T = 946728000.0;
const int W = 1024, H = 768;

class HelpProbe : public CaeloraGravity {
public:
};

// The panel's colour over the black sky.
const RGBA kPanel{15, 18, 30, 0};

class Help : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        m_slot.writeInitData(orvtest::BoincInitData());
        m_font.reset(ResourceFactory().createInstance("FontSansSerif"));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_scene->initialize(W, H, m_font.get());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // The sky off, so that the help's rows stand on its panel over black.
        m_scene->setFeatures(Caelora::ROLL_STOP);
    }
    void TearDown() override {
        m_scene.reset();
        TTF_Quit();
    }
    // Inked pixels of the panel's colour in the middle of the window, where the help stands.
    int panelPixels() {
        int n = 0;
        for(const RGBA& p : orvtest::readPixels(W / 2 - 300, H / 2 - 150, 600, 300))
            n += std::abs(p.r - kPanel.r) <= 3 && std::abs(p.g - kPanel.g) <= 3 && std::abs(p.b - kPanel.b) <= 3;
        return n;
    }

    // Every row's texts, from the tables, drawn in `scene`'s help at their places (at scale 1).
    void expectRowsInPlace(HelpProbe& scene) {
        std::multimap<std::string, std::string> rows;
        for(const Caelora::SkyLayer& layer : Caelora::layerTable())
            rows.emplace(std::string(1, Caelora::keyLetter(layer.key)),
                         std::string(layer.label) + " (" + Caelora::startState(layer) + " at start)");
        for(std::size_t i = 0; i < HelpOverlay::CONTROL_COUNT; ++i)
            rows.emplace(HelpOverlay::CONTROLS[i].input, HelpOverlay::CONTROLS[i].action);
        ASSERT_NE(scene.help().panel(), nullptr);
        const HUDTextPanel& panel = *scene.help().panel();
        ASSERT_EQ(scene.help().lineCount(), 1 + 2 * rows.size());
        const GLfloat left = scene.help().box().x, top = scene.help().box().top();
        std::size_t found = 0;
        for(std::size_t line = 1; line < scene.help().lineCount(); line += 2) {
            const std::string input = panel.text(line), action = panel.text(line + 1);
            SCOPED_TRACE(input);
            auto range = rows.equal_range(input);
            bool listed = false;
            for(auto row = range.first; row != range.second; ++row) listed = listed || row->second == action;
            EXPECT_TRUE(listed) << action;
            found += listed;
            // Row r (after the title and a free row) at its baseline, input and action in their columns.
            const std::size_t row = 2 + (line - 1) / 2;
            const int baseline = static_cast<int>(top - HelpOverlay::PADDING - HelpOverlay::ROW_SPACING * (row + 1));
            const int textTop = orvtest::textTop(scene.textFont().get(), baseline);
            int inked = 0;
            EXPECT_EQ(orvtest::compareText(scene.textFont().get(), input, static_cast<int>(left + HelpOverlay::PADDING),
                                           textTop, inked, kPanel),
                      0);
            EXPECT_GT(inked, 3);
            EXPECT_EQ(orvtest::compareText(scene.textFont().get(), action,
                                           static_cast<int>(left + scene.help().actionColumn()), textTop, inked,
                                           kPanel),
                      0);
            EXPECT_GT(inked, 20);
        }
        EXPECT_EQ(found, rows.size());
    }

    orvtest::BoincSlot m_slot;
    std::unique_ptr<const Resource> m_font;
    std::unique_ptr<HelpProbe> m_scene = std::make_unique<HelpProbe>();
};

TEST_F(Help, F1AndQuestionMarkShowAndHideTheHelp) {
    m_scene->render(T);
    EXPECT_EQ(panelPixels(), 0);
    const AbstractGraphicsEngine::KeyBoardKey keys[] = {AbstractGraphicsEngine::KeyF1,
                                                        AbstractGraphicsEngine::KeyForwardSlash};
    for(AbstractGraphicsEngine::KeyBoardKey key : keys) {
        SCOPED_TRACE(key);
        m_scene->keyboardPressEvent(key);
        m_scene->render(T);
        EXPECT_GT(panelPixels(), 100000);
        EXPECT_EQ(m_scene->features(), static_cast<int>(Caelora::ROLL_STOP)) << "no layer switched";
        m_scene->keyboardPressEvent(key);
        m_scene->render(T);
        EXPECT_EQ(panelPixels(), 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Help, ListsEveryKeyOfTheLayerTableAndEveryControlWhereItsRowsStand) {
    m_scene->keyboardPressEvent(AbstractGraphicsEngine::KeyF1);
    m_scene->render(T);
    // The help's box, centred on whole pixels (head-up units are pixels here).
    const HudLayout::Box box = m_scene->help().box();
    EXPECT_EQ(box.x, std::floor((W - m_scene->help().width()) / 2));
    EXPECT_EQ(box.top(), std::floor((H - HelpOverlay::height()) / 2) + HelpOverlay::height());
    expectRowsInPlace(*m_scene);
}

// In the smallest window the program opens (640 x 480) the whole help is inside: its frame, every
// row where it belongs, nothing cut at an edge (its key column started left of the window when
// it was a fixed 680 pixels wide).
TEST_F(Help, InTheSmallestWindowTheWholeHelpIsInside) {
    const int width = 640, height = 480;
    orvtest::Framebuffer framebuffer(width, height);
    HelpProbe scene;
    testing::internal::CaptureStdout();
    scene.initialize(width, height, m_font.get());
    testing::internal::GetCapturedStdout();
    scene.setFeatures(Caelora::ROLL_STOP);
    scene.keyboardPressEvent(AbstractGraphicsEngine::KeyF1);
    scene.render(T);
    const HudLayout::Box box = scene.help().box();
    EXPECT_EQ(box.width, scene.help().width()) << "as wide as its rows, not cut to the window";
    EXPECT_EQ(box.height, static_cast<GLfloat>(HelpOverlay::height()));
    // Its frame: the panel's colour reaches its box's edges and stays inside the window's margins.
    const orvtest::Box panel = orvtest::inkBox(0, 0, width, height, [](const RGBA& p) {
        return std::abs(p.r - kPanel.r) <= 2 && std::abs(p.g - kPanel.g) <= 2 && std::abs(p.b - kPanel.b) <= 2;
    });
    ASSERT_FALSE(panel.empty());
    EXPECT_EQ(panel.x0, static_cast<int>(box.x));
    EXPECT_EQ(panel.x1, static_cast<int>(box.right()));
    EXPECT_EQ(panel.y0, static_cast<int>(box.y));
    EXPECT_EQ(panel.y1, static_cast<int>(box.top()));
    EXPECT_GE(panel.x0, static_cast<int>(HudLayout::MARGIN));
    EXPECT_LE(panel.x1, width - static_cast<int>(HudLayout::MARGIN));
    EXPECT_GE(panel.y0, static_cast<int>(HudLayout::MARGIN));
    EXPECT_LE(panel.y1, height - static_cast<int>(HudLayout::MARGIN));
    expectRowsInPlace(scene);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Escape (the window's loop asks the scene first) closes the help and only then: with the help
// closed it is left to end the program.
TEST_F(Help, EscapeClosesTheHelpWhenItIsShownAndOnlyThen) {
    EXPECT_FALSE(m_scene->dismissOverlay()) << "nothing open: Escape ends the program";
    m_scene->keyboardPressEvent(AbstractGraphicsEngine::KeyF1);
    m_scene->render(T);
    ASSERT_GT(panelPixels(), 100000);
    EXPECT_TRUE(m_scene->dismissOverlay());
    EXPECT_FALSE(m_scene->help().shown());
    m_scene->render(T);
    EXPECT_EQ(panelPixels(), 0);
    EXPECT_FALSE(m_scene->dismissOverlay()) << "closed: the next Escape ends the program";
    EXPECT_EQ(m_scene->features(), static_cast<int>(Caelora::ROLL_STOP)) << "no layer switched";
}

// The legend: every layer row whose table colour is not black has a swatch of that colour beside
// its key, on its row, and the rows without one show the panel there; the marker's row says what
// the ring on the sky is, its swatch in the marker's colour.
TEST_F(Help, TheLegendShowsEachLayersColourFromTheTable) {
    m_scene->keyboardPressEvent(AbstractGraphicsEngine::KeyF1);
    m_scene->render(T);
    std::vector<const Caelora::SkyLayer*> layers;
    for(const Caelora::SkyLayer& layer : Caelora::layerTable()) layers.push_back(&layer);
    std::sort(layers.begin(), layers.end(), [](const Caelora::SkyLayer* a, const Caelora::SkyLayer* b) {
        return Caelora::keyLetter(a->key) < Caelora::keyLetter(b->key);
    });
    const GLfloat left = m_scene->help().box().x, top = m_scene->help().box().top();
    std::size_t swatches = 0;
    for(std::size_t i = 0; i < layers.size(); ++i) {
        const Caelora::SkyLayer& layer = *layers[i];
        SCOPED_TRACE(layer.label);
        // Row 2 + i (after the title and a free row); the swatch from the baseline up.
        const int baseline = static_cast<int>(top - HelpOverlay::PADDING - HelpOverlay::ROW_SPACING * (i + 3));
        const int x = static_cast<int>(left + HelpOverlay::PADDING + HelpOverlay::SWATCH_COLUMN);
        int wrong = 0;
        for(const RGBA& p :
            orvtest::readPixels(x + 1, baseline + 1, HelpOverlay::SWATCH_SIZE - 2, HelpOverlay::SWATCH_SIZE - 2)) {
            const RGBA want = HelpOverlay::hasSwatch(layer)
                                  ? RGBA{static_cast<unsigned char>(std::lround(255 * layer.colour.r)),
                                         static_cast<unsigned char>(std::lround(255 * layer.colour.g)),
                                         static_cast<unsigned char>(std::lround(255 * layer.colour.b)), 0}
                                  : kPanel;
            wrong += std::abs(p.r - want.r) > 3 || std::abs(p.g - want.g) > 3 || std::abs(p.b - want.b) > 3;
        }
        EXPECT_EQ(wrong, 0);
        swatches += HelpOverlay::hasSwatch(layer);
    }
    EXPECT_EQ(swatches, HelpOverlay::swatchCount());
    EXPECT_GE(swatches, 10u);
    // The marker: named for what it shows, in its colour (the colour the marker is drawn in).
    const Caelora::SkyLayer* marker = Caelora::layerOf(AbstractGraphicsEngine::KeyM);
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(std::string(marker->label).find("where your computer is searching now"), std::string::npos);
    EXPECT_EQ(marker->colour, glm::vec3(0.0f, 1.0f, 1.0f));
    bool listed = false;
    for(std::size_t line = 2; line < m_scene->help().lineCount(); line += 2)
        listed = listed || m_scene->help().panel()->text(line) == std::string(marker->label) + " (on at start)";
    EXPECT_TRUE(listed);
}

TEST_F(Help, TheHintShowsForTenSecondsOnlyWhenAskedFor) {
    // Where the hint stands: the bottom edge's middle.
    auto hintInk = [] {
        int n = 0;
        for(const RGBA& p : orvtest::readPixels(W / 2 - 100, 8, 200, 24)) n += p.r > 100;
        return n;
    };
    m_scene->render(T);
    EXPECT_EQ(hintInk(), 0) << "not asked for (screensaver mode)";
    HelpProbe scene;
    testing::internal::CaptureStdout();
    scene.initialize(W, H, m_font.get());
    testing::internal::GetCapturedStdout();
    scene.setFeatures(Caelora::ROLL_STOP);
    scene.setHelpHint(true);
    const struct {
        double after;
        bool shown;
    } frames[] = {{0.0, true}, {5.0, true}, {9.9, true}, {10.0, false}, {60.0, false}};
    for(const auto& frame : frames) {
        scene.render(T + frame.after);
        EXPECT_EQ(hintInk() > 30, frame.shown) << frame.after << " s";
    }
}

// Every key of the controls does its own row's command and only that: a key given to a new
// control (a reset, say) must not show the help, nor switch a layer.
TEST_F(Help, EachControlKeyDoesItsRowsCommandAndNoLayerKeyIsAControlKey) {
    int keyed = 0;
    for(std::size_t i = 0; i < HelpOverlay::CONTROL_COUNT; ++i) {
        const HelpOverlay::Control& control = HelpOverlay::CONTROLS[i];
        for(const HelpOverlay::Binding& binding : control.keys) {
            const AbstractGraphicsEngine::KeyBoardKey key = binding.key;
            if(key == 0) continue;
            SCOPED_TRACE(control.input);
            ++keyed;
            EXPECT_EQ(Caelora::layerOf(key), nullptr) << "the key of a layer too";
            EXPECT_EQ(HelpOverlay::commandOf(key), binding.command);
            const bool before = m_scene->help().shown();
            // Off the start, so that a reset has something to do.
            ViewCamera& view = m_scene->sceneCamera().viewCamera();
            view.drag(50, 20, W);
            const float azimuth = view.targetAzimuth(), elevation = view.targetElevation(),
                        distance = view.targetDistance();
            m_scene->keyboardPressEvent(key);
            EXPECT_EQ(m_scene->help().shown() != before, binding.command == HelpOverlay::TOGGLE_HELP);
            const bool viewMoved = view.targetAzimuth() != azimuth || view.targetElevation() != elevation ||
                                   view.targetDistance() != distance;
            const bool viewKey =
                binding.command != HelpOverlay::NO_COMMAND && binding.command != HelpOverlay::TOGGLE_HELP;
            EXPECT_EQ(viewMoved, viewKey) << "only the view's keys move it";
            view.reset();
            EXPECT_EQ(m_scene->features(), static_cast<int>(Caelora::ROLL_STOP)) << "no layer switched";
            if(m_scene->help().shown() != before) m_scene->keyboardPressEvent(key);
        }
    }
    EXPECT_GE(keyed, 2);
}

// The lookup over a table with a keyed row of another command: only the help's own keys are
// help keys (taking every keyed row's key for one toggled the help on any new control's key).
TEST(HelpControls, AKeyMeansTheCommandOfItsOwnRowOnly) {
    using Engine = AbstractGraphicsEngine;
    const Engine::KeyBoardKey none = static_cast<Engine::KeyBoardKey>(0);
    const HelpOverlay::Control controls[] = {
        {"F1, ?",
         "shows / hides this help",
         {{Engine::KeyF1, HelpOverlay::TOGGLE_HELP}, {Engine::KeyForwardSlash, HelpOverlay::TOGGLE_HELP}}},
        {"Space", "a control of another command", {{Engine::KeySpace, HelpOverlay::NO_COMMAND}}},
        {"arrows",
         "two keys of two commands",
         {{Engine::KeyLeft, HelpOverlay::TURN_LEFT}, {Engine::KeyRight, HelpOverlay::TURN_RIGHT}}},
        {"wheel", "zooms", {}},
    };
    const struct {
        Engine::KeyBoardKey key;
        HelpOverlay::Command command;
    } cases[] = {{Engine::KeyF1, HelpOverlay::TOGGLE_HELP},
                 {Engine::KeyForwardSlash, HelpOverlay::TOGGLE_HELP},
                 {Engine::KeySpace, HelpOverlay::NO_COMMAND},
                 {Engine::KeyLeft, HelpOverlay::TURN_LEFT},
                 {Engine::KeyRight, HelpOverlay::TURN_RIGHT},
                 {Engine::KeyA, HelpOverlay::NO_COMMAND},
                 {none, HelpOverlay::NO_COMMAND}};
    for(const auto& c : cases) EXPECT_EQ(HelpOverlay::commandOf(c.key, controls, 4), c.command) << c.key;
}

// The help's canvas holds its rows: the padding, a spacing per row, the room under the last; a
// row more makes it a spacing taller, and all of them stay inside the smallest window's 460
// (480 less the margins; InTheSmallestWindowTheWholeHelpIsInside reads its pixels there).
TEST(HelpControls, TheHelpsHeightFollowsItsRows) {
    const std::size_t rows = 2 + Caelora::layerTable().size() + HelpOverlay::CONTROL_COUNT;
    EXPECT_EQ(HelpOverlay::height(),
              static_cast<int>(HelpOverlay::PADDING + HelpOverlay::ROW_SPACING * rows + HelpOverlay::BOTTOM_ROOM));
    EXPECT_LE(HelpOverlay::height(), 480 - 2 * static_cast<int>(HudLayout::MARGIN)) << rows << " rows";
}

// The README's table of the mouse and the other keys is the help's table of controls.
TEST(HelpTables, TheReadmeTableOfTheOtherControlsIsTheHelps) {
    const std::string readme = orvtest::readFile(std::string(ORV_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("### Mouse and other keys");
    ASSERT_NE(start, std::string::npos);
    const size_t table = readme.find("| input |", start);
    const std::string section = readme.substr(table, readme.find("\n\n", table) - table);
    std::multimap<std::string, std::string> documented, help;
    const std::regex row("\\n\\| ([^|`-][^|`]*) \\| ([^|]+) \\|");
    for(std::sregex_iterator match(section.begin(), section.end(), row), end; match != end; ++match)
        documented.emplace((*match)[1].str(), (*match)[2].str());
    for(std::size_t i = 0; i < HelpOverlay::CONTROL_COUNT; ++i)
        help.emplace(HelpOverlay::CONTROLS[i].input, HelpOverlay::CONTROLS[i].action);
    EXPECT_EQ(documented, help);
}

} // namespace
