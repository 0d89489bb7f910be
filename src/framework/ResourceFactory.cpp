#include "ResourceFactory.h"

#include "Resource.h"
#include "ResourceTables.h"

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <utility>

ResourceFactory::ResourceFactory() = default;

ResourceFactory::~ResourceFactory() = default;

bool ResourceFactory::storeBytes(const std::string& identifier, const unsigned char*& data, std::size_t& size) {
    // A later equal name replaces an earlier one: search from the end.
    for(std::uint32_t i = c_ResourceIndex[0][0]; i > 0; --i) {
        if(identifier == c_ResourceIdentifiers[i - 1]) {
            data = c_ResourceStorage + c_ResourceIndex[i][0];
            size = c_ResourceIndex[i][1];
            return true;
        }
    }
    return false;
}

void ResourceFactory::releaseStorePages(const std::string& identifier) {
#if defined(__unix__)
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    const long page = sysconf(_SC_PAGESIZE);
    if(!storeBytes(identifier, data, size) || page <= 0) {
        return;
    }
    // Whole pages within the resource only: its neighbours' bytes stay where they are.
    const std::uintptr_t mask = static_cast<std::uintptr_t>(page) - 1;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + mask) & ~mask;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~mask;
    if(end > begin) {
        // The store is read-only data of the executable: dropped pages come back unchanged.
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
#else
    (void)identifier; // elsewhere the pages simply stay
#endif
}

const Resource* ResourceFactory::createInstance(std::string identifier) const {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if(!storeBytes(identifier, data, size)) {
        return nullptr;
    }
    return new Resource(std::move(identifier), data, size);
}
