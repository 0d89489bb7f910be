// What a frame and an initialisation cost: a frame allocates nothing, and the times of both
// on this machine's renderer are printed (figures, not limits).
#include "CaeloraTestScene.h"
#include "Framebuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>

namespace {

// Atomic because operator new can be called from any thread, not just the test's. Relaxed order is
// enough, as the flag and the total guard no other data.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// Counts the request before trying malloc, and only while g_counting is set. A size of 0 is raised
// to 1 because malloc(0) may return null, which would be taken here for exhausted memory and
// throw.
void* countedAllocation(std::size_t size) {
    if(g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if(void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

// Every C++ allocation of this test program passes through here.
void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
// The nothrow forms must turn bad_alloc into null themselves: an exception leaving a noexcept
// function ends the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocation(size);
    } catch(...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocation(size);
    } catch(...) {
        return nullptr;
    }
}
// All forms of new above take their memory from malloc, so each form of delete has to hand it to
// free. The sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using orvtest::SceneTest;
using orvtest::TestScene;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class CaeloraFrameCost : public SceneTest {
protected:
    // The capture keeps the scene's start-up lines off the console. It must be fetched to end it,
    // even though the text is dropped.
    void initialize(const Resource* fontResource, int width = 1024, int height = 768) {
        testing::internal::CaptureStdout();
        m_scene.initialize(width, height, fontResource);
        testing::internal::GetCapturedStdout();
    }
    TestScene m_scene;
};

} // namespace

TEST_F(CaeloraFrameCost, FramesAllocateNothing) {
    initialize(font());
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyG); // every layer on, the roll running
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyA);
    m_scene.keyboardPressEvent(AbstractGraphicsEngine::KeyH);
    // The head-up quads build their GL objects at their first draw.
    m_scene.render(1.7e9);
    m_scene.render(1.7e9 + 0.05);

    m_scene.sceneCamera().setFrameCount(290); // the frames pass 300, where a new roll axis is drawn
    g_allocations = 0;
    g_counting = true;
    for(int frame = 0; frame < 20; ++frame) m_scene.render(1.7e9 + 0.05 * frame);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(m_scene.sceneCamera().frameCount(), 310u);
    EXPECT_NE(m_scene.sceneCamera().rotation(), glm::mat4(1.0f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The view's frames: the help shown, the start's hint, the wheel's zoom easing, a drag turning the
// view between frames. The help's and the hint's texts are made when asked for, not per frame.
TEST_F(CaeloraFrameCost, FramesOfTheHelpAndAMovingViewAllocateNothing) {
    struct Case {
        const char* what;
        void (*ask)(TestScene&);     // before the frames
        void (*between)(TestScene&); // before each frame
        bool moves;                  // the view's distance changes during the frames
    };
    const Case cases[] = {
        {"the help shown", [](TestScene& s) { s.keyboardPressEvent(AbstractGraphicsEngine::KeyF1); }, [](TestScene&) {},
         false},
        {"the start's hint", [](TestScene& s) { s.setHelpHint(true); }, [](TestScene&) {}, false},
        {"the wheel's zoom easing", [](TestScene& s) { s.mouseWheelEvent(5); }, [](TestScene&) {}, true},
        {"a left drag and a wheel notch between frames", [](TestScene&) {},
         [](TestScene& s) {
             s.mouseMoveEvent(7, -3, AbstractGraphicsEngine::MouseButtonLeft);
             s.mouseWheelEvent(1);
         },
         true},
        {"a right drag between frames", [](TestScene&) {},
         [](TestScene& s) { s.mouseMoveEvent(0, 2, AbstractGraphicsEngine::MouseButtonRight); }, true},
        // In the plane of the Galaxy, right of the Earth at the start: pulsars named near it.
        {"the pointer resting among pulsars, their names shown", [](TestScene& s) { s.pointerEvent(655, 468, true); },
         [](TestScene&) {}, false},
        {"the pointer moving between frames, other names each time", [](TestScene&) {},
         [](TestScene& s) {
             static int step = 0;
             s.pointerEvent(600 + 9 * (step++ % 12), 468, true);
         },
         false},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene;
        testing::internal::CaptureStdout();
        scene.initialize(1024, 768, font());
        testing::internal::GetCapturedStdout();
        c.ask(scene);
        scene.render(1.7e9);
        scene.render(1.7e9 + 0.05);
        const float distance = scene.sceneCamera().viewCamera().distance();
        g_allocations = 0;
        g_counting = true;
        for(int frame = 2; frame < 12; ++frame) {
            c.between(scene);
            scene.render(1.7e9 + 0.05 * frame);
        }
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0);
        EXPECT_EQ(scene.sceneCamera().viewCamera().distance() != distance, c.moves);
        // The names are drawn (by default; few near the sphere, whose near side is small then).
        EXPECT_GT(scene.names().drawnCount(), 0u);
    }
    {
        // The pointer's cases name something, so that their frames drew those names.
        TestScene scene;
        testing::internal::CaptureStdout();
        scene.initialize(1024, 768, font());
        testing::internal::GetCapturedStdout();
        scene.render(1.7e9);
        scene.pointerEvent(655, 468, true);
        EXPECT_GT(scene.names().nearCount(), 0u);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CaeloraFrameCost, InitializeAndFrameTimes) {
    auto start = Clock::now();
    initialize(font());
    glFinish();
    const double first = millisecondsSince(start);

    start = Clock::now();
    initialize(nullptr);
    glFinish();
    const double again = millisecondsSince(start);

    m_scene.render(1.7e9);
    glFinish();
    const int frames = 50;
    start = Clock::now();
    for(int frame = 0; frame < frames; ++frame) {
        m_scene.render(1.7e9 + 0.05 * frame);
        glFinish();
    }
    const double frame = millisecondsSince(start) / frames;
    // The same frames without the sky's names, interleaved so that the machine's load falls on both
    // alike, and with the pointer's names among the Galaxy's pulsars.
    const int names = Caelora::CONSTELLATION_NAMES | Caelora::STAR_NAMES | Caelora::POINTER_NAMES;
    const int defaults = m_scene.features();
    double withNames = 0, withoutNames = 0, pointer = 0;
    for(int round = 0; round < 3; ++round) {
        for(int mode = 0; mode < 3; ++mode) {
            m_scene.setFeatures(mode == 1 ? defaults & ~names : defaults);
            m_scene.pointerEvent(mode == 2 ? 655 : -1, mode == 2 ? 468 : -1, mode == 2);
            m_scene.render(1.7e9);
            glFinish();
            start = Clock::now();
            for(int f = 0; f < frames; ++f) {
                m_scene.render(1.7e9 + 0.05 * f);
                glFinish();
            }
            (mode == 0 ? withNames : mode == 1 ? withoutNames : pointer) += millisecondsSince(start) / frames / 3;
        }
    }

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::cout << "renderer: " << (renderer ? renderer : "?") << "\n"
              << "initialize (fonts, every layer, Earth texture with mipmaps, texts): " << first << " ms\n"
              << "initialize again without a font (window resize): " << again << " ms\n"
              << "one frame, default layers, 1024 x 768: " << frame << " ms\n"
              << "  interleaved: with the names " << withNames << " ms, without them " << withoutNames
              << " ms, with four names near the pointer " << pointer << " ms" << std::endl;
    RecordProperty("frame_names_ms", std::to_string(withNames));
    RecordProperty("frame_without_names_ms", std::to_string(withoutNames));
    RecordProperty("initialize_ms", std::to_string(first));
    RecordProperty("reinitialize_ms", std::to_string(again));
    RecordProperty("frame_ms", std::to_string(frame));
    EXPECT_GT(first, 0.0);
    EXPECT_GT(frame, 0.0);
}

// The frame at the defaults in a window 768 and 2160 pixels high, and what the Earth's mesh level
// chosen there costs: the same frames with the Earth forced to its coarsest level. The sizes and
// levels are interleaved over rounds so that the machine's load falls on all alike; medians.
TEST_F(CaeloraFrameCost, FrameTimesBySizeAndEarthLevel) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1024, 768}, {3840, 2160}};
    const int coarsest = static_cast<int>(Caelora::EARTH_LEVELS) - 1;
    TestScene scenes[2];
    // The window's own framebuffer where it is large enough (an offscreen one costs more per frame).
    auto target = [&sizes](int i) {
        const bool window =
            sizes[i].width <= orvtest::GLContext::width() && sizes[i].height <= orvtest::GLContext::height();
        return window ? nullptr : std::make_unique<orvtest::Framebuffer>(sizes[i].width, sizes[i].height);
    };
    for(int i = 0; i < 2; ++i) {
        const auto framebuffer = target(i);
        testing::internal::CaptureStdout();
        scenes[i].initialize(sizes[i].width, sizes[i].height, font());
        testing::internal::GetCapturedStdout();
        scenes[i].render(1.7e9);
    }
    const int rounds = 5, frames = 20;
    double times[2][2][rounds]; // size, chosen or coarsest level, round
    for(int round = 0; round < rounds; ++round) {
        for(int i = 0; i < 2; ++i) {
            const auto framebuffer = target(i);
            // The sky's line width and point size are the context's, set at a resize: the other
            // scene's would hold otherwise.
            scenes[i].resize(sizes[i].width, sizes[i].height);
            for(int forced = 0; forced < 2; ++forced) {
                scenes[i].setEarthLevel(forced ? coarsest : -1);
                scenes[i].render(1.7e9);
                glFinish();
                const auto start = Clock::now();
                for(int f = 0; f < frames; ++f) {
                    scenes[i].render(1.7e9 + 0.05 * f);
                    glFinish();
                }
                times[i][forced][round] = millisecondsSince(start) / frames;
            }
        }
    }
    for(int i = 0; i < 2; ++i) {
        scenes[i].setEarthLevel(-1);
        const std::size_t level = scenes[i].earthLevel();
        double median[2];
        for(int forced = 0; forced < 2; ++forced) {
            std::sort(times[i][forced], times[i][forced] + rounds);
            median[forced] = times[i][forced][rounds / 2];
        }
        const GLuint step = Caelora::EARTH_LEVEL_STEPS[level];
        std::cout << "one frame, default layers, " << sizes[i].width << " x " << sizes[i].height << ": " << median[0]
                  << " ms (median of " << rounds << "), the Earth's disc " << scenes[i].earthDiscPixels()
                  << " px at step " << step << " (" << Caelora::earthLevelIndexCount(step) / 3
                  << " triangles); at step " << Caelora::EARTH_LEVEL_STEPS[coarsest] << " ("
                  << Caelora::earthLevelIndexCount(Caelora::EARTH_LEVEL_STEPS[coarsest]) / 3
                  << " triangles): " << median[1] << " ms" << std::endl;
        RecordProperty("frame_" + std::to_string(sizes[i].height) + "_ms", std::to_string(median[0]));
        EXPECT_GT(median[0], 0.0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
