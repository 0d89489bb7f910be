// llvmpipe's threads as the program chooses them: one where the user set none, the user's own
// setting kept whatever it is, and the variable taken back where the renderer is not llvmpipe;
// one INFO line where it is, none elsewhere. Needs no display: the renderer's name is given.
#include "ErrorHandler.h"
#include "RasterizerThreads.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

std::size_t countLines(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for(const std::string& line : orvtest::splitLines(text))
        if(line.find(needle) != std::string::npos) ++count;
    return count;
}

struct ThreadsCase {
    const char* name;
    const char* own;      // the user's LP_NUM_THREADS, nullptr: not set
    const char* renderer; // GL_RENDERER as the driver answers
    const char* after;    // LP_NUM_THREADS afterwards, nullptr: not set
    const char* line;     // the INFO line's text after "renders in software: ", nullptr: none
};

void PrintTo(const ThreadsCase& c, std::ostream* out) { *out << c.name; }

const char* const kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";

class RasterizerThreadsTest : public ::testing::TestWithParam<ThreadsCase> {
protected:
    void SetUp() override {
        const char* saved = std::getenv("LP_NUM_THREADS");
        m_hadSaved = saved != nullptr;
        if(m_hadSaved) m_saved = saved;
    }
    void TearDown() override {
        if(m_hadSaved)
            ::setenv("LP_NUM_THREADS", m_saved.c_str(), 1);
        else
            ::unsetenv("LP_NUM_THREADS");
    }

private:
    bool m_hadSaved = false;
    std::string m_saved;
};

TEST_P(RasterizerThreadsTest, ChoosesOneWhereTheUserChoseNone) {
    const ThreadsCase& c = GetParam();
    orvtest::ScratchDir dir;
    orvtest::WorkingDirectory inside(dir.path());
    if(c.own != nullptr)
        ::setenv("LP_NUM_THREADS", c.own, 1);
    else
        ::unsetenv("LP_NUM_THREADS");
    RasterizerThreads::choose();
    // What the driver reads as it starts: chosen before it is asked.
    const char* during = std::getenv("LP_NUM_THREADS");
    ASSERT_NE(during, nullptr);
    EXPECT_EQ(std::string(during), c.own != nullptr && *c.own != '\0' ? c.own : "1");
    RasterizerThreads::settle(c.renderer);
    const char* after = std::getenv("LP_NUM_THREADS");
    if(c.after == nullptr) {
        EXPECT_EQ(after, nullptr) << after;
    } else {
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(std::string(after), c.after);
    }
    const std::string log =
        orvtest::fileExists(ErrorHandler::LOG_FILE_NAME) ? orvtest::readFile(ErrorHandler::LOG_FILE_NAME) : "";
    if(c.line == nullptr) {
        EXPECT_EQ(countLines(log, "RasterizerThreads"), 0u) << log;
    } else {
        EXPECT_EQ(countLines(log, "RasterizerThreads"), 1u) << log;
        EXPECT_EQ(countLines(log, std::string("INFO : RasterizerThreads::settle() : ") + c.renderer +
                                      " renders in software: " + c.line),
                  1u)
            << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RasterizerThreadsTest,
    ::testing::Values(
        ThreadsCase{"NotSetLlvmpipe", nullptr, kLlvmpipe, "1",
                    "LP_NUM_THREADS=1 (not set: one thread per core would wake every core at each frame)"},
        ThreadsCase{"OwnLlvmpipe", "6", kLlvmpipe, "6", "LP_NUM_THREADS=6 as set in the environment"},
        // No threads of its own: a setting like any other.
        ThreadsCase{"OwnNoneLlvmpipe", "0", kLlvmpipe, "0", "LP_NUM_THREADS=0 as set in the environment"},
        // An empty value is no setting.
        ThreadsCase{"EmptyLlvmpipe", "", kLlvmpipe, "1",
                    "LP_NUM_THREADS=1 (not set: one thread per core would wake every core at each frame)"},
        // Another renderer reads no such variable: ours is taken back, the user's left.
        ThreadsCase{"NotSetGpu", nullptr, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", nullptr,
                    nullptr},
        ThreadsCase{"OwnGpu", "4", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "4", nullptr},
        ThreadsCase{"NotSetSoftpipe", nullptr, "softpipe", nullptr, nullptr},
        // The driver could not be asked: nothing known, nothing kept.
        ThreadsCase{"NotSetUnknown", nullptr, "", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ThreadsCase>& info) { return std::string(info.param.name); });

} // namespace
