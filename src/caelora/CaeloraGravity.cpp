// The gravitational-wave search scene; see CaeloraGravity.h.
#include "CaeloraGravity.h"

#include "ErrorHandler.h"
#include "RenderTask.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TexturedHUDParallelogram.h"

#include <ctime>
#include <iostream>
#include <iterator>

namespace {

using Decoder = OrvantaGravityAdapter;
using Panel = SearchPanel;
namespace field = orvstatus::gravity;

// The panel's rows, top to bottom: a label, how the value is written, the range a believable
// value lies in, when the line is written again; and the status field behind it.
const Panel::Field<Decoder> ROWS[] = {
    {{"Right ascension ", Panel::RIGHT_ASCENSION, 1.0, 0, "", -SearchStatus::SKY_ANGLE_LIMIT,
      SearchStatus::SKY_ANGLE_LIMIT, Panel::ON_CHANGE},
     field::SKYPOS_RAC},
    {{"Declination ", Panel::DECLINATION, 1.0, 0, "", -SearchStatus::DECLINATION_LIMIT, SearchStatus::DECLINATION_LIMIT,
      Panel::ON_CHANGE},
     field::SKYPOS_DEC},
    {{"Completed: ", Panel::FIXED, 100.0, 2, " %", 0.0, SearchStatus::FRACTION_LIMIT, Panel::EVERY_STATUS},
     field::FRACTION_DONE},
    {{"CPU Time: ", Panel::CPU_TIME, 1.0, 0, "", 0.0, SearchStatus::CPU_SECONDS_LIMIT, Panel::EVERY_STATUS},
     field::CPU_TIME},
};
// The sky position's rows.
const std::size_t ASCENSION_ROW = 0;
const std::size_t DECLINATION_ROW = 1;
// The task's progress, which the marker's card shows as well.
const std::size_t COMPLETED_ROW = 2;

} // namespace

SearchPanel::Layout CaeloraGravity::panelLayout() {
    return {std::size(ROWS), 1, SEARCH_INFO_RIGHT_COLUMN_OFFSET, PANEL_WIDTH, CLOCK_HEADROOM};
}

CaeloraGravity::CaeloraGravity()
    : Caelora(OrvantaGravityAdapter::SharedMemoryIdentifier), m_OrvantaAdapter(&m_BoincAdapter),
      m_panel(ROWS, std::size(ROWS), panelLayout(), m_sceneCamera.orthographicMatrix()) {}

CaeloraGravity::~CaeloraGravity() = default;

void CaeloraGravity::initialize(int width, int height, const Resource* font) {
    Caelora::initialize(width, height, font);

    renderLogo();

    if(m_fonts.resource() == nullptr) {
        // A fixed line of the log format, kept word for word though it reads like a debugging leftover.
        std::cout << "Hello from CaeloraGravity::initialize no font resource available !" << std::endl;
    } else {
        m_fonts.open(m_fonts.logo(1), TTF_FONT_LOAD_LOGO1_POINT_SIZE,
                     "Could not construct logo1 font face from in memory resource!", "CaeloraGravity");
        m_fonts.open(m_fonts.logo(2), TTF_FONT_LOAD_LOGO2_POINT_SIZE,
                     "Could not construct logo2 font face from in memory resource!", "CaeloraGravity");
    }
}

void CaeloraGravity::resize(int width, int height) { Caelora::resize(width, height); }

void CaeloraGravity::render(double timeOfDay) {
    Caelora::render(timeOfDay);
    if(isFeature(SEARCHINFO)) renderSearchInformation();
    if(isFeature(LOGO) && m_logo) m_logo->utilise();
    drawCard(timeOfDay);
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
    m_panel.lines().placeLine(clockLine(), clockColumn(), m_panel.layout().baseline(-1));
    m_panel.draw(m_layout.width(), m_status.state() == STATUS_CURRENT);
}

void CaeloraGravity::updatePanelTexts() {
    m_panel.setLines(hudTextFont(), m_layout.width(), m_status.line());
    m_panel.lines().setLine(clockLine(), m_CurrentTime, hudHeaderFont());
    requestFrameOnPanelChange(m_panel.lines());
}

void CaeloraGravity::rescalePanels(GLfloat scale) {
    Caelora::rescalePanels(scale);
    m_panel.lines().setScale(scale);
    updatePanelTexts();
}

void CaeloraGravity::refreshBOINCInformation() {
    refreshLocalBOINCInformation();
    // The refresh above has read the init data and the segment: decode, do not read again.
    const bool decoded = m_OrvantaAdapter.decode();
    m_panel.read(ROWS, m_OrvantaAdapter);
    if(noteStatus("CaeloraGravity", decoded, m_panel.plausible())) {
        updateSearchPosition(m_panel.value(ASCENSION_ROW), m_panel.value(DECLINATION_ROW));
        updateSearchProgress(m_panel.value(COMPLETED_ROW));
        // The earlier episodes' time comes from the init data, checked here as well.
        m_panel.update(m_BoincAdapter.wuCPUTimeSpent(), m_HUDText);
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
        const SearchPanel::Layout& layout = m_panel.layout();
        out[count++] = SkyNames::Rectangle(m_layout.width() - static_cast<GLfloat>(layout.width), 0.0f,
                                           static_cast<GLfloat>(layout.width), static_cast<GLfloat>(layout.height()));
    }
    if(isFeature(LOGO) && m_logo && count < room) out[count++] = quadRectangle(*m_logo);
    return count;
}
