// Shared pieces of the OpenGL object layer tests: a GL fixture that logs into a scratch folder,
// fatal-exit expectations that check the exact log entry, and small shaders that draw flat colours.
#pragma once

#include "ErrorHandler.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace layertest {

// The text as a POSIX extended regular expression that matches it literally.
inline std::string literalRegex(const std::string& text) {
    std::string out;
    for(char c : text) {
        if(std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// Matches standard error of a child whose last line is exactly this FATAL message (the child
// repeats the test up to the death statement, so earlier warnings may precede it).
inline std::string fatalStderr(const std::string& message) { return "(^|\n)" + literalRegex(message) + "\n$"; }

// Positions straight in clip space, one flat colour from a vec3 uniform.
const char* const FLAT_VERTEX_SHADER =
    "#version 330\n"
    "in vec3 position;\n"
    "void main() {\n"
    "    gl_Position = vec4(position, 1.0);\n"
    "}\n";
const char* const FLAT_FRAGMENT_SHADER =
    "#version 330\n"
    "uniform vec3 colour;\n"
    "out vec4 out_color;\n"
    "void main() {\n"
    "    out_color = vec4(colour, 1.0);\n"
    "}\n";

// Positions from the camera uniform, scaled by a float uniform.
const char* const CAMERA_VERTEX_SHADER =
    "#version 330\n"
    "in vec3 position;\n"
    "uniform mat4 CameraMatrix;\n"
    "uniform float scale;\n"
    "void main() {\n"
    "    gl_Position = CameraMatrix * vec4(position * scale, 1.0);\n"
    "}\n";
// Positions and texture coordinates from the vertex buffer, for a sampler named color_map.
const char* const TEXTURED_VERTEX_SHADER =
    "#version 330\n"
    "in vec2 position;\n"
    "in vec2 texture_coordinates;\n"
    "out vec2 uv;\n"
    "void main() {\n"
    "    gl_Position = vec4(position, 0.0, 1.0);\n"
    "    uv = texture_coordinates;\n"
    "}\n";

// Per-vertex colour passed through.
const char* const COLOURED_VERTEX_SHADER =
    "#version 330\n"
    "in vec2 position;\n"
    "in vec3 colour;\n"
    "out vec3 pass_colour;\n"
    "void main() {\n"
    "    gl_Position = vec4(position, 0.0, 1.0);\n"
    "    pass_colour = colour;\n"
    "}\n";
const char* const COLOURED_FRAGMENT_SHADER =
    "#version 330\n"
    "in vec3 pass_colour;\n"
    "out vec4 out_color;\n"
    "void main() {\n"
    "    out_color = vec4(pass_colour, 1.0);\n"
    "}\n";

// A GL test whose log file is "orvss_stderr.txt" in a scratch folder shared with death-test children.
class LayerTest : public orvtest::GLTest {
protected:
    void SetUp() override {
        orvtest::GLTest::SetUp();
        m_cwd = std::make_unique<orvtest::WorkingDirectory>(m_dir.path());
        clearLog();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error left pending by the test";
        m_cwd.reset();
    }

    std::string logPath() const { return m_dir.file(ErrorHandler::LOG_FILE_NAME); }
    std::string log() const { return orvtest::fileExists(logPath()) ? orvtest::readFile(logPath()) : std::string(); }
    std::vector<std::string> logLines() const { return orvtest::splitLines(log()); }
    void clearLog() const { orvtest::writeFile(logPath(), ""); }
    // Everything from the FATAL entry to the end of the log, without the final line end.
    std::string fatalEntry() const {
        const std::string text = log();
        const std::string::size_type at = text.find("FATAL EXIT: ");
        if(at == std::string::npos) return "(no FATAL entry in: " + text + ")";
        std::string entry = text.substr(at);
        if(!entry.empty() && entry.back() == '\n') entry.pop_back();
        return entry;
    }
    // Number of log lines that are exactly `line`.
    int count(const std::string& line) const {
        int n = 0;
        for(const std::string& l : logLines()) n += (l == line) ? 1 : 0;
        return n;
    }
    static void clearFrame() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

    orvtest::ScratchDir m_dir{true};
    std::unique_ptr<orvtest::WorkingDirectory> m_cwd;
};

// Runs `statement` in a death-test child: it must end with exit code 1 and exactly `message`
// on standard error, and leave "FATAL EXIT: " + `message` as the last entry of the log.
#define EXPECT_FATAL(statement, message)                                                                               \
    do {                                                                                                               \
        clearLog();                                                                                                    \
        const std::string expected_fatal_message = (message);                                                          \
        EXPECT_EXIT({ statement; }, ::testing::ExitedWithCode(1), ::layertest::fatalStderr(expected_fatal_message));   \
        EXPECT_EQ(fatalEntry(), "FATAL EXIT: " + expected_fatal_message);                                              \
    } while(0)

} // namespace layertest
