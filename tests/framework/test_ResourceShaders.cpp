// The nine embedded GLSL texts, compiled, linked and run in a real 3.3 core context with plain
// GL calls: each vertex/fragment pair must draw what its interface promises.
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// The text is copied out before the resource is destroyed at the end of the function. A null
// resource gives an empty string, which callers can test for.
std::string shaderText(const char* identifier) {
    ResourceFactory factory;
    std::unique_ptr<const Resource> resource(factory.createInstance(identifier));
    return resource ? resource->std_string() : std::string();
}

// Compiles one text; 0 and a test failure with the log when it does not compile.
GLuint compile(GLenum stage, const std::string& text, const std::string& name) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    // With no length array GL reads up to the closing zero. It copies the text during the call, so
    // the string need not outlive it.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if(status != GL_TRUE) {
        char log[4096] = {0};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ADD_FAILURE() << name << " does not compile:\n" << log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Links a program with the attribute slots the object layer binds before linking.
GLuint link(GLuint vertex, GLuint fragment, const std::string& name) {
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Bindings take effect at link time, so they must come before glLinkProgram. Names that are
    // not attributes of the program are ignored, which lets aTexCoord and color share slot 1 as
    // long as a program uses just one of them.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "aTexCoord");
    glBindAttribLocation(program, 1, "color");
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if(status != GL_TRUE) {
        char log[4096] = {0};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        ADD_FAILURE() << name << " does not link:\n" << log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The vertex attributes in a throw-away vertex array: three floats of position at slot 0
// and `extra` floats at slot 1 (none when 0), interleaved.
class Geometry {
public:
    // Leaves its vertex array bound, so a test can draw right after constructing it. The data is
    // copied into the buffer, which allows a temporary vector as argument.
    Geometry(const std::vector<float>& data, int extra) {
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        // With two extra floats a vertex takes 20 bytes, and slot 1 starts 12 bytes in, after the
        // position.
        const GLsizei stride = static_cast<GLsizei>((3 + extra) * sizeof(float));
        glEnableVertexAttribArray(0);
        // The pointer call records the buffer bound at that moment in the vertex array, so the
        // buffer has to be bound first.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        if(extra > 0) {
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, extra, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(3 * sizeof(float)));
        }
    }
    // Needs the GL context to be current. A local in a test body meets this, since it is destroyed
    // before TearDown runs.
    ~Geometry() {
        glBindVertexArray(0);
        glDeleteBuffers(1, &m_vbo);
        glDeleteVertexArrays(1, &m_vao);
    }
    // A copy would hold the same GL names and delete them a second time.
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

private:
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
};

// One triangle that covers the whole viewport once moved by (-2, 0, 0): the camera matrix
// must be applied for anything to show at the centre.
const glm::mat4 kCamera = glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f, 0.0f, 0.0f));
// Moved by -2 in x, the corners become (-1, -1), (3, -1) and (-1, 3), whose long side passes
// through (1, 1), so the whole clip square is covered. Unmoved, the triangle starts at x = 1 and
// leaves the centre at the clear colour.
const float kCorners[3][3] = {{1.0f, -1.0f, 0.0f}, {5.0f, -1.0f, 0.0f}, {1.0f, 3.0f, 0.0f}};

// Every corner gets the same extra values, so interpolation gives that value at each pixel and the
// centre can be compared with exact numbers.
std::vector<float> coveringTriangle(const std::vector<float>& extra) {
    std::vector<float> data;
    for(const auto& corner : kCorners) {
        data.insert(data.end(), corner, corner + 3);
        data.insert(data.end(), extra.begin(), extra.end());
    }
    return data;
}

class ResourceShaderTest : public orvtest::GLTest {
protected:
    // The base class goes first because the calls after it need its context. Depth test and
    // blending are off so that the fragment colour, alpha included, reaches the framebuffer
    // unmixed. Clearing to alpha 0 tells an undrawn pixel from opaque black.
    void SetUp() override {
        GLTest::SetUp();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        // A program in use is not freed until it stops being current, so it is released before the
        // deletions.
        glUseProgram(0);
        for(GLuint shader : m_shaders) {
            glDeleteShader(shader);
        }
        for(GLuint program : m_programs) {
            glDeleteProgram(program);
        }
        // GL keeps an error flag until it is read, so this also catches errors raised by calls in
        // the test body that nothing else checked.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Takes the vertex text itself, so a test can pair a shader of its own with a stored fragment
    // shader. Returns 0 after a reported failure; callers must check that before drawing. The
    // fixture deletes shaders and program in TearDown.
    GLuint program(const char* vertexName, const std::string& vertexText, const char* fragmentName) {
        GLuint vertex = compile(GL_VERTEX_SHADER, vertexText, vertexName);
        GLuint fragment = compile(GL_FRAGMENT_SHADER, shaderText(fragmentName), fragmentName);
        // Both are recorded before the check, so when one fails to compile the other is still
        // deleted. GL ignores deletion of the name 0.
        m_shaders.push_back(vertex);
        m_shaders.push_back(fragment);
        if(vertex == 0 || fragment == 0) {
            return 0;
        }
        GLuint linked = link(vertex, fragment, std::string(vertexName) + " + " + fragmentName);
        m_programs.push_back(linked);
        return linked;
    }
    GLuint program(const char* vertexName, const char* fragmentName) {
        return program(vertexName, shaderText(vertexName), fragmentName);
    }

    // The location is -1 for a missing uniform and for one the linker dropped as unused. GL
    // silently ignores values set at -1, so without this check a wrong name would show up just as
    // a wrong picture. The check does not end the test.
    static GLint uniform(GLuint program, const char* name) {
        const GLint location = glGetUniformLocation(program, name);
        EXPECT_NE(location, -1) << "uniform " << name << " is not active";
        return location;
    }
    static orvtest::RGBA centre() {
        return orvtest::readPixel(orvtest::GLContext::width() / 2, orvtest::GLContext::height() / 2);
    }

    std::vector<GLuint> m_shaders;
    std::vector<GLuint> m_programs;
};

// Allows one step per channel for the rounding from float to 8 bits.
void expectColour(const orvtest::RGBA& pixel, int r, int g, int b, int a) {
    EXPECT_NEAR(pixel.r, r, 1);
    EXPECT_NEAR(pixel.g, g, 1);
    EXPECT_NEAR(pixel.b, b, 1);
    EXPECT_NEAR(pixel.a, a, 1);
}

// These share one interface: CameraMatrix, color and point_size as uniforms.
// VertexShader_Geode_Axes is not among them because it takes its colour per vertex.
const char* const kSkyShaders[] = {"VertexShader_Stars", "VertexShader_Pulsars", "VertexShader_Supernovae",
                                   "VertexShader_Gammas", "VertexShader_Axes"};

} // namespace

TEST_F(ResourceShaderTest, EveryTextCompilesForItsStage) {
    const struct {
        const char* name;
        GLenum stage;
    } texts[] = {
        {"VertexShader_Stars", GL_VERTEX_SHADER},
        {"VertexShader_Pulsars", GL_VERTEX_SHADER},
        {"VertexShader_Supernovae", GL_VERTEX_SHADER},
        {"VertexShader_Gammas", GL_VERTEX_SHADER},
        {"VertexShader_Axes", GL_VERTEX_SHADER},
        {"VertexShader_Geode_Axes", GL_VERTEX_SHADER},
        {"VertexShader_Texture", GL_VERTEX_SHADER},
        {"FragmentShader_Pass_Color3", GL_FRAGMENT_SHADER},
        {"FragmentShader_Pass_Color4", GL_FRAGMENT_SHADER},
        {"FragmentShader_Texture", GL_FRAGMENT_SHADER},
    };
    for(const auto& text : texts) {
        const std::string source = shaderText(text.name);
        // Ends the test at a missing text, so it is not reported as a compile error.
        ASSERT_FALSE(source.empty()) << text.name;
        // The version directive has to come before the rest of the shader, so it is expected at
        // position 0. The newline in the prefix also rules out anything after the number.
        EXPECT_EQ(source.rfind("#version 330\n", 0), 0u) << text.name;
        GLuint shader = compile(text.stage, source, text.name);
        EXPECT_NE(shader, 0u) << text.name;
        // These shaders bypass program() and so are not in the fixture's list; they are deleted
        // here.
        glDeleteShader(shader);
    }
}

TEST_F(ResourceShaderTest, SkyLayersDrawTheUniformColourThroughTheCameraMatrix) {
    Geometry geometry(coveringTriangle({}), 0);
    for(const char* name : kSkyShaders) {
        SCOPED_TRACE(name);
        // Clears away the previous layer's triangle, which has the same colour and would otherwise
        // hide a layer that draws nothing.
        glClear(GL_COLOR_BUFFER_BIT);
        GLuint linked = program(name, "FragmentShader_Pass_Color3");
        ASSERT_NE(linked, 0u);
        EXPECT_EQ(glGetAttribLocation(linked, "position"), 0);
        // glUniform calls write to the program in use, so it must be made current before the
        // values are set.
        glUseProgram(linked);
        // glm stores matrices by column as GL expects, hence no transpose.
        glUniformMatrix4fv(uniform(linked, "CameraMatrix"), 1, GL_FALSE, glm::value_ptr(kCamera));
        glUniform3f(uniform(linked, "color"), 1.0f, 0.4f, 0.0f);
        // Point size has no effect on triangles; going through uniform() still checks that the
        // shader uses it.
        glUniform1f(uniform(linked, "point_size"), 3.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // 0.4 of 255 is 102. The uniform has three components, so the alpha of 255 must come from
        // the shaders.
        expectColour(centre(), 255, 102, 0, 255);
    }
}

TEST_F(ResourceShaderTest, SkyLayersSetThePointSize) {
    const std::vector<float> origin = {0.0f, 0.0f, 0.0f};
    Geometry geometry(origin, 0);
    GLuint linked = program("VertexShader_Stars", "FragmentShader_Pass_Color3");
    ASSERT_NE(linked, 0u);
    glUseProgram(linked);
    // Without this GL ignores the size written by the vertex shader and uses the fixed one, 1 by
    // default, which would leave the pixels 3 away black.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // The identity keeps the single vertex at the origin, which lands in the middle of the
    // viewport.
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(uniform(linked, "CameraMatrix"), 1, GL_FALSE, glm::value_ptr(identity));
    glUniform3f(uniform(linked, "color"), 1.0f, 1.0f, 1.0f);
    glUniform1f(uniform(linked, "point_size"), 9.0f);
    glDrawArrays(GL_POINTS, 0, 1);
    // Switched off again so that the setting does not carry over into whatever uses the context
    // next.
    glDisable(GL_PROGRAM_POINT_SIZE);
    const int x = orvtest::GLContext::width() / 2;
    const int y = orvtest::GLContext::height() / 2;
    // A 9-pixel point covers 4 pixels on each side of its centre, not 6.
    EXPECT_EQ(orvtest::readPixel(x + 3, y).r, 255);
    EXPECT_EQ(orvtest::readPixel(x, y - 3).r, 255);
    EXPECT_EQ(orvtest::readPixel(x + 6, y).r, 0);
}

TEST_F(ResourceShaderTest, GeodeAxesTakeTheColourOfEachVertex) {
    // Here the colour is an attribute at slot 1, so no color uniform is set: 0.8 and 0.2 must come
    // out as 204 and 51.
    Geometry geometry(coveringTriangle({0.0f, 0.8f, 0.2f}), 3);
    GLuint linked = program("VertexShader_Geode_Axes", "FragmentShader_Pass_Color3");
    ASSERT_NE(linked, 0u);
    EXPECT_EQ(glGetAttribLocation(linked, "position"), 0);
    EXPECT_EQ(glGetAttribLocation(linked, "color"), 1);
    glUseProgram(linked);
    glUniformMatrix4fv(uniform(linked, "CameraMatrix"), 1, GL_FALSE, glm::value_ptr(kCamera));
    glUniform1f(uniform(linked, "point_size"), 2.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    expectColour(centre(), 0, 204, 51, 255);
}

TEST_F(ResourceShaderTest, TextureShadersSampleUnitZeroAtTheGivenCoordinates) {
    // A 2 x 1 texture: red on the left (s < 0.5), blue on the right; every vertex asks for
    // s = 0.75, so the centre must be blue with the texture's alpha.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete and not sample its texels. Nearest also keeps red from mixing into the blue.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    {
        Geometry geometry(coveringTriangle({0.75f, 0.5f}), 2);
        GLuint linked = program("VertexShader_Texture", "FragmentShader_Texture");
        ASSERT_NE(linked, 0u);
        EXPECT_EQ(glGetAttribLocation(linked, "aTexCoord"), 1);
        glUseProgram(linked);
        glUniformMatrix4fv(uniform(linked, "CameraMatrix"), 1, GL_FALSE, glm::value_ptr(kCamera));
        glUniform1f(uniform(linked, "point_size"), 1.0f);
        // Called for its check alone. The sampler keeps its initial value 0, which is the unit the
        // texture was bound to above.
        uniform(linked, "color_map");
        glDrawArrays(GL_TRIANGLES, 0, 3);
        expectColour(centre(), 0, 0, 255, 128);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

TEST_F(ResourceShaderTest, FourComponentColourPassesThroughUnchanged) {
    // No vertex shader of the store feeds a vec4 colour, so a minimal one stands in for it.
    const std::string vertex =
        "#version 330\n"
        "in vec3 position;\n"
        "in vec4 color;\n"
        "out vec4 pass_color;\n"
        "void main() { gl_Position = vec4(position - vec3(2.0, 0.0, 0.0), 1.0); pass_color = color; }\n";
    Geometry geometry(coveringTriangle({0.2f, 0.4f, 0.6f, 0.8f}), 4);
    GLuint linked = program("test vertex shader", vertex, "FragmentShader_Pass_Color4");
    ASSERT_NE(linked, 0u);
    glUseProgram(linked);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The four components differ (0.2 of 255 is 51, 0.8 is 204), so a swapped channel or an alpha
    // forced to 1 would show.
    expectColour(centre(), 51, 102, 153, 204);
}
