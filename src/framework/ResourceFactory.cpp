#include "ResourceFactory.h"

#include "Resource.h"
#include "ResourceTables.h"

#include <utility>

ResourceFactory::ResourceFactory() = default;

ResourceFactory::~ResourceFactory() = default;

bool ResourceFactory::storeBytes(const std::string& identifier, const unsigned char*& data, std::size_t& size)
{
    // A later equal name replaces an earlier one: search from the end.
    for (std::uint32_t i = c_ResourceIndex[0][0]; i > 0; --i) {
        if (identifier == c_ResourceIdentifiers[i - 1]) {
            data = c_ResourceStorage + c_ResourceIndex[i][0];
            size = c_ResourceIndex[i][1];
            return true;
        }
    }
    return false;
}

const Resource* ResourceFactory::createInstance(std::string identifier) const
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!storeBytes(identifier, data, size)) {
        return nullptr;
    }
    return new Resource(std::move(identifier), data, size);
}
