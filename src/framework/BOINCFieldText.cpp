// A text field of BOINC's init data as it is shown; see BOINCFieldText.h.
#include "BOINCFieldText.h"

#include <cstring>

const char* const BOINCFieldText::ELLIPSIS = "\u2026";

namespace {

void appendUTF8(std::string& out, unsigned long c) {
    if(c < 0x80) {
        out += static_cast<char>(c);
    } else if(c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if(c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

int digitValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

enum Reference { DECODED, NONE, CUT };

// Decodes the reference or entity after the '&' at `text[at]` into `out`, moving `at` past it.
// NONE: the '&' starts none (it stays as it is); CUT: the text ends inside one.
Reference decodeReference(const std::string& text, std::size_t& at, std::string& out) {
    static const struct {
        const char* name;
        char byte;
    } ENTITIES[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    const std::size_t start = at + 1;
    const std::size_t rest = text.size() - start;
    for(const auto& entity : ENTITIES) {
        const std::size_t length = std::strlen(entity.name);
        const std::size_t compared = rest < length ? rest : length;
        if(text.compare(start, compared, entity.name, compared) != 0) continue;
        if(compared < length) return CUT;
        out += entity.byte;
        at = start + length;
        return DECODED;
    }
    if(rest == 0) return CUT;
    if(text[start] != '#') return NONE;
    std::size_t p = start + 1;
    const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
    if(hex) ++p;
    const std::size_t digits = p;
    unsigned long value = 0;
    // Past seven digits no value is a character: the reference is none.
    while(p < text.size() && isDigit(text[p], hex) && p - digits < 8)
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digitValue(text[p++]));
    if(p == text.size()) return CUT;
    if(p == digits || text[p] != ';' || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return NONE;
    // BOINC's writer: one reference for each byte of the UTF-8 text.
    if(value < 256) {
        out += static_cast<char>(value);
    } else {
        appendUTF8(out, value);
    }
    at = p + 1;
    return DECODED;
}

// The length of the UTF-8 sequence a lead byte starts, 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
}

// Drops a UTF-8 sequence that the end of `text` cut short.
void dropIncompleteTail(std::string& text) {
    std::size_t start = text.size();
    // A sequence is at most four bytes: look back over three continuation bytes at most.
    while(start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if(start == 0) return;
    const std::size_t lead = start - 1;
    const std::size_t length = sequenceLength(static_cast<unsigned char>(text[lead]));
    if(length > 1 && text.size() - lead < length) text.resize(lead);
}

} // namespace

std::string BOINCFieldText::shown(const char* field, std::size_t size) {
    if(field == nullptr || size == 0) return std::string();
    const void* zero = std::memchr(field, '\0', size);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size;
    const std::string text(field, length);
    return length + 1 < size ? text : cut(text);
}

std::string BOINCFieldText::cut(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 3);
    std::size_t at = 0;
    while(at < text.size()) {
        if(text[at] != '&') {
            out += text[at++];
            continue;
        }
        const Reference reference = decodeReference(text, at, out);
        if(reference == CUT) break;
        if(reference == NONE) out += text[at++];
    }
    dropIncompleteTail(out);
    return out + ELLIPSIS;
}
