// The gravitational-wave search scene; see CaeloraGravity.h.
#include "CaeloraGravity.h"

#include "ErrorHandler.h"
#include "RenderTask.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TexturedHUDParallelogram.h"

#include <ctime>
#include <iostream>

CaeloraGravity::CaeloraGravity()
    : Caelora(OrvantaGravityAdapter::SharedMemoryIdentifier), m_OrvantaAdapter(&m_BoincAdapter), m_YOffsetMedium(0),
      m_XStartPosRight(0), m_XStartPosClock(0), m_YStartPosBottom(0), m_Y1StartPosBottom(0), m_Y2StartPosBottom(0),
      m_Y3StartPosBottom(0), m_Y4StartPosBottom(0) {}

CaeloraGravity::~CaeloraGravity() = default;

void CaeloraGravity::initialize(int width, int height, const Resource* font) {
    Caelora::initialize(width, height, font);

    renderLogo();

    if(m_FontResource == nullptr) {
        // A fixed line of the log format, kept word for word though it reads like a debugging leftover.
        std::cout << "Hello from CaeloraGravity::initialize no font resource available !" << std::endl;
    } else {
        openFont(m_FontLogo1, TTF_FONT_LOAD_LOGO1_POINT_SIZE,
                 "Could not construct logo1 font face from in memory resource!", "CaeloraGravity");
        openFont(m_FontLogo2, TTF_FONT_LOAD_LOGO2_POINT_SIZE,
                 "Could not construct logo2 font face from in memory resource!", "CaeloraGravity");
    }

    m_YOffsetMedium = SEARCH_INFO_LINE_SPACING;
    m_XStartPosRight = m_HudWidth - SEARCH_INFO_RIGHT_COLUMN_OFFSET;
    m_XStartPosClock = static_cast<GLfloat>(width) - SEARCH_INFO_CLOCK_OFFSET;
    m_YStartPosBottom = SEARCH_INFO_TOP_BASELINE;
    m_Y1StartPosBottom = m_YStartPosBottom - m_YOffsetMedium;
    m_Y2StartPosBottom = m_Y1StartPosBottom - m_YOffsetMedium;
    m_Y3StartPosBottom = m_Y2StartPosBottom - m_YOffsetMedium;
    m_Y4StartPosBottom = m_Y3StartPosBottom - m_YOffsetMedium;
}

void CaeloraGravity::resize(int width, int height) {
    Caelora::resize(width, height);
    m_XStartPosRight = m_HudWidth - SEARCH_INFO_RIGHT_COLUMN_OFFSET;
    m_XStartPosClock = m_HudWidth - SEARCH_INFO_CLOCK_OFFSET;
}

void CaeloraGravity::render(double timeOfDay) {
    Caelora::render(timeOfDay);
    if(isFeature(SEARCHINFO)) renderSearchInformation();
    if(isFeature(LOGO) && m_logo) m_logo->utilise();
    m_help.draw(timeOfDay);
}

void CaeloraGravity::renderLogo() {
    m_logo.reset();

    // The logo's pixels in the store itself: no copy, valid for every rebuild.
    const unsigned char* pixels = nullptr;
    std::size_t size = 0;
    if(!ResourceFactory::storeBytes("Logo_OCL", pixels, size) || size != LOGO_OCL_BYTES) {
        ErrorHandler::record("CaeloraGravity::renderLogo() : resource Logo_OCL not found!", ErrorHandler::FATAL);
    }

    const RenderTask::texture_buffer_group texture =
        hudTexture(pixels, LOGO_OCL_BYTES, LOGO_OCL_WIDTH, LOGO_OCL_HEIGHT, GL_BGRA);
    m_logo = std::make_unique<TexturedHUDParallelogram>(
        glm::vec2(LOGO_OCL_POSITION_X, LOGO_OCL_POSITION_Y), glm::vec2(LOGO_OCL_QUAD_WIDTH, 0.0f),
        glm::vec2(0.0f, LOGO_OCL_QUAD_HEIGHT), texture, m_sceneCamera.orthographicMatrix());
}

void CaeloraGravity::renderSearchInformation() {
    m_Panel.placeLine(PANEL_CLOCK, m_XStartPosClock, m_YStartPosBottom);
    const GLfloat baselines[] = {m_Y1StartPosBottom, m_Y2StartPosBottom, m_Y3StartPosBottom, m_Y4StartPosBottom};
    drawSearchPanel(m_Panel, PANEL_WIDTH, m_XStartPosRight, baselines, 4, PANEL_STATE);
}

void CaeloraGravity::updatePanelTexts() {
    const std::string* texts[] = {&m_WUSkyPosRightAscension, &m_WUSkyPosDeclination, &m_WUPercentDone, &m_WUCPUTime};
    setSearchPanelLines(m_Panel, texts, 4, PANEL_STATE, m_XStartPosRight);
    m_Panel.setLine(PANEL_CLOCK, m_CurrentTime, m_FontHeader.get());
    requestFrameOnPanelChange(m_Panel);
}

bool CaeloraGravity::statusPlausible() const {
    return searchValuesPlausible(m_OrvantaAdapter.wuSkyPosRightAscension(), m_OrvantaAdapter.wuSkyPosDeclination(),
                                 m_OrvantaAdapter.wuFractionDone(), m_OrvantaAdapter.wuCPUTime());
}

void CaeloraGravity::refreshBOINCInformation() {
    refreshLocalBOINCInformation();
    // The refresh above has read the init data and the segment: decode, do not read again.
    const bool decoded = m_OrvantaAdapter.decode();
    if(noteStatus("CaeloraGravity", decoded, statusPlausible())) {
        updateSearchPosition(m_OrvantaAdapter.wuSkyPosRightAscension(), m_OrvantaAdapter.wuSkyPosDeclination(),
                             m_WUSkyPosRightAscension, m_WUSkyPosDeclination);
        m_WUPercentDone = percentLine("Completed: ", m_OrvantaAdapter.wuFractionDone());
        // The earlier episodes' time comes from the init data, checked here as well.
        const double cpuTime = m_BoincAdapter.wuCPUTimeSpent() + m_OrvantaAdapter.wuCPUTime();
        m_WUCPUTime = m_HUDText.cpuTimeLine("CPU Time: ", cpuTime);
    }

    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    char clock[16] = {};
    if(localtime_r(&now, &local) != nullptr && std::strftime(clock, sizeof clock, "%H:%M:%S", &local) > 0) {
        m_CurrentTime = clock;
    }
    updatePanelTexts();
}

std::size_t CaeloraGravity::hudRectangles(SkyNames::Rectangle* out, std::size_t room) const {
    std::size_t count = Caelora::hudRectangles(out, room);
    if(isFeature(SEARCHINFO) && count < room) {
        out[count++] = SkyNames::Rectangle(m_HudWidth - static_cast<GLfloat>(PANEL_WIDTH), 0.0f,
                                           static_cast<GLfloat>(PANEL_WIDTH), static_cast<GLfloat>(PANEL_HEIGHT));
    }
    if(isFeature(LOGO) && m_logo && count < room) {
        out[count++] =
            SkyNames::Rectangle(LOGO_OCL_POSITION_X, LOGO_OCL_POSITION_Y, LOGO_OCL_QUAD_WIDTH, LOGO_OCL_QUAD_HEIGHT);
    }
    return count;
}
