// One GLSL shader object with its source text, compilation state and compile log.
#pragma once

#include "OGL_ID.h"

#include <GL/glew.h>

#include <string>

class Shader : public OGL_ID {
public:
    enum compilationState { NEVER_COMPILED = 0, COMPILE_FAILED = 1, COMPILE_SUCCEEDED = 2 };

    // Validates the type (vertex or fragment), then that the source is not empty; no GL call.
    Shader(GLenum type, const std::string& source);
    virtual ~Shader();

    // Creates, sources and (the first time) compiles; true when this call compiled successfully.
    // A compile failure ends the process with the compile report.
    bool acquire() override;
    void release() override;

    compilationState status() const;
    GLenum type() const;
    const std::string& source() const;
    const std::string& compileLog() const;
    bool isDeleted() const;

    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

private:
    // Hands a source text to glShaderSource as the array of one string it expects.
    class StringHelper {
    public:
        explicit StringHelper(const std::string& text);
        operator const GLchar**();

    private:
        const GLchar* p;
    };

    bool compile();

    GLenum shader_type;
    compilationState comp_status;
    std::string shader_source;
    std::string compile_log;
};
