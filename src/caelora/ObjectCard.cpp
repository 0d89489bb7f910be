// The card of what the pointer rests on; see ObjectCard.h.
#include "ObjectCard.h"

#include "AbstractGraphicsEngine.h"
#include "Caelora.h"
#include "SceneCamera.h"
#include "SearchStatus.h"
#include "Sexagesimal.h"
#include "SkyLabelAtlas.h"
#include "SkySphere.h"
#include "TexturedHUDParallelogram.h"
#include "constellation_names.h"
#include "gamma_list.h"
#include "gamma_names.h"
#include "pulsar_list.h"
#include "pulsar_names.h"
#include "snr_list.h"
#include "snr_names.h"
#include "star_names.h"
#include "starlist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using Engine = AbstractGraphicsEngine;

// Compares with the key itself instead of testing for non-zero, so a key value of several bits
// counts only when all of them are set.
bool on(int features, Engine::KeyBoardKey key) { return (features & key) == key; }

// Only the first two numbers of a catalogue row place the object. The radius is the same for all,
// so what pick() measures and what draw() projects lie on one sphere.
glm::vec3 onSky(const float* position) {
    return SkySphere::sphVertex3D(position[0], position[1], SkySphere::SPHERE_RADIUS);
}

// A pulsar's lines: its J name (and common name), its kind, its period and dispersion measure
// where the catalogue has them.
void pulsarLines(const PulsarName& pulsar, const char* kind, std::string (&lines)[ObjectCard::LINES]) {
    lines[0] = std::string("PSR ") + pulsar.name;
    if(*pulsar.commonName != '\0') lines[0] += std::string(" (") + pulsar.commonName + ")";
    lines[1] = kind;
    char text[64];
    std::size_t line = 2;
    if(pulsar.period > 0.0f) {
        // The catalogue's period is in seconds: 0.0333 reads "period 33.3 ms", 1.5 reads "period
        // 1.5 s".
        if(pulsar.period < 1.0f) {
            std::snprintf(text, sizeof text, "period %.4g ms", pulsar.period * 1000.0);
        } else {
            std::snprintf(text, sizeof text, "period %.4g s", static_cast<double>(pulsar.period));
        }
        lines[line++] = text;
    }
    if(pulsar.dispersionMeasure > 0.0f) {
        std::snprintf(text, sizeof text, "dispersion measure %.4g pc/cm\u00B3",
                      static_cast<double>(pulsar.dispersionMeasure));
        lines[line++] = text;
    }
}

} // namespace

ObjectCard::ObjectCard(const glm::mat4* camera)
    : m_text(WIDTH, static_cast<int>(2 * PADDING + LINES * LINE_SPACING), LINES, camera), m_camera(camera) {}

// Defined here because the unique_ptr needs the complete TexturedHUDParallelogram to delete it,
// and the header only declares that class.
ObjectCard::~ObjectCard() = default;

ObjectCard::Pick ObjectCard::pick(const SceneCamera& camera, glm::vec2 hudSize, glm::vec2 pointer, int features,
                                  const SearchStatus& status) {
    const glm::mat4 eyeFromSky = camera.view() * camera.rotation();
    const glm::vec3 centre(eyeFromSky[3]);
    // The camera is the origin of eye space, so the length of `centre` is its distance from the
    // sphere's centre. From inside, no part of the sky is hidden and the limb test below is
    // skipped.
    const bool inside = glm::dot(centre, centre) < SkySphere::SPHERE_RADIUS * SkySphere::SPHERE_RADIUS;
    Pick best;
    // Starts as the pick radius and shrinks to each accepted distance, so one limit serves both
    // tests.
    GLfloat nearest = PICK_RADIUS;
    auto consider = [&](Kind kind, unsigned int row, const glm::vec3& point) {
        glm::vec2 position;
        if(!SkyLabelAtlas::project(camera.sky(), point, hudSize, position)) return;
        const GLfloat distance = glm::length(position - pointer);
        // Negated so that a NaN distance is refused too. An equal distance is accepted, so the
        // later candidate wins a tie: a gamma-ray pulsar replaces a radio pulsar at the same
        // point.
        if(!(distance <= nearest)) return;
        // The far side shows through the sphere: it is not what the pointer is on.
        if(!inside && !(SkyLabelAtlas::limbAlpha(glm::vec3(eyeFromSky * glm::vec4(point, 1.0f)), centre) > 0.0f))
            return;
        nearest = distance;
        best = Pick{kind, row, point};
    };
    if(on(features, Engine::KeyS)) {
        // The pick keeps the index into star_names, which describe() needs; the position comes
        // through that entry's `row` in star_info.
        for(unsigned int s = 0; s < NstarNames; ++s) consider(STAR, s, onSky(star_info[star_names[s].row]));
    }
    if(on(features, Engine::KeyP)) {
        // One index serves both pulsar_info here and pulsar_names in describe(), so the two lists
        // must keep the same order. The same holds for the gamma and remnant lists.
        for(unsigned int r = 0; r < Npulsars; ++r) consider(PULSAR, r, onSky(pulsar_info[r]));
    }
    if(on(features, Engine::KeyU)) {
        for(unsigned int r = 0; r < Ngammas; ++r) consider(GAMMA, r, onSky(gamma_info[r]));
    }
    if(on(features, Engine::KeyR)) {
        for(unsigned int r = 0; r < NSNRs; ++r) consider(REMNANT, r, onSky(SNR_info[r]));
    }
    // The marker is a ring: the pointer anywhere inside it is on it, before what lies under it.
    if(on(features, Engine::KeyM) && status.state() != SearchStatus::STATUS_WAITING) {
        const glm::vec3 point =
            SkySphere::sphVertex3D(static_cast<GLfloat>(status.rightAscension()),
                                   static_cast<GLfloat>(status.declination()), SkySphere::SPHERE_RADIUS);
        // Widens the limit again to at least 12 units: with a star found at 2 and the marker at 9,
        // the marker is taken. This has to come last, or the wider limit would let in farther
        // catalogue objects.
        nearest = std::max(nearest, PICK_RADIUS * 2.0f);
        consider(MARKER, 0, point);
    }
    return best;
}

void ObjectCard::describe(const Pick& pick, const SearchStatus& status, std::string (&lines)[LINES]) {
    // Lines that the cases below leave alone must be empty, since show() hides a line by that.
    for(std::string& line : lines) line.clear();
    char text[64];
    switch(pick.kind) {
    case STAR: {
        const StarName& star = star_names[pick.row];
        lines[0] = star.name;
        lines[1] = std::string("star of ") + constellation_names[star.constellation].name;
        std::snprintf(text, sizeof text, "magnitude %.2f", static_cast<double>(star.magnitude));
        lines[2] = text;
        std::snprintf(text, sizeof text, "HIP %u", star.hip);
        lines[3] = text;
        break;
    }
    case PULSAR: pulsarLines(pulsar_names[pick.row], "radio pulsar", lines); break;
    case GAMMA: pulsarLines(gamma_names[pick.row], "gamma-ray pulsar", lines); break;
    case REMNANT: {
        const RemnantName& remnant = snr_names[pick.row];
        lines[0] = std::string("SNR ") + remnant.designation;
        if(*remnant.commonName != '\0') lines[0] += std::string(" (") + remnant.commonName + ")";
        lines[1] = "supernova remnant";
        break;
    }
    case MARKER:
        lines[0] = "where your computer is searching now";
        lines[1] = "Right ascension " + Sexagesimal::rightAscension(status.rightAscension());
        lines[2] = "Declination " + Sexagesimal::declination(status.declination());
        if(status.progress() >= 0.0) {
            char completed[32];
            std::snprintf(completed, sizeof completed, "Completed: %.2f %%", 100.0 * status.progress());
            lines[3] = completed;
        }
        lines[4] = status.state() == SearchStatus::STATUS_CURRENT ? "the status is current" : "the status is stale";
        break;
    case NOTHING: break;
    }
}

void ObjectCard::setEnabled(bool enabled) {
    m_enabled = enabled;
    if(!enabled) dismiss();
}

bool ObjectCard::pointerMoved(glm::vec2 pointer, bool inside, double now) {
    // A repeated report of the same position must not restart the rest, or the card would be put
    // off each time.
    if(inside && m_inside && pointer == m_pointer) return false;
    m_pointer = pointer;
    m_inside = inside;
    m_movedAt = now;
    m_restPending = inside && m_enabled;
    // The pointer and the rest are recorded before this, so a click under a pinned card still
    // picks at the current position.
    if(m_pinned || !shown()) return false;
    m_shown = Pick();
    return true;
}

double ObjectCard::restDue() const {
    return m_restPending ? m_movedAt + REST_SECONDS : std::numeric_limits<double>::infinity();
}

bool ObjectCard::show(const Pick& pick, const SearchStatus& status, TTF_Font* font) {
    const bool was = shown();
    m_shown = pick;
    if(pick.kind == NOTHING || font == nullptr) {
        m_shown = Pick();
        return was;
    }
    std::string lines[LINES];
    describe(pick, status, lines);
    m_lines = 0;
    GLfloat widest = 0.0f;
    for(std::size_t line = 0; line < LINES; ++line) {
        m_text.setLine(line, lines[line].empty() ? " " : lines[line], font);
        m_text.showLine(line, !lines[line].empty());
        if(!lines[line].empty()) {
            // The number of the last filled line, not a count of filled ones: a marker without
            // progress gives 5, and its empty fourth row keeps its room.
            m_lines = line + 1;
            widest = std::max(widest, m_text.width(line));
        }
    }
    m_text.setSize(static_cast<int>(std::ceil(widest + 2 * PADDING)),
                   static_cast<int>(2 * PADDING + static_cast<GLfloat>(m_lines) * LINE_SPACING));
    // No real card has a negative width, so the next draw() that gets as far as the comparison
    // lays the card out anew, even at the same place and size.
    m_box = glm::vec4(-1.0f);
    return true;
}

bool ObjectCard::click(const SceneCamera& camera, glm::vec2 hudSize, int features, const SearchStatus& status,
                       TTF_Font* font) {
    if(!m_enabled || !m_inside) return false;
    // Picks afresh, so a click works before the rest time is over and can move the pin to another
    // object.
    const Pick picked = pick(camera, hudSize, m_pointer, features, status);
    m_restPending = false;
    if(picked.kind == NOTHING) return dismiss();
    show(picked, status, font);
    m_pinned = true;
    return true;
}

bool ObjectCard::dismiss() {
    const bool was = shown();
    m_shown = Pick();
    m_pinned = false;
    return was;
}

void ObjectCard::draw(double now, const SceneCamera& camera, glm::vec2 hudSize, int features,
                      const SearchStatus& status, TTF_Font* font) {
    if(!m_enabled) return;
    if(m_restPending && now >= restDue()) {
        // Cleared whether or not something is found, so a rest on empty sky costs one pick and not
        // one per frame.
        m_restPending = false;
        if(!m_pinned) show(pick(camera, hudSize, m_pointer, features, status), status, font);
    }
    if(!shown()) return;
    // Beside its object while that is on the near side and in the window.
    glm::vec2 anchor;
    // The card is only left undrawn here; m_shown stays, so it returns when its object can be
    // projected again.
    if(!SkyLabelAtlas::project(camera.sky(), m_shown.position, hudSize, anchor)) return;
    const GLfloat cardWidth = std::ceil([&] {
        GLfloat w = 0.0f;
        for(std::size_t line = 0; line < m_lines; ++line) w = std::max(w, m_text.width(line));
        return w + 2 * PADDING;
    }());
    const GLfloat cardHeight = 2 * PADDING + static_cast<GLfloat>(m_lines) * LINE_SPACING;
    const GLfloat margin = Caelora::HUD_MARGIN;
    // Head-up y grows upwards: an object at y 200 with a card 87 high gives a lower edge of 103
    // and a top edge of 190.
    GLfloat x = anchor.x + OFFSET, y = anchor.y - OFFSET - cardHeight;
    // Inside the window: to the left of the object where it would pass the right edge, above it
    // where it would pass the bottom.
    if(x + cardWidth > hudSize.x - margin) x = anchor.x - OFFSET - cardWidth;
    if(y < margin) y = anchor.y + OFFSET;
    // The margin is applied last, so in a window too narrow for the card the left edge stays
    // visible and the right one runs over.
    x = std::max(margin, std::min(x, hudSize.x - margin - cardWidth));
    y = std::max(margin, std::min(y, hudSize.y - margin - cardHeight));
    const glm::vec4 box(std::floor(x), std::floor(y), cardWidth, cardHeight);
    // Rounded to whole units above, the box often stays equal between frames, and then nothing is
    // laid out again.
    if(box != m_box) {
        m_box = box;
        const glm::vec2 corner(box.x, box.y), across(box.z, 0.0f), up(0.0f, box.w);
        if(m_backing) {
            m_backing->reshape(corner, across, up);
        } else {
            // Made at the first drawing, as the constructor must make no GL call; later boxes
            // reshape it.
            m_backing =
                std::make_unique<TexturedHUDParallelogram>(corner, across, up, Caelora::darkPanelTexture(), m_camera);
        }
        m_text.place(box.x, box.y);
        for(std::size_t line = 0; line < LINES; ++line) {
            m_text.placeLine(line, box.x + PADDING,
                             box.y + box.w - PADDING - LINE_SPACING * static_cast<GLfloat>(line + 1) + 4.0f);
        }
    }
    // The backing goes first so that the text is drawn over it.
    m_backing->utilise();
    m_text.draw();
}
