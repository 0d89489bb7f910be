// The engine the factory gives, run as the shell runs it in a real GL context, then deleted
// through the engine interface: every GL object of the scene and its logo must be gone.
#include "AbstractGraphicsEngine.h"
#include "BoincSlot.h"
#include "GraphicsEngineFactory.h"
#include "GravityStatus.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Counts of live GL objects of each kind.
struct LiveObjects {
    int textures = 0, buffers = 0, vertexArrays = 0, programs = 0, shaders = 0;
};

LiveObjects liveObjects() {
    LiveObjects live;
    for(GLuint name = 1; name < 4096; ++name) {
        live.textures += glIsTexture(name) ? 1 : 0;
        live.buffers += glIsBuffer(name) ? 1 : 0;
        live.vertexArrays += glIsVertexArray(name) ? 1 : 0;
        live.programs += glIsProgram(name) ? 1 : 0;
        live.shaders += glIsShader(name) ? 1 : 0;
    }
    return live;
}

class GraphicsEngineFactoryGLTest : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        m_slot.writeInitData(orvtest::BoincInitData());
        m_slot.writeSegment(orvstatus::GRAVITY_SEGMENT, orvstatus::gravityStatus(1, -0.5, 0.5, 10));
    }
    void TearDown() override { TTF_Quit(); }

    orvtest::BoincSlot m_slot{true};
};

} // namespace

TEST_F(GraphicsEngineFactoryGLTest, DeletionThroughTheInterfaceReleasesEveryGLObject) {
    std::unique_ptr<const Resource> font(ResourceFactory().createInstance("FontSansSerif"));
    ASSERT_NE(font, nullptr);
    const LiveObjects before = liveObjects();

    testing::internal::CaptureStdout();
    AbstractGraphicsEngine* engine =
        GraphicsEngineFactory::createInstance(GraphicsEngineFactory::Caelora, GraphicsEngineFactory::OrvantaGravity);
    ASSERT_NE(engine, nullptr);
    engine->initialize(orvtest::GLContext::width(), orvtest::GLContext::height(), font.get());
    engine->refreshBOINCInformation();
    engine->render(946728000.0);
    // A window resize, as the event loop reports it, rebuilds the scene once more.
    engine->initialize(orvtest::GLContext::width(), orvtest::GLContext::height(), nullptr);
    engine->render(946728001.0);
    testing::internal::GetCapturedStdout();
    const LiveObjects running = liveObjects();

    delete engine;
    const LiveObjects after = liveObjects();

    EXPECT_GT(running.textures, before.textures);
    EXPECT_GT(running.buffers, before.buffers);
    EXPECT_GT(running.vertexArrays, before.vertexArrays);
    EXPECT_GT(running.programs, before.programs);
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.buffers, before.buffers);
    EXPECT_EQ(after.vertexArrays, before.vertexArrays);
    EXPECT_EQ(after.programs, before.programs);
    EXPECT_EQ(after.shaders, before.shaders);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
