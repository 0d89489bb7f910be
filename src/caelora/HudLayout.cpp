// The head-up display's layout; see HudLayout.h.
#include "HudLayout.h"

#include <algorithm>

// Turns the window's size and the display's scale into the head-up scale, from which the
// constructor derives the size in units and centred() its boxes on whole pixels. 1920 x 1080 at
// display scale 1 gives 1080 / 768, about 1.41.
GLfloat HudLayout::scaleFor(int width, int height, GLfloat displayScale) {
    GLfloat scale = std::max(1.0f, static_cast<GLfloat>(height) / REFERENCE_HEIGHT) * std::max(1.0f, displayScale);
    // Too narrow for the head-up parts at that scale: as large as they fit, down to half.
    const GLfloat fitting = static_cast<GLfloat>(width) / MIN_WIDTH;
    // 500 pixels of width give 0.78, 200 give 0.5. The result is never 0, so the constructor can
    // divide by it.
    if(scale > fitting) scale = std::max(0.5f, fitting);
    return scale;
}

HudLayout::HudLayout(int width, int height, GLfloat displayScale)
    : m_windowWidth(std::max(0, width)), m_windowHeight(std::max(0, height)), m_displayScale(displayScale),
      m_scale(scaleFor(m_windowWidth, m_windowHeight, displayScale)),
      m_width(static_cast<GLfloat>(m_windowWidth) / m_scale), m_height(static_cast<GLfloat>(m_windowHeight) / m_scale) {
}

HudLayout::Box HudLayout::centred(GLfloat width, GLfloat height) const {
    Box box;
    // A window narrower than both margins gives an empty box, not a negative one.
    box.width = std::max(0.0f, std::min(width, m_width - 2.0f * MARGIN));
    box.height = std::max(0.0f, std::min(height, m_height - 2.0f * MARGIN));
    box.x = snap(std::floor((m_width - box.width) / 2.0f));
    box.y = snap(std::floor((m_height - box.height) / 2.0f));
    return box;
}

// The display scale counts only through the scale it leads to.
bool HudLayout::operator==(const HudLayout& other) const {
    return m_windowWidth == other.m_windowWidth && m_windowHeight == other.m_windowHeight && m_scale == other.m_scale;
}
