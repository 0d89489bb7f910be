// See RendererKind.h.
#include <GL/glew.h>

#include "RendererKind.h"

namespace {

// What the software renderers call themselves in GL_RENDERER.
const char* const SOFTWARE_RENDERERS[] = {"llvmpipe", "softpipe", "swrast", "GDI Generic"};

} // namespace

// Looks for each name anywhere in the text, since drivers add details around it. The match is
// case-sensitive, and an empty text gives false.
bool RendererKind::isSoftware(const std::string& renderer) {
    for(const char* name : SOFTWARE_RENDERERS) {
        if(renderer.find(name) != std::string::npos) return true;
    }
    return false;
}

bool RendererKind::currentIsSoftware() {
    const GLubyte* renderer = glGetString(GL_RENDERER);
    // A null answer from the GL counts as not software.
    return renderer != nullptr && isSoftware(reinterpret_cast<const char*>(renderer));
}
