// Fuzzes the radio pulsar status reader through a real segment: a fresh decoder per input
// (reader created, then re-pointed) and the long-lived one of a running scene.
#include "BOINCClientAdapter.h"
#include "FuzzSlot.h"
#include "OrvantaRadioAdapter.h"

#include <graphics2.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
const int SEGMENT_SIZE = 8192;
char* g_segment = nullptr;
BOINCClientAdapter* g_client = nullptr;
OrvantaRadioAdapter* g_longLived = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::silenceReports();
    orvfuzz::makeSlot();
    orvfuzz::InSlot inSlot;
    g_segment = static_cast<char*>(boinc_graphics_make_shmem(OrvantaRadioAdapter::SharedMemoryIdentifier.c_str(), SEGMENT_SIZE));
    if(g_segment == nullptr) std::abort();
    g_client = new BOINCClientAdapter(OrvantaRadioAdapter::SharedMemoryIdentifier);
    g_client->initialize();
    g_longLived = new OrvantaRadioAdapter(g_client);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::InSlot inSlot;
    const size_t length = size < static_cast<size_t>(SEGMENT_SIZE) ? size : SEGMENT_SIZE;
    std::memcpy(g_segment, data, length);
    if(length < static_cast<size_t>(SEGMENT_SIZE)) g_segment[length] = '\0';
    {
        OrvantaRadioAdapter fresh(g_client);
        fresh.refresh();
        fresh.refresh();
        if(fresh.wuTemplatePowerSpectrum()->size() != OrvantaRadioAdapter::POWER_SPECTRUM_BINS) std::abort();
    }
    g_longLived->refresh();
    if(g_longLived->wuTemplatePowerSpectrum()->size() != OrvantaRadioAdapter::POWER_SPECTRUM_BINS) std::abort();
    return 0;
}
