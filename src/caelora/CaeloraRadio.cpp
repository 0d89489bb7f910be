// The radio pulsar search scene; see CaeloraRadio.h.
#include "CaeloraRadio.h"

#include "RenderTask.h"
#include "TransformGlobals.h"

#include <algorithm>

#include <iomanip>
#include <sstream>

namespace {

const GLuint VERTICES_PER_RECTANGLE = 6;
// Bin values run from 0 to 255.
const GLfloat BIN_FULL_SCALE = 255.0f;
const char* const POWER_SPECTRUM_LABEL = "Power Spectrum";
// A DM beyond any pulsar's, orbits beyond any template's: such a status is not believed.
const double DISPERSION_LIMIT = 1e6;
const double ORBIT_LIMIT = 1e9;

// Writes the two triangles of the rectangle from (x0, y0) to (x1, y1), in the head-up plane.
void putRectangle(glm::vec3* out, GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1) {
    out[0] = glm::vec3(x0, y0, 0.0f);
    out[1] = glm::vec3(x1, y0, 0.0f);
    out[2] = glm::vec3(x1, y1, 0.0f);
    out[3] = glm::vec3(x0, y0, 0.0f);
    out[4] = glm::vec3(x1, y1, 0.0f);
    out[5] = glm::vec3(x0, y1, 0.0f);
}

} // namespace

CaeloraRadio::CaeloraRadio()
    : Caelora(OrvantaRadioAdapter::SharedMemoryIdentifier),
      m_OrvantaAdapter(&m_BoincAdapter),
      m_PowerSpectrumAxesVertices(2 * VERTICES_PER_RECTANGLE),
      m_PowerSpectrumBarVertices(OrvantaRadioAdapter::POWER_SPECTRUM_BINS * VERTICES_PER_RECTANGLE) {}

CaeloraRadio::~CaeloraRadio() {
    delete m_PowerSpectrumAxes;
    delete m_PowerSpectrumBars;
}

void CaeloraRadio::initialize(int width, int height, const Resource* font) {
    Caelora::initialize(width, height, font);
    m_QualitySetting = m_BoincAdapter.graphicsQualitySetting();
    generatePowerSpectrumCoordSystem(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));

    glm::mat4* hud = TransformGlobals::getOrthographicTransformMatrix();
    makeColouredLayer(m_PowerSpectrumAxes, "initialize", "VertexShader_Stars", m_PowerSpectrumAxesVertices,
                      &m_PowerSpectrumAxesColor, &m_PowerSpectrumPointSize, hud);
    makeColouredLayer(m_PowerSpectrumBars, "initialize", "VertexShader_Stars", m_PowerSpectrumBarVertices,
                      &m_PowerSpectrumBarColor, &m_PowerSpectrumPointSize, hud);
    m_PowerSpectrumAxesChanged = false;
    m_PowerSpectrumBarsChanged = false;
    m_PowerSpectrumLabel.setText(POWER_SPECTRUM_LABEL, m_FontText);
    updatePanelTexts();
}

void CaeloraRadio::resize(int width, int height) {
    Caelora::resize(width, height);

    m_XStartPosRight = static_cast<GLfloat>(width) - m_XStartPosRightWidthOffset;
    m_PowerSpectrumXPos = static_cast<GLfloat>(width) - m_PowerSpectrumOriginWidthOffset;
    m_PowerSpectrumYPos = static_cast<GLfloat>(height) - m_PowerSpectrumOriginHeightOffset;
    m_PowerSpectrumLabelXPos = m_PowerSpectrumXPos + m_PowerSpectrumLabelXOffset;
    m_PowerSpectrumLabelYPos = m_PowerSpectrumYPos - m_PowerSpectrumLabelYOffset;

    generatePowerSpectrumCoordSystem(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));
    generatePowerSpectrumBins(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));
}

void CaeloraRadio::render(double timeOfDay) {
    Caelora::render(timeOfDay);
    if(isFeature(SEARCHINFO)) renderSearchInformation();
}

void CaeloraRadio::renderLogo() {}

void CaeloraRadio::renderSearchInformation() {
    if(m_PowerSpectrumAxesChanged && m_PowerSpectrumAxes) m_PowerSpectrumAxes->reloadVertices();
    if(m_PowerSpectrumBarsChanged && m_PowerSpectrumBars) m_PowerSpectrumBars->reloadVertices();
    m_PowerSpectrumAxesChanged = m_PowerSpectrumBarsChanged = false;

    if(m_PowerSpectrumAxes) m_PowerSpectrumAxes->render(GL_TRIANGLES, static_cast<GLsizei>(m_PowerSpectrumAxesVertices.size()));
    m_PowerSpectrumLabel.place(m_PowerSpectrumLabelXPos, m_PowerSpectrumLabelYPos);
    m_PowerSpectrumLabel.draw();

    if(m_StatusState != STATUS_CURRENT) {
        // The spectrum is as old as the numbers: the state line stands for both.
        const GLfloat rightEnd = static_cast<GLfloat>(m_CurrentWidth) - HUD_MARGIN;
        m_StatusText.place(std::min(m_XStartPosRight, rightEnd - static_cast<GLfloat>(m_StatusText.width())),
                           m_YStartPosBottom);
        m_StatusText.draw();
        return;
    }
    if(m_PowerSpectrumBars) m_PowerSpectrumBars->render(GL_TRIANGLES, static_cast<GLsizei>(m_PowerSpectrumBarVertices.size()));
    // Eight lines on the seven baselines and one line spacing above the first.
    const GLfloat baselines[] = {m_YStartPosBottom + m_YOffsetMedium, m_YStartPosBottom, m_Y1StartPosBottom,
                                 m_Y2StartPosBottom, m_Y3StartPosBottom, m_Y4StartPosBottom, m_Y5StartPosBottom,
                                 m_Y6StartPosBottom};
    for(int line = 0; line < 8; ++line) {
        m_PanelLines[line].place(m_XStartPosRight, baselines[line]);
        m_PanelLines[line].draw();
    }
}

void CaeloraRadio::renderAdditionalObservatories() {}

void CaeloraRadio::generatePowerSpectrumCoordSystem(int originX, int originY) {
    const GLfloat x = static_cast<GLfloat>(originX);
    const GLfloat y = static_cast<GLfloat>(originY);
    putRectangle(&m_PowerSpectrumAxesVertices[0], x, y, x + m_PowerSpectrumAxesWidth, y + m_PowerSpectrumHeight);
    putRectangle(&m_PowerSpectrumAxesVertices[VERTICES_PER_RECTANGLE], x, y, x + m_PowerSpectrumWidth,
                 y + m_PowerSpectrumAxesWidth);
    m_PowerSpectrumAxesChanged = true;
}

void CaeloraRadio::generatePowerSpectrumBins(int originX, int originY) {
    m_PowerSpectrumFreqBins = m_OrvantaAdapter.wuTemplatePowerSpectrum();
    // The first bar stands where the label starts, each on the horizontal axis; the height
    // above the axis carries the full scale.
    const GLfloat baseline = static_cast<GLfloat>(originY) + m_PowerSpectrumAxesWidth;
    const GLfloat scale = (m_PowerSpectrumHeight - m_PowerSpectrumAxesWidth) / BIN_FULL_SCALE;
    const GLfloat pitch = m_PowerSpectrumBinWidth + m_PowerSpectrumBinDistance;
    const GLfloat first = static_cast<GLfloat>(originX) + m_PowerSpectrumLabelXOffset;
    for(size_t bin = 0; bin < OrvantaRadioAdapter::POWER_SPECTRUM_BINS; ++bin) {
        const GLfloat x0 = first + pitch * static_cast<GLfloat>(bin);
        const GLfloat top = baseline + scale * static_cast<GLfloat>((*m_PowerSpectrumFreqBins)[bin]);
        glm::vec3* bar = &m_PowerSpectrumBarVertices[bin * VERTICES_PER_RECTANGLE];
        if(bar[0].x == x0 && bar[0].y == baseline && bar[2].y == top) continue;
        putRectangle(bar, x0, baseline, x0 + m_PowerSpectrumBinWidth, top);
        m_PowerSpectrumBarsChanged = true;
    }
}

void CaeloraRadio::updatePanelTexts() {
    const std::string* texts[] = {&m_WUSkyPosRightAscension,  &m_WUSkyPosDeclination,     &m_WUDispersionMeasure,
                                  &m_WUTemplateOrbitalRadius, &m_WUTemplateOrbitalPeriod, &m_WUTemplateOrbitalPhase,
                                  &m_WUPercentDone,           &m_WUCPUTime};
    for(int line = 0; line < 8; ++line) m_PanelLines[line].setText(*texts[line], m_FontText);
    m_StatusText.setText(m_StatusLine, m_FontText);
}

bool CaeloraRadio::statusPlausible() const {
    return inRange(m_OrvantaAdapter.wuSkyPosRightAscension(), -SKY_ANGLE_LIMIT, SKY_ANGLE_LIMIT) &&
           inRange(m_OrvantaAdapter.wuSkyPosDeclination(), -DECLINATION_LIMIT, DECLINATION_LIMIT) &&
           inRange(m_OrvantaAdapter.wuDispersionMeasure(), 0.0, DISPERSION_LIMIT) &&
           inRange(m_OrvantaAdapter.wuTemplateOrbitalRadius(), 0.0, ORBIT_LIMIT) &&
           inRange(m_OrvantaAdapter.wuTemplateOrbitalPeriod(), 0.0, ORBIT_LIMIT) &&
           inRange(m_OrvantaAdapter.wuTemplateOrbitalPhase(), -ORBIT_LIMIT, ORBIT_LIMIT) &&
           inRange(m_OrvantaAdapter.wuFractionDone(), 0.0, FRACTION_LIMIT) &&
           inRange(m_OrvantaAdapter.wuCPUTime(), 0.0, CPU_SECONDS_LIMIT);
}

void CaeloraRadio::refreshBOINCInformation() {
    refreshLocalBOINCInformation();
    const bool decoded = m_OrvantaAdapter.refresh();
    if(!noteStatus("CaeloraRadio", decoded, statusPlausible())) {
        updatePanelTexts();
        return;
    }
    updateSearchPosition(m_OrvantaAdapter.wuSkyPosRightAscension(), m_OrvantaAdapter.wuSkyPosDeclination(),
                         m_WUSkyPosRightAscension, m_WUSkyPosDeclination);

    std::ostringstream buffer;
    buffer << std::fixed << std::setprecision(2) << std::setfill('0') << std::right;

    if(m_WUDispersionMeasureValue != m_OrvantaAdapter.wuDispersionMeasure()) {
        m_WUDispersionMeasureValue = m_OrvantaAdapter.wuDispersionMeasure();
        buffer << "DM: " << m_WUDispersionMeasureValue << " pc/cm3";
        m_WUDispersionMeasure = buffer.str();
        buffer.str("");
    }

    buffer << "Orb. Radius: " << std::setprecision(3) << m_OrvantaAdapter.wuTemplateOrbitalRadius() << " ls";
    m_WUTemplateOrbitalRadius = buffer.str();
    buffer.str("");

    buffer << "Orb. Period: " << std::setprecision(0) << m_OrvantaAdapter.wuTemplateOrbitalPeriod() << " s";
    m_WUTemplateOrbitalPeriod = buffer.str();
    buffer.str("");

    buffer << "Orb. Phase: " << std::setprecision(2) << m_OrvantaAdapter.wuTemplateOrbitalPhase() << " rad";
    m_WUTemplateOrbitalPhase = buffer.str();
    buffer.str("");

    m_WUPercentDone = percentLine("WU Completed: ", m_OrvantaAdapter.wuFractionDone());

    const double cpuTime = m_BoincAdapter.wuCPUTimeSpent() + m_OrvantaAdapter.wuCPUTime();
    if(inRange(cpuTime, 0.0, CPU_SECONDS_LIMIT)) m_WUCPUTime = cpuTimeLine("WU CPU Time: ", cpuTime);

    generatePowerSpectrumBins(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));
    updatePanelTexts();
}
