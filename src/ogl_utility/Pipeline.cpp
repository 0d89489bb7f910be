// The draw sequence of one drawable; see Pipeline.h.
#include "Pipeline.h"

#include "ErrorHandler.h"
#include "Program.h"
#include "TextureBuffer.h"
#include "VertexFetch.h"

// A FATAL record does not return, so trigger() can use the program and the vertex fetch without
// null checks.
Pipeline::Pipeline(Program* program, VertexFetch* vertex_fetch, TextureBuffer* texture)
    : m_program(program), m_vertex_fetch(vertex_fetch), m_texture_buffer(texture) {
    if(m_program == nullptr) {
        ErrorHandler::record("Pipeline::Pipeline() : No program provided.", ErrorHandler::FATAL);
    }
    if(m_vertex_fetch == nullptr) {
        ErrorHandler::record("Pipeline::Pipeline() : No vertex fetch provided.", ErrorHandler::FATAL);
    }
}

Pipeline::~Pipeline() {}

void Pipeline::trigger(GLenum primitive, GLsizei count, GLsizei first) {
    // Only a program that was never linked is configured here. A failed link is not tried again
    // but reaches the FATAL record below, which is why the result of configure() can be ignored.
    if(m_program->status() == Program::NEVER_LINKED) {
        ErrorHandler::record("Pipeline::trigger() : program needs configuring ...", ErrorHandler::INFORM);
        m_program->configure();
    }
    if(!m_vertex_fetch->isConfigured()) {
        ErrorHandler::record("Pipeline::trigger() : vertex fetch needs configuring ...", ErrorHandler::INFORM);
        m_vertex_fetch->configure();
    }
    // Binding a texture does not acquire it, unlike a vertex or index buffer, so it has to happen
    // here.
    if(m_texture_buffer != nullptr && !m_texture_buffer->isAcquired()) {
        m_texture_buffer->acquire();
    }

    if(m_program->status() != Program::LINKAGE_SUCCEEDED) {
        ErrorHandler::record("Pipeline::trigger() : Program did not link !", ErrorHandler::FATAL);
        return;
    }
    m_program->bind();
    m_vertex_fetch->bind();
    if(m_texture_buffer != nullptr) {
        m_texture_buffer->bind();
    }
    // Uniform calls write to the program in use, so this must follow the program's bind() and
    // precede the draw.
    m_program->frameCallBack();
    m_vertex_fetch->trigger(primitive, count, first);
    if(m_texture_buffer != nullptr) {
        m_texture_buffer->unbind();
    }
    m_vertex_fetch->unbind();
    m_program->unbind();
}
