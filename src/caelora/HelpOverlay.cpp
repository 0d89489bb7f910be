// The help overlay and the start hint; see HelpOverlay.h.
#include "HelpOverlay.h"

#include "Caelora.h"
#include "TexturedHUDParallelogram.h"
#include "ViewCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Engine = AbstractGraphicsEngine;
// Key slots a row leaves out of its braces are zero-filled, so they hold this value together with
// NO_COMMAND.
const Engine::KeyBoardKey NO_KEY = static_cast<Engine::KeyBoardKey>(0);
const char* const TITLE = "Keys and mouse (F1 or ? hides this)";

// The layer table's rows in the order of their keys' letters.
std::vector<const Caelora::SkyLayer*> layersByKey() {
    // The rows point into the layer table instead of copying it, so they hold only as long as the
    // table's elements stay where they are.
    std::vector<const Caelora::SkyLayer*> rows;
    for(const Caelora::SkyLayer& layer : Caelora::layerTable()) rows.push_back(&layer);
    std::sort(rows.begin(), rows.end(), [](const Caelora::SkyLayer* a, const Caelora::SkyLayer* b) {
        return Caelora::keyLetter(a->key) < Caelora::keyLetter(b->key);
    });
    return rows;
}

// The title, a free row, then one row for every layer and every control.
std::size_t rowCount() { return 2 + Caelora::layerTable().size() + HelpOverlay::CONTROL_COUNT; }

} // namespace

const HelpOverlay::Control HelpOverlay::CONTROLS[] = {
    {"F1, ?", "shows / hides this help", {{Engine::KeyF1, TOGGLE_HELP}, {Engine::KeyForwardSlash, TOGGLE_HELP}}},
    {"Escape", "closes this help; else ends the program", {}},
    {"left-button drag", "turns the view (across the window: half a turn)", {}},
    {"arrow keys",
     "turn the view 5 degrees a press as a drag that way does, eased",
     {{Engine::KeyLeft, TURN_LEFT},
      {Engine::KeyRight, TURN_RIGHT},
      {Engine::KeyUp, TILT_UP},
      {Engine::KeyDown, TILT_DOWN}}},
    {"wheel, Page Up / Down, + / -",
     "zoom in / out, a tenth of the distance per notch or press, eased",
     {{Engine::KeyPageUp, ZOOM_IN},
      {Engine::KeyPlus, ZOOM_IN},
      {Engine::KeyPageDown, ZOOM_OUT},
      {Engine::KeyMinus, ZOOM_OUT}}},
    {"right-button drag", "zooms at once", {}},
    {"Home, 0",
     "back to the start view (turn and zoom) at once",
     {{Engine::KeyHome, RESET_VIEW}, {Engine::Key0, RESET_VIEW}}},
};
const std::size_t HelpOverlay::CONTROL_COUNT = sizeof(CONTROLS) / sizeof(CONTROLS[0]);

// The signs carry the direction: -1 turns left or tilts up, and a positive zoom step moves closer.
// Every command is listed without a default, so a new one needs its own case here or it falls
// through to false, as NO_COMMAND does.
bool HelpOverlay::perform(Command command, ViewCamera& view) {
    switch(command) {
    case TOGGLE_HELP: toggle(); return true;
    case RESET_VIEW: view.reset(); return true;
    case TURN_LEFT: view.turnStep(-1, 0); return true;
    case TURN_RIGHT: view.turnStep(1, 0); return true;
    case TILT_UP: view.turnStep(0, -1); return true;
    case TILT_DOWN: view.turnStep(0, 1); return true;
    case ZOOM_IN: view.zoomStep(1); return true;
    case ZOOM_OUT: view.zoomStep(-1); return true;
    case NO_COMMAND: break;
    }
    return false;
}

// Searches row by row and returns at the first match, so a key listed twice gives the earlier
// row's command. Zero is turned away first because it would match the unused slots.
HelpOverlay::Command HelpOverlay::commandOf(Engine::KeyBoardKey key, const Control* controls, std::size_t count) {
    if(key == NO_KEY) return NO_COMMAND;
    for(std::size_t row = 0; row < count; ++row) {
        for(const Binding& binding : controls[row].keys) {
            if(binding.key == key) return binding.command;
        }
    }
    return NO_COMMAND;
}

// With 10 layers and the 7 controls there are 19 rows: 12 + 15 * 19 + 33 = 330 units. place() puts
// the last baseline 12 + 285 units under the top, which leaves exactly BOTTOM_ROOM below it.
int HelpOverlay::height() {
    return static_cast<int>(PADDING + ROW_SPACING * static_cast<GLfloat>(rowCount()) + BOTTOM_ROOM);
}

bool HelpOverlay::hasSwatch(const SkyLayers::SkyLayer& layer) {
    return layer.colour.r > 0.0f || layer.colour.g > 0.0f || layer.colour.b > 0.0f;
}

std::size_t HelpOverlay::swatchCount() {
    return static_cast<std::size_t>(std::count_if(Caelora::layerTable().begin(), Caelora::layerTable().end(),
                                                  [](const Caelora::SkyLayer& layer) { return hasSwatch(layer); }));
}

HelpOverlay::HelpOverlay(const glm::mat4* camera) : m_hint(HINT_WIDTH, HINT_HEIGHT, 1, camera), m_camera(camera) {}

HelpOverlay::~HelpOverlay() = default;

// The free row has no line and the title has one, hence the 2 taken off. 19 rows give 1 + 2 * 17 =
// 35 lines, 0 to 34, and the swatches start at index 35.
std::size_t HelpOverlay::lineCount() const { return 1 + 2 * (rowCount() - 2); }

// The panels forget their texts at a new scale, so setFont() has to follow with a font opened at
// it. Before the first setFont() there is no m_text; the stored scale is handed to it when it is
// made.
void HelpOverlay::setScale(GLfloat scale) {
    m_scale = scale;
    if(m_text) m_text->setScale(scale);
    m_hint.setScale(scale);
}

void HelpOverlay::setFont(TTF_Font* font) {
    // A null font leaves the texts, the columns and the width as they were.
    if(font == nullptr) return;
    // The rows' texts, and the widest of each column in head-up units.
    auto widthOf = [&](const std::string& text) {
        // TTF measures in pixels of the scaled font: 300 pixels at scale 1.5 are 200 units. A text
        // that cannot be measured counts as 0 wide.
        int w = 0, h = 0;
        return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? static_cast<GLfloat>(w) / m_scale : 0.0f;
    };
    std::vector<std::string> texts{TITLE};
    for(const Caelora::SkyLayer* layer : layersByKey()) {
        texts.emplace_back(1, Caelora::keyLetter(layer->key));
        texts.push_back(std::string(layer->label) + " (" + Caelora::startState(*layer) + " at start)");
    }
    for(const Control& control : CONTROLS) {
        texts.emplace_back(control.input);
        texts.emplace_back(control.action);
    }
    GLfloat inputs = 0.0f, actions = 0.0f;
    // After the title, inputs stand at odd indices and actions at the even ones behind them; both
    // loops above add in pairs, so line + 1 exists.
    for(std::size_t line = 1; line < texts.size(); line += 2) {
        inputs = std::max(inputs, widthOf(texts[line]));
        actions = std::max(actions, widthOf(texts[line + 1]));
    }
    // Widest input 170.2 and widest action 300: the actions start at 12 + 171 + 16 = 199, and the
    // width is 199 + 300 + 12 = 511, unless the title needs more.
    m_actionColumn = PADDING + std::ceil(inputs) + COLUMN_GAP;
    m_width = std::ceil(std::max(PADDING + widthOf(TITLE), m_actionColumn + actions) + PADDING);
    // The panel's line count is fixed when it is made, with the swatches counted in; a later font
    // only changes its size.
    if(!m_text) {
        m_text =
            std::make_unique<HUDTextPanel>(static_cast<int>(m_width), height(), lineCount() + swatchCount(), m_camera);
        m_text->setScale(m_scale);
    } else {
        m_text->setSize(static_cast<int>(m_width), height());
    }
    for(std::size_t line = 0; line < texts.size(); ++line) m_text->setLine(line, texts[line], font);
    // The legend: each layer's colour from the table, as the sky draws it.
    std::size_t swatch = lineCount();
    // place() walks the layers in this same order with the same hasSwatch() test; the two must
    // agree, or a swatch lands on another layer's row.
    for(const Caelora::SkyLayer* layer : layersByKey()) {
        if(hasSwatch(*layer)) m_text->setSwatch(swatch++, SWATCH_SIZE, SWATCH_SIZE, layer->colour);
    }
    m_hint.setLine(0, HINT_TEXT, font);
}

// Needs setFont() first, since the box comes from m_width and the hint's middle from its text's
// width. Call it again after either the font or the layout changes.
void HelpOverlay::place(const HudLayout& layout) {
    m_box = layout.centred(m_width, static_cast<GLfloat>(height()));
    const GLfloat left = m_box.x, bottom = m_box.y;
    const GLfloat top = m_box.top() - PADDING;
    if(m_text) {
        // Hung from the box's top: where the window is too low and centred() has cut the box, the
        // title and first rows stay in place and the last ones run out below.
        m_text->place(left, m_box.top() - static_cast<GLfloat>(height()));
        m_text->placeLine(0, left + PADDING, top - ROW_SPACING);
        for(std::size_t row = 2; row < rowCount(); ++row) {
            const GLfloat baseline = top - ROW_SPACING * static_cast<GLfloat>(row + 1);
            const std::size_t line = 1 + 2 * (row - 2);
            m_text->placeLine(line, left + PADDING, baseline);
            m_text->placeLine(line + 1, left + m_actionColumn, baseline);
        }
        // The swatches on their rows' baselines, beside the keys' letters.
        std::size_t swatch = lineCount();
        const std::vector<const Caelora::SkyLayer*> layers = layersByKey();
        for(std::size_t row = 0; row < layers.size(); ++row) {
            if(!hasSwatch(*layers[row])) continue;
            // Here row counts layers from 0, so row + 3 gives the same baseline as row + 1 does in
            // the loop above.
            m_text->placeLine(swatch++, left + PADDING + SWATCH_COLUMN,
                              top - ROW_SPACING * static_cast<GLfloat>(row + 3));
        }
    }
    const glm::vec2 corner(left, bottom), across(m_box.width, 0.0f), up(0.0f, m_box.height);
    if(m_backing) {
        m_backing->reshape(corner, across, up);
    } else {
        m_backing =
            std::make_unique<TexturedHUDParallelogram>(corner, across, up, Caelora::darkPanelTexture(), m_camera);
    }
    // The hint at the bottom edge's middle, clear of the logos and the search panel's lines.
    const GLfloat hintLeft = layout.snap(std::floor((layout.width() - m_hint.width(0)) / 2.0f));
    m_hint.place(hintLeft, HudLayout::MARGIN);
    m_hint.placeLine(0, hintLeft, HudLayout::MARGIN + 5.0f);
}

// A negative m_hintStart means the clock has not started. With a first call at 3.0 the hint still
// shows at 12.9 and is gone at 13.0.
bool HelpOverlay::hintShown(double seconds) {
    if(!m_hintWanted) return false;
    if(m_hintStart < 0.0) m_hintStart = seconds;
    m_hintGone = seconds - m_hintStart >= HINT_SECONDS;
    return !m_hintGone;
}

// m_hintGone is only updated by hintShown(), so the end time is still returned after it has
// passed, until the next draw.
double HelpOverlay::hintEnd() const {
    if(!m_hintWanted || m_hintStart < 0.0 || m_hintGone) return std::numeric_limits<double>::infinity();
    return m_hintStart + HINT_SECONDS;
}

void HelpOverlay::draw(double seconds) {
    // Asked even while the help covers the hint, so that its time starts and runs out regardless.
    const bool hint = hintShown(seconds);
    if(m_shown && m_backing && m_text) {
        // The backing goes first, so that the text lies over it.
        m_backing->utilise();
        m_text->draw();
    } else if(hint) {
        m_hint.draw();
    }
}
