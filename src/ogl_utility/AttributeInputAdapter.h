// The ordered vertex attribute descriptions of one drawable; makes no GL call.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

class AttributeInputAdapter {
public:
    // One vertex attribute: its index, the vertex shader's input name and its layout in the buffer.
    struct attribute_spec {
        GLuint attrib_index;
        std::string name;
        GLint multiplicity;
        GLenum type;
        GLboolean normalised;
    };

    AttributeInputAdapter();
    virtual ~AttributeInputAdapter();

    void addSpecification(attribute_spec attribute);
    // Copies the record at `index` into `out`; false (and a WARN) when out of range.
    bool getAttributeSpecAt(GLuint index, attribute_spec& out) const;
    GLuint size() const;

private:
    std::vector<attribute_spec> m_matchings;
};
