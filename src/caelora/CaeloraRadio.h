// The sky scene of the radio pulsar search: the base scene with the search-information lines
// (sky position, dispersion measure, orbital template, progress, CPU time) kept up to date from
// the science application's status, and the layout of a power-spectrum chart at the upper right.
#pragma once

#include "BOINCClientAdapter.h"
#include "Caelora.h"
#include "OrvantaRadioAdapter.h"

#include <GL/glew.h>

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
    // Re-reads the BOINC data and the search status and rebuilds the search-information lines.
    void refreshBOINCInformation() override;

protected:
    void renderLogo() override;
    void renderSearchInformation() override;
    void renderAdditionalObservatories() override;

    void generatePowerSpectrumCoordSystem(int originX, int originY);
    // Follows the adapter's current 40 bins.
    void generatePowerSpectrumBins(int originX, int originY);

    GLuint m_PowerSpectrumCoordSystemList;
    GLuint m_PowerSpectrumBinList;
    const std::vector<unsigned char>* m_PowerSpectrumFreqBins;
    GLfloat m_PowerSpectrumWidth;
    GLfloat m_PowerSpectrumHeight;
    GLfloat m_PowerSpectrumOriginWidthOffset;
    GLfloat m_PowerSpectrumOriginHeightOffset;
    GLfloat m_PowerSpectrumXPos;
    GLfloat m_PowerSpectrumYPos;
    GLfloat m_PowerSpectrumAxesWidth;
    GLfloat m_PowerSpectrumBinWidth;
    GLfloat m_PowerSpectrumBinDistance;
    GLfloat m_PowerSpectrumLabelXPos;
    GLfloat m_PowerSpectrumLabelYPos;
    GLfloat m_PowerSpectrumLabelXOffset;
    GLfloat m_PowerSpectrumLabelYOffset;
    BOINCClientAdapter::GraphicsQualitySetting m_QualitySetting;
    OrvantaRadioAdapter m_OrvantaAdapter;
    std::string m_WUSkyPosRightAscension;
    std::string m_WUSkyPosDeclination;
    std::string m_WUDispersionMeasure;
    double m_WUDispersionMeasureValue;
    std::string m_WUTemplateOrbitalRadius;
    std::string m_WUTemplateOrbitalPeriod;
    std::string m_WUTemplateOrbitalPhase;
    std::string m_WUPercentDone;
    std::string m_WUCPUTime;
    GLfloat m_YOffsetMedium;
    GLfloat m_XStartPosRight;
    GLfloat m_XStartPosRightWidthOffset;
    GLfloat m_YStartPosBottom;
    GLfloat m_Y1StartPosBottom;
    GLfloat m_Y2StartPosBottom;
    GLfloat m_Y3StartPosBottom;
    GLfloat m_Y4StartPosBottom;
    GLfloat m_Y5StartPosBottom;
    GLfloat m_Y6StartPosBottom;
    // Stays 0: the place of an extra observatory's drawing that nothing makes yet; kept, not dead code.
    GLuint m_areciboObservatory;
};
