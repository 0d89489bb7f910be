// Fuzzes the init data reader: the input becomes the whole init data file, checked for its
// nesting and then read by BOINC's parser through a long-lived client adapter (as it is read
// again at each change while the program runs). An input the check lets through must never
// take BOINC's parser deep enough to exhaust the stack (AddressSanitizer reports that).
#include "FuzzSlot.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
BOINCClientAdapter* g_adapter = nullptr;

void writeFile(const char* path, const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(path, "wb");
    if(out == nullptr) std::abort();
    if(size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::setUp();
    orvfuzz::InSlot inSlot;
    g_adapter = new BOINCClientAdapter("");
    g_adapter->initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::InSlot inSlot;
    writeFile("init_data.xml", data, size);
    g_adapter->refresh();
    // The checker on its own as well, on every limit up to the one used.
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool deeper = false;
    for(std::size_t levels = BOINCClientAdapter::INIT_DATA_DEPTH_LIMIT + 1; levels-- > 0;) {
        const bool now = BOINCClientAdapter::nestedDeeperThan(text, levels);
        // Deeper than some number of levels means deeper than any smaller number.
        if(deeper && !now) std::abort();
        deeper = now;
    }
    return 0;
}
