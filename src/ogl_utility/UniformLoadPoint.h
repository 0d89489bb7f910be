// Where a uniform's value lives in client memory, with the GL type of the C++ object there, so
// that linking can check it against the type the program declares. A pointer to a type this
// layer does not load (or an untyped one) carries no type and is never read.
#pragma once

#include <GL/glew.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>

class UniformLoadPoint {
public:
    // The largest value this layer loads: a 4 x 4 float matrix.
    static constexpr std::size_t MAX_FLOATS = 16;

    UniformLoadPoint(const GLfloat* value) : m_address(value), m_type(GL_FLOAT) {}
    UniformLoadPoint(const glm::vec2* value) : m_address(value), m_type(GL_FLOAT_VEC2) {}
    UniformLoadPoint(const glm::vec3* value) : m_address(value), m_type(GL_FLOAT_VEC3) {}
    UniformLoadPoint(const glm::mat4* value) : m_address(value), m_type(GL_FLOAT_MAT4) {}
    UniformLoadPoint(const GLvoid* value) : m_address(value), m_type(NO_TYPE) {}
    UniformLoadPoint(std::nullptr_t) : m_address(nullptr), m_type(NO_TYPE) {}

    const GLvoid* address() const { return m_address; }
    // GL_FLOAT, GL_FLOAT_VEC2, GL_FLOAT_VEC3, GL_FLOAT_MAT4, or NO_TYPE.
    GLenum type() const { return m_type; }
    // The floats of a value of the GL type `type` that this layer loads; 0 for any other type.
    static std::size_t floats(GLenum type);
    // The type's name as the log writes it ("GL_FLOAT_VEC3"; "no C++ type" for NO_TYPE).
    static const char* typeName(GLenum type);

    static constexpr GLenum NO_TYPE = 0;

private:
    const GLvoid* m_address;
    GLenum m_type;
};
