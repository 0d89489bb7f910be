#include "ResourceFactory.h"

#include "Resource.h"
#include "ResourceTables.h"

ResourceFactory::ResourceFactory()
{
    const std::uint32_t count = c_ResourceIndex[0][0];
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* begin = c_ResourceStorage + c_ResourceIndex[i + 1][0];
        // A later equal name replaces an earlier one.
        m_ResourceMap[c_ResourceIdentifiers[i]].assign(begin, begin + c_ResourceIndex[i + 1][1]);
    }
}

ResourceFactory::~ResourceFactory() = default;

const Resource* ResourceFactory::createInstance(std::string identifier) const
{
    const auto found = m_ResourceMap.find(identifier);
    if (found == m_ResourceMap.end()) {
        return nullptr;
    }
    return new Resource(found->first, found->second);
}
