// The card of what the pointer rests on: the nearest star with a name, pulsar, remnant, gamma-ray
// pulsar or the search marker within PICK_RADIUS of the pointer, on the side of the sky that faces
// the camera, among the layers shown; its name, kind and what the catalogue holds, on a small
// dark panel beside it, inside the window. The pointer still for REST_SECONDS shows it; a click
// pins it (it then stays while the pointer moves); a click elsewhere or Escape drops it. Picking
// runs when the pointer has rested or was clicked, never per frame; drawing costs two quads and
// no allocation. No card while disabled (screensaver mode). No GL call but draw().
#pragma once

#include "HUDTextPanel.h"

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <memory>
#include <string>

class SceneCamera;
class SearchStatus;
class TexturedHUDParallelogram;

class ObjectCard {
public:
    // The pointer still this long (seconds) shows the card of what it rests on.
    static constexpr double REST_SECONDS = 0.3;
    // What is farther from the pointer than this (head-up units) is not pointed at.
    static constexpr GLfloat PICK_RADIUS = 6.0f;
    // The card's lines at most, their spacing, the room around them and its distance from the object.
    static constexpr std::size_t LINES = 5;
    static constexpr GLfloat LINE_SPACING = 15.0f;
    static constexpr GLfloat PADDING = 6.0f;
    static constexpr GLfloat OFFSET = 10.0f;
    static constexpr int WIDTH = 280;

    enum Kind { NOTHING, STAR, PULSAR, GAMMA, REMNANT, MARKER };
    struct Pick {
        Kind kind = NOTHING;
        unsigned int row = 0; // in the kind's catalogue (star_names for a star)
        glm::vec3 position{0.0f};
    };

    // The nearest object to `pointer` (head-up units from the lower left, in an area `hudSize`)
    // under the camera's frame among the layers on in `features`; the marker where a status came.
    static Pick pick(const SceneCamera& camera, glm::vec2 hudSize, glm::vec2 pointer, int features,
                     const SearchStatus& status);
    // The card's lines for `pick` (empty ones unused); allocates.
    static void describe(const Pick& pick, const SearchStatus& status, std::string (&lines)[LINES]);

    // Drawn under `camera` (the scene's orthographic matrix, which must outlive the card).
    explicit ObjectCard(const glm::mat4* camera);
    ~ObjectCard();
    ObjectCard(const ObjectCard&) = delete;
    ObjectCard& operator=(const ObjectCard&) = delete;

    void setEnabled(bool enabled);
    void setScale(GLfloat scale) { m_text.setScale(scale); }

    // The pointer moved to `pointer` at `now` (any clock, the same as the others), or left the
    // window; an unpinned card goes. True when the picture changes.
    bool pointerMoved(glm::vec2 pointer, bool inside, double now);
    // When the resting pointer's card is due; infinite when none is.
    double restDue() const;
    // A click at the pointer: pins the card of what it is on, else drops the card. True when the
    // picture changes.
    bool click(const SceneCamera& camera, glm::vec2 hudSize, int features, const SearchStatus& status, TTF_Font* font);
    // Drops the card; true when one was shown.
    bool dismiss();
    // Shows the resting pointer's card once due at `now` (picks once per rest), and draws the card
    // beside its object while that is in view.
    void draw(double now, const SceneCamera& camera, glm::vec2 hudSize, int features, const SearchStatus& status,
              TTF_Font* font);

    bool shown() const { return m_shown.kind != NOTHING; }
    bool pinned() const { return m_pinned; }
    const Pick& shownPick() const { return m_shown; }
    const HUDTextPanel& text() const { return m_text; }
    // The card's panel (lower left corner, width, height) as last drawn, head-up units.
    const glm::vec4& box() const { return m_box; }

private:
    // Shows `pick`'s card (nothing for NOTHING); true when something shows now or went.
    bool show(const Pick& pick, const SearchStatus& status, TTF_Font* font);

    HUDTextPanel m_text;
    std::unique_ptr<TexturedHUDParallelogram> m_backing;
    const glm::mat4* m_camera;
    bool m_enabled = true;
    glm::vec2 m_pointer{0.0f};
    bool m_inside = false;
    double m_movedAt = 0.0;
    // The pointer rests and its card has not been looked for yet.
    bool m_restPending = false;
    Pick m_shown;
    bool m_pinned = false;
    std::size_t m_lines = 0;
    glm::vec4 m_box{0.0f};
};
