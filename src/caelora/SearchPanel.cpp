// A search panel; see SearchPanel.h.
#include "SearchPanel.h"

#include "HUDText.h"
#include "Sexagesimal.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

namespace {

// The margin between the panel's lines and the right edge, in head-up units.
const GLfloat RIGHT_MARGIN = 10.0f;

// `text` cut to `width` pixels of `font`. A window too narrow for even an ellipsis shows the
// text as it is: there is no column to keep to.
std::string fittedLine(const std::string& text, GLfloat width, TTF_Font* font) {
    const std::string fitted = HUDText::fit(text, static_cast<int>(std::max(0.0f, width)), font);
    return fitted.empty() ? text : fitted;
}

// `layout` with the table's number of rows.
SearchPanel::Layout withRows(SearchPanel::Layout layout, std::size_t rows) {
    layout.rows = rows;
    return layout;
}

} // namespace

SearchPanel::SearchPanel(std::vector<Row> rows, Layout layout, const glm::mat4* camera)
    : m_rows(std::move(rows)), m_layout(withRows(layout, m_rows.size())), m_texts(m_rows.size()),
      m_read(m_rows.size(), 0.0), m_values(m_rows.size(), std::numeric_limits<double>::quiet_NaN()),
      // The rows, the state line and the scene's own lines above the rows.
      m_lines(m_layout.width, m_layout.height(), m_rows.size() + 1 + m_layout.linesAbove, camera) {
    for(std::size_t row = 0; row < m_rows.size(); ++row)
        m_baselines.push_back(m_layout.baseline(static_cast<int>(row)));
}

bool SearchPanel::plausible() const {
    for(std::size_t row = 0; row < m_rows.size(); ++row) {
        const double value = m_read[row];
        if(!std::isfinite(value) || value < m_rows[row].low || value > m_rows[row].high) return false;
    }
    return true;
}

std::string SearchPanel::text(const Row& row, double value, double earlierSeconds, HUDText& check) {
    if(row.format == CPU_TIME) return check.cpuTimeLine(row.label, earlierSeconds + value);
    if(row.format == RIGHT_ASCENSION) return row.label + Sexagesimal::rightAscension(row.scale * value) + row.unit;
    if(row.format == DECLINATION) {
        // A believable declination may pass a pole by a rounding slip: it reads as the pole.
        return row.label + Sexagesimal::declination(std::min(90.0, std::max(-90.0, row.scale * value))) + row.unit;
    }
    std::ostringstream line;
    line << std::fixed << std::setprecision(row.decimals) << row.label << row.scale * value << row.unit;
    return line.str();
}

void SearchPanel::update(double earlierSeconds, HUDText& check) {
    for(std::size_t row = 0; row < m_rows.size(); ++row) {
        if(m_rows[row].renewal == ON_CHANGE && m_read[row] == m_values[row]) continue;
        m_values[row] = m_read[row];
        m_texts[row] = text(m_rows[row], m_read[row], earlierSeconds, check);
    }
}

void SearchPanel::setLines(TTF_Font* font, GLfloat hudWidth, const std::string& state) {
    const GLfloat left = column(hudWidth);
    for(std::size_t row = 0; row < m_rows.size(); ++row) {
        // Measured in the font at the panel's scale: in window pixels.
        m_lines.setLine(row, fittedLine(m_texts[row], (hudWidth - RIGHT_MARGIN - left) * m_lines.scale(), font), font);
    }
    m_lines.setLine(stateLine(), state, font);
}

void SearchPanel::draw(GLfloat hudWidth, bool current) {
    // Placing costs nothing when nothing moved; the panel uploads only what changed.
    const GLfloat left = column(hudWidth);
    m_lines.place(hudWidth - static_cast<GLfloat>(m_layout.width), 0.0f);
    for(std::size_t row = 0; row < m_rows.size(); ++row) {
        m_lines.placeLine(row, left, m_baselines[row]);
        m_lines.showLine(row, current);
    }
    const GLfloat stateWidth = m_lines.width(stateLine());
    m_lines.placeLine(stateLine(), std::min(left, hudWidth - RIGHT_MARGIN - stateWidth), m_baselines[0]);
    m_lines.showLine(stateLine(), !current);
    m_lines.draw();
}
