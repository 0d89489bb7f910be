// The sky scene of the radio pulsar search: the base scene with the search-information lines
// (sky position, dispersion measure, orbital template, progress, CPU time, or the state of the
// science application) at the lower right, kept up to date from the science application's
// status, and a chart of the current template's 40-bin power spectrum at the upper right.
// Every GL operation needs the scene's GL context current.
#pragma once

#include "BOINCClientAdapter.h"
#include "Caelora.h"
#include "HUDTextPanel.h"
#include "OrvantaRadioAdapter.h"
#include "SearchPanel.h"

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

class Resource;

class CaeloraRadio : public Caelora {
public:
    // No GL call: the context need not exist yet.
    CaeloraRadio();
    ~CaeloraRadio() override;
    CaeloraRadio(const CaeloraRadio&) = delete;
    CaeloraRadio& operator=(const CaeloraRadio&) = delete;

    void initialize(int width, int height, const Resource* font) override;
    void resize(int width, int height) override;
    // The base frame, then the search information (SEARCHINFO) over it.
    void render(double timeOfDay) override;
    // Re-reads the BOINC data and the search status and rebuilds the search-information lines.
    void refreshBOINCInformation() override;

    // The lines at the lower right: the rows of the scene's table (CaeloraRadio.cpp), then the
    // state line; wide enough for the state line at the margin, as tall as the first line's top.
    static constexpr int PANEL_WIDTH = 256;
    static constexpr GLfloat PANEL_HEADROOM = 13.0f;
    // The right-hand column 160 pixels wide: room for "Right ascension 23h 59m 59s" (145 pixels)
    // and the margin.
    static constexpr GLfloat PANEL_COLUMN = 160.0f;
    // Where the panel's lines stand (what the whole-program tests look for too).
    static SearchPanel::Layout panelLayout();
    const SearchPanel& panel() const { return m_panel; }
    SearchPanel& panel() { return m_panel; }
    GLfloat panelColumn() const { return m_panel.column(m_layout.width()); }
    // The chart: its origin and its label's baseline start in head-up units, the bins it shows
    // (the decoder's, read in place; null before the first status) and the decoder itself.
    glm::vec2 chartOrigin() const { return {m_PowerSpectrumXPos, m_PowerSpectrumYPos}; }
    glm::vec2 chartLabel() const { return {m_PowerSpectrumLabelXPos, m_PowerSpectrumLabelYPos}; }
    const std::vector<unsigned char>* chartBins() const { return m_PowerSpectrumFreqBins; }
    const OrvantaRadioAdapter& decoder() const { return m_OrvantaAdapter; }
    BOINCClientAdapter::GraphicsQualitySetting qualitySetting() const { return m_QualitySetting; }
    // The names of drawings that nothing makes yet (0), kept as the scene's state.
    GLuint chartLists() const { return m_PowerSpectrumCoordSystemList + m_PowerSpectrumBinList; }
    GLuint extraObservatory() const { return m_areciboObservatory; }

protected:
    void renderLogo() override;
    // Draws the lines (or the state line) and the chart; uploads a chart that changed.
    void renderSearchInformation() override;
    // The scene's head-up parts, the panel (SEARCHINFO) and the chart (SEARCHINFO).
    std::size_t hudRectangles(SkyNames::Rectangle* out, std::size_t room) const override;
    void renderAdditionalObservatories() override;

    // The chart's two axes as rectangles from the origin; no GL call.
    void generatePowerSpectrumCoordSystem(int originX, int originY);
    // Follows the adapter's current 40 bins: one bar per bin above the horizontal axis; no GL call.
    void generatePowerSpectrumBins(int originX, int originY);
    // Renders the texts that changed into the lines; no GL call.
    void updatePanelTexts();
    // The help's, the panel's and the chart label's texts at `scale`.
    void rescalePanels(GLfloat scale) override;

    GLuint m_PowerSpectrumCoordSystemList = 0;
    GLuint m_PowerSpectrumBinList = 0;
    const std::vector<unsigned char>* m_PowerSpectrumFreqBins = nullptr;
    // The chart: the axes' offset of 4 plus 40 bars at a pitch of 5, and 100 pixels tall, of
    // which 98 above the baseline carry the 255 bin units.
    GLfloat m_PowerSpectrumWidth = 204.0f;
    GLfloat m_PowerSpectrumHeight = 100.0f;
    // Its right end 10 pixels from the window's right edge, in line with the user texts, and
    // its top 170 pixels below the window's top edge, clear of the four user texts.
    GLfloat m_PowerSpectrumOriginWidthOffset = 214.0f;
    GLfloat m_PowerSpectrumOriginHeightOffset = 270.0f;
    GLfloat m_PowerSpectrumXPos = 0;
    GLfloat m_PowerSpectrumYPos = 0;
    // Axes 2 pixels wide, thin but clear of the bars at the axes' offset; bars 3 pixels wide
    // with 2 between them, so that 40 fit a compact chart and stay distinct.
    GLfloat m_PowerSpectrumAxesWidth = 2.0f;
    GLfloat m_PowerSpectrumBinWidth = 3.0f;
    GLfloat m_PowerSpectrumBinDistance = 2.0f;
    GLfloat m_PowerSpectrumLabelXPos = 0;
    GLfloat m_PowerSpectrumLabelYPos = 0;
    // The label starts under the first bar, at the axes' offset, its baseline 18 pixels under
    // the chart's horizontal axis: one text line and a gap.
    GLfloat m_PowerSpectrumLabelXOffset = 4.0f;
    GLfloat m_PowerSpectrumLabelYOffset = 18.0f;
    BOINCClientAdapter::GraphicsQualitySetting m_QualitySetting = BOINCClientAdapter::LowGraphicsQualitySetting;
    OrvantaRadioAdapter m_OrvantaAdapter;
    // Stays 0: the place of an extra observatory's drawing that nothing makes yet; kept, not dead code.
    GLuint m_areciboObservatory = 0;

    // The chart as one drawing, two triangles per rectangle (the two axes, then the 40 bars),
    // each vertex a position and a colour; kept for the uploads that follow the status.
    std::unique_ptr<RenderTask> m_PowerSpectrum;
    std::vector<GLfloat> m_PowerSpectrumVertices;
    bool m_PowerSpectrumChanged = false;
    SearchPanel m_panel;
    // The chart's backing: a dark, slightly transparent panel under the axes, bars and label,
    // reaching CHART_PANEL_MARGIN beyond them, so that no sky line runs through the chart.
    static constexpr GLfloat CHART_PANEL_MARGIN = 8.0f;
    std::unique_ptr<TexturedHUDParallelogram> m_PowerSpectrumPanel;
    // Places the chart's panel around the chart and its label; no GL call.
    void placePowerSpectrumPanel();
    static constexpr int LABEL_WIDTH = 128;
    static constexpr int LABEL_HEIGHT = 20;
    // How far the label's panel reaches below its baseline (the descenders).
    static constexpr GLfloat LABEL_DESCENT = 5.0f;
    HUDTextPanel m_PowerSpectrumLabel{LABEL_WIDTH, LABEL_HEIGHT, 1, m_sceneCamera.orthographicMatrix()};
};
