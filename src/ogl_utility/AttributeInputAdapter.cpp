// Attribute description list; see AttributeInputAdapter.h.
#include "AttributeInputAdapter.h"

#include "ErrorHandler.h"

// Keeps attribute records in insertion order for Program::link() to walk from index 0 to size() -
// 1. The position in the list is separate from a record's attrib_index, which is the location the
// shader input gets.
AttributeInputAdapter::AttributeInputAdapter() {}

AttributeInputAdapter::~AttributeInputAdapter() {}

void AttributeInputAdapter::addSpecification(attribute_spec attribute) { m_matchings.push_back(attribute); }

bool AttributeInputAdapter::getAttributeSpecAt(GLuint index, attribute_spec& out) const {
    // With three records, 0 to 2 are valid; an empty list rejects index 0, and `out` keeps its old
    // value on failure.
    if(index < size()) {
        out = m_matchings[index];
        return true;
    }
    ErrorHandler::record("AttributeInputAdapter::getAttributeSpecAt() : out of range index to attribute store.",
                         ErrorHandler::WARN);
    return false;
}

GLuint AttributeInputAdapter::size() const { return static_cast<GLuint>(m_matchings.size()); }
