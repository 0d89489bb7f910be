// The three tables of the compiled-in resource store, defined in the generated resources.cpp.
// Row 0 of the index holds (number of resources, 0); row i + 1 holds (offset, length) of
// resource i within the storage, which keeps all contents back to back in table order.
#pragma once

#include <cstdint>

extern const char* const c_ResourceIdentifiers[];
extern const std::uint32_t c_ResourceIndex[][2];
extern const unsigned char c_ResourceStorage[];
