// The names on the sky; see SkyNames.h.
#include "SkyNames.h"

#include "AbstractGraphicsEngine.h"
#include "ErrorHandler.h"
#include "MemoryFont.h"
#include "SceneCamera.h"
#include "SkyLayers.h"
#include "SkySphere.h"
#include "TextRenderer.h"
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
#include <string>

namespace {

using Engine = AbstractGraphicsEngine;

// The switches of the names, and of the catalogue layers whose objects are named near the pointer.
const Engine::KeyBoardKey CONSTELLATION_NAMES_KEY = Engine::KeyN;
const Engine::KeyBoardKey STAR_NAMES_KEY = Engine::KeyB;
const Engine::KeyBoardKey POINTER_NAMES_KEY = Engine::KeyD;
// Indexed by Kind, so the order here must follow that enum: findNear() tests KIND_KEYS[kind] for
// the switch and placePointerNames() takes the name's colour from the same entry.
const Engine::KeyBoardKey KIND_KEYS[3] = {Engine::KeyP, Engine::KeyR, Engine::KeyU};

// Keys serve as bit masks within `features`; comparing with the key rather than with zero asks
// that all of its bits be set.
bool on(int features, Engine::KeyBoardKey key) { return (features & key) == key; }

// A layer's colour from the table, so that the legend's swatch and the names agree.
glm::vec3 layerColour(Engine::KeyBoardKey key) {
    const SkyLayers::SkyLayer* layer = SkyLayers::layerOf(key);
    // layerOf() gives null for a key without a row; such names come out white instead of stopping
    // the drawing.
    return layer != nullptr ? layer->colour : glm::vec3(1.0f);
}

// The name read where an object has no common name. `row` is not checked here, so it must lie
// below kindCount(); the text must not be null, as callers walk it up to its terminator without a
// test.
const char* designation(SkyNames::Kind kind, GLuint row) {
    switch(kind) {
    case SkyNames::PULSAR: return pulsar_names[row].name;
    case SkyNames::REMNANT: return snr_names[row].designation;
    default: return gamma_names[row].name;
    }
}

// May be null or empty, which both mean that the object has no common name; callers test for the
// two before using it.
const char* commonName(SkyNames::Kind kind, GLuint row) {
    switch(kind) {
    case SkyNames::PULSAR: return pulsar_names[row].commonName;
    case SkyNames::REMNANT: return snr_names[row].commonName;
    default: return gamma_names[row].commonName;
    }
}

// A row index reads both the position list and the name list of its kind, so the shorter of the
// two sets the limit: with 10 positions and 8 names, rows 0 to 7 are used.
GLuint kindCount(SkyNames::Kind kind) {
    switch(kind) {
    case SkyNames::PULSAR: return std::min(Npulsars, NpulsarNames);
    case SkyNames::REMNANT: return std::min(NSNRs, NSNRNames);
    default: return std::min(Ngammas, NgammaNames);
    }
}

// How much a point of the sphere is seen, its name's alpha: from outside the sphere the side that
// faces the camera, fading towards the limb; from inside (zoomed in past the sphere) every point
// is seen once, from within, and those in front of the camera are named in full.
GLfloat visibility(const glm::mat4& eyeFromSky, const glm::vec3& centre, const glm::vec3& point) {
    // In eye space the camera sits at the origin, so the squared length of `centre` is the squared
    // distance from the camera to the sphere's middle; it is compared with the squared radius
    // without a square root. From inside, points behind the camera also give 1, and it is left to
    // the projection to drop them.
    const glm::vec3 eye(eyeFromSky * glm::vec4(point, 1.0f));
    if(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z <
       SkySphere::SPHERE_RADIUS * SkySphere::SPHERE_RADIUS)
        return 1.0f;
    return SkyLabelAtlas::limbAlpha(eye, centre);
}

// x and y are a corner, z the width and w the height. The comparisons are strict, so rectangles
// sharing only an edge do not overlap: one from 0 to 10 and one starting at 10 stand side by side.
bool overlap(const SkyNames::Rectangle& a, const SkyNames::Rectangle& b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

} // namespace

// Works out the positions on the sphere once, as they need neither the font nor the view. The
// labels come later, in build(), which may run again without touching these points.
SkyNames::SkyNames(const glm::mat4* hudCamera) : m_atlas(hudCamera) {
    m_characterLabels.fill(-1);
    for(GLuint c = 0; c < Nconstellations; ++c) m_constellationPoints.push_back(constellationPoint(c));
    for(GLuint s = 0; s < NstarNames; ++s) {
        // A larger magnitude is a fainter star, so those above the limit are left out. The row
        // test keeps the lookup in star_info below within its bounds.
        if(star_names[s].magnitude > STAR_NAME_MAGNITUDE || star_names[s].row >= Nstars) continue;
        // m_brightStars and m_starPoints grow together: the same index gives a star's text in
        // collectTexts() and its point in draw(). Anything that skips a star must skip it in both.
        m_brightStars.push_back(s);
        const float* position = star_info[star_names[s].row];
        m_starPoints.push_back(SkySphere::sphVertex3D(position[0], position[1], SkySphere::SPHERE_RADIUS));
    }
    for(int kind = PULSAR; kind <= GAMMA; ++kind) {
        const GLuint count = kindCount(static_cast<Kind>(kind));
        // Rows are stored without gaps, so an index into m_objects[kind] is also the row in the
        // catalogue's name table.
        for(GLuint row = 0; row < count; ++row) m_objects[kind].push_back(objectPosition(static_cast<Kind>(kind), row));
    }
}

SkyNames::~SkyNames() = default;

glm::vec3 SkyNames::constellationPoint(GLuint constellation) {
    const float* label = constellation_names[constellation].label;
    return SkySphere::sphVertex3D(label[0], label[1], SkySphere::SPHERE_RADIUS);
}

glm::vec3 SkyNames::objectPosition(Kind kind, GLuint row) {
    const float* position = kind == PULSAR ? pulsar_info[row] : kind == REMNANT ? SNR_info[row] : gamma_info[row];
    return SkySphere::sphVertex3D(position[0], position[1], SkySphere::SPHERE_RADIUS);
}

// Prefers the common name and falls back on the designation. What it returns is the table's own
// text, not a copy.
const char* SkyNames::nearName(const NearObject& object) {
    const char* common = commonName(object.kind, object.row);
    return common != nullptr && *common != '\0' ? common : designation(object.kind, object.row);
}

// Constellations, bright stars, the catalogues' common names, then the designations' characters.
void SkyNames::collectTexts(std::vector<std::string>& texts) {
    // A text's index becomes its label number in the atlas, so `texts` must arrive empty and this
    // order must hold. With 88 constellations and 50 bright stars, the first star's label is 88
    // and the first common name's is 138.
    for(GLuint c = 0; c < Nconstellations; ++c) texts.push_back(constellation_names[c].name);
    m_firstStarLabel = texts.size();
    for(GLuint s : m_brightStars) texts.push_back(star_names[s].name);
    // Designations are drawn character by character, so the atlas needs one label for each
    // distinct character rather than one for each designation.
    bool used[128] = {};
    for(int kind = PULSAR; kind <= GAMMA; ++kind) {
        const GLuint count = kindCount(static_cast<Kind>(kind));
        // Filled afresh with -1, no label, so that a second build keeps no number from the first.
        m_commonLabels[kind].assign(count, -1);
        for(GLuint row = 0; row < count; ++row) {
            const char* common = commonName(static_cast<Kind>(kind), row);
            if(common != nullptr && *common != '\0') {
                m_commonLabels[kind][row] = static_cast<int>(texts.size());
                texts.push_back(common);
            }
            for(const char* c = designation(static_cast<Kind>(kind), row); *c != '\0'; ++c) {
                const unsigned char code = static_cast<unsigned char>(*c);
                // Spaces and control characters get no label; nameWidth() and addNearName() both
                // pass over them without advancing.
                if(code > ' ' && code < 128) used[code] = true;
            }
        }
    }
    m_characterLabels.fill(-1);
    for(int code = 0; code < 128; ++code) {
        if(!used[code]) continue;
        m_characterLabels[code] = static_cast<int>(texts.size());
        texts.push_back(std::string(1, static_cast<char>(code)));
    }
}

// Makes the label atlas for one HUD scale; draw() shows nothing until this has succeeded once. A
// font that cannot be opened leads to a return before any member has changed.
void SkyNames::build(const unsigned char* data, std::size_t size, GLfloat hudScale) {
    // Written as a negation so that NaN is caught along with zero and negative scales; the second
    // test catches infinity. All of them fall back to 1.
    if(!(hudScale > 0.0f) || !std::isfinite(hudScale)) hudScale = 1.0f;
    // The text is rendered at its size in pixels and divided by the scale when placed, which keeps
    // it sharp. A label size of 12 at scale 1.5 is rendered at 18; a tiny scale still gives at
    // least 1.
    const int pointSize = std::max(1, static_cast<int>(std::lround(LABEL_POINT_SIZE * hudScale)));
    MemoryFont font;
    if(data == nullptr || !font.open(data, size, pointSize)) {
        ErrorHandler::record("SkyNames::build() : the names' font could not be opened: no names on the sky",
                             ErrorHandler::WARN);
        return;
    }
    TextRenderer renderer;
    // The renderer is handed the font's own handle, so `font` has to stay open until the renderer
    // is closed.
    renderer.open(font.get(), pointSize);

    std::vector<std::string> texts;
    collectTexts(texts);
    // Each name near the pointer five times (its outline's four shadows, then itself), each
    // character a label of its own.
    const std::size_t capacity =
        Nconstellations + m_brightStars.size() + (OUTLINE_SHADOWS + 1) * POINTER_NAMES * POINTER_NAME_CHARACTERS;
    m_atlas.build(texts, renderer, capacity);
    m_drawn.clear();
    // The reserve is also a limit: names are recorded only while the size is below the capacity,
    // so drawing a frame never reallocates this list.
    m_drawn.reserve(capacity);
    renderer.close();
    // Pixels per HUD unit. Label rectangles are in pixels and every size taken from them is
    // divided by this: 90 pixels at scale 1.5 take 60 units.
    m_scale = hudScale;
    m_atlas.setTexelSize(1.0f / hudScale);
    m_lineHeight = static_cast<GLfloat>(TTF_FontLineSkip(font.get())) / hudScale;
    m_built = true;
    // The objects near the pointer are placed again with the new sizes.
    m_nearFeatures = -1;
}

// Copies the rectangles that names must keep off, so the caller's array is not needed afterwards.
// Those beyond HUD_RECTANGLES are dropped, and a count of zero lifts the restriction.
void SkyNames::setHudRectangles(const Rectangle* rectangles, std::size_t count) {
    m_hudCount = std::min(count, HUD_RECTANGLES);
    std::copy_n(rectangles, m_hudCount, m_hud.begin());
}

// Tests the window and the head-up parts only, not the names already drawn; placePointerNames()
// keeps its own names apart itself.
bool SkyNames::clear(const Rectangle& box, glm::vec2 hudSize) const {
    // Wholly inside the window: a name cut at its edge reads as another.
    if(box.x < 0.0f || box.y < 0.0f || box.x + box.z > hudSize.x || box.y + box.w > hudSize.y) return false;
    for(std::size_t i = 0; i < m_hudCount; ++i) {
        if(overlap(box, m_hud[i])) return false;
    }
    return true;
}

// Adds one whole label if it fits, and returns whether it did. A label that is unknown or empty is
// refused before `box` is written; one refused for lack of room still reports its rectangle.
bool SkyNames::place(std::size_t label, glm::vec2 anchor, glm::vec4 colour, glm::vec2 pivot, glm::vec2 offset,
                     glm::vec2 hudSize, Rectangle* box) {
    if(label >= m_atlas.size()) return false;
    const SkyLabelAtlas::Rectangle& r = m_atlas.rectangle(label);
    if(r.empty()) return false;
    const glm::vec2 size = glm::vec2(static_cast<GLfloat>(r.width), static_cast<GLfloat>(r.height)) / m_scale;
    // The pivot is the fraction of the label that lies on the anchor. With pivot (0.5, 0.5), size
    // (60, 12), anchor (100, 100) and no offset, the corner is (70, 94).
    const glm::vec2 corner = anchor + offset - pivot * size;
    const Rectangle quad(corner.x, corner.y, size.x, size.y);
    if(box != nullptr) *box = quad;
    // The room is tested first, so a name that does not fit takes no place in the atlas.
    if(!clear(quad, hudSize) || !m_atlas.add(label, anchor, colour, pivot, offset)) return false;
    if(m_drawn.size() < m_drawn.capacity()) m_drawn.push_back(quad);
    return true;
}

// Answers for the names of the latest draw(), as m_drawn is emptied and refilled there. Unlike
// overlap(), edges count as covered.
bool SkyNames::covers(glm::vec2 point) const {
    return std::any_of(m_drawn.begin(), m_drawn.end(), [&](const Rectangle& r) {
        return point.x >= r.x && point.x <= r.x + r.z && point.y >= r.y && point.y <= r.y + r.w;
    });
}

// The width in HUD units, needed before anything is added so that placePointerNames() can look for
// a free place. It must choose between common name and designation as addNearName() does, or the
// box would belong to another text.
GLfloat SkyNames::nameWidth(const NearObject& object) const {
    const int common = m_commonLabels[object.kind].empty() ? -1 : m_commonLabels[object.kind][object.row];
    if(common >= 0) return static_cast<GLfloat>(m_atlas.rectangle(static_cast<std::size_t>(common)).width) / m_scale;
    GLfloat width = 0;
    for(const char* c = designation(object.kind, object.row); *c != '\0'; ++c) {
        const int label = m_characterLabels[static_cast<unsigned char>(*c) & 127];
        if(label >= 0)
            width += static_cast<GLfloat>(m_atlas.rectangle(static_cast<std::size_t>(label)).width) / m_scale;
    }
    return width;
}

bool SkyNames::addNearName(const NearObject& object, glm::vec2 corner, glm::vec4 colour) {
    const glm::vec2 lowerLeft(0.0f, 0.0f);
    const int common = m_commonLabels[object.kind].empty() ? -1 : m_commonLabels[object.kind][object.row];
    if(common >= 0) return m_atlas.add(static_cast<std::size_t>(common), corner, colour, lowerLeft);
    // True once any character has gone in. In the loop add() stands to the left of the ||, so it
    // runs for each labelled character; the other way round, the first success would keep the rest
    // from being added.
    bool added = false;
    std::size_t characters = 0;
    // The limit matches the characters that build() allowed for when sizing the atlas. Characters
    // without a label count towards it too.
    for(const char* c = designation(object.kind, object.row); *c != '\0' && characters < POINTER_NAME_CHARACTERS;
        ++c, ++characters) {
        const int label = m_characterLabels[static_cast<unsigned char>(*c) & 127];
        if(label < 0) continue;
        // Side by side, each as wide as the character's own rendering (its advance).
        added = m_atlas.add(static_cast<std::size_t>(label), corner, colour, lowerLeft) || added;
        corner.x += static_cast<GLfloat>(m_atlas.rectangle(static_cast<std::size_t>(label)).width) / m_scale;
    }
    return added;
}

// Fills m_near with the objects closest to the pointer, nearest first. The camera and features are
// noted before the early return, so an empty result also counts as up to date and is not sought
// again each frame.
void SkyNames::findNear(const SceneCamera& camera, glm::vec2 hudSize, int features) {
    m_nearCamera = camera.sky();
    m_nearFeatures = features;
    m_nearCount = 0;
    if(!m_pointerInside || !on(features, POINTER_NAMES_KEY)) return;
    const glm::mat4 eyeFromSky = camera.view() * camera.rotation();
    // The fourth column of the matrix is where the sky's origin lands, that is the sphere's centre
    // as seen from the eye.
    const glm::vec3 centre(eyeFromSky[3]);
    for(int kind = PULSAR; kind <= GAMMA; ++kind) {
        if(!on(features, KIND_KEYS[kind])) continue;
        const std::vector<glm::vec3>& objects = m_objects[kind];
        for(GLuint row = 0; row < objects.size(); ++row) {
            glm::vec2 position;
            if(!SkyLabelAtlas::project(camera.sky(), objects[row], hudSize, position)) continue;
            const glm::vec2 d = position - m_pointer;
            const GLfloat distance = std::sqrt(d.x * d.x + d.y * d.y);
            // Negated so that a distance that is not a number is dropped as well.
            if(!(distance <= POINTER_RADIUS)) continue;
            // The far side's objects show through the sphere: they are not what the pointer is on.
            if(!(visibility(eyeFromSky, centre, objects[row]) > 0.0f)) continue;
            // Kept nearest first; a fixed array, no allocation.
            std::size_t at = m_nearCount;
            while(at > 0 && m_near[at - 1].distance > distance) --at;
            // The list is full and nothing in it is farther away. Equal distances do not move each
            // other, so the object found first stays ahead.
            if(at >= POINTER_NAMES) continue;
            // When the list is full its farthest entry is overwritten. With room for three and
            // distances 2, 4, 6, a new 3 goes in at index 1, the 4 moves to index 2 and the 6 is
            // lost.
            const std::size_t last = std::min(m_nearCount, POINTER_NAMES - 1);
            for(std::size_t i = last; i > at; --i) m_near[i] = m_near[i - 1];
            m_near[at] = NearObject{static_cast<Kind>(kind), row, distance};
            m_nearCount = std::min(m_nearCount + 1, POINTER_NAMES);
        }
    }
}

// Returns whether the named objects have changed, which lets a caller skip drawing when the
// pointer moves without effect. Distances are not compared, but a change in the order of the same
// objects counts.
bool SkyNames::pointAt(glm::vec2 position, bool inside, const SceneCamera& camera, glm::vec2 hudSize, int features) {
    m_pointer = position;
    m_pointerInside = inside;
    // A copy, as findNear() overwrites the array in place.
    const std::array<NearObject, POINTER_NAMES> before = m_near;
    const std::size_t beforeCount = m_nearCount;
    findNear(camera, hudSize, features);
    if(beforeCount != m_nearCount) return true;
    // Entries past the count are left over from earlier searches and must not be compared.
    for(std::size_t i = 0; i < m_nearCount; ++i) {
        if(before[i].kind != m_near[i].kind || before[i].row != m_near[i].row) return true;
    }
    return false;
}

void SkyNames::draw(const SceneCamera& camera, glm::vec2 hudSize, int features) {
    // Both lists are emptied before the early return, so with the names switched off covers() no
    // longer reports those of an earlier frame.
    m_atlas.clear();
    m_drawn.clear();
    const bool constellations = on(features, CONSTELLATION_NAMES_KEY);
    const bool stars = on(features, STAR_NAMES_KEY);
    const bool pointer = on(features, POINTER_NAMES_KEY);
    if(!m_built || (!constellations && !stars && !pointer)) return;

    const glm::mat4& sky = camera.sky();
    const glm::mat4 eyeFromSky = camera.view() * camera.rotation();
    const glm::vec3 centre(eyeFromSky[3]);
    // The near side only, faded towards the limb; a point behind the eye has no place.
    auto anchorOf = [&](const glm::vec3& point, glm::vec2& anchor, GLfloat& alpha) {
        alpha = visibility(eyeFromSky, centre, point);
        // The alpha is tested first: a point on the hidden side is never projected, and its anchor
        // must not be used.
        return alpha > 0.0f && SkyLabelAtlas::project(sky, point, hudSize, anchor);
    };
    glm::vec2 anchor;
    GLfloat alpha = 0;
    if(constellations) {
        const glm::vec3 colour = layerColour(CONSTELLATION_NAMES_KEY);
        for(std::size_t c = 0; c < m_constellationPoints.size(); ++c) {
            if(!anchorOf(m_constellationPoints[c], anchor, alpha)) continue;
            // The result is ignored on purpose: a name without room is left out of this frame and
            // tried again in the next.
            place(constellationLabel(static_cast<GLuint>(c)), anchor, glm::vec4(colour, NAME_ALPHA * alpha),
                  SkyLabelAtlas::CENTRED, glm::vec2(0.0f), hudSize);
        }
    }
    if(stars) {
        const glm::vec3 colour = layerColour(STAR_NAMES_KEY);
        for(std::size_t s = 0; s < m_starPoints.size(); ++s) {
            if(!anchorOf(m_starPoints[s], anchor, alpha)) continue;
            place(starLabel(s), anchor, glm::vec4(colour, NAME_ALPHA * alpha), SkyLabelAtlas::RIGHT_OF,
                  glm::vec2(STAR_NAME_OFFSET, 0.0f), hudSize);
        }
    }
    if(pointer) placePointerNames(camera, hudSize, features);
    // Comes after all the names have been added, since the atlas draws what it has gathered since
    // clear().
    m_atlas.draw();
}

void SkyNames::placePointerNames(const SceneCamera& camera, glm::vec2 hudSize, int features) {
    const glm::mat4& sky = camera.sky();
    glm::vec2 anchor;
    // The view moved under a resting pointer: other objects may be under it now.
    if(m_nearFeatures != features || m_nearCamera != sky) findNear(camera, hudSize, features);
    Rectangle placed[POINTER_NAMES];
    std::size_t placedCount = 0;
    for(std::size_t i = 0; i < m_nearCount; ++i) {
        const NearObject& object = m_near[i];
        // m_near keeps only the kind, row and distance, so the place in the window is worked out
        // again for the current view.
        if(!SkyLabelAtlas::project(sky, m_objects[object.kind][object.row], hudSize, anchor)) continue;
        // Starts to the right of the object and is centred on it in height: an anchor at y 100
        // with a line height of 16 gives a box from 92 to 108.
        Rectangle box(anchor.x + POINTER_NAME_OFFSET, anchor.y - 0.5f * m_lineHeight, nameWidth(object), m_lineHeight);
        // Below the names placed before where it would cross one, until it crosses none: each
        // stays readable. Every move is downwards, so this ends.
        bool moved = true;
        while(moved) {
            moved = false;
            for(std::size_t k = 0; k < placedCount; ++k) {
                if(!overlap(box, placed[k])) continue;
                // Puts the box directly under the one it crosses: against a name at 92 with line
                // height 16 it goes to 76. That may bring it onto a name this pass has already
                // tested, hence another pass after any move.
                box.y = placed[k].y - m_lineHeight;
                moved = true;
            }
        }
        // A name pushed out of the window or onto a head-up part is dropped and not entered in
        // `placed`, so its room stays free for the names after it.
        if(!clear(box, hudSize)) continue;
        // A dark outline round each (four shadows a pixel away), so that it reads over the
        // crowded plane of the Galaxy.
        const glm::vec2 corner(box.x, box.y);
        const glm::vec2 shifts[OUTLINE_SHADOWS] = {glm::vec2(1, -1), glm::vec2(-1, -1), glm::vec2(1, 1),
                                                   glm::vec2(-1, 1)};
        // The shadows are added ahead of the coloured name, so that it follows them in the atlas.
        // Dividing by the scale makes each shift one pixel, which is half a HUD unit at scale 2.
        for(const glm::vec2 shift : shifts)
            addNearName(object, corner + shift / m_scale, glm::vec4(0.0f, 0.0f, 0.0f, SHADOW_ALPHA));
        // Only a name of which something was added blocks the later ones and counts for covers().
        if(addNearName(object, corner, glm::vec4(layerColour(KIND_KEYS[object.kind]), 1.0f))) {
            placed[placedCount++] = box;
            if(m_drawn.size() < m_drawn.capacity()) m_drawn.push_back(box);
        }
    }
}
