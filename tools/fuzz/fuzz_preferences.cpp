// Fuzzes the project preferences reader: the input becomes the project preferences of a real
// init data file (BOINC's writer and parser), read by a fresh client adapter.
#include "FuzzSlot.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::InSlot inSlot;
    const std::string preferences(reinterpret_cast<const char*>(data), size);
    orvfuzz::writeInitData(preferences.c_str());
    BOINCClientAdapter adapter("");
    adapter.initialize();
    const int quality = adapter.graphicsQualitySetting();
    if(quality != BOINCClientAdapter::LowGraphicsQualitySetting &&
       quality != BOINCClientAdapter::MediumGraphicsQualitySetting &&
       quality != BOINCClientAdapter::HighGraphicsQualitySetting) {
        std::abort();
    }
    return 0;
}
