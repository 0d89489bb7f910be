// One GLSL program built from a vertex and a fragment shader, with its attribute bindings and the
// uniforms it reloads from client memory before every draw (sending only a value that changed).
#pragma once

#include "Bindable.h"
#include "Configurable.h"
#include "OGL_ID.h"
#include "UniformLoadPoint.h"

#include <GL/glew.h>

#include <map>
#include <string>

class AttributeInputAdapter;
class FragmentShader;
class VertexShader;

class Program : public OGL_ID, public Bindable, public Configurable {
public:
    enum linkageState { NEVER_LINKED = 0, LINKAGE_FAILED = 1, LINKAGE_SUCCEEDED = 2 };

    // Where a uniform's value lives in client memory, where it goes in the linked program, and
    // the value last sent there.
    struct uniform_data {
        UniformLoadPoint client_load_point;
        GLenum GLSL_type;
        GLint program_location;
        bool sent;
        GLfloat last_sent[UniformLoadPoint::MAX_FLOATS];
    };
    typedef std::map<std::string, uniform_data> uniformMap;

    // Neither the shaders nor the adapter are owned; each must be non-null. No GL call.
    Program(VertexShader* vertex_shader, FragmentShader* fragment_shader, AttributeInputAdapter* adapter);
    virtual ~Program();

    bool acquire() override;
    void release() override;
    void bind() override;
    void unbind() override;
    bool isBound() const override;
    // Compiles the shaders, binds the attributes, links and maps the uniforms, once; true when
    // this call linked. A failed link is kept (status and log), never retried.
    bool configure() override;

    bool isDeleted() const;
    linkageState status() const;
    const std::string& linkageLog() const;

    // Registers a uniform whose value is read from `load_point` at every draw; before linking.
    // Linking ends the process when the load point's C++ type is not the uniform's GLSL type
    // (of those this layer loads: float, vec2, vec3, mat4), so that nothing reads past an object.
    void setUniformLoadPoint(const std::string& name, UniformLoadPoint load_point);
    // Loads every registered uniform; the program must be bound. Allocates nothing unless it logs.
    void frameCallBack();

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    bool link();
    bool mapUniforms();
    bool loadUniform(uniform_data& uniform);
    // Ends the process when `uniform`'s load point cannot hold the GLSL type found at link.
    void checkLoadPoint(const std::string& name, const uniform_data& uniform);
    std::string checkUniform(GLenum type);

    VertexShader* m_vertex_shader;
    FragmentShader* m_fragment_shader;
    AttributeInputAdapter* m_adapter;
    linkageState m_link_status;
    std::string m_linker_log;
    uniformMap m_uniforms;
};
