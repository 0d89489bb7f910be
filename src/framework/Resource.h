// A named, immutable block of bytes taken from the compiled-in resource store.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Resource {
public:
    // Copies the name and the bytes: the object stays valid after its factory is gone.
    Resource(std::string identifier, const std::vector<unsigned char>& data);
    // Copies `size` bytes from `data`.
    Resource(std::string identifier, const unsigned char* data, std::size_t size);
    virtual ~Resource();

    std::string identifier() const;
    // The bytes, valid for as long as this object lives.
    const std::vector<unsigned char>* data() const;
    // Every byte as one character (shader sources are read this way).
    std::string std_string() const;

private:
    std::string m_Identifier;
    const std::vector<unsigned char> m_Data;
};
