// The head-up display's layout: every head-up element's place in head-up units (window pixels
// over the head-up scale, so that the display is the same share of a window 768 pixels high and
// of a taller one), made from the window's size and the display's scale and made again at every
// resize or DPI change. The elements read it; none places itself in window pixels. No GL call.
#pragma once

#include <GL/glew.h>

#include <cmath>

class HudLayout {
public:
    // A rectangle in head-up units: its lower left corner and its size.
    struct Box {
        GLfloat x = 0, y = 0, width = 0, height = 0;
        GLfloat right() const { return x + width; }
        GLfloat top() const { return y + height; }
    };

    // Distance of the head-up elements from the window's edges.
    static constexpr GLfloat MARGIN = 10.0f;
    // The layout is made for this window height and drawn bigger in a taller one; it needs at
    // least this width (its logos and columns side by side).
    static constexpr GLfloat REFERENCE_HEIGHT = 768.0f;
    static constexpr GLfloat MIN_WIDTH = 640.0f;
    // The project's logo at the upper left, drawn at its image's size.
    static constexpr GLfloat LOGO_WIDTH = 178.0f;
    static constexpr GLfloat LOGO_HEIGHT = 115.0f;
    // The scale in a window of that size on a display of `displayScale` (its DPI over 96): the
    // window's height over the reference height, never below 1 unless the head-up parts would not
    // fit the window's width, times the display's scale.
    static GLfloat scaleFor(int width, int height, GLfloat displayScale);

    // The layout of no window (every size 0).
    HudLayout() = default;
    HudLayout(int width, int height, GLfloat displayScale);

    // Window pixels per head-up unit.
    GLfloat scale() const { return m_scale; }
    GLfloat displayScale() const { return m_displayScale; }
    // The window in head-up units and in pixels.
    GLfloat width() const { return m_width; }
    GLfloat height() const { return m_height; }
    int windowWidth() const { return m_windowWidth; }
    int windowHeight() const { return m_windowHeight; }
    // The right and top margins' lines.
    GLfloat right() const { return m_width - MARGIN; }
    GLfloat top() const { return m_height - MARGIN; }
    // The project's logo, its top left corner at the margins.
    Box logo() const { return {MARGIN, top() - LOGO_HEIGHT, LOGO_WIDTH, LOGO_HEIGHT}; }
    // The volunteer's lines: right-aligned at the right margin from the top margin down, in the
    // column from the logo's right and a margin to the right margin.
    GLfloat userLinesColumn() const { return right() - logo().right() - MARGIN; }
    // A box of that size in the middle of the window, no larger than what lies inside the
    // margins, on whole pixels.
    Box centred(GLfloat width, GLfloat height) const;
    // A position `units` from the window's left or bottom edge moved to the nearest window pixel's
    // edge (so that a texture of a texel per pixel drawn there meets the pixels), and in pixels.
    GLfloat snap(GLfloat units) const { return static_cast<GLfloat>(pixels(units)) / m_scale; }
    int pixels(GLfloat units) const { return static_cast<int>(std::lround(units * m_scale)); }

    bool operator==(const HudLayout& other) const;
    bool operator!=(const HudLayout& other) const { return !(*this == other); }

private:
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    GLfloat m_displayScale = 1.0f;
    GLfloat m_scale = 1.0f;
    GLfloat m_width = 0;
    GLfloat m_height = 0;
};
