// A shader of type GL_FRAGMENT_SHADER.
#pragma once

#include "Shader.h"

#include <string>

// Fixes the shader stage to GL_FRAGMENT_SHADER and leaves the rest to Shader; it cannot be copied.
class FragmentShader : public Shader {
public:
    explicit FragmentShader(const std::string& source);
    virtual ~FragmentShader();

    FragmentShader(const FragmentShader&) = delete;
    FragmentShader& operator=(const FragmentShader&) = delete;
};
