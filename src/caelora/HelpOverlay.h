// The help: an overlay in the middle of the window listing every key of the scene's layer table
// and the other controls (the table below), on a dark, slightly transparent panel; and the short
// hint that names its key, shown for a while at start. The scene's key handling reads the same
// two tables. No GL call until drawn; drawing needs the scene's GL context.
#pragma once

#include "AbstractGraphicsEngine.h"
#include "HUDTextPanel.h"
#include "HudLayout.h"
#include "SkyLayers.h"

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/mat4x4.hpp>

#include <memory>
#include <string>
#include <vector>

class TexturedHUDParallelogram;
class ViewCamera;

class HelpOverlay {
public:
    // What a control does in the scene's key handling; an input the scene does not handle itself
    // (Escape ends the program in the window's loop, the mouse reaches the camera) has none.
    // The view's commands are ViewCamera's steps (a drag's way for the turns, closer for ZOOM_IN).
    enum Command { NO_COMMAND, TOGGLE_HELP, RESET_VIEW, TURN_LEFT, TURN_RIGHT, TILT_UP, TILT_DOWN, ZOOM_IN, ZOOM_OUT };
    // A key of a control and the command it gives (a row's keys may give several: the arrows).
    struct Binding {
        AbstractGraphicsEngine::KeyBoardKey key;
        Command command;
    };
    static constexpr std::size_t KEYS_PER_CONTROL = 4;
    // An input that is not a layer's key: its name, what it does (the help's and the README's
    // words), and the keys that mean it with their commands (none where the scene does not handle
    // it; unused slots hold no key).
    struct Control {
        const char* input;
        const char* action;
        Binding keys[KEYS_PER_CONTROL];
    };
    // The controls beside the layer table, in the order the help lists them (an array: a scene
    // allocates nothing for it). The key handling and the help both read it.
    static const Control CONTROLS[];
    static const std::size_t CONTROL_COUNT;
    // The command `key` gives in `controls`; NO_COMMAND for a key no row has.
    static Command commandOf(AbstractGraphicsEngine::KeyBoardKey key, const Control* controls = CONTROLS,
                             std::size_t count = CONTROL_COUNT);
    // True for the keys that show and hide the help.
    static bool isHelpKey(AbstractGraphicsEngine::KeyBoardKey key) { return commandOf(key) == TOGGLE_HELP; }
    // Carries out `command` on the help or on `view` (a command's case stands beside its rows in
    // HelpOverlay.cpp); false for NO_COMMAND, which leaves the key to the layer table.
    bool perform(Command command, ViewCamera& view);
    // The hint's text and how long it stays after the first frame, in seconds.
    static constexpr const char* HINT_TEXT = "F1: keys and mouse";
    static constexpr double HINT_SECONDS = 10.0;
    // The help's rows' spacing in head-up units; its width and height follow from its rows.
    static constexpr GLfloat ROW_SPACING = 15.0f;
    // The room between a row's input and its action, and around the rows.
    static constexpr GLfloat COLUMN_GAP = 16.0f;
    static constexpr GLfloat PADDING = 12.0f;
    // The room under the last row's baseline: its descenders and the padding.
    static constexpr GLfloat BOTTOM_ROOM = 33.0f;
    // The canvas's height: the padding, a row spacing for every row (the title, a free row, the
    // layer table's rows and the controls), the room under the last.
    static int height();
    // The legend: a layer row whose table colour is not black has a swatch of it, this many
    // head-up units square, this far right of the row's left end (beside the key's letter).
    static constexpr GLfloat SWATCH_SIZE = 10.0f;
    static constexpr GLfloat SWATCH_COLUMN = 24.0f;
    static bool hasSwatch(const SkyLayers::SkyLayer& layer);
    static std::size_t swatchCount();
    // The hint's canvas.
    static constexpr int HINT_WIDTH = 160;
    static constexpr int HINT_HEIGHT = 20;

    // Draws under `camera` (the scene's orthographic matrix, which must outlive the overlay).
    explicit HelpOverlay(const glm::mat4* camera);
    ~HelpOverlay();
    HelpOverlay(const HelpOverlay&) = delete;
    HelpOverlay& operator=(const HelpOverlay&) = delete;

    // Window pixels per head-up unit for the help's and the hint's texts (see
    // HUDTextPanel::setScale); setFont follows. No GL call.
    void setScale(GLfloat scale);
    // Writes every row in `font` (opened at the scale) and sizes the help to hold them: the widest
    // input, the gap, the widest action, the padding around. No GL call.
    void setFont(TTF_Font* font);
    // Centres the help in the layout, inside its margins, and puts the hint at its bottom; no GL call.
    void place(const HudLayout& layout);
    // The help's width in head-up units (0 before setFont), where its actions start from its left
    // edge, and its box as placed.
    GLfloat width() const { return m_width; }
    GLfloat actionColumn() const { return m_actionColumn; }
    const HudLayout::Box& box() const { return m_box; }
    // Whether the hint is shown at start (not in screensaver mode).
    void setHint(bool shown) { m_hintWanted = shown; }
    void toggle() { m_shown = !m_shown; }
    bool shown() const { return m_shown; }
    // True while the hint is to be drawn at `seconds` (any clock; the first call starts it).
    bool hintShown(double seconds);
    // When the hint goes (the same clock): the picture changes then. Infinite while there is no
    // hint to go (none wanted, not started by a first frame, or already gone).
    double hintEnd() const;
    // Draws the help when shown, else the hint while it lasts.
    void draw(double seconds);

    // The texts of the rows, in order: the title, then input and action of each row (lineCount()
    // lines); after them the swatches of the layer rows that have one, in the rows' order.
    // Null before setFont.
    const HUDTextPanel* panel() const { return m_text.get(); }
    std::size_t lineCount() const;

private:
    // Made by setFont, with one line for the title and two for every row.
    std::unique_ptr<HUDTextPanel> m_text;
    HUDTextPanel m_hint;
    std::unique_ptr<TexturedHUDParallelogram> m_backing;
    const glm::mat4* m_camera;
    bool m_shown = false;
    bool m_hintWanted = false;
    double m_hintStart = -1.0;
    bool m_hintGone = false;
    GLfloat m_scale = 1.0f;
    GLfloat m_width = 0.0f;
    GLfloat m_actionColumn = 0.0f;
    HudLayout::Box m_box;
};
