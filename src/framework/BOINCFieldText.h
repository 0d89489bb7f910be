// A text field of BOINC's init data as it is shown. BOINC's writer puts every byte above 127 of
// a UTF-8 text as its own reference ("&#216;"), six bytes for one; when the escaped text is
// longer than the field (255 bytes and a zero), BOINC's reader keeps its first 255 bytes as they
// stand, references and all. Such a field is decoded here and ends with an ellipsis; a field
// that fits is BOINC's decoded text already and is left as it is.
#pragma once

#include <cstddef>
#include <string>

class BOINCFieldText {
public:
    static const char* const ELLIPSIS;

    // The text of a field of `size` bytes holding a zero-terminated `field` (read no further than
    // `size`): as it is when shorter than the field's last byte; else taken as cut (see cut()).
    static std::string shown(const char* field, std::size_t size);
    // `text` cut by the field: its references and entities decoded (a reference below 256 is one
    // byte, a larger one the code point's UTF-8), a reference cut at the end dropped, an
    // incomplete UTF-8 sequence at the end dropped, and ELLIPSIS after it.
    static std::string cut(const std::string& text);
};
