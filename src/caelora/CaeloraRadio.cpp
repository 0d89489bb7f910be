// The radio pulsar search scene; see CaeloraRadio.h.
#include "CaeloraRadio.h"

#include <iomanip>
#include <sstream>

CaeloraRadio::CaeloraRadio() : Caelora(OrvantaRadioAdapter::SharedMemoryIdentifier), m_OrvantaAdapter(&m_BoincAdapter) {}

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
    m_OrvantaAdapter.refresh();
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

    m_WUCPUTime = cpuTimeLine("WU CPU Time: ", m_BoincAdapter.wuCPUTimeSpent() + m_OrvantaAdapter.wuCPUTime());

    generatePowerSpectrumBins(static_cast<int>(m_PowerSpectrumXPos), static_cast<int>(m_PowerSpectrumYPos));
}
