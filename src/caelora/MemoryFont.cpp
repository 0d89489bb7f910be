// A font over memory that closes itself; see MemoryFont.h.
#include "MemoryFont.h"

#include <utility>

MemoryFont& MemoryFont::operator=(MemoryFont&& other) noexcept {
    if(this != &other) {
        close();
        m_stream = std::move(other.m_stream);
        m_font = std::move(other.m_font);
    }
    return *this;
}

bool MemoryFont::open(const unsigned char* data, std::size_t size, int pointSize, unsigned dpi) {
    close();
    m_stream.reset(SDL_RWFromConstMem(data, static_cast<int>(size)));
    // The font does not free its source: the stream is this object's to close, after the font.
    if(m_stream) {
        m_font.reset(dpi > 0 ? TTF_OpenFontDPIRW(m_stream.get(), 0, pointSize, dpi, dpi)
                             : TTF_OpenFontRW(m_stream.get(), 0, pointSize));
    }
    if(!m_font) m_stream.reset();
    return m_font != nullptr;
}

void MemoryFont::close() {
    m_font.reset();
    m_stream.reset();
}
