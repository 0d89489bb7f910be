// Shader creation and compilation with its report; see Shader.h.
#include "Shader.h"

#include "ErrorHandler.h"

#include <vector>

namespace {

// Takes one GLSL source through object creation, source upload and a single compilation. acquire()
// creates the object if there is none and calls compile() while the status is NEVER_COMPILED;
// compile() records the outcome, and on failure reports the log with the source as FATAL.
// release() deletes the object and resets the status, so a later acquire() starts again from the
// stored source.
const std::string PLUS_LINE(54, '+');
const std::string MINUS_LINE(54, '-');

// Any type other than a vertex shader is named a fragment shader, which holds because the
// constructor accepts just these two.
const char* typeName(GLenum type) { return type == GL_VERTEX_SHADER ? "GL_VERTEX_SHADER" : "GL_FRAGMENT_SHADER"; }

} // namespace

// Keeps a pointer into the caller's string and copies nothing, so the string must outlive the
// helper and stay unchanged meanwhile.
Shader::StringHelper::StringHelper(const std::string& text) : p(text.c_str()) {}

Shader::StringHelper::operator const GLchar**() { return &p; }

Shader::Shader(GLenum type, const std::string& source)
    : shader_type(type), comp_status(NEVER_COMPILED), shader_source(source) {
    switch(shader_type) {
    case GL_FRAGMENT_SHADER:
    case GL_VERTEX_SHADER: break;
    default: ErrorHandler::record("Shader::Shader() : bad switch case ( default )!", ErrorHandler::FATAL);
    }
    if(shader_source.empty()) {
        ErrorHandler::record("Shader::Shader() : no shader source code provided !", ErrorHandler::FATAL);
    }
}

// With an object still held this makes a GL call, so the context must be current then; without one
// no GL call is made.
Shader::~Shader() { release(); }

// False does not mean failure: a second call sends the source again, skips the compilation and
// returns false, while status() still says COMPILE_SUCCEEDED.
bool Shader::acquire() {
    if(isDeleted()) {
        return false;
    }
    if(ID() == NO_ID) {
        set_ID(glCreateShader(shader_type));
        if(ID() == NO_ID) {
            ErrorHandler::record("Shader::acquire() : OpenGL handle acquisition failure !", ErrorHandler::FATAL);
        }
        setAcquisitionState(true);
    }
    StringHelper text(shader_source);
    // The null length array tells GL that the one string ends at its terminating zero, which
    // c_str() supplies.
    glShaderSource(ID(), 1, text, nullptr);
    if(comp_status == NEVER_COMPILED) {
        return compile();
    }
    return false;
}

void Shader::release() {
    if(ID() != NO_ID) {
        glDeleteShader(ID());
    }
    reset_ID();
    setAcquisitionState(false);
    // Without this reset a new object made by acquire() would get its source but never be
    // compiled. The old compile log stays readable until the next compilation clears it.
    comp_status = NEVER_COMPILED;
}

Shader::compilationState Shader::status() const { return comp_status; }

GLenum Shader::type() const { return shader_type; }

const std::string& Shader::source() const { return shader_source; }

const std::string& Shader::compileLog() const { return compile_log; }

bool Shader::isDeleted() const { return isFlaggedForDeletion(glGetShaderiv); }

bool Shader::compile() {
    if(comp_status != NEVER_COMPILED) {
        return false;
    }
    // Failure is assumed first, so each way through that does not reach the success branch,
    // including having no object, leaves the right status.
    comp_status = COMPILE_FAILED;
    compile_log.clear();
    bool result = false;

    if(ID() != NO_ID) {
        glCompileShader(ID());
        GLint compiled = GL_FALSE;
        glGetShaderiv(ID(), GL_COMPILE_STATUS, &compiled);
        if(compiled == GL_TRUE) {
            comp_status = COMPILE_SUCCEEDED;
            result = true;
        } else {
            GLint length = 0;
            glGetShaderiv(ID(), GL_INFO_LOG_LENGTH, &length);
            if(length > 0) {
                std::vector<GLchar> buffer(static_cast<size_t>(length), '\0');
                GLsizei written = 0;
                glGetShaderInfoLog(ID(), length, &written, buffer.data());
                // The length GL announces counts the terminating zero, while the written count
                // does not: a log of 119 characters gives length 120 and written 119. A mismatch
                // is only a warning.
                if(written + 1 != length) {
                    ErrorHandler::record("Shader::compile() : error log length = " + std::to_string(written + 1) + "(" +
                                             std::to_string(length) + " expected)",
                                         ErrorHandler::WARN);
                }
                // Ends the text inside the buffer whatever was written, since the next line reads
                // it as a C string.
                buffer[static_cast<size_t>(length - 1)] = '\0';
                compile_log = buffer.data();
            }
        }
    }

    std::string report =
        std::string("Shader::compile() : ") + typeName(shader_type) + " ( ID = " + std::to_string(ID()) + " ) did ";
    if(result) {
        ErrorHandler::record(report + "compile ... ", ErrorHandler::INFORM);
    } else {
        report += "not compile !!\n";
        report += "Compile log is as follows :\n";
        report += PLUS_LINE + "\n";
        report += compile_log + MINUS_LINE + "\n";
        report += "Shader source code is as follows :\n";
        report += MINUS_LINE + "\n";
        report += shader_source + PLUS_LINE;
        ErrorHandler::record(report, ErrorHandler::FATAL);
    }
    return result;
}
