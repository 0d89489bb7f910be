// The gravitational-wave search scene; see CaeloraGravity.h.
#include "CaeloraGravity.h"

#include "ErrorHandler.h"
#include "RenderTask.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TexturedHUDParallelogram.h"

#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>

CaeloraGravity::CaeloraGravity()
    : Caelora(OrvantaGravityAdapter::SharedMemoryIdentifier),
      m_logo(nullptr),
      m_OrvantaAdapter(&m_BoincAdapter),
      m_YOffsetMedium(0),
      m_XStartPosRight(0),
      m_XStartPosClock(0),
      m_YStartPosBottom(0),
      m_Y1StartPosBottom(0),
      m_Y2StartPosBottom(0),
      m_Y3StartPosBottom(0),
      m_Y4StartPosBottom(0),
      m_logo_resource(nullptr),
      m_FontLogo1Stream(nullptr),
      m_FontLogo2Stream(nullptr) {
    m_FontLogo1 = nullptr;
    m_FontLogo2 = nullptr;
}

CaeloraGravity::~CaeloraGravity() {
    delete m_logo;
    delete m_logo_resource;
    if(m_FontLogo1) TTF_CloseFont(m_FontLogo1);
    if(m_FontLogo2) TTF_CloseFont(m_FontLogo2);
    if(m_FontLogo1Stream) SDL_RWclose(m_FontLogo1Stream);
    if(m_FontLogo2Stream) SDL_RWclose(m_FontLogo2Stream);
}

void CaeloraGravity::initialize(int width, int height, const Resource* font) {
    Caelora::initialize(width, height, font);

    renderLogo();

    if(m_FontResource == nullptr) {
        // A fixed line of the log format, kept word for word though it reads like a debugging leftover.
        std::cout << "Hello from CaeloraGravity::initialize no font resource available !" << std::endl;
    } else {
        if(m_FontLogo1 == nullptr) {
            m_FontLogo1 = openLogoFont(TTF_FONT_LOAD_LOGO1_POINT_SIZE, m_FontLogo1Stream,
                                       "Could not construct logo1 font face from in memory resource!");
        }
        if(m_FontLogo2 == nullptr) {
            m_FontLogo2 = openLogoFont(TTF_FONT_LOAD_LOGO2_POINT_SIZE, m_FontLogo2Stream,
                                       "Could not construct logo2 font face from in memory resource!");
        }
    }

    m_YOffsetMedium = SEARCH_INFO_LINE_SPACING;
    m_XStartPosRight = static_cast<GLfloat>(width) - SEARCH_INFO_RIGHT_COLUMN_OFFSET;
    m_XStartPosClock = static_cast<GLfloat>(width) - SEARCH_INFO_CLOCK_OFFSET;
    m_YStartPosBottom = SEARCH_INFO_TOP_BASELINE;
    m_Y1StartPosBottom = m_YStartPosBottom - m_YOffsetMedium;
    m_Y2StartPosBottom = m_Y1StartPosBottom - m_YOffsetMedium;
    m_Y3StartPosBottom = m_Y2StartPosBottom - m_YOffsetMedium;
    m_Y4StartPosBottom = m_Y3StartPosBottom - m_YOffsetMedium;
}

TTF_Font* CaeloraGravity::openLogoFont(GLuint pointSize, SDL_RWops*& stream, const char* failure) {
    const std::vector<unsigned char>* bytes = m_FontResource->data();
    stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    TTF_Font* font = stream ? TTF_OpenFontRW(stream, TTF_FREE_SOURCE, static_cast<int>(pointSize)) : nullptr;
    if(font == nullptr) {
        if(stream) SDL_RWclose(stream);
        stream = nullptr;
        ErrorHandler::record(std::string("CaeloraGravity::initialize() : ") + failure + "\n", ErrorHandler::FATAL);
    }
    return font;
}

void CaeloraGravity::resize(int width, int height) {
    Caelora::resize(width, height);
    m_XStartPosRight = static_cast<GLfloat>(m_CurrentWidth) - SEARCH_INFO_RIGHT_COLUMN_OFFSET;
    m_XStartPosClock = static_cast<GLfloat>(m_CurrentWidth) - SEARCH_INFO_CLOCK_OFFSET;
}

void CaeloraGravity::render(double timeOfDay) {
    Caelora::render(timeOfDay);
    if(m_logo) m_logo->utilise();
}

void CaeloraGravity::renderLogo() {
    delete m_logo;
    m_logo = nullptr;

    // The store holds the logo for certain; one copy of it serves every rebuild.
    if(m_logo_resource == nullptr) m_logo_resource = ResourceFactory().createInstance("Logo_OCL");

    RenderTask::texture_buffer_group texture = {m_logo_resource->data()->data(),
                                                LOGO_OCL_BYTES,
                                                LOGO_OCL_WIDTH,
                                                LOGO_OCL_HEIGHT,
                                                GL_BGRA,
                                                GL_UNSIGNED_BYTE,
                                                GL_CLAMP_TO_EDGE,
                                                GL_CLAMP_TO_EDGE,
                                                false};
    m_logo = new TexturedHUDParallelogram(glm::vec2(LOGO_OCL_POSITION_X, LOGO_OCL_POSITION_Y),
                                          glm::vec2(LOGO_OCL_QUAD_WIDTH, 0.0f), glm::vec2(0.0f, LOGO_OCL_QUAD_HEIGHT),
                                          texture);
}

void CaeloraGravity::renderSearchInformation() {}

void CaeloraGravity::refreshBOINCInformation() {
    refreshLocalBOINCInformation();
    m_OrvantaAdapter.refresh();

    std::ostringstream buffer;
    buffer << std::fixed << std::setprecision(2) << std::setfill('0') << std::right;

    updateSearchPosition(m_OrvantaAdapter.wuSkyPosRightAscension(), m_OrvantaAdapter.wuSkyPosDeclination(),
                         m_WUSkyPosRightAscension, m_WUSkyPosDeclination);

    buffer << "Completed: " << 100.0 * m_OrvantaAdapter.wuFractionDone() << " %";
    m_WUPercentDone = buffer.str();
    buffer.str("");

    m_WUCPUTime = cpuTimeLine("CPU Time: ", m_BoincAdapter.wuCPUTimeSpent() + m_OrvantaAdapter.wuCPUTime());

    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    char clock[16] = {};
    if(localtime_r(&now, &local) != nullptr && std::strftime(clock, sizeof clock, "%H:%M:%S", &local) > 0) {
        m_CurrentTime = clock;
    }
}
