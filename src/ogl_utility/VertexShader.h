// A shader of type GL_VERTEX_SHADER.
#pragma once

#include "Shader.h"

#include <string>

// Hands its source to Shader together with the fixed type, and adds no behaviour beyond that.
class VertexShader : public Shader {
public:
    explicit VertexShader(const std::string& source);
    virtual ~VertexShader();

    VertexShader(const VertexShader&) = delete;
    VertexShader& operator=(const VertexShader&) = delete;
};
