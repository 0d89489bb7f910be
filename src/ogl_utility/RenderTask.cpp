// Construction, acquisition and drawing of one drawable; see RenderTask.h.
#include "RenderTask.h"

#include "ErrorHandler.h"
#include "FragmentShader.h"
#include "IndexBuffer.h"
#include "Pipeline.h"
#include "Program.h"
#include "TextureBuffer.h"
#include "VertexFetch.h"
#include "VertexShader.h"

namespace {

// Turns the caller's groups of data into the GL parts of one drawable, and draws it. A constructor
// makes the shaders and program through setBaseCase() and the buffers its groups describe, then
// assemble() joins them by plain pointers into a vertex fetch and a pipeline. The scene next adds
// attributes and uniforms, which must come before acquire() uploads, compiles, links and records
// the layout; render() then goes through the pipeline. The reload and replace methods work on the
// buffers directly, outside the pipeline.
const std::string MINUS_LINE(54, '-');

std::unique_ptr<TextureBuffer> makeTexture(const RenderTask::texture_buffer_group& t_group) {
    return std::make_unique<TextureBuffer>(t_group.texture_data, t_group.bytes, t_group.width, t_group.height,
                                           t_group.format, t_group.data_type, t_group.wrap_type_s, t_group.wrap_type_t,
                                           t_group.mipmaps);
}

std::unique_ptr<VertexBuffer> makeVertices(const RenderTask::vertex_buffer_group& v_group) {
    return std::make_unique<VertexBuffer>(v_group.buffer_data, v_group.bytes, v_group.vertices, v_group.usage,
                                          v_group.mix);
}

std::unique_ptr<IndexBuffer> makeIndices(const RenderTask::index_buffer_group& i_group) {
    return std::make_unique<IndexBuffer>(i_group.buffer_data, i_group.bytes, i_group.indices, i_group.usage,
                                         i_group.index_type);
}

} // namespace

// Each constructor logs its kind as "MINUMUM ..." (spelling included): the lines are part of the
// log format. Each validates and makes its parts in its own order (which check wins stays as it
// was), then assemble() puts every kind together the same way.
RenderTask::RenderTask(shader_group s_group) {
    // INFORM records carry on with the construction, while the FATAL ones below are for input that
    // no task can be built from.
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM", ErrorHandler::INFORM);
    setBaseCase(s_group);
    assemble();
}

RenderTask::RenderTask(shader_group s_group, texture_buffer_group t_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM", ErrorHandler::INFORM);
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + TEXTURE", ErrorHandler::INFORM);
    // Tested before any part is made, because this kind of task cannot do without its texture.
    if(t_group.texture_data == nullptr) {
        ErrorHandler::record("RenderTask::RenderTask(): Texture not provided!", ErrorHandler::FATAL);
    }
    setBaseCase(s_group);
    m_texture_buffer = makeTexture(t_group);
    assemble();
}

RenderTask::RenderTask(shader_group s_group, vertex_buffer_group v_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + VERTICES", ErrorHandler::INFORM);
    if(v_group.buffer_data == nullptr) {
        ErrorHandler::record("RenderTask::RenderTask(): Vertex data not provided!", ErrorHandler::FATAL);
    }
    // The vertex buffer is made ahead of the shaders, so its constructor runs first; assemble()
    // must still come last, since it reads both.
    m_vertex_buffer = makeVertices(v_group);
    setBaseCase(s_group);
    assemble();
}

RenderTask::RenderTask(shader_group s_group, vertex_buffer_group v_group, texture_buffer_group t_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + VERTICES", ErrorHandler::INFORM);
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + VERTICES + TEXTURE", ErrorHandler::INFORM);
    if(v_group.buffer_data == nullptr) {
        ErrorHandler::record("RenderTask::RenderTask(): Vertex data not provided!", ErrorHandler::FATAL);
    }
    if(t_group.texture_data == nullptr) {
        ErrorHandler::record("RenderTask::RenderTask: Texture not provided!", ErrorHandler::FATAL);
    }
    m_vertex_buffer = makeVertices(v_group);
    setBaseCase(s_group);
    m_texture_buffer = makeTexture(t_group);
    // This uploads during construction, so the GL context must already be current.
    // RenderTask::acquire() later calls acquire() on the same texture again.
    m_texture_buffer->acquire();
    assemble();
}

RenderTask::RenderTask(shader_group s_group, vertex_buffer_group v_group, index_buffer_group i_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + VERTICES + INDICES", ErrorHandler::INFORM);
    m_vertex_buffer = makeVertices(v_group);
    m_index_buffer = makeIndices(i_group);
    setBaseCase(s_group);
    assemble();
}

RenderTask::RenderTask(shader_group s_group, vertex_buffer_group v_group, index_buffer_group i_group,
                       texture_buffer_group t_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + VERTICES + INDICES + TEXTURE", ErrorHandler::INFORM);
    // The texture comes first here, so its size, format and wrap checks run before the shaders are
    // made; in the constructor without indices they run after.
    m_texture_buffer = makeTexture(t_group);
    setBaseCase(s_group);
    // A null pointer is how the caller leaves a buffer out of this kind of task, so neither null
    // is an error. The member then stays empty, and assemble() and acquire() test for that.
    if(v_group.buffer_data != nullptr) {
        m_vertex_buffer = makeVertices(v_group);
        m_vertex_buffer->acquire();
    }
    if(i_group.buffer_data != nullptr) {
        m_index_buffer = makeIndices(i_group);
        m_index_buffer->acquire();
    }
    assemble();
}

// Defined here because the header only forward-declares most of the parts, and unique_ptr needs
// the complete types to delete them. Members go in reverse order of declaration, so the pipeline
// is destroyed before the program and buffers it points to.
RenderTask::~RenderTask() = default;

// The program got a pointer to this same adapter when it was constructed, so a description added
// now is still seen when acquire() configures the program.
void RenderTask::addSpecification(AttributeInputAdapter::attribute_spec attribute) {
    m_attrib_adapt->addSpecification(attribute);
}

// Only the load point is handed on; the value behind it is fetched at each draw, so later changes
// to the variable need no further call here.
void RenderTask::setUniform(const std::string& name, UniformLoadPoint load_point) {
    m_program->setUniformLoadPoint(name, load_point);
}

// Buffers are acquired first so that they exist when the vertex fetch records a layout that refers
// to them. Each buffer is optional, but the program and the vertex fetch exist in every kind of
// task.
void RenderTask::acquire() {
    if(m_vertex_buffer != nullptr) {
        m_vertex_buffer->acquire();
    }
    if(m_index_buffer != nullptr) {
        m_index_buffer->acquire();
    }
    if(m_texture_buffer != nullptr) {
        m_texture_buffer->acquire();
    }
    m_program->configure();
    m_vertex_fetch->configure();

    // The status is tested instead of the result of configure(), which is true only for the call
    // that linked. A failed link is merely logged here and control returns to the caller, unlike a
    // failed compile, which Shader reports as FATAL.
    if(m_program->status() != Program::LINKAGE_SUCCEEDED) {
        ErrorHandler::record("RenderTask::acquire() : program did not link !!\nLinker log follows :\n" + MINUS_LINE +
                                 "\n" + m_program->linkageLog() + MINUS_LINE + "\n",
                             ErrorHandler::INFORM);
    }
}

// Note the order of the arguments: the count comes before the start. For example
// render(GL_TRIANGLES, 6, 3) draws elements 3 to 8, that is, two triangles.
void RenderTask::render(GLenum primitive, GLsizei count, GLsizei first) {
    m_pipeline->trigger(primitive, count, first);
}

void RenderTask::reloadVertices() {
    if(m_vertex_buffer == nullptr) return;
    // The upload goes to whatever buffer is bound to the target, so the bind must come first;
    // unbinding afterwards keeps later GL calls from changing this buffer by accident.
    m_vertex_buffer->bind();
    m_vertex_buffer->loadBuffer();
    m_vertex_buffer->unbind();
}

// The count is in bytes from the start of the data, not in vertices: for vertices of three floats,
// the first 10 take 120 bytes.
void RenderTask::reloadVertices(GLuint bytes) {
    if(m_vertex_buffer == nullptr) return;
    m_vertex_buffer->bind();
    m_vertex_buffer->reloadPrefix(bytes);
    m_vertex_buffer->unbind();
}

void RenderTask::reloadTexture() {
    if(m_texture_buffer == nullptr) return;
    m_texture_buffer->bind();
    m_texture_buffer->reloadTexels();
    m_texture_buffer->unbind();
}

void RenderTask::replaceTexture(const texture_buffer_group& t_group) {
    if(m_texture_buffer == nullptr) return;
    m_texture_buffer->bind();
    // Only the pixels, byte count, width and height of the group are used. Its format, data type,
    // wrap modes and mipmap flag are ignored, so the new pixels must be laid out in the format and
    // data type given at construction.
    m_texture_buffer->replaceTexels(t_group.texture_data, t_group.bytes, t_group.width, t_group.height);
    m_texture_buffer->unbind();
}

// Must run after the program and all buffers are made, because it passes on their addresses as
// they are now; a buffer made later would never reach the vertex fetch or pipeline. The texture
// pointer is null for a task without a texture.
void RenderTask::assemble() {
    // Without vertices the vertex shader builds the positions (an index buffer alone is never drawn from).
    if(m_vertex_buffer == nullptr) {
        m_vertex_fetch = std::make_unique<VertexFetch>();
    } else if(m_index_buffer == nullptr) {
        m_vertex_fetch = std::make_unique<VertexFetch>(m_attrib_adapt.get(), m_vertex_buffer.get());
    } else {
        m_vertex_fetch =
            std::make_unique<VertexFetch>(m_attrib_adapt.get(), m_vertex_buffer.get(), m_index_buffer.get());
    }
    m_pipeline = std::make_unique<Pipeline>(m_program.get(), m_vertex_fetch.get(), m_texture_buffer.get());
}

// The shaders are made before the program, which keeps plain pointers to them. The adapter already
// exists, since its member initialiser runs before the constructor body that calls this.
void RenderTask::setBaseCase(const shader_group& s_group) {
    m_vertex_shader = std::make_unique<VertexShader>(s_group.vert_shader_source);
    m_frag_shader = std::make_unique<FragmentShader>(s_group.frag_shader_source);
    m_program = std::make_unique<Program>(m_vertex_shader.get(), m_frag_shader.get(), m_attrib_adapt.get());
}
