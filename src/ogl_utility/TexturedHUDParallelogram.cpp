// The head-up quad and its two shaders; see TexturedHUDParallelogram.h.
#include "TexturedHUDParallelogram.h"

#include "ErrorHandler.h"

// Draws a textured parallelogram whose corners the vertex shader computes from a position and two
// edge vectors, so moving or reshaping it only changes members. configure() builds the render task
// and registers the addresses of those members and of the camera matrix as uniforms; utilise()
// does this at its first call and then draws. Until then the render task is null, and texture
// changes only touch the stored group.
const GLuint TexturedHUDParallelogram::VERTEX_COUNT(4);

// Builds the four corners from the vertex number: no vertex buffer.
const std::string TexturedHUDParallelogram::m_vertex_shader_2D(
    "#version 330\n"
    "\n"
    "uniform vec2 base_position;\n"
    "uniform vec2 height_offset;\n"
    "uniform vec2 width_offset;\n"
    "uniform mat4 CameraMatrix;\n"
    "\n"
    "out vec2 pass_text_coords;\n"
    "\n"
    "// (s, t) of each corner, in fan order.\n"
    "const vec2 corners[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));\n"
    "\n"
    "void main() {\n"
    "    vec2 corner = corners[gl_VertexID];\n"
    "    vec2 position = base_position + corner.s * width_offset + corner.t * height_offset;\n"
    "    gl_Position = CameraMatrix * vec4(position, 0.0, 1.0);\n"
    "    pass_text_coords = corner;\n"
    "}\n");

// configure() registers no value for color_map; a GLSL sampler starts at 0, which means texture
// unit 0.
const std::string TexturedHUDParallelogram::m_fragment_shader(
    "#version 330\n"
    "\n"
    "in vec2 pass_text_coords;\n"
    "\n"
    "uniform sampler2D color_map;\n"
    "\n"
    "out vec4 out_color;\n"
    "\n"
    "void main() {\n"
    "    out_color = texture(color_map, pass_text_coords);\n"
    "}\n");

TexturedHUDParallelogram::TexturedHUDParallelogram(glm::vec2 position, glm::vec2 width_offset, glm::vec2 height_offset,
                                                   RenderTask::texture_buffer_group texture, const glm::mat4* camera)
    : m_position(position), m_height_offset(height_offset), m_width_offset(width_offset), m_t_group(texture),
      m_camera(camera) {
    // Both pointers are checked here, at construction, because they are first used much later: the
    // pixels at configuration, the matrix at the draws.
    if(m_t_group.texture_data == nullptr) {
        ErrorHandler::record("TexturedParallelogram::TexturedParallelogram() : Texture not provided!",
                             ErrorHandler::FATAL);
    }
    if(m_camera == nullptr) {
        ErrorHandler::record("TexturedParallelogram::TexturedParallelogram() : Camera matrix not provided!",
                             ErrorHandler::FATAL);
    }
}

TexturedHUDParallelogram::~TexturedHUDParallelogram() = default;

// Repeated calls return true without building anything, so the render task and its uniform
// addresses stay the same for the life of the quad.
bool TexturedHUDParallelogram::configure() {
    if(isConfigured()) {
        return true;
    }
    m_render_task =
        std::make_unique<RenderTask>(RenderTask::shader_group{m_vertex_shader_2D, m_fragment_shader}, m_t_group);
    // Uniforms have to be registered before acquire() links the program. The addresses point into
    // this object, so it must stay in place while the task exists; copying is deleted in the
    // header.
    m_render_task->setUniform("CameraMatrix", m_camera);
    m_render_task->setUniform("base_position", &m_position);
    m_render_task->setUniform("height_offset", &m_height_offset);
    m_render_task->setUniform("width_offset", &m_width_offset);
    m_render_task->acquire();
    setConfigurationState(true);
    return true;
}

void TexturedHUDParallelogram::utilise() {
    if(!isConfigured()) {
        configure();
    }
    // The fan makes triangles from corners 0, 1, 2 and 0, 2, 3, and the count must match the
    // shader's corner array. With position (10, 20), width offset (100, 0) and height offset (0,
    // 50) the corners are (10, 20), (110, 20), (110, 70) and (10, 70).
    m_render_task->render(GL_TRIANGLE_FAN, VERTEX_COUNT);
}

void TexturedHUDParallelogram::moveTo(glm::vec2 position) { m_position = position; }

// The offsets are edge vectors relative to the position, not corner points, and need not be at
// right angles.
void TexturedHUDParallelogram::reshape(glm::vec2 position, glm::vec2 width_offset, glm::vec2 height_offset) {
    m_position = position;
    m_width_offset = width_offset;
    m_height_offset = height_offset;
}

void TexturedHUDParallelogram::reloadTexture() {
    if(isConfigured()) m_render_task->reloadTexture();
}

void TexturedHUDParallelogram::replaceTexture(const RenderTask::texture_buffer_group& texture) {
    if(texture.texture_data == nullptr) {
        ErrorHandler::record("TexturedParallelogram::replaceTexture() : Texture not provided!", ErrorHandler::FATAL);
    }
    // Stored first, so that an unconfigured quad builds its task from the new group. A configured
    // one passes on only pixels, byte count and size, so its format stays as first made.
    m_t_group = texture;
    if(isConfigured()) m_render_task->replaceTexture(m_t_group);
}

glm::vec2 TexturedHUDParallelogram::position() const { return m_position; }

glm::vec2 TexturedHUDParallelogram::heightOffset() const { return m_height_offset; }

glm::vec2 TexturedHUDParallelogram::widthOffset() const { return m_width_offset; }
