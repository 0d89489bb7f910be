// Whether the GL draws in software (Mesa's llvmpipe, softpipe and swrast, Windows' "GDI
// Generic"): there multisampling is most of what a frame costs, so the window takes none and the
// scene smooths its points and the Earth's rim in its shaders.
#pragma once

#include <string>

class RendererKind {
public:
    // True when a GL_RENDERER text names a software renderer.
    static bool isSoftware(const std::string& renderer);
    // The same for the current context; needs a GL context current.
    static bool currentIsSoftware();
};
