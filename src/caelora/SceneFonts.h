// The scene's fonts over the one font resource: the text font (the panels, the help), the header
// font (the clock), the volunteer's lines' font, the gravity scene's logo fonts, and the text and
// header fonts again at the panels' text scale. Each font reads the resource's bytes, which stay
// the caller's; closed before the scene is initialised. No GL call.
#pragma once

#include "MemoryFont.h"
#include "Resource.h"

#include <GL/glew.h>
#include <SDL_ttf.h>

class SceneFonts {
public:
    // The base fonts' sizes in points (the volunteer's lines' is the scene's own).
    static constexpr GLuint HEADER_POINT_SIZE = 13, TEXT_POINT_SIZE = 11;

    // The resource every font opens; null where the scene has none (then no font opens).
    void setResource(const Resource* resource) { m_resource = resource; }
    const Resource* resource() const { return m_resource; }

    // Opens the resource into `font` at that size unless it is open already; a failure ends the
    // process with a line of `logSource`'s initialisation.
    void open(MemoryFont& font, GLuint pointSize, const char* failure, const char* logSource);
    // Opens the text and header fonts at `scale` (closed at 1; on failure the base fonts, magnified,
    // with a warning). Does nothing and returns false before the base fonts are open or when the
    // scale is the one they have; true when the panels must render their texts again.
    bool setTextScale(GLfloat scale);
    // The scale the panels' texts are rendered at: the text scale where its fonts opened, else 1.
    GLfloat panelScale() const { return m_textScaled ? m_textScale : 1.0f; }

    MemoryFont& text() { return m_text; }
    MemoryFont& header() { return m_header; }
    MemoryFont& lines() { return m_lines; }
    MemoryFont& logo(int which) { return which == 1 ? m_logo1 : m_logo2; }
    // The text and header fonts at the panels' text scale: the base fonts at 1.
    TTF_Font* hudText() const { return m_textScaled ? m_textScaled.get() : m_text.get(); }
    TTF_Font* hudHeader() const { return m_headerScaled ? m_headerScaled.get() : m_header.get(); }

private:
    const Resource* m_resource = nullptr;
    MemoryFont m_logo1;
    MemoryFont m_logo2;
    MemoryFont m_header;
    MemoryFont m_text;
    MemoryFont m_lines;
    MemoryFont m_headerScaled;
    MemoryFont m_textScaled;
    // The panels' texts' scale; 0 until the fonts are open.
    GLfloat m_textScale = 0.0f;
};
