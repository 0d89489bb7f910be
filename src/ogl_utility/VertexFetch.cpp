// Attribute layout computation and draw calls; see VertexFetch.h.
#include "VertexFetch.h"

#include "ErrorHandler.h"
#include "IndexBuffer.h"
#include "VertexBuffer.h"

#include <cstdint>
#include <sstream>

namespace {

// A byte offset as a pointer is printed: 0, or 0x and lower-case hexadecimal digits.
std::string offsetText(std::uintptr_t offset) {
    // Zero is handled apart because the stream below would turn it into 0x0; an offset of 24
    // becomes 0x18.
    if(offset == 0) {
        return "0";
    }
    std::ostringstream text;
    text << "0x" << std::hex << offset;
    return text.str();
}

} // namespace

VertexFetch::VertexFetch()
    : m_operating_mode(BARE), m_adapter(nullptr), m_vertices(nullptr), m_indices(nullptr), m_attribute_length_sum(0) {}

VertexFetch::VertexFetch(AttributeInputAdapter* adapter, VertexBuffer* vertices)
    : m_operating_mode(VERTICES_ONLY), m_adapter(adapter), m_vertices(vertices), m_indices(nullptr),
      m_attribute_length_sum(0) {
    if(m_adapter == nullptr) {
        ErrorHandler::record("VertexFetch::VertexFetch() : NULL AttributeInputAdapter pointer provided !",
                             ErrorHandler::FATAL);
    }
    if(m_vertices == nullptr) {
        ErrorHandler::record("VertexFetch::VertexFetch() : NULL VertexBuffer pointer provided !", ErrorHandler::FATAL);
    }
}

// The adapter and the vertex buffer are checked first, as without indices.
VertexFetch::VertexFetch(AttributeInputAdapter* adapter, VertexBuffer* vertices, IndexBuffer* indices)
    : VertexFetch(adapter, vertices) {
    // The delegated constructor has already set VERTICES_ONLY and a null index pointer, so both
    // are replaced here.
    m_operating_mode = VERTICES_AND_INDICES;
    m_indices = indices;
    if(m_indices == nullptr) {
        ErrorHandler::record("VertexFetch::VertexFetch() : NULL IndexBuffer pointer provided !", ErrorHandler::FATAL);
    }
}

// Deletes a vertex array name that is still held, which needs the GL context to be current at that
// time.
VertexFetch::~VertexFetch() { release(); }

bool VertexFetch::acquire() {
    if(isAcquired()) {
        return false;
    }
    // Starting from NO_ID lets the check below notice a glGenVertexArrays call that failed and
    // wrote nothing.
    GLuint name = NO_ID;
    glGenVertexArrays(1, &name);
    set_ID(name);
    if(ID() == NO_ID) {
        ErrorHandler::record("VertexFetch::acquire() : failure to obtain identifier", ErrorHandler::FATAL);
    }
    if(m_operating_mode != BARE) {
        m_vertices->acquire();
        if(m_operating_mode == VERTICES_AND_INDICES) {
            m_indices->acquire();
        }
    }
    setAcquisitionState(true);
    return true;
}

void VertexFetch::release() {
    const GLuint name = ID();
    // Without a name no GL call is made, so releasing twice is harmless.
    if(name != NO_ID) {
        glDeleteVertexArrays(1, &name);
    }
    reset_ID();
    setAcquisitionState(false);
}

void VertexFetch::bind() {
    if(!isAcquired()) {
        acquire();
    }
    glBindVertexArray(ID());
}

void VertexFetch::unbind() {
    // Only the array object: a draw binds no buffer of its own (the object holds them), and
    // configure() unbinds the vertex buffer itself.
    glBindVertexArray(0);
}

bool VertexFetch::isBound() const { return isCurrentAt(GL_VERTEX_ARRAY_BINDING); }

bool VertexFetch::configure() {
    if(isConfigured()) {
        return false;
    }
    // Does nothing when bind() or an earlier acquire() has already made the array object.
    acquire();
    if(m_operating_mode != BARE) {
        // This order matters: the first call completes m_attribute_length_sum, which the second
        // uses as the stride of interleaved data.
        processAttributeDescriptions();
        prepareAttributeMapping();

        // The vertex array object records the index buffer bound while it is bound.
        bind();
        // glVertexAttribPointer stores whichever buffer is bound to GL_ARRAY_BUFFER when it is
        // called, so the vertex buffer must be bound before the loop.
        m_vertices->bind();
        if(m_operating_mode == VERTICES_AND_INDICES) {
            m_indices->bind();
        }
        for(const attribute_record& record : m_attribute_specs) {
            glEnableVertexAttribArray(record.a_spec.attrib_index);
            glVertexAttribPointer(record.a_spec.attrib_index, record.a_spec.multiplicity, record.a_spec.type,
                                  record.a_spec.normalised, record.stride, record.pointer);
        }
        // The GL_ARRAY_BUFFER binding is not part of the vertex array object, so the attributes
        // recorded above keep their buffer. The index buffer binding is part of it, which is why
        // the index buffer is not unbound here.
        m_vertices->unbind();
        unbind();
    }
    // Reached in BARE mode too, where acquiring the array object is the whole configuration.
    setConfigurationState(true);
    return true;
}

void VertexFetch::trigger(GLenum primitive, GLsizei count, GLsizei first) {
    switch(m_operating_mode) {
    case BARE:
    // A BARE draw reads no attributes, but a core profile still requires a bound vertex array
    // object.
    case VERTICES_ONLY: glDrawArrays(primitive, first, count); break;
    case VERTICES_AND_INDICES: {
        const GLenum type = m_indices->indexType();
        // Bytes per index, needed because glDrawElements takes its start as a byte offset into the
        // bound index buffer. With GL_UNSIGNED_SHORT indices, a `first` of 6 gives the offset 12.
        const std::size_t size = type == GL_UNSIGNED_INT ? 4 : (type == GL_UNSIGNED_SHORT ? 2 : 1);
        const std::size_t offset = static_cast<std::size_t>(first) * size;
        glDrawElements(primitive, count, type, reinterpret_cast<const GLvoid*>(offset));
        break;
    }
    default: ErrorHandler::record("VertexFetch::trigger() : Bad switch case ( default ) !", ErrorHandler::FATAL);
    }
}

void VertexFetch::processAttributeDescriptions() {
    for(GLuint index = 0; index < m_adapter->size(); ++index) {
        attribute_record record;
        m_adapter->getAttributeSpecAt(index, record.a_spec);
        GLuint component_size = 0;
        switch(record.a_spec.type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE: component_size = 1; break;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT: component_size = 2; break;
        case GL_FLOAT:
        case GL_FIXED: component_size = 4; break;
        default:
            ErrorHandler::record("VertexFetch::processAttributeDescriptions() : Bad switch case ( default )",
                                 ErrorHandler::FATAL);
        }
        // Bytes of this attribute for one vertex: three GL_FLOAT components make 3 * 4 = 12.
        record.length = static_cast<GLuint>(record.a_spec.multiplicity) * component_size;
        m_attribute_length_sum += record.length;
        // Stride and pointer stay empty until prepareAttributeMapping(), because the interleaved
        // stride depends on the lengths of the attributes still to come.
        record.stride = 0;
        record.pointer = nullptr;
        m_attribute_specs.push_back(record);
    }
}

void VertexFetch::prepareAttributeMapping() {
    // Both running offsets advance for each attribute, and the buffer's layout decides which one
    // is used. Take attributes of 12 and 8 bytes and 100 vertices: interleaved, they start at 0
    // and 12 with a stride of 20; in blocks, they start at 0 and 1200 with strides of 12 and 8.
    std::uintptr_t interleaved_offset = 0;
    std::uintptr_t block_offset = 0;
    for(attribute_record& record : m_attribute_specs) {
        std::uintptr_t offset = 0;
        switch(m_vertices->mix()) {
        case VertexBuffer::BY_VERTEX:
            record.stride = static_cast<GLsizei>(m_attribute_length_sum);
            offset = interleaved_offset;
            break;
        case VertexBuffer::BY_ATTRIBUTE:
            record.stride = static_cast<GLsizei>(record.length);
            offset = block_offset;
            break;
        default:
            ErrorHandler::record("VertexBuffer::prepareAttributeMapping() : bad switch case ( default ) !",
                                 ErrorHandler::FATAL);
        }
        // The GL takes a byte offset into the bound buffer in the place of a pointer.
        record.pointer = reinterpret_cast<GLvoid*>(offset);
        ErrorHandler::record("VertexFetch::prepareAttributeMapping() : For attribute with index " +
                                 std::to_string(record.a_spec.attrib_index) + ", the pointer = " + offsetText(offset) +
                                 " and the stride = " + std::to_string(record.stride),
                             ErrorHandler::INFORM);
        interleaved_offset += record.length;
        // The cast comes before the multiplication so that the product is formed in pointer width;
        // where pointers have 64 bits, a large block does not wrap at 32.
        block_offset += static_cast<std::uintptr_t>(record.length) * m_vertices->vertexCount();
    }
}
