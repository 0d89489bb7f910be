// One complete draw from a program, a vertex fetch and an optional texture, none of them owned.
#pragma once

#include <GL/glew.h>

class Program;
class TextureBuffer;
class VertexFetch;

class Pipeline {
public:
    // The texture may be null; the program and the vertex fetch may not.
    Pipeline(Program* program, VertexFetch* vertex_fetch, TextureBuffer* texture);
    virtual ~Pipeline();

    // Configures what is not configured yet, then binds, loads uniforms, draws and unbinds.
    // Ends the process when the program did not link. Allocates nothing unless it logs.
    void trigger(GLenum primitive, GLsizei count, GLsizei first = 0);

    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

private:
    Program* m_program;
    VertexFetch* m_vertex_fetch;
    TextureBuffer* m_texture_buffer;
};
