// The sky scene of the gravitational-wave search: the base scene with the OpenCL logo at the
// lower left, and the search-information panel at the lower right (sky position, progress, CPU
// time, or the state of the science application, under a clock) kept up to date from the
// science application's status. Every GL operation needs the scene's GL context current.
#pragma once

#include "Caelora.h"
#include "HUDTextPanel.h"
#include "OrvantaGravityAdapter.h"
#include "SearchPanel.h"

#include <GL/glew.h>
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>

class Resource;
class TexturedHUDParallelogram;

class CaeloraGravity : public Caelora {
public:
    static constexpr GLuint TTF_FONT_LOAD_LOGO1_POINT_SIZE = 24;
    static constexpr GLuint TTF_FONT_LOAD_LOGO2_POINT_SIZE = 13;
    static constexpr GLsizei LOGO_OCL_WIDTH = 330;
    static constexpr GLsizei LOGO_OCL_HEIGHT = 150;
    static constexpr GLuint LOGO_OCL_BYTES = 198000;
    // The logo quad: 10 pixels from the left and bottom edges, the image scaled by two thirds.
    static constexpr GLfloat LOGO_OCL_POSITION_X = 10.0f;
    static constexpr GLfloat LOGO_OCL_POSITION_Y = 10.0f;
    static constexpr GLfloat LOGO_OCL_QUAD_WIDTH = 220.0f;
    static constexpr GLfloat LOGO_OCL_QUAD_HEIGHT = 100.0f;
    // The panel's column 160 units wide: room for "Right ascension 23h 59m 59s" and the margin.
    static constexpr GLfloat SEARCH_INFO_RIGHT_COLUMN_OFFSET = 160.0f;
    static constexpr GLfloat SEARCH_INFO_CLOCK_OFFSET = 98.0f;
    // The panel at the lower right: the rows of its table (CaeloraGravity.cpp), the state line, and
    // the clock one line above the rows; wide enough for the state line at the margin, as tall as
    // the clock's top.
    static constexpr int PANEL_WIDTH = 256;
    static constexpr GLfloat CLOCK_HEADROOM = 26.0f;
    // Where the panel's lines stand (what the whole-program tests look for too).
    static SearchPanel::Layout panelLayout();

    // No GL call: the context need not exist yet.
    CaeloraGravity();
    ~CaeloraGravity() override;
    CaeloraGravity(const CaeloraGravity&) = delete;
    CaeloraGravity& operator=(const CaeloraGravity&) = delete;

    void initialize(int width, int height, const Resource* font) override;
    void resize(int width, int height) override;
    // The base frame, then the panel (SEARCHINFO) and the OpenCL logo (LOGO) over everything.
    void render(double timeOfDay) override;
    // Re-reads the BOINC data and the search status and rebuilds the search-information lines.
    void refreshBOINCInformation() override;

    const SearchPanel& panel() const { return m_panel; }
    SearchPanel& panel() { return m_panel; }
    GLfloat panelColumn() const { return m_panel.column(m_layout.width()); }
    // The clock's text, and the OpenCL logo (null before the scene is initialised).
    const std::string& clock() const { return m_CurrentTime; }
    const TexturedHUDParallelogram* openCLLogo() const { return m_logo.get(); }
    // Where the clock's line starts in the layout, in head-up units.
    GLfloat clockColumn() const { return m_layout.width() - SEARCH_INFO_CLOCK_OFFSET; }

protected:
    // Builds the OpenCL logo quad, replacing the one built before.
    void renderLogo() override;
    // Draws the panel: the clock, then the rows or the one state line.
    void renderSearchInformation() override;
    // The scene's head-up parts, the panel (SEARCHINFO) and the OpenCL logo (LOGO).
    std::size_t hudRectangles(SkyNames::Rectangle* out, std::size_t room) const override;
    // Renders the texts that changed into the panel's lines; no GL call.
    void updatePanelTexts();
    // The help's and the panel's texts at `scale`.
    void rescalePanels(GLfloat scale) override;

    std::unique_ptr<TexturedHUDParallelogram> m_logo;
    OrvantaGravityAdapter m_OrvantaAdapter;
    std::string m_CurrentTime;
    SearchPanel m_panel;

private:
    // The clock's line: the first of the scene's own after the rows and the state line.
    std::size_t clockLine() const { return m_panel.stateLine() + 1; }
};
