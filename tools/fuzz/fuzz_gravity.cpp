// Fuzzes the gravitational-wave status decoder through a real segment: any bytes, up to a
// segment filled to its last byte without a zero byte.
#include "FuzzSlot.h"
#include "OrvantaGravityAdapter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
orvfuzz::StatusSegment* g_segment = nullptr;
OrvantaGravityAdapter* g_adapter = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::setUp();
    g_segment = new orvfuzz::StatusSegment(OrvantaGravityAdapter::SharedMemoryIdentifier, 4096);
    g_adapter = new OrvantaGravityAdapter(g_segment->client());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::InSlot inSlot;
    g_segment->publish(data, size);
    g_adapter->refresh();
    // The copy never reaches past the segment, whatever its bytes.
    if(g_segment->client()->applicationInformation().size() > g_segment->size()) std::abort();
    const double ra = g_adapter->wuSkyPosRightAscension();
    (void)std::isfinite(ra);
    return 0;
}
