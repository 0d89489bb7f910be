// Program linking, uniform mapping and per-frame uniform loading; see Program.h.
#include "Program.h"

#include "AttributeInputAdapter.h"
#include "ErrorHandler.h"
#include "FragmentShader.h"
#include "VertexShader.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// Pairs a GL type constant with its spelling, for log lines.
struct type_name {
    GLenum type;
    const char* name;
};

// The # operator takes its argument before macro expansion, so the text is the constant's name,
// such as "GL_FLOAT", while the first member gets its number.
#define ORV_UNIFORM_TYPE(symbol)                                                                                       \
    { symbol, #symbol }

// Every uniform type glGetActiveUniform can report that this layer names.
const type_name UNIFORM_TYPE_NAMES[] = {
    ORV_UNIFORM_TYPE(GL_FLOAT),
    ORV_UNIFORM_TYPE(GL_FLOAT_VEC2),
    ORV_UNIFORM_TYPE(GL_FLOAT_VEC3),
    ORV_UNIFORM_TYPE(GL_FLOAT_VEC4),
    ORV_UNIFORM_TYPE(GL_DOUBLE),
    ORV_UNIFORM_TYPE(GL_DOUBLE_VEC2),
    ORV_UNIFORM_TYPE(GL_DOUBLE_VEC3),
    ORV_UNIFORM_TYPE(GL_DOUBLE_VEC4),
    ORV_UNIFORM_TYPE(GL_INT),
    ORV_UNIFORM_TYPE(GL_INT_VEC2),
    ORV_UNIFORM_TYPE(GL_INT_VEC3),
    ORV_UNIFORM_TYPE(GL_INT_VEC4),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_VEC2),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_VEC3),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_VEC4),
    ORV_UNIFORM_TYPE(GL_BOOL),
    ORV_UNIFORM_TYPE(GL_BOOL_VEC2),
    ORV_UNIFORM_TYPE(GL_BOOL_VEC3),
    ORV_UNIFORM_TYPE(GL_BOOL_VEC4),
    ORV_UNIFORM_TYPE(GL_FLOAT_MAT2),
    ORV_UNIFORM_TYPE(GL_FLOAT_MAT3),
    ORV_UNIFORM_TYPE(GL_FLOAT_MAT4),
    ORV_UNIFORM_TYPE(GL_FLOAT_MAT2x3),
    ORV_UNIFORM_TYPE(GL_FLOAT_MAT2x4),
    ORV_UNIFORM_TYPE(GL_FLOAT_MAT3x2),
    ORV_UNIFORM_TYPE(GL_FLOAT_MAT3x4),
    ORV_UNIFORM_TYPE(GL_FLOAT_MAT4x2),
    ORV_UNIFORM_TYPE(GL_FLOAT_MAT4x3),
    ORV_UNIFORM_TYPE(GL_DOUBLE_MAT2),
    ORV_UNIFORM_TYPE(GL_DOUBLE_MAT3),
    ORV_UNIFORM_TYPE(GL_DOUBLE_MAT4),
    ORV_UNIFORM_TYPE(GL_DOUBLE_MAT2x3),
    ORV_UNIFORM_TYPE(GL_DOUBLE_MAT2x4),
    ORV_UNIFORM_TYPE(GL_DOUBLE_MAT3x2),
    ORV_UNIFORM_TYPE(GL_DOUBLE_MAT3x4),
    ORV_UNIFORM_TYPE(GL_DOUBLE_MAT4x2),
    ORV_UNIFORM_TYPE(GL_DOUBLE_MAT4x3),
    ORV_UNIFORM_TYPE(GL_SAMPLER_1D),
    ORV_UNIFORM_TYPE(GL_SAMPLER_2D),
    ORV_UNIFORM_TYPE(GL_SAMPLER_3D),
    ORV_UNIFORM_TYPE(GL_SAMPLER_CUBE),
    ORV_UNIFORM_TYPE(GL_SAMPLER_1D_SHADOW),
    ORV_UNIFORM_TYPE(GL_SAMPLER_2D_SHADOW),
    ORV_UNIFORM_TYPE(GL_SAMPLER_1D_ARRAY),
    ORV_UNIFORM_TYPE(GL_SAMPLER_2D_ARRAY),
    ORV_UNIFORM_TYPE(GL_SAMPLER_1D_ARRAY_SHADOW),
    ORV_UNIFORM_TYPE(GL_SAMPLER_2D_ARRAY_SHADOW),
    ORV_UNIFORM_TYPE(GL_SAMPLER_2D_MULTISAMPLE),
    ORV_UNIFORM_TYPE(GL_SAMPLER_2D_MULTISAMPLE_ARRAY),
    ORV_UNIFORM_TYPE(GL_SAMPLER_CUBE_SHADOW),
    ORV_UNIFORM_TYPE(GL_SAMPLER_BUFFER),
    ORV_UNIFORM_TYPE(GL_SAMPLER_2D_RECT),
    ORV_UNIFORM_TYPE(GL_SAMPLER_2D_RECT_SHADOW),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_1D),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_2D),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_3D),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_CUBE),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_1D_ARRAY),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_2D_ARRAY),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_2D_MULTISAMPLE),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_BUFFER),
    ORV_UNIFORM_TYPE(GL_INT_SAMPLER_2D_RECT),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_1D),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_2D),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_3D),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_CUBE),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_1D_ARRAY),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_2D_ARRAY),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_BUFFER),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_SAMPLER_2D_RECT),
    ORV_UNIFORM_TYPE(GL_IMAGE_1D),
    ORV_UNIFORM_TYPE(GL_IMAGE_2D),
    ORV_UNIFORM_TYPE(GL_IMAGE_3D),
    ORV_UNIFORM_TYPE(GL_IMAGE_2D_RECT),
    ORV_UNIFORM_TYPE(GL_IMAGE_CUBE),
    ORV_UNIFORM_TYPE(GL_IMAGE_BUFFER),
    ORV_UNIFORM_TYPE(GL_IMAGE_1D_ARRAY),
    ORV_UNIFORM_TYPE(GL_IMAGE_2D_ARRAY),
    ORV_UNIFORM_TYPE(GL_IMAGE_2D_MULTISAMPLE),
    ORV_UNIFORM_TYPE(GL_IMAGE_2D_MULTISAMPLE_ARRAY),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_1D),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_2D),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_3D),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_2D_RECT),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_CUBE),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_BUFFER),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_1D_ARRAY),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_2D_ARRAY),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_2D_MULTISAMPLE),
    ORV_UNIFORM_TYPE(GL_INT_IMAGE_2D_MULTISAMPLE_ARRAY),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_1D),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_2D),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_3D),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_2D_RECT),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_CUBE),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_BUFFER),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_1D_ARRAY),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_2D_ARRAY),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_2D_MULTISAMPLE),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_IMAGE_2D_MULTISAMPLE_ARRAY),
    ORV_UNIFORM_TYPE(GL_UNSIGNED_INT_ATOMIC_COUNTER),
};

#undef ORV_UNIFORM_TYPE

// Stops the build when a row is added or lost without this count being changed too.
static_assert(std::size(UNIFORM_TYPE_NAMES) == 105, "one name per reportable uniform type");

// Goes through an integer so that the text has the same form on every platform, where streaming a
// pointer directly is left to the library: address 255 gives "0xff".
std::string addressText(const void* address) {
    std::ostringstream text;
    text << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(address);
    return text.str();
}

} // namespace

// The shaders and the adapter are borrowed: nothing here deletes them, and they must still exist
// whenever configure() runs, which may be as late as the first draw.
Program::Program(VertexShader* vertex_shader, FragmentShader* fragment_shader, AttributeInputAdapter* adapter)
    : m_vertex_shader(vertex_shader), m_fragment_shader(fragment_shader), m_adapter(adapter),
      m_link_status(NEVER_LINKED) {
    if(m_vertex_shader == nullptr) {
        ErrorHandler::record("Program::Program() : No vertex shader provided.", ErrorHandler::FATAL);
    }
    if(m_fragment_shader == nullptr) {
        ErrorHandler::record("Program::Program() : No fragment shader provided.", ErrorHandler::FATAL);
    }
    if(m_adapter == nullptr) {
        ErrorHandler::record("Program::Program() : No attribute adapter provided.", ErrorHandler::FATAL);
    }
}

// Deletes the GL program if one is still held, so the GL context must still be current then.
Program::~Program() { release(); }

// Goes by the name rather than the flag. glCreateProgram returns 0 on failure, the same value as
// NO_ID, so the flag is set only for a real program.
bool Program::acquire() {
    if(ID() == NO_ID) {
        set_ID(glCreateProgram());
        if(ID() == NO_ID) {
            ErrorHandler::record("Program::acquire() : OpenGL handle acquisition failure !", ErrorHandler::FATAL);
        }
        setAcquisitionState(true);
    }
    return true;
}

void Program::release() {
    if(ID() != NO_ID) {
        // A program that is still in use is only flagged by this call; the GL deletes it once it
        // is no longer current.
        glDeleteProgram(ID());
    }
    // Without this, configure() would stop at its status check and a newly acquired program would
    // never be linked.
    m_link_status = NEVER_LINKED;
    reset_ID();
    setAcquisitionState(false);
}

void Program::bind() { glUseProgram(ID()); }

void Program::unbind() { glUseProgram(0); }

bool Program::isBound() const { return isCurrentAt(GL_CURRENT_PROGRAM); }

// Returns true only from the call that links successfully; a failed link and a link already
// attempted both give false. Callers should therefore read status(), as Pipeline::trigger() does.
bool Program::configure() {
    if(!isAcquired()) {
        acquire();
    }
    // Both shaders need their GL names before the attach calls below read them.
    if(!m_vertex_shader->isDeleted()) {
        m_vertex_shader->acquire();
    }
    if(!m_fragment_shader->isDeleted()) {
        m_fragment_shader->acquire();
    }
    // Stops after a failed link as well as a successful one, so linking is attempted once until
    // release() resets the status.
    if(m_link_status != NEVER_LINKED) {
        return false;
    }

    // Drops the text of an earlier failure, so linkageLog() is empty after a link that succeeds.
    m_linker_log.clear();
    ErrorHandler::record("Program::acquire() : attaching vertex shader with ID = " +
                             std::to_string(m_vertex_shader->ID()) + " to program with ID = " + std::to_string(ID()),
                         ErrorHandler::INFORM);
    glAttachShader(ID(), m_vertex_shader->ID());
    ErrorHandler::record("Program::acquire() : attaching fragment shader with ID = " +
                             std::to_string(m_fragment_shader->ID()) + " to program with ID = " + std::to_string(ID()),
                         ErrorHandler::INFORM);
    glAttachShader(ID(), m_fragment_shader->ID());

    if(link()) {
        return true;
    }
    // Setting this state keeps Pipeline::trigger() from linking again at the next draw; it ends
    // the process instead.
    m_link_status = LINKAGE_FAILED;
    ErrorHandler::record("Program::configure() : failure to GLSL link !", ErrorHandler::WARN);
    GLint length = 0;
    glGetProgramiv(ID(), GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminator but is 0 when there is no log. The extra
    // character keeps the buffer from being empty: a length of 0 gives one character, and the log
    // becomes an empty string.
    std::vector<GLchar> buffer(static_cast<size_t>(length) + 1, '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(ID(), length + 1, &written, buffer.data());
    buffer[static_cast<size_t>(length)] = '\0';
    m_linker_log = buffer.data();
    return false;
}

// The shared helper can take glGetProgramiv because it has the same signature as glGetShaderiv.
// After release() the name is gone and the answer is false.
bool Program::isDeleted() const { return isFlaggedForDeletion(glGetProgramiv); }

Program::linkageState Program::status() const { return m_link_status; }

const std::string& Program::linkageLog() const { return m_linker_log; }

// Call this before configure(): the GLSL type and the location are filled in only by
// mapUniforms(), which runs as part of a successful link. The name must match the one the GL
// reports for the uniform.
void Program::setUniformLoadPoint(const std::string& name, UniformLoadPoint load_point) {
    // emplace() leaves an existing entry as it is, so without the erase a second load point for
    // the same name would be ignored.
    m_uniforms.erase(name);
    // Type 0 and location -1 stand until linking finds the uniform, and the GL silently ignores an
    // upload to location -1. The entry starts as not sent, so a new load point is uploaded even if
    // its value is unchanged.
    m_uniforms.emplace(name, uniform_data{load_point, 0, -1, false, {}});
}

// The program must be in use, since the glUniform calls behind this act on the current program.
// The values are read from client memory at this moment, so changes made after it show at the next
// draw.
void Program::frameCallBack() {
    for(uniformMap::iterator entry = m_uniforms.begin(); entry != m_uniforms.end(); ++entry) {
        loadUniform(entry->second);
    }
}

// Leaves the status alone on failure; configure() then records the failed state and fetches the
// log.
bool Program::link() {
    for(GLuint index = 0; index < m_adapter->size(); ++index) {
        AttributeInputAdapter::attribute_spec attribute;
        if(m_adapter->getAttributeSpecAt(index, attribute)) {
            ErrorHandler::record("Program::link() : For program with ID = " + std::to_string(ID()) +
                                     ", binding an attribute at index " + std::to_string(attribute.attrib_index) +
                                     " with the name '" + attribute.name + "'",
                                 ErrorHandler::INFORM);
            // Attribute locations take effect only at the next link, so they are all bound before
            // glLinkProgram. The loop index is the position in the adapter's list, not the
            // location: an entry at position 0 with attrib_index 2 puts that shader input at
            // location 2.
            glBindAttribLocation(ID(), attribute.attrib_index, attribute.name.c_str());
        } else {
            ErrorHandler::record("Program::link() : attempt made to access out of range attribute index !",
                                 ErrorHandler::WARN);
        }
    }

    glLinkProgram(ID());
    GLint linked = GL_FALSE;
    glGetProgramiv(ID(), GL_LINK_STATUS, &linked);
    if(linked != GL_TRUE) {
        return false;
    }
    // Must come before mapUniforms(), which returns at once for any other status.
    m_link_status = LINKAGE_SUCCEEDED;
    mapUniforms();
    return true;
}

// Walks the uniforms that are active in the linked program and completes the registered entries
// that match by name. Locations are known only after linking, so this cannot run earlier.
bool Program::mapUniforms() {
    if(m_link_status != LINKAGE_SUCCEEDED) {
        return false;
    }
    GLint count = 0;
    glGetProgramiv(ID(), GL_ACTIVE_UNIFORMS, &count);
    GLint max_length = 0;
    glGetProgramiv(ID(), GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_length);
    // The maximum length counts the terminator and is 0 when the program has no active uniforms.
    // The extra character keeps the write at index max_length inside the buffer.
    std::vector<GLchar> buffer(static_cast<size_t>(max_length) + 1, '\0');

    for(GLint index = 0; index < count; ++index) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(ID(), static_cast<GLuint>(index), max_length, &length, &size, &type, buffer.data());
        buffer[static_cast<size_t>(max_length)] = '\0';
        const std::string name(buffer.data());
        uniformMap::iterator entry = m_uniforms.find(name);
        // An active uniform without a load point is skipped without a log line and keeps the value
        // the program gives it.
        if(entry == m_uniforms.end()) {
            continue;
        }
        entry->second.GLSL_type = type;
        entry->second.program_location = glGetUniformLocation(ID(), name.c_str());
        ErrorHandler::record("Program::mapUniforms() : name = " + name + "\t\ttype = " + checkUniform(type) +
                                 "\t\tposition = " + std::to_string(entry->second.program_location) +
                                 "\t\tclient location = " + addressText(entry->second.client_load_point.address()),
                             ErrorHandler::INFORM);
        // A mismatch ends the process here, at link time, before any draw reads the client memory.
        checkLoadPoint(name, entry->second);
    }
    return true;
}

// Compares the type the program declares with the type of the client memory. loadUniform() takes
// its byte count from the program's type alone, so a three-component uniform fed from two floats
// would read past the end of the client's value. Types with a float count of 0 are not compared,
// because loadUniform() never reads memory for them.
void Program::checkLoadPoint(const std::string& name, const uniform_data& uniform) {
    const GLenum client = uniform.client_load_point.type();
    if(UniformLoadPoint::floats(uniform.GLSL_type) == 0 || client == uniform.GLSL_type) {
        return;
    }
    ErrorHandler::record("Program::mapUniforms() : uniform " + name + " is " + checkUniform(uniform.GLSL_type) +
                             " in the program but " + UniformLoadPoint::typeName(client) + " in client memory !",
                         ErrorHandler::FATAL);
}

// Returns false only for a type that cannot be sent from floats. An unchanged value and a 2D
// sampler both count as success.
bool Program::loadUniform(uniform_data& uniform) {
    const std::size_t floats = UniformLoadPoint::floats(uniform.GLSL_type);
    if(floats == 0) {
        // Samplers keep their default: texture unit 0.
        if(uniform.GLSL_type == GL_SAMPLER_2D) return true;
        // The entry stays registered, so both warnings come back at each call of frameCallBack().
        const std::string type_name = checkUniform(uniform.GLSL_type);
        ErrorHandler::record("Program::loadUniform() : bad switch case ( default ).", ErrorHandler::WARN);
        ErrorHandler::record("\t\t" + type_name + "\n", ErrorHandler::WARN);
        return false;
    }
    // Linking checked that the load point holds this type. The program keeps the value it was
    // sent last, so an unchanged one is not sent again.
    const GLfloat* value = static_cast<const GLfloat*>(uniform.client_load_point.address());
    // For a GL_FLOAT_VEC3 this is 3 floats of 4 bytes, 12 in all; the comparison and the copy
    // below cover exactly that part of last_sent.
    const std::size_t bytes = floats * sizeof(GLfloat);
    // The flag is tested first because last_sent starts as zeros: without it, a first value of
    // zeros would pass for already sent, even where the shader's own initial value differs. The
    // comparison is by bytes, so 0.0 and -0.0 count as different and cause another upload.
    if(uniform.sent && std::memcmp(uniform.last_sent, value, bytes) == 0) return true;
    switch(uniform.GLSL_type) {
    case GL_FLOAT: glUniform1f(uniform.program_location, *value); break;
    case GL_FLOAT_VEC2: glUniform2fv(uniform.program_location, 1, value); break;
    case GL_FLOAT_VEC3: glUniform3fv(uniform.program_location, 1, value); break;
    // Every type not named above that has a float count is sent as a 4x4 matrix. A type newly
    // supported by UniformLoadPoint::floats() therefore needs its own case here, and room in
    // last_sent. GL_FALSE means the client's matrix is taken in column-major order, without
    // transposing.
    default: glUniformMatrix4fv(uniform.program_location, 1, GL_FALSE, value); break;
    }
    // Done only after the upload, so last_sent holds what was handed to the GL and not merely what
    // was compared.
    std::memcpy(uniform.last_sent, value, bytes);
    uniform.sent = true;
    return true;
}

// A linear search is enough, since this serves log lines and error texts and a normal uniform
// upload does not call it. An unlisted type is logged with its number and still yields a text, so
// callers can append the result without a check.
std::string Program::checkUniform(GLenum type) {
    for(const type_name& entry : UNIFORM_TYPE_NAMES) {
        if(entry.type == type) {
            return entry.name;
        }
    }
    ErrorHandler::record("Program::checkUniform() : unknown type ( default case ) = " + std::to_string(type),
                         ErrorHandler::WARN);
    return "UNKNOWN";
}
