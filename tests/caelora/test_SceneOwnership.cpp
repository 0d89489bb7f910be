// What a scene builds it owns and frees: a rebuild replaces its drawings and head-up elements,
// and the scene's end deletes every GL object it made. The sanitizer stage runs this with leak
// detection, which covers the memory behind them.
#include "CaeloraTestScene.h"

#include <functional>

using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

const int W = 1024;
const int H = 768;
const double T = 946728000.0;

// The GL names of each kind alive now, among the first few thousand (names are handed out in order).
struct LiveObjects {
    int programs = 0, buffers = 0, textures = 0, arrays = 0;
    bool operator==(const LiveObjects& o) const {
        return programs == o.programs && buffers == o.buffers && textures == o.textures && arrays == o.arrays;
    }
};

LiveObjects liveObjects() {
    LiveObjects live;
    for(GLuint name = 1; name < 4096; ++name) {
        live.programs += glIsProgram(name) ? 1 : 0;
        live.buffers += glIsBuffer(name) ? 1 : 0;
        live.textures += glIsTexture(name) ? 1 : 0;
        live.arrays += glIsVertexArray(name) ? 1 : 0;
    }
    return live;
}

std::ostream& operator<<(std::ostream& out, const LiveObjects& l) {
    return out << l.programs << " programs, " << l.buffers << " buffers, " << l.textures << " textures, " << l.arrays
               << " vertex arrays";
}

class SceneOwnership : public SceneTest {};

} // namespace

TEST_F(SceneOwnership, ARebuildReplacesAndTheSceneEndLeavesNoGLObject) {
    const LiveObjects before = liveObjects();
    {
        auto scene = std::make_unique<TestScene>();
        scene->initialize(W, H, font());
        scene->render(T);
        const LiveObjects built = liveObjects();
        EXPECT_GT(built.programs, before.programs + 10) << built;
        EXPECT_GT(built.textures, before.textures) << built;

        // A resize builds the whole scene again; each layer can be rebuilt on its own too.
        scene->initialize(W, H, font());
        for(const Caelora::SkyLayer& layer : Caelora::layerTable()) {
            scene->skyLayers().build(layer.key);
        }
        scene->render(T);
        EXPECT_EQ(liveObjects(), built) << "a rebuild replaces what it held";
    }
    EXPECT_EQ(liveObjects(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
