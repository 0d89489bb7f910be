// The layer table: every key in it toggles its switch, every sky layer it holds shows and hides
// with its key, the defaults come from it, and the README's key table says what it says.
#include "CaeloraTestScene.h"

#include <map>
#include <regex>
#include <set>

using orvtest::RGBA;
using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

const int W = 1024;
const int H = 768;
// Every frame is drawn at this one time, so two frames can differ only by the switches and not by
// the clock.
const double T = 946728000.0;

std::vector<RGBA> frame(TestScene& scene) {
    scene.render(T);
    return orvtest::readPixels(0, 0, W, H);
}

// Counts pixels, not channels: one that differs in both red and green adds 1. Alpha is left out,
// and `b` must hold at least as many pixels as `a`.
int differing(const std::vector<RGBA>& a, const std::vector<RGBA>& b) {
    int count = 0;
    for(size_t i = 0; i < a.size(); ++i) {
        if(a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) ++count;
    }
    return count;
}

class LayerTable : public SceneTest {};

} // namespace

TEST(LayerTableRows, KeysAreDistinctLettersAndTheDefaultsAreTheRowsOnAtStart) {
    std::set<char> letters;
    int onAtStart = 0;
    for(const Caelora::SkyLayer& layer : Caelora::layerTable()) {
        const char letter = Caelora::keyLetter(layer.key);
        EXPECT_TRUE(letter >= 'A' && letter <= 'Z') << layer.label;
        EXPECT_TRUE(letters.insert(letter).second) << "key " << letter << " twice";
        EXPECT_STRNE(layer.label, "");
        // Addresses are compared, so layerOf has to return the table's own row, and the loop has
        // to take its rows by reference.
        EXPECT_EQ(Caelora::layerOf(layer.key), &layer);
        EXPECT_EQ(layer.geometry == nullptr, layer.vertexShader == nullptr) << layer.label;
        if(layer.atStart) onAtStart |= layer.key;
    }
    EXPECT_EQ(Caelora::defaultFeatures(), onAtStart);
    EXPECT_EQ(Caelora::layerOf(AbstractGraphicsEngine::KeyF1), nullptr);
    EXPECT_EQ(Caelora::keyLetter(AbstractGraphicsEngine::KeyF1), '?');
}

TEST_F(LayerTable, EveryKeyTogglesItsSwitchAndEverySkyLayerShowsOnlyWhileOn) {
    TestScene scene;
    scene.initialize(W, H, font());
    EXPECT_EQ(scene.features(), Caelora::defaultFeatures());
    scene.onlyFeatures(Caelora::ROLL_STOP);
    const std::vector<RGBA> bare = frame(scene);
    for(const Caelora::SkyLayer& layer : Caelora::layerTable()) {
        const char letter = Caelora::keyLetter(layer.key);
        const int before = scene.features();
        scene.keyboardPressEvent(layer.key);
        // XOR leaves just the bits the press changed, whether it set or cleared them: 0101 against
        // 0100 leaves 0001.
        EXPECT_EQ(scene.features() ^ before, static_cast<int>(layer.key)) << letter;
        // A row with geometry gets four presses (on, off, on, off) and a frame after each of the
        // first three; a row without gets two, and only its bit is checked.
        if(layer.geometry != nullptr) {
            const std::vector<RGBA> shown = frame(scene);
            EXPECT_GT(differing(shown, bare), 20) << letter << ": " << layer.label;
            scene.keyboardPressEvent(layer.key);
            EXPECT_EQ(differing(frame(scene), bare), 0) << letter << ": " << layer.label;
            scene.keyboardPressEvent(layer.key);
            EXPECT_EQ(differing(frame(scene), shown), 0) << letter << ": " << layer.label;
        }
        // The last press brings back the features the row began with, so the next row is again
        // compared with `bare` alone.
        scene.keyboardPressEvent(layer.key);
        EXPECT_EQ(scene.features(), before) << letter;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The README's table of keys is the layer table sorted by key: key, what it switches, state at start.
TEST(LayerTableRows, TheReadmeKeyTableIsTheLayerTable) {
    const std::string readme = orvtest::readFile(std::string(ORV_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("### Keys");
    ASSERT_NE(start, std::string::npos);
    // The section runs from its heading to the first blank line after the table's head row; the
    // search starts at that row because a blank line may come before it.
    const std::string section = readme.substr(start, readme.find("\n\n", readme.find("| key |", start)) - start);
    std::map<char, std::pair<std::string, std::string>> documented;
    // Only rows whose first cell is a single capital letter in backquotes match, which passes over
    // the head row and the dashes below it.
    const std::regex row("\\| `([A-Z])` \\| (.+?) \\| (.+?) \\|");
    for(std::sregex_iterator match(section.begin(), section.end(), row), end; match != end; ++match) {
        documented[(*match)[1].str()[0]] = {(*match)[2].str(), (*match)[3].str()};
    }
    std::map<char, std::pair<std::string, std::string>> table;
    for(const Caelora::SkyLayer& layer : Caelora::layerTable()) {
        table[Caelora::keyLetter(layer.key)] = {layer.label, Caelora::startState(layer)};
    }
    // Maps order themselves by letter, so the order of rows in either source plays no part, while
    // a missing, additional or differently worded row breaks the equality.
    EXPECT_EQ(documented, table);
}
