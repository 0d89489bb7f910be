// Fuzzes the gravitational-wave status decoder through a real segment: any bytes, up to a
// segment filled to its last byte without a zero byte.
#include "BOINCClientAdapter.h"
#include "FuzzSlot.h"
#include "OrvantaGravityAdapter.h"

#include <graphics2.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
const int SEGMENT_SIZE = 4096;
char* g_segment = nullptr;
BOINCClientAdapter* g_client = nullptr;
OrvantaGravityAdapter* g_adapter = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::silenceReports();
    orvfuzz::makeSlot();
    orvfuzz::InSlot inSlot;
    g_segment = static_cast<char*>(boinc_graphics_make_shmem(OrvantaGravityAdapter::SharedMemoryIdentifier.c_str(), SEGMENT_SIZE));
    if(g_segment == nullptr) std::abort();
    g_client = new BOINCClientAdapter(OrvantaGravityAdapter::SharedMemoryIdentifier);
    g_client->initialize();
    g_adapter = new OrvantaGravityAdapter(g_client);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::InSlot inSlot;
    const size_t length = size < static_cast<size_t>(SEGMENT_SIZE) ? size : SEGMENT_SIZE;
    std::memcpy(g_segment, data, length);
    if(length < static_cast<size_t>(SEGMENT_SIZE)) g_segment[length] = '\0';
    g_adapter->refresh();
    // The copy never reaches past the segment, whatever its bytes.
    if(g_client->applicationInformation().size() > static_cast<size_t>(SEGMENT_SIZE)) std::abort();
    const double ra = g_adapter->wuSkyPosRightAscension();
    (void)std::isfinite(ra);
    return 0;
}
