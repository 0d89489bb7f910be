// Shader compilation and its reports, program linking, attribute binding and uniform mapping and
// loading, in a real core context.
#include "AttributeInputAdapter.h"
#include "FragmentShader.h"
#include "LayerTestSupport.h"
#include "Program.h"
#include "RenderTask.h"
#include "VertexShader.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <sstream>

namespace {

using layertest::LayerTest;

// Adds no state to LayerTest; it only gives these tests a suite name. The captured log keeps
// growing until clearLog(), and reading it with log() or logLines() does not empty it, so a test
// that compares the whole log clears the setup lines first.
class ShaderProgramTest : public LayerTest {};

// These rules frame the compile and linker reports. Expected reports are compared character for
// character, so the length of 54 is part of the format.
const std::string PLUS(54, '+');
const std::string MINUS(54, '-');

// An undeclared identifier is an error in GLSL, so this fails on any conforming driver. The
// wording of the error is the driver's own, which is why the expected text is fetched at run time
// and not written here.
const char* const BROKEN_FRAGMENT_SHADER =
    "#version 330\n"
    "out vec4 out_color;\n"
    "void main() {\n"
    "    out_color = undeclared_colour;\n"
    "}\n";

// Compiles, but a program with it does not link: there is no main().
const char* const MAINLESS_VERTEX_SHADER =
    "#version 330\n"
    "in vec3 position;\n"
    "vec4 place() { return vec4(position, 1.0); }\n";

// Compiles the source in a throwaway shader object straight through the GL and returns the
// driver's info log, so that the layer's report can be compared with it. Needs a current context.
std::string compileLogOf(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint length = 0;
    // The length counts the terminating null, and is 0 when there is no log.
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length), '\0');
    // With a length of 0 the buffer size is 0 too, so nothing is written into the empty string.
    glGetShaderInfoLog(shader, length, nullptr, &log[0]);
    // Cuts at the first null, because the terminator counted in the length would otherwise stay in
    // the string and break every comparison. A log "abc" has length 4 and comes back with 3
    // characters.
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    glDeleteShader(shader);
    return log;
}

// Writes a pointer the way the mapping lines do: "0x", then lower-case hex without padding, so 255
// becomes "0xff". Going through an integer avoids the stream's own pointer format, which differs
// between standard libraries.
std::string address(const void* p) {
    std::ostringstream text;
    text << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(p);
    return text.str();
}

// A full-screen triangle pair drawn in the colour of a uniform of the given GLSL type.
std::string colourFragmentShader(const std::string& declaration, const std::string& colour) {
    // The declaration is pasted at global scope and may hold several lines; the colour is pasted
    // as an expression and must yield a vec4. The newline after the version is needed, since a
    // GLSL directive runs to the end of its line.
    return "#version 330\n" + declaration + "\nout vec4 out_color;\nvoid main() {\n    out_color = " + colour +
           ";\n}\n";
}

// Four corners of x, y and z: bottom left, bottom right, top right, top left. In this order a
// GL_TRIANGLE_FAN of 4 makes two triangles sharing the diagonal from the first corner to the
// third, covering the window when the vertex shader leaves them unchanged.
const float kFullScreen[12] = {-1.f, -1.f, 0.f, 1.f, -1.f, 0.f, 1.f, 1.f, 0.f, -1.f, 1.f, 0.f};

// The group carries a pointer to the array, which has static lifetime and so outlives every task
// built from it. The size is 48 bytes: 4 vertices of 3 floats each.
RenderTask::vertex_buffer_group fullScreen() {
    return {kFullScreen, sizeof kFullScreen, 4, GL_STATIC_DRAW, VertexBuffer::BY_VERTEX};
}

} // namespace

TEST_F(ShaderProgramTest, CompilesOnceAndReportsSuccess) {
    VertexShader shader(layertest::FLAT_VERTEX_SHADER);
    // Construction only records the type and the source. There is no GL name until acquire().
    EXPECT_EQ(shader.status(), Shader::NEVER_COMPILED);
    EXPECT_EQ(shader.type(), static_cast<GLenum>(GL_VERTEX_SHADER));
    EXPECT_EQ(shader.source(), layertest::FLAT_VERTEX_SHADER);
    EXPECT_FALSE(shader.isDeleted());
    EXPECT_EQ(shader.ID(), OGL_ID::NO_ID);

    EXPECT_TRUE(shader.acquire());
    // Kept aside because release() resets ID(), and the last check must ask the GL about this very
    // name.
    const GLuint name = shader.ID();
    EXPECT_NE(name, OGL_ID::NO_ID);
    EXPECT_EQ(shader.status(), Shader::COMPILE_SUCCEEDED);
    EXPECT_EQ(shader.compileLog(), "");
    // The whole log is compared, so one extra line from the compile would fail here.
    EXPECT_EQ(log(),
              "INFO : Shader::compile() : GL_VERTEX_SHADER ( ID = " + std::to_string(name) + " ) did compile ... \n");

    // The result tells whether this call compiled, not whether the shader is usable: it is false
    // here although the status is a success. The unchanged name and the single log line show that
    // no second object was made.
    EXPECT_FALSE(shader.acquire()) << "a compiled shader is not compiled again";
    EXPECT_EQ(shader.ID(), name);
    EXPECT_EQ(logLines().size(), 1u);

    shader.release();
    // Release returns the shader to the state it had after construction, and the GL object itself
    // is gone.
    EXPECT_EQ(shader.ID(), OGL_ID::NO_ID);
    EXPECT_EQ(shader.status(), Shader::NEVER_COMPILED);
    EXPECT_FALSE(glIsShader(name));
}

TEST_F(ShaderProgramTest, AShaderDeletedBehindItsBackIsNotAcquired) {
    // Held by pointer so that the destructor can be run at a chosen point and the GL error it
    // raises read straight afterwards.
    auto shader_holder = std::make_unique<FragmentShader>(layertest::FLAT_FRAGMENT_SHADER);
    FragmentShader& shader = *shader_holder;
    shader.acquire();
    EXPECT_EQ(log(), "INFO : Shader::compile() : GL_FRAGMENT_SHADER ( ID = " + std::to_string(shader.ID()) +
                         " ) did compile ... \n");
    // Attached, a deleted shader lives on with its delete status raised.
    const GLuint program = glCreateProgram();
    // The attachment is what keeps the name valid after the next call. Without it the shader would
    // vanish at once and there would be no delete status left to query.
    glAttachShader(program, shader.ID());
    glDeleteShader(shader.ID());
    EXPECT_TRUE(shader.isDeleted());
    // The shader is neither compiled again nor replaced by a new object while its name is flagged
    // for deletion.
    EXPECT_FALSE(shader.acquire());
    // Deleting the program detaches the shader, and a flagged shader is freed when its last
    // attachment ends.
    glDeleteProgram(program);
    // The name went with the program; the release in the destructor passes a stale name.
    shader_holder.reset();
    // glDeleteShader ignores 0 silently, but a name that no longer exists raises GL_INVALID_VALUE.
    // Reading the error also clears it, so it does not reach a later check.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
}

TEST_F(ShaderProgramTest, CompileFailureEndsTheProcessWithTheFullReport) {
    // The same source is compiled here first, so the driver's own wording is known before the
    // process under test ends.
    const std::string gl_log = compileLogOf(GL_FRAGMENT_SHADER, BROKEN_FRAGMENT_SHADER);
    ASSERT_FALSE(gl_log.empty());
    clearLog();
    // The statement runs in a child process, and the last argument is a pattern searched for in
    // its error output. It covers only one fragment; the complete entry is compared below.
    EXPECT_EXIT(
        {
            FragmentShader shader(BROKEN_FRAGMENT_SHADER);
            shader.acquire();
        },
        ::testing::ExitedWithCode(1), "did not compile !!\nCompile log is as follows :\n");

    const std::string entry = fatalEntry();
    const std::string head = "FATAL EXIT: Shader::compile() : GL_FRAGMENT_SHADER ( ID = ";
    // The prefix must match before the name is cut out, as the next line counts its offset from
    // the end of the prefix.
    ASSERT_EQ(entry.compare(0, head.size(), head), 0) << entry;
    // The child chose the shader name, so it has to be read from the entry: the text from the end
    // of the prefix to the next space. "( ID = 3 ) did" gives "3".
    const std::string name = entry.substr(head.size(), entry.find(' ', head.size()) - head.size());
    // No newline is put between the driver's log and the minus line, nor between the source and
    // the closing plus line. The line breaks there come from the log and the source themselves.
    EXPECT_EQ(entry, head + name + " ) did not compile !!\n" + "Compile log is as follows :\n" + PLUS + "\n" + gl_log +
                         MINUS + "\n" + "Shader source code is as follows :\n" + MINUS + "\n" + BROKEN_FRAGMENT_SHADER +
                         PLUS);
}

TEST_F(ShaderProgramTest, LinkBindsTheAdaptersIndicesAndReportsEachStep) {
    VertexShader vertex(layertest::COLOURED_VERTEX_SHADER);
    FragmentShader fragment(layertest::COLOURED_FRAGMENT_SHADER);
    AttributeInputAdapter adapter;
    // The indices 5 and 3 are unlikely choices for a linker left to itself, so finding them later
    // shows that the adapter's values were bound. The higher index is added first, which shows
    // that the log does not follow index order.
    adapter.addSpecification({5, "colour", 3, GL_FLOAT, GL_FALSE});
    adapter.addSpecification({3, "position", 2, GL_FLOAT, GL_FALSE});
    // The program works through pointers to the shaders and the adapter. Declaring them first
    // means they are destroyed after it.
    Program program(&vertex, &fragment, &adapter);
    EXPECT_EQ(program.status(), Program::NEVER_LINKED);
    EXPECT_FALSE(program.isAcquired());
    EXPECT_FALSE(program.isBound());

    // One call does the whole chain: both shaders are compiled, the program gets its name, the
    // shaders are attached, the attributes are bound and the program is linked.
    EXPECT_TRUE(program.configure());
    EXPECT_EQ(program.status(), Program::LINKAGE_SUCCEEDED);
    EXPECT_EQ(program.linkageLog(), "");
    // The names can be read only now; before configure() all three objects reported no ID.
    const std::string p = std::to_string(program.ID());
    const std::string v = std::to_string(vertex.ID());
    const std::string f = std::to_string(fragment.ID());
    // The order matters as well as the text. An attribute binding takes effect at the next link,
    // so the binding lines must come before linking, and a shader must have a name before it can
    // be attached.
    const std::vector<std::string> expected = {
        "INFO : Shader::compile() : GL_VERTEX_SHADER ( ID = " + v + " ) did compile ... ",
        "INFO : Shader::compile() : GL_FRAGMENT_SHADER ( ID = " + f + " ) did compile ... ",
        "INFO : Program::acquire() : attaching vertex shader with ID = " + v + " to program with ID = " + p,
        "INFO : Program::acquire() : attaching fragment shader with ID = " + f + " to program with ID = " + p,
        "INFO : Program::link() : For program with ID = " + p +
            ", binding an attribute at index 5 with the name 'colour'",
        "INFO : Program::link() : For program with ID = " + p +
            ", binding an attribute at index 3 with the name 'position'",
    };
    EXPECT_EQ(logLines(), expected);
    // Asks the GL and not the adapter. An attribute the shader does not use would give -1.
    EXPECT_EQ(glGetAttribLocation(program.ID(), "colour"), 5);
    EXPECT_EQ(glGetAttribLocation(program.ID(), "position"), 3);

    clearLog();
    // False here means there was nothing to do, not that something failed; the empty log shows
    // that no step ran again.
    EXPECT_FALSE(program.configure()) << "a linked program is configured once";
    EXPECT_EQ(log(), "");

    program.bind();
    EXPECT_TRUE(program.isBound());
    program.unbind();
    EXPECT_FALSE(program.isBound());
    // Starts at -1 so that a query that wrote nothing could not pass for "no program in use".
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    // Saved before release() resets it, for the final question to the GL.
    const GLuint name = program.ID();
    program.release();
    EXPECT_EQ(program.status(), Program::NEVER_LINKED);
    EXPECT_EQ(program.ID(), OGL_ID::NO_ID);
    EXPECT_FALSE(program.isAcquired());
    EXPECT_FALSE(glIsProgram(name));
}

TEST_F(ShaderProgramTest, ALinkFailureKeepsTheNameAndTheLogAndIsNotRetried) {
    VertexShader vertex(MAINLESS_VERTEX_SHADER);
    FragmentShader fragment(layertest::FLAT_FRAGMENT_SHADER);
    AttributeInputAdapter adapter;
    adapter.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    Program program(&vertex, &fragment, &adapter);
    // The same false that an already linked program returns. Only status() tells a failed link
    // from a repeated call.
    EXPECT_FALSE(program.configure());
    EXPECT_EQ(program.status(), Program::LINKAGE_FAILED);
    // The program object survives the failure, which is what lets its info log still be queried.
    EXPECT_NE(program.ID(), OGL_ID::NO_ID);
    EXPECT_TRUE(glIsProgram(program.ID()));

    GLint length = 0;
    glGetProgramiv(program.ID(), GL_INFO_LOG_LENGTH, &length);
    // The length includes the terminating null, so a length of 1 would be an empty log and the
    // comparison would prove nothing.
    ASSERT_GT(length, 1);
    std::string gl_log(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program.ID(), length, nullptr, &gl_log[0]);
    // Drops the null: a length of 40 leaves 39 characters.
    gl_log.resize(static_cast<size_t>(length - 1));
    EXPECT_EQ(program.linkageLog(), gl_log);
    EXPECT_EQ(count("WARN : Program::configure() : failure to GLSL link !"), 1);

    clearLog();
    // A failed link is remembered. The second call neither links again nor repeats the warning.
    EXPECT_FALSE(program.configure());
    EXPECT_EQ(program.status(), Program::LINKAGE_FAILED);
    EXPECT_EQ(log(), "");
}

TEST_F(ShaderProgramTest, ALinkFailureIsReportedByTheTaskAndEndsTheProcessAtTheFirstDraw) {
    RenderTask task(RenderTask::shader_group{MAINLESS_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER}, fullScreen());
    task.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    // Acquiring a task whose program does not link returns normally and only reports; the process
    // ends at the draw further down.
    task.acquire();
    const std::string text = log();
    const std::string block_head =
        "INFO : RenderTask::acquire() : program did not link !!\nLinker log follows :\n" + MINUS + "\n";
    const std::string::size_type at = text.find(block_head);
    // The position is used as an offset below, so the test cannot go on without it.
    ASSERT_NE(at, std::string::npos) << text;
    // Everything after the heading: the linker's log, then the closing line. It runs to the end of
    // the text, so the report must also be the last thing logged.
    const std::string block = text.substr(at + block_head.size());
    const std::string tail = MINUS + "\n\n";
    // Guards the unsigned subtraction below, which would wrap round if the block were shorter than
    // its tail.
    ASSERT_GE(block.size(), tail.size());
    EXPECT_EQ(block.substr(block.size() - tail.size()), tail) << "the log is followed by a line of minus signs";
    EXPECT_GT(block.size(), tail.size()) << "the linker log is not empty";
    // The program's own warning comes first, then the task's report with the linker's text.
    EXPECT_LT(text.find("WARN : Program::configure() : failure to GLSL link !"), at);

    clearLog();
    // The earlier failure is checked at the draw.
    EXPECT_FATAL(task.render(GL_TRIANGLE_FAN, 4), "Pipeline::trigger() : Program did not link !");
    // A failed program counts as already configured, so the draw goes straight to the fatal check
    // without another attempt.
    EXPECT_EQ(log().find("program needs configuring"), std::string::npos);
}

TEST_F(ShaderProgramTest, ADrawBeforeAcquireConfiguresFirstThenEndsTheProcessWhenTheLinkFailed) {
    // The task is built inside the statement, so its whole life, including the first
    // configuration, lies in the process that ends.
    EXPECT_FATAL(
        {
            RenderTask task(RenderTask::shader_group{MAINLESS_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER},
                            fullScreen());
            task.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
            task.render(GL_TRIANGLE_FAN, 4);
        },
        "Pipeline::trigger() : Program did not link !");
    // Both configuration steps are announced before the fatal check, each once. In the previous
    // test acquire() had already configured the program, so this line was absent.
    EXPECT_EQ(count("INFO : Pipeline::trigger() : program needs configuring ..."), 1);
    EXPECT_EQ(count("INFO : Pipeline::trigger() : vertex fetch needs configuring ..."), 1);
}

TEST_F(ShaderProgramTest, UniformsAreMappedWithTheirTypeNamesAndLocations) {
    // Each uniform except u_unused feeds the output colour. A linker may drop a uniform that does
    // not affect the result, and a dropped one would have no mapping line to check.
    const std::string fragment_source =
        "#version 330\n"
        "uniform float u_float;\n"
        "uniform vec2 u_vec2;\n"
        "uniform vec3 u_vec3;\n"
        "uniform vec4 u_vec4;\n"
        "uniform int u_int;\n"
        "uniform ivec3 u_ivec3;\n"
        "uniform uint u_uint;\n"
        "uniform uvec4 u_uvec4;\n"
        "uniform bool u_bool;\n"
        "uniform bvec2 u_bvec2;\n"
        "uniform mat2 u_mat2;\n"
        "uniform mat3 u_mat3;\n"
        "uniform mat4 u_mat4;\n"
        "uniform mat2x3 u_mat2x3;\n"
        "uniform mat4x3 u_mat4x3;\n"
        "uniform sampler2D u_sampler2D;\n"
        "uniform samplerCube u_samplerCube;\n"
        "uniform sampler2DShadow u_sampler2DShadow;\n"
        "uniform isampler2D u_isampler2D;\n"
        "uniform usampler3D u_usampler3D;\n"
        "uniform samplerBuffer u_samplerBuffer;\n"
        "uniform sampler2DRect u_sampler2DRect;\n"
        "uniform float u_unused;\n"
        "out vec4 out_color;\n"
        "void main() {\n"
        "    float s = u_float + u_vec2.x + u_vec3.x + u_vec4.x + float(u_int) + float(u_ivec3.x) + float(u_uint)\n"
        "              + float(u_uvec4.x) + float(u_bool) + float(u_bvec2.x) + u_mat2[0].x + u_mat3[0].x\n"
        "              + u_mat4[0].x + u_mat2x3[0].x + u_mat4x3[0].x;\n"
        "    s += texture(u_sampler2D, vec2(0.5)).x + texture(u_samplerCube, vec3(1.0)).x\n"
        "       + texture(u_sampler2DShadow, vec3(0.5)) + float(texture(u_isampler2D, vec2(0.5)).x)\n"
        "       + float(texture(u_usampler3D, vec3(0.5)).x) + texelFetch(u_samplerBuffer, 0).x\n"
        "       + texture(u_sampler2DRect, vec2(0.5)).x;\n"
        "    out_color = vec4(s);\n"
        "}\n";
    // The expected GL type name for each of the 22 used uniforms. u_unused is left out on purpose.
    const std::vector<std::pair<std::string, std::string>> uniforms = {
        {"u_bool", "GL_BOOL"},
        {"u_bvec2", "GL_BOOL_VEC2"},
        {"u_float", "GL_FLOAT"},
        {"u_int", "GL_INT"},
        {"u_isampler2D", "GL_INT_SAMPLER_2D"},
        {"u_ivec3", "GL_INT_VEC3"},
        {"u_mat2", "GL_FLOAT_MAT2"},
        {"u_mat2x3", "GL_FLOAT_MAT2x3"},
        {"u_mat3", "GL_FLOAT_MAT3"},
        {"u_mat4", "GL_FLOAT_MAT4"},
        {"u_mat4x3", "GL_FLOAT_MAT4x3"},
        {"u_sampler2D", "GL_SAMPLER_2D"},
        {"u_sampler2DRect", "GL_SAMPLER_2D_RECT"},
        {"u_sampler2DShadow", "GL_SAMPLER_2D_SHADOW"},
        {"u_samplerBuffer", "GL_SAMPLER_BUFFER"},
        {"u_samplerCube", "GL_SAMPLER_CUBE"},
        {"u_uint", "GL_UNSIGNED_INT"},
        {"u_usampler3D", "GL_UNSIGNED_INT_SAMPLER_3D"},
        {"u_uvec4", "GL_UNSIGNED_INT_VEC4"},
        {"u_vec2", "GL_FLOAT_VEC2"},
        {"u_vec3", "GL_FLOAT_VEC3"},
        {"u_vec4", "GL_FLOAT_VEC4"},
    };
    // Each uniform gets a slot of 16 floats, enough for the largest, a mat4; uniform i starts at i
    // * 16. The load points keep addresses into this vector, so it must not be resized after they
    // are set.
    std::vector<float> storage(uniforms.size() * 16, 0.f);
    VertexShader vertex(layertest::FLAT_VERTEX_SHADER);
    FragmentShader fragment(fragment_source);
    // Left empty: nothing is drawn here, so it does not matter where the linker puts the
    // attributes.
    AttributeInputAdapter adapter;
    Program program(&vertex, &fragment, &adapter);
    // Storage of the uniform's own type where this layer loads the type (linking checks it),
    // an untyped place for the others, which are never read.
    const auto place = [](const std::string& type, const float* at) -> UniformLoadPoint {
        // The static type of the pointer decides what the load point records as its C++ type, so
        // each cast matters even though the address is the same.
        if(type == "GL_FLOAT") return at;
        if(type == "GL_FLOAT_VEC2") return reinterpret_cast<const glm::vec2*>(at);
        if(type == "GL_FLOAT_VEC3") return reinterpret_cast<const glm::vec3*>(at);
        if(type == "GL_FLOAT_MAT4") return reinterpret_cast<const glm::mat4*>(at);
        // The remaining types, GL_FLOAT_VEC4 among them, go in as untyped pointers.
        return static_cast<const void*>(at);
    };
    // u_float has index 2, so this loop points it at storage[32]; the call after the loop moves it
    // to storage[0], the same slot as u_bool.
    for(size_t i = 0; i < uniforms.size(); ++i)
        program.setUniformLoadPoint(uniforms[i].first, place(uniforms[i].second, &storage[i * 16]));
    // Registering a name again replaces its entry.
    program.setUniformLoadPoint("u_float", &storage[0]);
    ASSERT_TRUE(program.configure());

    std::vector<std::string> mapped;
    for(const std::string& line : logLines()) {
        if(line.find("Program::mapUniforms()") != std::string::npos) mapped.push_back(line);
    }
    // One line for each used uniform. Registering u_float twice has not produced a second one.
    ASSERT_EQ(mapped.size(), uniforms.size());
    for(size_t i = 0; i < uniforms.size(); ++i) {
        const std::string& name = uniforms[i].first;
        // The location is asked from the GL because the linker assigns it. For u_float the
        // expected address is that of the replacement, so a surviving first entry would fail.
        const std::string expected =
            "INFO : Program::mapUniforms() : name = " + name + "\t\ttype = " + uniforms[i].second +
            "\t\tposition = " + std::to_string(glGetUniformLocation(program.ID(), name.c_str())) +
            "\t\tclient location = " + address(name == "u_float" ? &storage[0] : &storage[i * 16]);
        // Searched for rather than compared by position, so the order of the mapping lines is not
        // tested here.
        EXPECT_NE(std::find(mapped.begin(), mapped.end(), expected), mapped.end()) << expected;
    }
    // It is neither active in the program nor registered, so it must not show up at all.
    EXPECT_EQ(log().find("u_unused"), std::string::npos);
}

TEST_F(ShaderProgramTest, UniformsAreReloadedFromClientMemoryAtEveryDraw) {
    RenderTask task(RenderTask::shader_group{layertest::CAMERA_VERTEX_SHADER,
                                             colourFragmentShader("uniform vec3 colour;\n"
                                                                  "uniform vec2 green_blue;",
                                                                  "vec4(colour.r, green_blue, 1.0)")},
                    fullScreen());
    task.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    // The task receives the addresses of these four variables, not their values, and reads through
    // them at each render().
    glm::mat4 camera(1.f);
    float scale = 1.f;
    glm::vec3 colour(1.f, 0.f, 0.f);
    glm::vec2 green_blue(0.f, 0.f);
    task.setUniform("CameraMatrix", &camera);
    task.setUniform("scale", &scale);
    task.setUniform("colour", &colour);
    task.setUniform("green_blue", &green_blue);
    task.acquire();
    // Drops the lines from acquiring, so that the last check sees only what the two draws logged.
    clearLog();

    task.render(GL_TRIANGLE_FAN, 4);
    // The middle of a window of 1024 by 768. The pixel at (5, 5) shows that the quad reaches the
    // corner at the initial scale of 1.
    orvtest::RGBA centre = orvtest::readPixel(512, 384);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(orvtest::readPixel(5, 5).r, 255);

    // New values reach the next frame without telling the task.
    colour.r = 0.f;
    green_blue = glm::vec2(1.f, 1.f);
    scale = 0.5f;
    // glm matrices are indexed by column, so [3][0] is the x translation. Scaled by 0.5 the square
    // spans 256 to 768 pixels, and half a unit of clip space moves it 256 pixels right, to between
    // 512 and 1024.
    camera[3][0] = 0.5f; // move right by a quarter of the window
    clearFrame();
    task.render(GL_TRIANGLE_FAN, 4);
    // Pixel 712 lies inside the moved square.
    centre = orvtest::readPixel(512 + 200, 384);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(centre.b, 255);
    EXPECT_EQ(orvtest::readPixel(5, 5).g, 0) << "the square shrank";
    // Pixel 300 lies inside the shrunken square before the move and outside it afterwards, so it
    // tells the translation apart from the scaling.
    EXPECT_EQ(orvtest::readPixel(300, 384).g, 0) << "the square moved right";
    // Inside only when the scale is applied before the camera. In the other order the square would
    // end at pixel 896.
    EXPECT_EQ(orvtest::readPixel(1000, 384).g, 255);
    EXPECT_EQ(log(), "") << "a draw with supported uniforms logs nothing";
}

TEST_F(ShaderProgramTest, UnsupportedAndUnmappedUniformsWarnEveryFrameAndAreNotLoaded) {
    RenderTask task(RenderTask::shader_group{layertest::FLAT_VERTEX_SHADER,
                                             colourFragmentShader("uniform vec4 colour4;\nuniform int level;\n"
                                                                  "uniform vec3 never_registered;",
                                                                  "colour4 + vec4(float(level)) + "
                                                                  "vec4(never_registered, 1.0)")},
                    fullScreen());
    task.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    // These values would turn the frame white if they were loaded, which makes the black result at
    // the end meaningful.
    glm::vec4 colour4(1.f, 1.f, 1.f, 1.f);
    GLint level = 1;
    float absent = 1.f;
    task.setUniform("colour4", &colour4);
    task.setUniform("level", &level);
    // No such uniform exists in the shader, so its GL type stays 0 and is reported as unknown. The
    // reverse case, never_registered, is in the shader without a load point and produces no line.
    task.setUniform("missing", &absent);
    task.acquire();
    clearLog();

    const int frames = 2;
    for(int frame = 0; frame < frames; ++frame) task.render(GL_TRIANGLE_FAN, 4);
    // Map order: "colour4", "level", "missing"; per frame one group of entries each.
    std::vector<std::string> one_frame = {
        "WARN : Program::loadUniform() : bad switch case ( default ).",
        "WARN : \t\tGL_FLOAT_VEC4",
        "",
        "WARN : Program::loadUniform() : bad switch case ( default ).",
        "WARN : \t\tGL_INT",
        "",
        "WARN : Program::checkUniform() : unknown type ( default case ) = 0",
        "WARN : Program::loadUniform() : bad switch case ( default ).",
        "WARN : \t\tUNKNOWN",
        "",
    };
    // Two copies of the ten lines: the warnings are repeated in each frame and not limited to the
    // first.
    std::vector<std::string> expected;
    for(int frame = 0; frame < frames; ++frame) expected.insert(expected.end(), one_frame.begin(), one_frame.end());
    EXPECT_EQ(logLines(), expected);

    // Nothing was loaded: every uniform still holds the GL's default 0, so the colour is (0, 0, 0, 1).
    const orvtest::RGBA centre = orvtest::readPixel(512, 384);
    // With each uniform at 0 the expression is vec4(0) + vec4(0) + vec4(0, 0, 0, 1), which is
    // opaque black.
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
}

// A load point whose C++ type is not the uniform's GLSL type ends the process when the program
// links, before any draw could read past the object.
TEST_F(ShaderProgramTest, ALoadPointOfAnotherTypeIsAFatalLineAtLink) {
    // Each case binds one load point of the wrong type and names the uniform that the message must
    // blame.
    const struct {
        const char* name;
        std::function<void(RenderTask&)> bind;
        const char* message;
    } cases[] = {
        {"vec3 for a mat4",
         [](RenderTask& task) {
             // Static because the task keeps the addresses after this function has returned.
             static glm::vec3 small(1.f);
             static float scale = 1.f;
             static glm::vec3 colour(1.f);
             task.setUniform("CameraMatrix", &small);
             task.setUniform("scale", &scale);
             task.setUniform("colour", &colour);
         },
         "Program::mapUniforms() : uniform CameraMatrix is GL_FLOAT_MAT4 in the program but GL_FLOAT_VEC3 in client "
         "memory !"},
        {"float for a vec3",
         [](RenderTask& task) {
             static glm::mat4 camera(1.f);
             static float scale = 1.f;
             task.setUniform("CameraMatrix", &camera);
             task.setUniform("scale", &scale);
             // The same float serves two uniforms. That is right for scale and wrong for colour:
             // the check looks at the type of each entry, not at the address.
             task.setUniform("colour", &scale);
         },
         "Program::mapUniforms() : uniform colour is GL_FLOAT_VEC3 in the program but GL_FLOAT in client memory !"},
        {"untyped for a float",
         [](RenderTask& task) {
             static glm::mat4 camera(1.f);
             static glm::vec4 wide(1.f);
             task.setUniform("CameraMatrix", &camera);
             // A vec4 is recorded as having no C++ type, as no loading is supported for it. It is
             // refused although it has more than enough bytes for a float.
             task.setUniform("scale", &wide);
         },
         "Program::mapUniforms() : uniform scale is GL_FLOAT in the program but no C++ type in client memory !"},
    };
    for(const auto& c : cases) {
        // Built afresh for each case, so that no load point is carried over from the one before.
        RenderTask task(RenderTask::shader_group{layertest::CAMERA_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER},
                        fullScreen());
        task.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
        c.bind(task);
        SCOPED_TRACE(c.name);
        // The process ends in acquire(), where the program is linked; no draw is needed.
        EXPECT_FATAL(task.acquire(), c.message);
    }
}

// The program keeps the value it was sent last: an unchanged value is not sent again (a value
// set behind the task's back stays), a changed one is.
TEST_F(ShaderProgramTest, AnUnchangedUniformIsNotSentAgain) {
    RenderTask task(RenderTask::shader_group{layertest::FLAT_VERTEX_SHADER, layertest::FLAT_FRAGMENT_SHADER},
                    fullScreen());
    task.addSpecification({0, "position", 3, GL_FLOAT, GL_FALSE});
    glm::vec3 colour(1.f, 0.f, 0.f);
    task.setUniform("colour", &colour);
    task.acquire();
    task.render(GL_TRIANGLE_FAN, 4);
    EXPECT_EQ(orvtest::readPixel(512, 384).r, 255);

    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // A draw leaves no program in use, so putting 0 back after the direct write below restores the
    // state the task left.
    ASSERT_EQ(program, 0);
    // The task's program is the one holding a uniform named colour; set it to green directly.
    GLint name = 0;
    // Tries the names 1 to 63 and stops at the first program with this uniform. glIsProgram() must
    // come first, because asking a name that is no program for a location raises a GL error.
    for(GLuint id = 1; id < 64 && name == 0; ++id) {
        if(glIsProgram(id) && glGetUniformLocation(id, "colour") >= 0) name = static_cast<GLint>(id);
    }
    ASSERT_NE(name, 0);
    // glUniform writes to the program in use, so this one has to be made current first.
    glUseProgram(static_cast<GLuint>(name));
    glUniform3f(glGetUniformLocation(static_cast<GLuint>(name), "colour"), 0.f, 1.f, 0.f);
    glUseProgram(0);
    clearFrame();
    task.render(GL_TRIANGLE_FAN, 4);
    const orvtest::RGBA kept = orvtest::readPixel(512, 384);
    // The variable still holds red, equal to the value last sent, so the draw skips the upload and
    // the green written directly remains. The comparison is with the last value sent, not with
    // what the GL holds.
    EXPECT_EQ(kept.r, 0) << "the unchanged red was sent again";
    EXPECT_EQ(kept.g, 255);

    // Blue differs from the red sent last, so this draw uploads it and replaces the green.
    colour = glm::vec3(0.f, 0.f, 1.f);
    clearFrame();
    task.render(GL_TRIANGLE_FAN, 4);
    const orvtest::RGBA changed = orvtest::readPixel(512, 384);
    EXPECT_EQ(changed.g, 0);
    EXPECT_EQ(changed.b, 255);
}
