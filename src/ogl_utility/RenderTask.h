// How a scene describes and draws one drawable: it owns the shaders, program, attribute adapter,
// buffers, texture, vertex fetch and pipeline made from the groups it is given.
#pragma once

#include "AttributeInputAdapter.h"
#include "UniformLoadPoint.h"
#include "VertexBuffer.h"

#include <GL/glew.h>

#include <memory>
#include <string>

class FragmentShader;
class IndexBuffer;
class Pipeline;
class Program;
class TextureBuffer;
class VertexFetch;
class VertexShader;

class RenderTask {
public:
    struct shader_group {
        std::string vert_shader_source;
        std::string frag_shader_source;
    };

    // The arguments of a VertexBuffer; a null `buffer_data` means no vertex buffer where allowed.
    struct vertex_buffer_group {
        const GLvoid* buffer_data;
        GLuint bytes;
        GLuint vertices;
        GLenum usage;
        VertexBuffer::data_mix mix;
    };

    // The arguments of an IndexBuffer; a null `buffer_data` means no index buffer where allowed.
    struct index_buffer_group {
        const GLvoid* buffer_data;
        GLuint bytes;
        GLuint indices;
        GLenum usage;
        GLenum index_type;
    };

    // The arguments of a TextureBuffer; the first row of the pixels is texture row t = 0.
    struct texture_buffer_group {
        const GLvoid* texture_data;
        GLuint bytes;
        GLsizei width;
        GLsizei height;
        GLenum format;
        GLenum data_type;
        GLenum wrap_type_s;
        GLenum wrap_type_t;
        bool mipmaps;
    };

    // The data behind the groups is not copied: the scene keeps it valid until acquire().
    explicit RenderTask(shader_group s_group);
    RenderTask(shader_group s_group, texture_buffer_group t_group);
    RenderTask(shader_group s_group, vertex_buffer_group v_group);
    // Uploads the texture at once: needs the GL context.
    RenderTask(shader_group s_group, vertex_buffer_group v_group, texture_buffer_group t_group);
    RenderTask(shader_group s_group, vertex_buffer_group v_group, index_buffer_group i_group);
    // Uploads the vertex and index data given at once: needs the GL context.
    RenderTask(shader_group s_group, vertex_buffer_group v_group, index_buffer_group i_group,
               texture_buffer_group t_group);
    virtual ~RenderTask();

    // Before acquire().
    void addSpecification(AttributeInputAdapter::attribute_spec attribute);
    // Before acquire(); the variable at `load_point` must outlive the task and is read at every
    // draw; its C++ type must be the uniform's GLSL type (checked when the program links).
    void setUniform(const std::string& name, UniformLoadPoint load_point);

    // Uploads, compiles, links and records the attribute layout; once, after the attribute descriptions
    // and uniforms.
    void acquire();
    // Draws `count` vertices, or `count` indices when the task has an index buffer.
    // From vertex or index `first` on.
    void render(GLenum primitive, GLsizei count, GLsizei first = 0);
    // After acquire(): upload the data behind the vertex buffer or the texture again, same size,
    // after the scene changed it in place. No allocation; a task without one does nothing.
    void reloadVertices();
    // After acquire(): uploads only the first `bytes` of the vertex data again (no new storage), for
    // a scene that changed the front of it; nothing without a vertex buffer.
    void reloadVertices(GLuint bytes);
    void reloadTexture();
    // After acquire(): the texture's data and size replaced (its format and parameters stay), in
    // the same texture object; a task without a texture does nothing.
    void replaceTexture(const texture_buffer_group& t_group);

    RenderTask(const RenderTask&) = delete;
    RenderTask& operator=(const RenderTask&) = delete;

private:
    void setBaseCase(const shader_group& s_group);
    // The vertex fetch for the buffers there are, then the pipeline: the one way every kind of
    // task is put together.
    void assemble();

    // Declared in the order of need, so that each part goes before what it was built from.
    std::unique_ptr<AttributeInputAdapter> m_attrib_adapt = std::make_unique<AttributeInputAdapter>();
    std::unique_ptr<VertexShader> m_vertex_shader;
    std::unique_ptr<FragmentShader> m_frag_shader;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<VertexBuffer> m_vertex_buffer;
    std::unique_ptr<IndexBuffer> m_index_buffer;
    std::unique_ptr<TextureBuffer> m_texture_buffer;
    std::unique_ptr<VertexFetch> m_vertex_fetch;
    std::unique_ptr<Pipeline> m_pipeline;
};
