// Fuzzes the reading of a BOINC init data text field: the input as a field's bytes (cut to the
// field's 256 bytes, with or without its zero) and as a cut text of any length. The text shown
// always ends with the ellipsis when cut and never grows by more than it.
#include "BOINCFieldText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string ellipsis = BOINCFieldText::ELLIPSIS;
    const std::string cut = BOINCFieldText::cut(input);
    if(cut.size() > input.size() + ellipsis.size()) std::abort();
    if(cut.compare(cut.size() - ellipsis.size(), ellipsis.size(), ellipsis) != 0) std::abort();

    // The field exactly as large as BOINC's: a heap copy, so that a read past it is seen.
    const std::size_t fieldSize = 256;
    char* field = static_cast<char*>(std::malloc(fieldSize));
    std::memset(field, 0, fieldSize);
    std::memcpy(field, data, size < fieldSize ? size : fieldSize);
    const std::string shown = BOINCFieldText::shown(field, fieldSize);
    std::free(field);
    if(shown.size() > fieldSize + ellipsis.size()) std::abort();
    return 0;
}
