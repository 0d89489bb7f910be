// A frame of the sky scene sends the GL only the uniforms whose values changed since they were
// last sent: none when nothing moved, the turning Earth's camera when only the time moved. The
// uniform calls are counted through GLEW's function pointers.
#include "CaeloraTestScene.h"

#include <iostream>

using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

const int W = 1024;
const int H = 768;
const double T = 946728000.0;

int g_sends = 0;
PFNGLUNIFORM1FPROC g_uniform1f = nullptr;
PFNGLUNIFORM2FVPROC g_uniform2fv = nullptr;
PFNGLUNIFORM3FVPROC g_uniform3fv = nullptr;
PFNGLUNIFORMMATRIX4FVPROC g_uniformMatrix4fv = nullptr;

void GLAPIENTRY countUniform1f(GLint location, GLfloat value) {
    ++g_sends;
    g_uniform1f(location, value);
}
void GLAPIENTRY countUniform2fv(GLint location, GLsizei count, const GLfloat* value) {
    ++g_sends;
    g_uniform2fv(location, count, value);
}
void GLAPIENTRY countUniform3fv(GLint location, GLsizei count, const GLfloat* value) {
    ++g_sends;
    g_uniform3fv(location, count, value);
}
void GLAPIENTRY countUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    ++g_sends;
    g_uniformMatrix4fv(location, count, transpose, value);
}

// Counts the uniform calls of its lifetime.
class CountedUniforms {
public:
    CountedUniforms() {
        g_uniform1f = __glewUniform1f;
        g_uniform2fv = __glewUniform2fv;
        g_uniform3fv = __glewUniform3fv;
        g_uniformMatrix4fv = __glewUniformMatrix4fv;
        __glewUniform1f = countUniform1f;
        __glewUniform2fv = countUniform2fv;
        __glewUniform3fv = countUniform3fv;
        __glewUniformMatrix4fv = countUniformMatrix4fv;
    }
    ~CountedUniforms() {
        __glewUniform1f = g_uniform1f;
        __glewUniform2fv = g_uniform2fv;
        __glewUniform3fv = g_uniform3fv;
        __glewUniformMatrix4fv = g_uniformMatrix4fv;
    }
    // The calls since the last call of this.
    int sends() {
        const int count = g_sends;
        g_sends = 0;
        return count;
    }
};

// The layers drawn at start, all of them or those under the camera that turns with the Earth.
int layersAtStart(bool earthFrameOnly) {
    int count = 0;
    for(const Caelora::SkyLayer& layer : Caelora::layerTable()) {
        if(layer.geometry == nullptr || !layer.atStart) continue;
        if(!earthFrameOnly || layer.frame == Caelora::EARTH_FRAME) ++count;
    }
    return count;
}

class UniformSends : public SceneTest {};

} // namespace

TEST_F(UniformSends, AFrameSendsOnlyTheValuesThatChanged) {
    TestScene scene;
    scene.initialize(W, H, font());
    CountedUniforms counted;
    scene.render(T);
    const int first = counted.sends();
    scene.render(T);
    const int steady = counted.sends();
    scene.render(T + 60.0);
    const int turned = counted.sends();
    scene.mouseMoveEvent(0, 5, AbstractGraphicsEngine::MouseButtonRight);
    scene.render(T + 60.0);
    const int zoomed = counted.sends();
    std::cout << "uniform values sent: first frame " << first << ", unchanged frame " << steady << ", the Earth turned "
              << turned << ", zoomed " << zoomed << std::endl;

    EXPECT_GT(first, layersAtStart(false));
    EXPECT_EQ(steady, 0);
    // Only the Earth's camera changed: once for each layer drawn under it.
    EXPECT_EQ(turned, layersAtStart(true));
    // A new view changes both cameras: once for every layer drawn.
    EXPECT_EQ(zoomed, layersAtStart(false));
}
