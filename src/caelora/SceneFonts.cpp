#include "SceneFonts.h"

#include "ErrorHandler.h"
#include "Resource.h"
#include "SceneLog.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

void SceneFonts::open(MemoryFont& font, GLuint pointSize, const char* failure, const char* logSource) {
    if(font) return;
    const std::vector<unsigned char>* bytes = m_resource->data();
    if(!font.open(bytes->data(), bytes->size(), static_cast<int>(pointSize))) {
        ErrorHandler::record(std::string(logSource) + "::initialize() : " + failure + "\n", ErrorHandler::FATAL);
    }
}

bool SceneFonts::setTextScale(GLfloat scale) {
    if(m_resource == nullptr || !m_text || !m_header || scale == m_textScale) return false;
    m_textScale = scale;
    m_textScaled.close();
    m_headerScaled.close();
    if(scale != 1.0f) {
        // The base sizes at a resolution of the scale (the library's own is 72 per inch): the
        // exact size, where whole points would be up to half a point off.
        const std::vector<unsigned char>* bytes = m_resource->data();
        const unsigned dpi = static_cast<unsigned>(std::max(1L, std::lround(72.0f * scale)));
        if(!m_textScaled.open(bytes->data(), bytes->size(), static_cast<int>(TEXT_POINT_SIZE), dpi) ||
           !m_headerScaled.open(bytes->data(), bytes->size(), static_cast<int>(HEADER_POINT_SIZE), dpi)) {
            // Then the base fonts, magnified.
            m_textScaled.close();
            m_headerScaled.close();
            SceneLog::record("resize", "could not open the fonts at the head-up scale", ErrorHandler::WARN);
        }
    }
    return true;
}
