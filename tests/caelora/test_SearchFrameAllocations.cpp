// The frames of both search scenes with their search information on: no heap allocation of
// our code, also in the frame that uploads texts and a chart changed by a new status, and the
// cost of such frames (printed as figures, not asserted). Global allocation is counted here.
#include "AllocationCounter.h"
#include "BoincSlot.h"
#include "CaeloraGravity.h"
#include "CaeloraRadio.h"
#include "GravityStatus.h"
#include "RadioStatus.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>

namespace {

std::string gravityStatus(int second) {
    return orvstatus::gravityStatus(1.0 + 0.01 * second, -0.5, 0.001 * second, 10 + second);
}

std::string radioStatus(int second) {
    orvstatus::RadioValues values;
    values.rightAscension = 1.0 + 0.01 * second;
    values.declination = -0.5;
    values.dispersion = 40 + second;
    values.orbitalRadius = 1.2;
    values.orbitalPeriod = 500;
    values.orbitalPhase = 1;
    for(int bin = 0; bin < 40; ++bin) values.spectrum[bin] = static_cast<unsigned char>((bin * 6 + second * 17) % 256);
    values.fractionDone = 0.001 * second;
    values.cpuTime = 10 + second;
    return orvstatus::radioStatus(values);
}

struct Search {
    const char* name;
    const char* segment;
    // Returns a new object that the caller owns; the fixture puts it into a unique_ptr.
    std::function<AbstractGraphicsEngine*()> make;
    std::string (*status)(int second);
};

// The search's name in the test's listing.
void PrintTo(const Search& search, std::ostream* out) { *out << search.name; }

class SearchFrameAllocations : public orvtest::GLTest, public ::testing::WithParamInterface<Search> {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        m_slot.writeInitData(orvtest::BoincInitData());
        m_font.reset(ResourceFactory().createInstance("FontSansSerif"));
        m_scene.reset(GetParam().make());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_scene->initialize(1024, 768, m_font.get());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        // The scene goes first, since fonts it still holds open would have to be closed before
        // SDL_ttf shuts down.
        m_scene.reset();
        TTF_Quit();
    }
    // Publishes the status for this second and makes the scene read it. Building the text
    // allocates memory, so calls belong outside the counted stretch.
    void update(int second) {
        m_slot.writeSegment(GetParam().segment, GetParam().status(second));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_scene->refreshBOINCInformation();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }

    orvtest::BoincSlot m_slot;
    // Declared before the scene, which receives a plain pointer to it, so that the font is
    // destroyed later.
    std::unique_ptr<const Resource> m_font;
    std::unique_ptr<AbstractGraphicsEngine> m_scene;
};

} // namespace

TEST_P(SearchFrameAllocations, FramesThatUploadANewStatusAllocateNothing) {
    double t = 946728000.0;
    update(0);
    // At the window's size, then in a 4K framebuffer, where the panels' texts are rendered at
    // the head-up scale (fewer frames there: the software renderer is slow at that size).
    const struct { int width, height, seconds, framesPerSecond; } sizes[] = {{1024, 768, 10, 20}, {3840, 2160, 3, 5}};
    GLuint framebuffer = 0, colour = 0;
    for(const auto& size : sizes) {
        SCOPED_TRACE(size.height);
        if(size.height != 768) {
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glGenRenderbuffers(1, &colour);
            glBindRenderbuffer(GL_RENDERBUFFER, colour);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width, size.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
            ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
            testing::internal::CaptureStdout();
            m_scene->resize(size.width, size.height);
            testing::internal::GetCapturedStdout();
        }
        // The first frames build the panels' quads and let the driver settle its shader variants;
        // those after the second status draw the track's first segment.
        for(int frame = 0; frame < 5; ++frame) m_scene->render(t += 0.05);
        if(size.height == 768) update(1);
        for(int frame = 0; frame < 5; ++frame) m_scene->render(t += 0.05);
        glFinish();

        long allocations = 0;
        double milliseconds = 0;
        for(int second = 2; second <= size.seconds + 1; ++second) {
            update(second); // every text, the marker and the chart change
            const long before = g_allocations.load();
            const auto start = std::chrono::steady_clock::now();
            for(int frame = 0; frame < size.framesPerSecond; ++frame) m_scene->render(t += 0.05);
            glFinish();
            milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            allocations += g_allocations.load() - before;
        }
        std::printf(
            "[ figures  ] %s scene at %d x %d, search information on and a new status every %d frames: %.2f ms "
            "per frame (software renderer), %ld allocations\n",
            GetParam().name, size.width, size.height, size.framesPerSecond,
            milliseconds / (size.seconds * size.framesPerSecond), allocations);
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &framebuffer);
    glViewport(0, 0, orvtest::GLContext::width(), orvtest::GLContext::height());
}

INSTANTIATE_TEST_SUITE_P(
    Searches, SearchFrameAllocations,
    ::testing::Values(Search{"gravity", "OrvantaHS", [] { return new CaeloraGravity(); }, gravityStatus},
                      Search{"radio", "OrvantaRadio", [] { return new CaeloraRadio(); }, radioStatus}),
    [](const ::testing::TestParamInfo<Search>& info) { return std::string(info.param.name); });
