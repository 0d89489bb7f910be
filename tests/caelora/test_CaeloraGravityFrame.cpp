// The gravitational-wave search scene's per-frame path: no heap allocation of our code once the
// first frames have uploaded everything, and the cost of a frame and of a BOINC update (printed
// as figures, not asserted). Global allocation is counted in this program.
#include "AllocationCounter.h"
#include "BoincSlot.h"
#include "CaeloraGravity.h"
#include "GravityStatus.h"
#include "Resource.h"
#include "ResourceFactory.h"
#include "TestSupport.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

class CaeloraGravityFrameTest : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        m_slot.writeInitData(orvtest::BoincInitData());
        m_slot.writeSegment(orvstatus::GRAVITY_SEGMENT, orvstatus::gravityStatus(1, -0.5, 0.5, 10));
        m_font.reset(ResourceFactory().createInstance("FontSansSerif"));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_scene->initialize(1024, 768, m_font.get());
        m_scene->refreshBOINCInformation();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        m_scene.reset();
        TTF_Quit();
    }

    orvtest::BoincSlot m_slot;
    std::unique_ptr<const Resource> m_font;
    std::unique_ptr<CaeloraGravity> m_scene = std::make_unique<CaeloraGravity>();
};

} // namespace

TEST_F(CaeloraGravityFrameTest, FramesAllocateNothingAfterTheFirstOnes) {
    // The time runs on from this loop into the measured one: five steps of 0.05 bring it 0.25 s
    // forward, and the next frame continues from there.
    double t = 946728000.0;
    // The first frames upload the quads' textures and let the driver settle its shader variants.
    for(int frame = 0; frame < 5; ++frame) m_scene->render(t += 0.05);
    // Finishes the warm-up work, so that it is not charged to the timed frames.
    glFinish();

    const int FRAMES = 50;
    // The count is taken as a difference from this reading, so earlier allocations do not matter.
    const long before = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for(int frame = 0; frame < FRAMES; ++frame) m_scene->render(t += 0.05);
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    // Read before printf, whose own allocations would otherwise be included.
    const long allocations = g_allocations.load() - before;

    std::printf("[ figures  ] %d frames, %.2f ms per frame (software renderer), %ld allocations\n", FRAMES,
                std::chrono::duration<double, std::milli>(end - start).count() / FRAMES, allocations);
    EXPECT_EQ(allocations, 0);
}

TEST_F(CaeloraGravityFrameTest, CostOfABoincUpdate) {
    const int UPDATES = 200;
    // The capture starts before the counter is read and is fetched after the second reading, so
    // its own buffers and string stay out of the figure.
    testing::internal::CaptureStderr();
    const long before = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for(int update = 0; update < UPDATES; ++update) m_scene->refreshBOINCInformation();
    const auto end = std::chrono::steady_clock::now();
    const long allocations = g_allocations.load() - before;
    const std::string err = testing::internal::GetCapturedStderr();
    std::printf("[ figures  ] %.3f ms and %.1f allocations per BOINC update (once a second)\n",
                std::chrono::duration<double, std::milli>(end - start).count() / UPDATES,
                static_cast<double>(allocations) / UPDATES);
    // A refresh from a well-formed segment must report nothing on stderr, in any of the 200
    // rounds.
    EXPECT_EQ(err, "");
}
