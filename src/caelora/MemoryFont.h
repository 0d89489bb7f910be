// A TrueType font opened over bytes in memory, owning the font and the stream it reads from:
// closed with its holder, the font before its stream, with no close call to remember.
#pragma once

#include <SDL_ttf.h>

#include <cstddef>
#include <memory>

class MemoryFont {
public:
    MemoryFont() = default;
    MemoryFont(MemoryFont&& other) noexcept = default;
    // Closes what this held (font first), then takes the other's.
    MemoryFont& operator=(MemoryFont&& other) noexcept;

    // Opens `size` bytes at `data` (which must outlive the font) at `pointSize`, at `dpi` dots per
    // inch where given (else the library's own), closing what it held first; true when it
    // opened, else it holds nothing.
    bool open(const unsigned char* data, std::size_t size, int pointSize, unsigned dpi = 0);
    // Closes the font, then its stream; safe twice.
    void close();

    TTF_Font* get() const { return m_font.get(); }
    explicit operator bool() const { return m_font != nullptr; }

private:
    struct StreamCloser {
        void operator()(SDL_RWops* stream) const { SDL_RWclose(stream); }
    };
    struct FontCloser {
        void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
    };

    // Declared before the font, destroyed after it: the font reads from the stream to its end.
    std::unique_ptr<SDL_RWops, StreamCloser> m_stream;
    std::unique_ptr<TTF_Font, FontCloser> m_font;
};
