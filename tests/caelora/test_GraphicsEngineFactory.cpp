// The engine factory: the one pair that gives an engine, the pair that gives none, and the
// fatal ends of every other pair; and an engine's deletion through the interface, which must
// free everything its construction allocated. Global allocation is counted in this program.
#include "AbstractGraphicsEngine.h"
#include "CaeloraGravity.h"
#include "CaeloraRadio.h"
#include "ErrorHandler.h"
#include "GraphicsEngineFactory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {
// Blocks now held through the operators below: a count of blocks, not of bytes. It is atomic
// because allocation may happen on more than one thread.
std::atomic<long> g_liveAllocations{0};
} // namespace

// malloc(0) may return null without having failed, so an empty request asks for one byte; null
// then means exhaustion alone, and a failed request is not counted.
void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if(block == nullptr) throw std::bad_alloc();
    ++g_liveAllocations;
    return block;
}
// Deleting null is legal and matches no counted block, so it must leave the count alone.
void operator delete(void* block) noexcept {
    if(block == nullptr) return;
    --g_liveAllocations;
    std::free(block);
}
// The sized and array forms forward to the two operators above, so a block is counted once
// whichever form allocates or frees it.
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

namespace {

// Escapes the regex metacharacters so that a message matches as plain text: "createInstance()"
// becomes "createInstance\(\)", where bare parentheses would be an empty group.
std::string literal(const std::string& text) {
    std::string out;
    for(char c : text) {
        if(std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

class GraphicsEngineFactoryTest : public ::testing::Test {
protected:
    // In this style the child process starts the test program afresh and runs the test again up to
    // its death statement, fixture included, instead of continuing from a fork.
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void SetUp() override { m_cwd = std::make_unique<orvtest::WorkingDirectory>(m_dir.path()); }
    void TearDown() override { m_cwd.reset(); }

    // The tests read in the parent what the child wrote, so this path must be the same in both
    // processes. Declared before m_cwd, it also outlives it.
    orvtest::ScratchDir m_dir{true};
    std::unique_ptr<orvtest::WorkingDirectory> m_cwd;
};

struct BadPair {
    GraphicsEngineFactory::Engines engine;
    GraphicsEngineFactory::Applications application;
    const char* line;
};

const char* const CAELORA_DEFAULT =
    "GraphicsEngineFactory::createInstance() : bad switch case ( Caelora engine default )";
const char* const NO_ENGINE_DEFAULT = "GraphicsEngineFactory::createInstance() : bad switch case ( no engine default )";

// 0 and 2 are values no enumerator has. The SolarSystem rows carry applications that are valid
// with Caelora, so they show that the engine alone decides there.
const BadPair BAD_PAIRS[] = {
    {GraphicsEngineFactory::Caelora, GraphicsEngineFactory::OrvantaGamma, CAELORA_DEFAULT},
    {GraphicsEngineFactory::Caelora, static_cast<GraphicsEngineFactory::Applications>(0), CAELORA_DEFAULT},
    {GraphicsEngineFactory::SolarSystem, GraphicsEngineFactory::OrvantaGravity, NO_ENGINE_DEFAULT},
    {GraphicsEngineFactory::SolarSystem, GraphicsEngineFactory::OrvantaRadio, NO_ENGINE_DEFAULT},
    {static_cast<GraphicsEngineFactory::Engines>(2), GraphicsEngineFactory::OrvantaGravity, NO_ENGINE_DEFAULT},
};

} // namespace

TEST_F(GraphicsEngineFactoryTest, IdentifierValues) {
    EXPECT_EQ(GraphicsEngineFactory::Caelora, 1);
    EXPECT_EQ(GraphicsEngineFactory::SolarSystem, 50);
    EXPECT_EQ(GraphicsEngineFactory::OrvantaGravity, 41);
    EXPECT_EQ(GraphicsEngineFactory::OrvantaRadio, 42);
    EXPECT_EQ(GraphicsEngineFactory::OrvantaGamma, 43);
}

TEST_F(GraphicsEngineFactoryTest, EachSearchGetsItsSceneWhoseDeletionFreesEverythingAndLogsNothing) {
    struct Pair {
        GraphicsEngineFactory::Applications application;
        bool (*isItsScene)(AbstractGraphicsEngine*);
    };
    const Pair pairs[] = {
        {GraphicsEngineFactory::OrvantaGravity,
         [](AbstractGraphicsEngine* e) { return dynamic_cast<CaeloraGravity*>(e) != nullptr; }},
        {GraphicsEngineFactory::OrvantaRadio,
         [](AbstractGraphicsEngine* e) { return dynamic_cast<CaeloraRadio*>(e) != nullptr; }},
    };
    for(const Pair& pair : pairs) {
        SCOPED_TRACE(pair.application);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Read once the captures have started, so that their own allocations stay out of the
        // balance; nothing else in the test may allocate before the last reading.
        const long before = g_liveAllocations.load();
        AbstractGraphicsEngine* engine =
            GraphicsEngineFactory::createInstance(GraphicsEngineFactory::Caelora, pair.application);
        const long during = g_liveAllocations.load();
        // The type must be asked while the engine lives; a null engine gives false here and passes
        // harmlessly through delete.
        const bool isItsScene = pair.isItsScene(engine);
        delete engine;
        const long after = g_liveAllocations.load();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();

        // The checks wait until the engine is gone and both captures have ended, since a failed
        // ASSERT leaves the test at once. Only the pointer's value is compared.
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(isItsScene);
        // The scene, its BOINC adapter's XML reader and the rest: all of it goes with the engine.
        EXPECT_GE(during - before, 2);
        // With 100 blocks before and 105 during, 100 must remain; 101 would be a leak of one
        // block.
        EXPECT_EQ(after, before);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
    }
}

TEST_F(GraphicsEngineFactoryTest, EachCallGivesANewEngine) {
    std::unique_ptr<AbstractGraphicsEngine> first(
        GraphicsEngineFactory::createInstance(GraphicsEngineFactory::Caelora, GraphicsEngineFactory::OrvantaGravity));
    // The first engine is still alive here; had it been deleted, the second could rightly get the
    // same address.
    std::unique_ptr<AbstractGraphicsEngine> second(
        GraphicsEngineFactory::createInstance(GraphicsEngineFactory::Caelora, GraphicsEngineFactory::OrvantaGravity));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
}

TEST_F(GraphicsEngineFactoryTest, EveryOtherPairEndsTheProcessWithItsFatalLine) {
    for(const BadPair& pair : BAD_PAIRS) {
        SCOPED_TRACE(std::to_string(pair.engine) + ", " + std::to_string(pair.application));
        const std::string log = m_dir.file(ErrorHandler::LOG_FILE_NAME);
        // The log is compared whole, so a line left from the pair before would fail this one.
        std::remove(log.c_str());
        // The pattern must match the child's entire standard error. Its standard output is
        // discarded, and should the factory return, exit(0) fails the expected code 1.
        EXPECT_EXIT(
            {
                std::freopen("/dev/null", "w", stdout);
                GraphicsEngineFactory::createInstance(pair.engine, pair.application);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "^" + literal(pair.line) + "\n$");
        EXPECT_EQ(orvtest::readFile(log), std::string("FATAL EXIT: ") + pair.line + "\n");
    }
}

TEST_F(GraphicsEngineFactoryTest, FatalLineAlsoGoesToStandardOutput) {
    const std::string captured = m_dir.file("stdout.txt");
    // The empty pattern accepts any standard error, as only the redirected output matters here.
    // The file is complete when read because the macro waits for the child to end.
    EXPECT_EXIT(
        {
            std::freopen(captured.c_str(), "w", stdout);
            GraphicsEngineFactory::createInstance(GraphicsEngineFactory::Caelora, GraphicsEngineFactory::OrvantaGamma);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    // Here the line stands without the "FATAL EXIT: " that precedes it in the log.
    EXPECT_EQ(orvtest::readFile(captured), std::string(CAELORA_DEFAULT) + "\n");
}
