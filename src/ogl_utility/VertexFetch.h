// One vertex array object: the attribute layout of a vertex buffer (and optional index buffer)
// recorded once, and the draw call that reads it.
#pragma once

#include "AttributeInputAdapter.h"
#include "Bindable.h"
#include "Configurable.h"
#include "OGL_ID.h"

#include <GL/glew.h>

#include <vector>

class IndexBuffer;
class VertexBuffer;

class VertexFetch : public OGL_ID, public Bindable, public Configurable {
public:
    enum operatingMode : int {
        BARE = 0, // no vertex data: the vertex shader builds positions from the vertex number
        VERTICES_ONLY = 1,
        VERTICES_AND_INDICES = 2
    };

    // One attribute's place in the vertex buffer, computed at configuration.
    struct attribute_record {
        AttributeInputAdapter::attribute_spec a_spec;
        GLuint length;
        GLsizei stride;
        GLvoid* pointer;
    };

    VertexFetch();
    // Nothing is owned; every pointer must be non-null. No GL call.
    VertexFetch(AttributeInputAdapter* adapter, VertexBuffer* vertices);
    VertexFetch(AttributeInputAdapter* adapter, VertexBuffer* vertices, IndexBuffer* indices);
    virtual ~VertexFetch();

    // Creates the vertex array object and acquires the buffers; true when it acquired.
    bool acquire() override;
    // Releases the vertex array object only, not the buffers.
    void release() override;
    // Acquires first when needed.
    void bind() override;
    // Unbinds the vertex array object before the buffers, so that it keeps its index buffer.
    void unbind() override;
    bool isBound() const override;
    // Computes and records the attribute layout, once.
    bool configure() override;

    // Draws `count` vertices, or `count` indices with an index buffer; needs it bound (bind(),
    // as the pipeline does just before).
    // From vertex or index `first` on.
    void trigger(GLenum primitive, GLsizei count, GLsizei first = 0);

    VertexFetch(const VertexFetch&) = delete;
    VertexFetch& operator=(const VertexFetch&) = delete;

private:
    void processAttributeDescriptions();
    void prepareAttributeMapping();

    operatingMode m_operating_mode;
    AttributeInputAdapter* m_adapter;
    VertexBuffer* m_vertices;
    IndexBuffer* m_indices;
    GLuint m_attribute_length_sum;
    std::vector<attribute_record> m_attribute_specs;
};
