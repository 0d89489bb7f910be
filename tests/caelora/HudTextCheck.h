// Checks of head-up text lines drawn at their pixel size: the text rendered with the scene's
// font, compared texel for pixel with what a frame shows, and the ink found in a region.
#pragma once

#include "TestSupport.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvtest {

// A text rendered the way the scene renders it: white, as alpha values in tight rows, top first.
struct TextAlpha {
    int w = 0, h = 0;
    std::vector<int> alpha;
};

inline TextAlpha renderAlpha(TTF_Font* font, const std::string& text) {
    TextAlpha image;
    SDL_Surface* surface = font ? TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if(surface == nullptr) return image;
    image.w = surface->w;
    image.h = surface->h;
    const SDL_PixelFormat* format = surface->format;
    for(int y = 0; y < image.h; ++y) {
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for(int x = 0; x < image.w; ++x)
            image.alpha.push_back(static_cast<int>((row[x] & format->Amask) >> format->Ashift));
    }
    SDL_FreeSurface(surface);
    return image;
}

// Where a line of `font` with its baseline's left end at (x, baseline) puts its top row.
inline int textTop(TTF_Font* font, int baseline) { return baseline + TTF_FontAscent(font); }

// Compares the frame with `text` drawn one texel per pixel over `background` (black unless
// given), its left end at `left` and its top row just under window row `top`: every channel of
// every pixel of the box within 4 of white blended by the glyph's alpha over the background, and
// grey over a grey background. Counts the inked pixels; returns the wrong ones (all of them
// when the font cannot render the text).
inline int compareText(TTF_Font* font, const std::string& text, int left, int top, int& inked,
                       RGBA background = RGBA{0, 0, 0, 0}) {
    const TextAlpha image = renderAlpha(font, text);
    inked = 0;
    if(image.w == 0) return 1 << 20;
    const std::vector<RGBA> pixels = readPixels(left, top - image.h, image.w, image.h);
    const bool grey = background.r == background.g && background.g == background.b;
    auto blend = [](int under, int alpha) { return under + ((255 - under) * alpha + 127) / 255; };
    int wrong = 0;
    for(int row = 0; row < image.h; ++row) {
        for(int x = 0; x < image.w; ++x) {
            // Window rows count up from the bottom, texture rows down from the top.
            const RGBA& p = pixels[static_cast<size_t>(image.h - 1 - row) * image.w + x];
            const int a = image.alpha[static_cast<size_t>(row) * image.w + x];
            if(p.r > 100) ++inked;
            const bool off = std::abs(p.r - blend(background.r, a)) > 4 || std::abs(p.g - blend(background.g, a)) > 4 ||
                             std::abs(p.b - blend(background.b, a)) > 4;
            if(off || (grey && (p.r != p.g || p.g != p.b))) ++wrong;
        }
    }
    return wrong;
}

// The bounding box of the pixels in [x0, x1) x [y0, y1) for which `match` holds; empty
// (x1 < x0) when none does.
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
};

template <typename Match> Box inkBox(int x0, int y0, int x1, int y1, Match match) {
    Box box;
    const std::vector<RGBA> pixels = readPixels(x0, y0, x1 - x0, y1 - y0);
    for(int y = y0; y < y1; ++y) {
        for(int x = x0; x < x1; ++x) {
            if(!match(pixels[static_cast<size_t>(y - y0) * (x1 - x0) + (x - x0)])) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    }
    return box;
}

inline bool isLitPixel(const RGBA& p) { return std::max(p.r, std::max(p.g, p.b)) > 40; }

// The mean width of the glyphs' edges in an image of grey values (0 to 255, `width` x `height`,
// rows in any order): along every row and column, each monotonic rise or fall between two
// neighbouring extremes at least half the range apart, measured between the crossings of 10 % and
// 90 % of its own height (linear between pixels). A step from black to white in one pixel
// measures 0.8, a texture magnified twice about 2. Sets `edges` to how many were measured.
inline double meanEdgeWidth(const std::vector<int>& grey, int width, int height, int& edges) {
    double sum = 0.0;
    edges = 0;
    auto scan = [&](auto at, int length) {
        // Where the monotonic stretch from `from` first reaches `level`, between pixels.
        auto crossing = [&](int from, int to, double level, bool up) {
            for(int k = from + 1; k <= to; ++k) {
                if(up ? at(k) >= level : at(k) <= level)
                    return (k - 1) + (level - at(k - 1)) / static_cast<double>(at(k) - at(k - 1));
            }
            return static_cast<double>(to);
        };
        int i = 0;
        while(i + 1 < length) {
            if(at(i + 1) == at(i)) {
                ++i;
                continue;
            }
            const bool up = at(i + 1) > at(i);
            int j = i + 1;
            while(j + 1 < length && (up ? at(j + 1) >= at(j) : at(j + 1) <= at(j))) ++j;
            const int amplitude = up ? at(j) - at(i) : at(i) - at(j);
            if(amplitude >= 128) {
                const double sign = up ? 1.0 : -1.0;
                sum += crossing(i, j, at(i) + sign * 0.9 * amplitude, up) -
                       crossing(i, j, at(i) + sign * 0.1 * amplitude, up);
                ++edges;
            }
            i = j;
        }
    };
    for(int y = 0; y < height; ++y) scan([&](int x) { return grey[static_cast<size_t>(y) * width + x]; }, width);
    for(int x = 0; x < width; ++x) scan([&](int y) { return grey[static_cast<size_t>(y) * width + x]; }, height);
    return edges > 0 ? sum / edges : 0.0;
}

// The red channel (white text over black) of the frame's pixels in that box, for meanEdgeWidth.
inline std::vector<int> frameGrey(int x, int y, int width, int height) {
    std::vector<int> grey;
    for(const RGBA& p : readPixels(x, y, width, height)) grey.push_back(p.r);
    return grey;
}

} // namespace orvtest
