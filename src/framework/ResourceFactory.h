// Hands out the compiled-in resources by name; each factory keeps its own copy of the store.
#pragma once

#include <map>
#include <string>
#include <vector>

class Resource;

class ResourceFactory {
public:
    // Copies every resource of the store once.
    ResourceFactory();
    virtual ~ResourceFactory();

    // A new Resource owned by the caller, or null when no resource has exactly this name.
    const Resource* createInstance(std::string identifier) const;

private:
    std::map<std::string, std::vector<unsigned char>> m_ResourceMap;
};
