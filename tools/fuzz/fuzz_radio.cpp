// Fuzzes the radio pulsar status reader through a real segment: a fresh decoder per input
// (reader created, then re-pointed) and the long-lived one of a running scene.
#include "FuzzSlot.h"
#include "OrvantaRadioAdapter.h"

#include <cstdint>
#include <cstdlib>

namespace {
orvfuzz::StatusSegment* g_segment = nullptr;
OrvantaRadioAdapter* g_longLived = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::setUp();
    g_segment = new orvfuzz::StatusSegment(OrvantaRadioAdapter::SharedMemoryIdentifier, 8192);
    g_longLived = new OrvantaRadioAdapter(g_segment->client());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::InSlot inSlot;
    g_segment->publish(data, size);
    {
        OrvantaRadioAdapter fresh(g_segment->client());
        fresh.refresh();
        fresh.refresh();
        if(fresh.wuTemplatePowerSpectrum()->size() != OrvantaRadioAdapter::POWER_SPECTRUM_BINS) std::abort();
    }
    g_longLived->refresh();
    if(g_longLived->wuTemplatePowerSpectrum()->size() != OrvantaRadioAdapter::POWER_SPECTRUM_BINS) std::abort();
    return 0;
}
