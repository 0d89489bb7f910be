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

const std::string MINUS_LINE(54, '-');

TextureBuffer* makeTexture(const RenderTask::texture_buffer_group& t_group) {
    return new TextureBuffer(t_group.texture_data, t_group.bytes, t_group.width, t_group.height, t_group.format,
                             t_group.data_type, t_group.wrap_type_s, t_group.wrap_type_t, t_group.mipmaps);
}

VertexBuffer* makeVertices(const RenderTask::vertex_buffer_group& v_group) {
    return new VertexBuffer(v_group.buffer_data, v_group.bytes, v_group.vertices, v_group.usage, v_group.mix);
}

IndexBuffer* makeIndices(const RenderTask::index_buffer_group& i_group) {
    return new IndexBuffer(i_group.buffer_data, i_group.bytes, i_group.indices, i_group.usage, i_group.index_type);
}

} // namespace

// Each constructor logs its kind as "MINUMUM ..." (spelling included): the lines are part of the log format.
RenderTask::RenderTask(shader_group s_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM", ErrorHandler::INFORM);
    m_attrib_adapt = new AttributeInputAdapter();
    m_vertex_fetch = new VertexFetch();
    setBaseCase(s_group);
    m_pipeline = new Pipeline(m_program, m_vertex_fetch, nullptr);
}

RenderTask::RenderTask(shader_group s_group, texture_buffer_group t_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM", ErrorHandler::INFORM);
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + TEXTURE", ErrorHandler::INFORM);
    if(t_group.texture_data == nullptr) {
        ErrorHandler::record("RenderTask::RenderTask(): Texture not provided!", ErrorHandler::FATAL);
    }
    m_attrib_adapt = new AttributeInputAdapter();
    m_vertex_fetch = new VertexFetch();
    setBaseCase(s_group);
    m_texture_buffer = makeTexture(t_group);
    m_pipeline = new Pipeline(m_program, m_vertex_fetch, m_texture_buffer);
}

RenderTask::RenderTask(shader_group s_group, vertex_buffer_group v_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + VERTICES", ErrorHandler::INFORM);
    if(v_group.buffer_data == nullptr) {
        ErrorHandler::record("RenderTask::RenderTask(): Vertex data not provided!", ErrorHandler::FATAL);
    }
    m_vertex_buffer = makeVertices(v_group);
    m_attrib_adapt = new AttributeInputAdapter();
    m_vertex_fetch = new VertexFetch(m_attrib_adapt, m_vertex_buffer);
    setBaseCase(s_group);
    m_pipeline = new Pipeline(m_program, m_vertex_fetch, nullptr);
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
    m_attrib_adapt = new AttributeInputAdapter();
    m_vertex_fetch = new VertexFetch(m_attrib_adapt, m_vertex_buffer);
    setBaseCase(s_group);
    m_texture_buffer = makeTexture(t_group);
    m_texture_buffer->acquire();
    m_pipeline = new Pipeline(m_program, m_vertex_fetch, m_texture_buffer);
}

RenderTask::RenderTask(shader_group s_group, vertex_buffer_group v_group, index_buffer_group i_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + VERTICES + INDICES", ErrorHandler::INFORM);
    m_vertex_buffer = makeVertices(v_group);
    m_index_buffer = makeIndices(i_group);
    m_attrib_adapt = new AttributeInputAdapter();
    m_vertex_fetch = new VertexFetch(m_attrib_adapt, m_vertex_buffer, m_index_buffer);
    setBaseCase(s_group);
    m_pipeline = new Pipeline(m_program, m_vertex_fetch, nullptr);
}

RenderTask::RenderTask(shader_group s_group, vertex_buffer_group v_group, index_buffer_group i_group,
                       texture_buffer_group t_group) {
    ErrorHandler::record("RenderTask::RenderTask(): MINUMUM + VERTICES + INDICES + TEXTURE", ErrorHandler::INFORM);
    m_texture_buffer = makeTexture(t_group);
    m_vertex_shader = new VertexShader(s_group.vert_shader_source);
    m_frag_shader = new FragmentShader(s_group.frag_shader_source);
    m_attrib_adapt = new AttributeInputAdapter();
    m_program = new Program(m_vertex_shader, m_frag_shader, m_attrib_adapt);
    if(v_group.buffer_data != nullptr) {
        m_vertex_buffer = makeVertices(v_group);
        m_vertex_buffer->acquire();
    }
    if(i_group.buffer_data != nullptr) {
        m_index_buffer = makeIndices(i_group);
        m_index_buffer->acquire();
    }
    if(m_vertex_buffer == nullptr) {
        m_vertex_fetch = new VertexFetch();
    } else if(m_index_buffer == nullptr) {
        m_vertex_fetch = new VertexFetch(m_attrib_adapt, m_vertex_buffer);
    } else {
        m_vertex_fetch = new VertexFetch(m_attrib_adapt, m_vertex_buffer, m_index_buffer);
    }
    m_pipeline = new Pipeline(m_program, m_vertex_fetch, m_texture_buffer);
}

RenderTask::~RenderTask() {
    delete m_attrib_adapt;
    delete m_frag_shader;
    delete m_index_buffer;
    delete m_pipeline;
    delete m_program;
    delete m_texture_buffer;
    delete m_vertex_buffer;
    delete m_vertex_fetch;
    delete m_vertex_shader;
}

void RenderTask::addSpecification(AttributeInputAdapter::attribute_spec attribute) {
    m_attrib_adapt->addSpecification(attribute);
}

void RenderTask::setUniform(const std::string& name, UniformLoadPoint load_point) {
    m_program->setUniformLoadPoint(name, load_point);
}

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

    if(m_program->status() != Program::LINKAGE_SUCCEEDED) {
        ErrorHandler::record("RenderTask::acquire() : program did not link !!\nLinker log follows :\n" + MINUS_LINE +
                                 "\n" + m_program->linkageLog() + MINUS_LINE + "\n",
                             ErrorHandler::INFORM);
    }
}

void RenderTask::render(GLenum primitive, GLsizei count) { m_pipeline->trigger(primitive, count); }

void RenderTask::reloadVertices() {
    if(m_vertex_buffer == nullptr) return;
    m_vertex_buffer->bind();
    m_vertex_buffer->loadBuffer();
    m_vertex_buffer->unbind();
}

void RenderTask::reloadTexture() {
    if(m_texture_buffer == nullptr) return;
    m_texture_buffer->bind();
    m_texture_buffer->reloadTexels();
    m_texture_buffer->unbind();
}

void RenderTask::setBaseCase(const shader_group& s_group) {
    m_vertex_shader = new VertexShader(s_group.vert_shader_source);
    m_frag_shader = new FragmentShader(s_group.frag_shader_source);
    m_program = new Program(m_vertex_shader, m_frag_shader, m_attrib_adapt);
}
