/*
 * Fills a name and a byte block once, at construction; the accessors then only read them.
 */
#include "Resource.h"

#include <utility>

Resource::Resource(std::string identifier, const std::vector<unsigned char>& data)
    : m_Identifier(std::move(identifier)), m_Data(data) {}

Resource::Resource(std::string identifier, const unsigned char* data, std::size_t size)
    : m_Identifier(std::move(identifier)), m_Data(data, data + size) {}

Resource::~Resource() = default;

std::string Resource::identifier() const { return m_Identifier; }

const std::vector<unsigned char>* Resource::data() const { return &m_Data; }

// Built from the vector's range, so zero bytes are kept and no terminator is needed.
std::string Resource::std_string() const { return std::string(m_Data.begin(), m_Data.end()); }
