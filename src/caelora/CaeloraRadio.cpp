// The radio pulsar search scene; see CaeloraRadio.h.
#include "CaeloraRadio.h"

#include <iomanip>
#include <sstream>

CaeloraRadio::CaeloraRadio()
    : Caelora(OrvantaRadioAdapter::SharedMemoryIdentifier),
      m_PowerSpectrumCoordSystemList(0),
      m_PowerSpectrumBinList(0),
      m_PowerSpectrumFreqBins(nullptr),
      m_PowerSpectrumXPos(0),
      m_PowerSpectrumYPos(0),
      m_PowerSpectrumLabelXPos(0),
      m_PowerSpectrumLabelYPos(0),
      m_QualitySetting(BOINCClientAdapter::LowGraphicsQualitySetting),
      m_OrvantaAdapter(&m_BoincAdapter),
      m_WUDispersionMeasureValue(-1.0),
      m_XStartPosRight(0),
      m_areciboObservatory(0) {
    // Axes 2 pixels wide: thin, but still clear of the bars at the axes' offset of 4.
    m_PowerSpectrumAxesWidth = 2.0f;
    // Bars 3 pixels wide: 40 of them fit a compact chart and stay distinct.
    m_PowerSpectrumBinWidth = 3.0f;
    // 2 pixels between bars: a bar pitch of 5.
    m_PowerSpectrumBinDistance = 2.0f;
    // The axes' offset plus 40 bars at that pitch: 4 + 40 x 5.
    m_PowerSpectrumWidth = 204.0f;
    // 100 pixels tall: 98 pixels above the baseline carry the 255 bin units.
    m_PowerSpectrumHeight = 100.0f;
    // The chart's right end 10 pixels from the window's right edge, in line with the user texts.
    m_PowerSpectrumOriginWidthOffset = 214.0f;
    // The chart's top 170 pixels below the window's top edge, clear of the four user texts.
    m_PowerSpectrumOriginHeightOffset = 270.0f;
    // The label starts under the first bar, at the axes' offset.
    m_PowerSpectrumLabelXOffset = 4.0f;
    // The label's baseline 18 pixels under the chart's horizontal axis: one text line and a gap.
    m_PowerSpectrumLabelYOffset = 18.0f;
    // The right-hand column 160 pixels wide: room for "WU Completed: 100.00 %" and a margin.
    m_XStartPosRightWidthOffset = 160.0f;
    // The search information's line spacing, the same as the gravitational-wave scene's.
    m_YOffsetMedium = 15.0f;
    // Seven baselines from 100 down to 10 pixels above the bottom edge, one line spacing apart.
    m_YStartPosBottom = 100.0f;
    m_Y1StartPosBottom = m_YStartPosBottom - m_YOffsetMedium;
    m_Y2StartPosBottom = m_Y1StartPosBottom - m_YOffsetMedium;
    m_Y3StartPosBottom = m_Y2StartPosBottom - m_YOffsetMedium;
    m_Y4StartPosBottom = m_Y3StartPosBottom - m_YOffsetMedium;
    m_Y5StartPosBottom = m_Y4StartPosBottom - m_YOffsetMedium;
    m_Y6StartPosBottom = m_Y5StartPosBottom - m_YOffsetMedium;
}

CaeloraRadio::~CaeloraRadio() {}

void CaeloraRadio::initialize(int width, int height, const Resource* font) {
    Caelora::initialize(width, height, font);
    m_QualitySetting = m_BoincAdapter.graphicsQualitySetting();
    generatePowerSpectrumCoordSystem(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));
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

void CaeloraRadio::renderLogo() {}

void CaeloraRadio::renderSearchInformation() {}

void CaeloraRadio::renderAdditionalObservatories() {}

void CaeloraRadio::generatePowerSpectrumCoordSystem(int originX, int originY) {
    (void)originX;
    (void)originY;
}

void CaeloraRadio::generatePowerSpectrumBins(int originX, int originY) {
    (void)originX;
    (void)originY;
    m_PowerSpectrumFreqBins = m_OrvantaAdapter.wuTemplatePowerSpectrum();
}

void CaeloraRadio::refreshBOINCInformation() {
    refreshLocalBOINCInformation();
    // The refresh above has read the init data and the segment: decode, do not read again.
    m_OrvantaAdapter.decode();

    std::ostringstream buffer;
    buffer << std::fixed << std::setprecision(2) << std::setfill('0') << std::right;

    updateSearchPosition(m_OrvantaAdapter.wuSkyPosRightAscension(), m_OrvantaAdapter.wuSkyPosDeclination(),
                         m_WUSkyPosRightAscension, m_WUSkyPosDeclination);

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

    buffer << "WU Completed: " << 100.0 * m_OrvantaAdapter.wuFractionDone() << " %";
    m_WUPercentDone = buffer.str();
    buffer.str("");

    m_WUCPUTime = cpuTimeLine("WU CPU Time: ", m_BoincAdapter.wuCPUTimeSpent() + m_OrvantaAdapter.wuCPUTime());

    generatePowerSpectrumBins(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));
}
