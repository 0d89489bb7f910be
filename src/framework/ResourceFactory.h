// Hands out the compiled-in resources by name. The factory holds nothing itself: a resource's
// bytes are copied out of the store only when that resource is asked for.
#pragma once

#include <cstddef>
#include <string>

class Resource;

class ResourceFactory {
public:
    ResourceFactory();
    virtual ~ResourceFactory();

    // A new Resource owned by the caller, or null when no resource has exactly this name.
    const Resource* createInstance(std::string identifier) const;

    // The resource's bytes in the store itself: immutable, valid for the whole run, not copied
    // (for data handed to the GL, which keeps its own copy). False when no resource has
    // exactly this name.
    static bool storeBytes(const std::string& identifier, const unsigned char*& data, std::size_t& size);
    // The store's pages that hold only this resource leave the resident memory (for an image
    // the GL has copied); they are read again from the executable when next touched, with the
    // same bytes.
    static void releaseStorePages(const std::string& identifier);
};
