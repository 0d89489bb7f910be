// The radio pulsar search scene; see CaeloraRadio.h.
#include "CaeloraRadio.h"

#include "RenderTask.h"
#include "TexturedHUDParallelogram.h"

#include <algorithm>
#include <iterator>

namespace {

using Decoder = OrvantaRadioAdapter;
using Panel = SearchPanel;
namespace field = orvstatus::radio;
// A DM beyond any pulsar's, orbits beyond any template's: such a status is not believed.
const double DISPERSION_LIMIT = 1e6;
const double ORBIT_LIMIT = 1e9;
const double ANGLE_LIMIT = SearchStatus::SKY_ANGLE_LIMIT;
const double DECLINATION_LIMIT = SearchStatus::DECLINATION_LIMIT;

// The panel's rows, top to bottom: a label, how the value is written, the range a believable
// value lies in, when the line is written again; and the status field behind it.
const Panel::Field<Decoder> ROWS[] = {
    {{"Right ascension ", Panel::RIGHT_ASCENSION, 1.0, 0, "", -ANGLE_LIMIT, ANGLE_LIMIT, Panel::ON_CHANGE},
     field::SKYPOS_RAC},
    {{"Declination ", Panel::DECLINATION, 1.0, 0, "", -DECLINATION_LIMIT, DECLINATION_LIMIT, Panel::ON_CHANGE},
     field::SKYPOS_DEC},
    {{"DM: ", Panel::FIXED, 1.0, 2, " pc/cm3", 0.0, DISPERSION_LIMIT, Panel::ON_CHANGE}, field::DISPERSION},
    {{"Orb. Radius: ", Panel::FIXED, 1.0, 3, " ls", 0.0, ORBIT_LIMIT, Panel::EVERY_STATUS}, field::ORB_RADIUS},
    {{"Orb. Period: ", Panel::FIXED, 1.0, 0, " s", 0.0, ORBIT_LIMIT, Panel::EVERY_STATUS}, field::ORB_PERIOD},
    {{"Orb. Phase: ", Panel::FIXED, 1.0, 2, " rad", -ORBIT_LIMIT, ORBIT_LIMIT, Panel::EVERY_STATUS}, field::ORB_PHASE},
    {{"WU Completed: ", Panel::FIXED, 100.0, 2, " %", 0.0, SearchStatus::FRACTION_LIMIT, Panel::EVERY_STATUS},
     field::FRACTION_DONE},
    {{"WU CPU Time: ", Panel::CPU_TIME, 1.0, 0, "", 0.0, SearchStatus::CPU_SECONDS_LIMIT, Panel::EVERY_STATUS},
     field::CPU_TIME},
};
// The sky position's rows.
const std::size_t ASCENSION_ROW = 0;
const std::size_t DECLINATION_ROW = 1;
// The task's progress, which the marker's card shows as well.
const std::size_t COMPLETED_ROW = 6;

const std::size_t VERTICES_PER_RECTANGLE = 6;
const std::size_t FLOATS_PER_VERTEX = Caelora::COORDS_PER_VERTEX_COLOR;
const std::size_t AXES_RECTANGLES = 2;
// Bin values run from 0 to 255.
const GLfloat BIN_FULL_SCALE = 255.0f;
const char* const POWER_SPECTRUM_LABEL = "Power Spectrum";
const glm::vec3 AXES_COLOR(0.8f, 0.8f, 0.8f);
const glm::vec3 BAR_COLOR(1.0f, 0.7f, 0.1f);
// Writes the two triangles of the rectangle from (x0, y0) to (x1, y1) in the head-up plane.
void putRectangle(GLfloat* out, GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1, const glm::vec3& color) {
    const GLfloat corners[VERTICES_PER_RECTANGLE][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for(const GLfloat* corner : corners) {
        const GLfloat vertex[FLOATS_PER_VERTEX] = {corner[0], corner[1], 0.0f, color.r, color.g, color.b};
        std::copy(vertex, vertex + FLOATS_PER_VERTEX, out);
        out += FLOATS_PER_VERTEX;
    }
}

} // namespace

SearchPanel::Layout CaeloraRadio::panelLayout() {
    return {std::size(ROWS), 0, PANEL_COLUMN, PANEL_WIDTH, PANEL_HEADROOM};
}

CaeloraRadio::CaeloraRadio()
    : Caelora(OrvantaRadioAdapter::SharedMemoryIdentifier), m_OrvantaAdapter(&m_BoincAdapter),
      m_PowerSpectrumVertices((AXES_RECTANGLES + OrvantaRadioAdapter::POWER_SPECTRUM_BINS) * VERTICES_PER_RECTANGLE *
                              FLOATS_PER_VERTEX),
      m_panel(ROWS, std::size(ROWS), panelLayout(), m_sceneCamera.orthographicMatrix()) {}

CaeloraRadio::~CaeloraRadio() = default;

void CaeloraRadio::initialize(int width, int height, const Resource* font) {
    Caelora::initialize(width, height, font);
    m_QualitySetting = m_BoincAdapter.graphicsQualitySetting();
    generatePowerSpectrumCoordSystem(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));

    // The chart changes with the status: it is uploaded again, so it lives in a dynamic buffer.
    const GLuint vertices = static_cast<GLuint>(m_PowerSpectrumVertices.size() / FLOATS_PER_VERTEX);
    const RenderTask::vertex_buffer_group data = {m_PowerSpectrumVertices.data(),
                                                  static_cast<GLuint>(m_PowerSpectrumVertices.size() * sizeof(GLfloat)),
                                                  vertices, GL_DYNAMIC_DRAW, VertexBuffer::BY_VERTEX};
    m_PowerSpectrum =
        std::make_unique<RenderTask>(m_skyLayers.shaderPair("initialize", "VertexShader_Geode_Axes"), data);
    SkyLayers::acquire(*m_PowerSpectrum, {{0, "position", 3, GL_FLOAT, GL_FALSE}, {1, "color", 3, GL_FLOAT, GL_FALSE}},
                       m_sceneCamera.orthographicMatrix());
    m_PowerSpectrumChanged = false;
    m_PowerSpectrumPanel =
        std::make_unique<TexturedHUDParallelogram>(glm::vec2(0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, 1.0f),
                                                   darkPanelTexture(), m_sceneCamera.orthographicMatrix());
    placePowerSpectrumPanel();
    m_PowerSpectrumLabel.setLine(0, POWER_SPECTRUM_LABEL, hudTextFont());
    updatePanelTexts();
}

void CaeloraRadio::rescalePanels(GLfloat scale) {
    Caelora::rescalePanels(scale);
    m_panel.lines().setScale(scale);
    m_PowerSpectrumLabel.setScale(scale);
    m_PowerSpectrumLabel.setLine(0, POWER_SPECTRUM_LABEL, hudTextFont());
    updatePanelTexts();
}

void CaeloraRadio::resize(int width, int height) {
    Caelora::resize(width, height);

    // In head-up units: the chart and the column grow with the window's height.
    m_PowerSpectrumXPos = m_layout.width() - m_PowerSpectrumOriginWidthOffset;
    m_PowerSpectrumYPos = m_layout.height() - m_PowerSpectrumOriginHeightOffset;
    m_PowerSpectrumLabelXPos = m_PowerSpectrumXPos + m_PowerSpectrumLabelXOffset;
    m_PowerSpectrumLabelYPos = m_PowerSpectrumYPos - m_PowerSpectrumLabelYOffset;

    generatePowerSpectrumCoordSystem(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));
    generatePowerSpectrumBins(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));
    placePowerSpectrumPanel();
}

void CaeloraRadio::placePowerSpectrumPanel() {
    if(m_PowerSpectrumPanel == nullptr) return;
    // From the label's descenders to the chart's top, from the vertical axis to the last bar.
    const GLfloat left = m_PowerSpectrumXPos - CHART_PANEL_MARGIN;
    const GLfloat bottom = m_PowerSpectrumLabelYPos - LABEL_DESCENT - CHART_PANEL_MARGIN;
    const GLfloat width = m_PowerSpectrumWidth + 2.0f * CHART_PANEL_MARGIN;
    const GLfloat height = m_PowerSpectrumYPos + m_PowerSpectrumHeight + CHART_PANEL_MARGIN - bottom;
    m_PowerSpectrumPanel->reshape(glm::vec2(left, bottom), glm::vec2(width, 0.0f), glm::vec2(0.0f, height));
}

void CaeloraRadio::render(double timeOfDay) {
    Caelora::render(timeOfDay);
    if(isFeature(SEARCHINFO)) renderSearchInformation();
    drawCard(timeOfDay);
    m_help.draw(timeOfDay);
}

// An empty override: this scene builds no logo, and its render() has no branch for one.
void CaeloraRadio::renderLogo() {}

void CaeloraRadio::renderSearchInformation() {
    const bool current = m_status.state() == STATUS_CURRENT;
    if(m_PowerSpectrumPanel) m_PowerSpectrumPanel->utilise();
    if(m_PowerSpectrum) {
        if(m_PowerSpectrumChanged) m_PowerSpectrum->reloadVertices();
        m_PowerSpectrumChanged = false;
        // The bars are as old as the numbers: without a current status only the axes stay.
        const std::size_t rectangles =
            current ? m_PowerSpectrumVertices.size() / FLOATS_PER_VERTEX / VERTICES_PER_RECTANGLE : AXES_RECTANGLES;
        m_PowerSpectrum->render(GL_TRIANGLES, static_cast<GLsizei>(rectangles * VERTICES_PER_RECTANGLE));
    }
    // The label's panel reaches below its baseline for the descenders.
    m_PowerSpectrumLabel.place(m_PowerSpectrumLabelXPos, m_PowerSpectrumLabelYPos - LABEL_DESCENT);
    m_PowerSpectrumLabel.placeLine(0, m_PowerSpectrumLabelXPos, m_PowerSpectrumLabelYPos);
    m_PowerSpectrumLabel.draw();

    m_panel.draw(m_layout.width(), current);
}

void CaeloraRadio::renderAdditionalObservatories() {}

void CaeloraRadio::generatePowerSpectrumCoordSystem(int originX, int originY) {
    const GLfloat x = static_cast<GLfloat>(originX);
    const GLfloat y = static_cast<GLfloat>(originY);
    GLfloat* axes = m_PowerSpectrumVertices.data();
    putRectangle(axes, x, y, x + m_PowerSpectrumAxesWidth, y + m_PowerSpectrumHeight, AXES_COLOR);
    // The horizontal axis takes the second rectangle's place, directly before the first bar.
    putRectangle(axes + VERTICES_PER_RECTANGLE * FLOATS_PER_VERTEX, x, y, x + m_PowerSpectrumWidth,
                 y + m_PowerSpectrumAxesWidth, AXES_COLOR);
    m_PowerSpectrumChanged = true;
}

void CaeloraRadio::generatePowerSpectrumBins(int originX, int originY) {
    // The adapter keeps ownership of the bins; the pointer is fetched anew on each call, and the
    // loop needs at least 40 entries behind it.
    m_PowerSpectrumFreqBins = m_OrvantaAdapter.wuTemplatePowerSpectrum();
    // The first bar stands where the label starts, each on the horizontal axis; the height
    // above the axis carries the full scale.
    const GLfloat baseline = static_cast<GLfloat>(originY) + m_PowerSpectrumAxesWidth;
    // (100 - 2) / 255 is about 0.384 pixels a unit: a bin of 255 rises 98 pixels to the chart's
    // top, a bin of 0 gives a bar without height.
    const GLfloat scale = (m_PowerSpectrumHeight - m_PowerSpectrumAxesWidth) / BIN_FULL_SCALE;
    const GLfloat pitch = m_PowerSpectrumBinWidth + m_PowerSpectrumBinDistance;
    const GLfloat first = static_cast<GLfloat>(originX) + m_PowerSpectrumLabelXOffset;
    GLfloat* bars = m_PowerSpectrumVertices.data() + AXES_RECTANGLES * VERTICES_PER_RECTANGLE * FLOATS_PER_VERTEX;
    for(std::size_t bin = 0; bin < OrvantaRadioAdapter::POWER_SPECTRUM_BINS; ++bin) {
        // With a pitch of 5, bin 0 starts 4 pixels right of the origin and bin 39 at 199, ending
        // at 202 within the chart's 204.
        const GLfloat x0 = first + pitch * static_cast<GLfloat>(bin);
        const GLfloat top = baseline + scale * static_cast<GLfloat>((*m_PowerSpectrumFreqBins)[bin]);
        // The three values compared below settle the whole bar, as its width and colour are fixed.
        // Exact float comparison holds because equal inputs go through the same arithmetic; if no
        // bar differs, the flag stays as it was and no upload is caused.
        GLfloat* bar = bars + bin * VERTICES_PER_RECTANGLE * FLOATS_PER_VERTEX;
        // Corner 0 is the lower left, corner 2 the upper right.
        if(bar[0] == x0 && bar[1] == baseline && bar[2 * FLOATS_PER_VERTEX + 1] == top) continue;
        putRectangle(bar, x0, baseline, x0 + m_PowerSpectrumBinWidth, top, BAR_COLOR);
        m_PowerSpectrumChanged = true;
    }
}

void CaeloraRadio::updatePanelTexts() {
    m_panel.setLines(hudTextFont(), m_layout.width(), m_status.line());
    requestFrameOnPanelChange(m_panel.lines());
}

void CaeloraRadio::refreshBOINCInformation() {
    refreshLocalBOINCInformation();
    // The refresh above has read the init data and the segment: decode, do not read again.
    const bool decoded = m_OrvantaAdapter.decode();
    m_panel.read(ROWS, m_OrvantaAdapter);
    if(!noteStatus("CaeloraRadio", decoded, m_panel.plausible())) {
        updatePanelTexts();
        return;
    }
    updateSearchPosition(m_panel.value(ASCENSION_ROW), m_panel.value(DECLINATION_ROW));
    updateSearchProgress(m_panel.value(COMPLETED_ROW));
    // The earlier episodes' time comes from the init data, checked here as well.
    m_panel.update(m_BoincAdapter.wuCPUTimeSpent(), m_HUDText);

    generatePowerSpectrumBins(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));
    if(m_PowerSpectrumChanged && isFeature(SEARCHINFO)) requestFrame();
    updatePanelTexts();
}

std::size_t CaeloraRadio::hudRectangles(SkyNames::Rectangle* out, std::size_t room) const {
    std::size_t count = Caelora::hudRectangles(out, room);
    if(!isFeature(SEARCHINFO)) return count;
    if(count < room) {
        const SearchPanel::Layout& layout = m_panel.layout();
        out[count++] = SkyNames::Rectangle(m_layout.width() - static_cast<GLfloat>(layout.width), 0.0f,
                                           static_cast<GLfloat>(layout.width), static_cast<GLfloat>(layout.height()));
    }
    if(m_PowerSpectrumPanel && count < room) out[count++] = quadRectangle(*m_PowerSpectrumPanel);
    return count;
}
