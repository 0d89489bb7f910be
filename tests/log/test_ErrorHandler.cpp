// The log facility: prefixes, streams, the log file, exit codes, and the SDL error texts.
#include "ErrorHandler.h"
#include "TestSupport.h"

#include <SDL.h>

#include <cstdio>

using orvtest::readFile;
using orvtest::ScratchDir;
using orvtest::WorkingDirectory;

namespace {

class ErrorHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        m_cwd = std::make_unique<WorkingDirectory>(m_dir.path());
    }
    void TearDown() override { m_cwd.reset(); }
    std::string log() const { return readFile(m_dir.file(ErrorHandler::LOG_FILE_NAME)); }
    std::string stdoutFile() const { return m_dir.file("stdout.txt"); }

    ScratchDir m_dir{true};
    std::unique_ptr<WorkingDirectory> m_cwd;
};

// In a death test's child, standard output goes to a file the parent reads afterwards.
void redirectStdout(const std::string& path) {
    if(std::freopen(path.c_str(), "w", stdout) == nullptr) std::abort();
}

} // namespace

TEST_F(ErrorHandlerTest, InformGoesToStdoutAndLogOnly) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ErrorHandler::record("hello there", ErrorHandler::INFORM);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INFO : hello there\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log(), "INFO : hello there\n");
}

TEST_F(ErrorHandlerTest, WarnGoesToAllThree) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ErrorHandler::record("careful", ErrorHandler::WARN);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARN : careful\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARN : careful\n");
    EXPECT_EQ(log(), "WARN : careful\n");
}

TEST_F(ErrorHandlerTest, LinesAccumulateAcrossCallsAndKeepEarlierContent) {
    orvtest::writeFile(m_dir.file(ErrorHandler::LOG_FILE_NAME), "from an earlier run\n");
    testing::internal::CaptureStdout();
    ErrorHandler::record("one", ErrorHandler::INFORM);
    ErrorHandler::record("two\nlines", ErrorHandler::INFORM);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(log(), "from an earlier run\nINFO : one\nINFO : two\nlines\n");
}

TEST_F(ErrorHandlerTest, InitialiseEmptiesTheLog) {
    orvtest::writeFile(m_dir.file(ErrorHandler::LOG_FILE_NAME), "old\n");
    ErrorHandler::initialise();
    EXPECT_TRUE(orvtest::fileExists(m_dir.file(ErrorHandler::LOG_FILE_NAME)));
    EXPECT_EQ(log(), "");
}

TEST_F(ErrorHandlerTest, FatalWritesBareMessageToConsoleAndPrefixedLineToLog) {
    const std::string out = stdoutFile();
    EXPECT_EXIT(
        {
            redirectStdout(out);
            ErrorHandler::record("it broke", ErrorHandler::FATAL);
        },
        testing::ExitedWithCode(1), "^it broke\n$");
    EXPECT_EQ(readFile(out), "it broke\n");
    EXPECT_EQ(log(), "FATAL EXIT: it broke\n");
}

TEST_F(ErrorHandlerTest, NormalExitEndsWithCodeZero) {
    const std::string out = stdoutFile();
    EXPECT_EXIT(
        {
            redirectStdout(out);
            ErrorHandler::record("bye", ErrorHandler::NORMAL_EXIT);
        },
        testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(readFile(out), "NORMAL EXIT : bye\n");
    EXPECT_EQ(log(), "NORMAL EXIT : bye\n");
}

TEST_F(ErrorHandlerTest, UnknownTypeReportsTheValueAndEndsWithCodeOne) {
    const std::string expected =
        "ErrorHandler::record() - default switch case reached ! \n"
        "switch variable value = 7\nMessage string passed = 'odd'\n\n";
    const std::string out = stdoutFile();
    EXPECT_EXIT(
        {
            redirectStdout(out);
            ErrorHandler::record("odd", static_cast<ErrorHandler::message_type>(7));
        },
        testing::ExitedWithCode(1), "switch variable value = 7");
    EXPECT_EQ(readFile(out), expected);
    EXPECT_EQ(log(), expected);
}

TEST_F(ErrorHandlerTest, UnopenableLogStillReachesTheConsole) {
    // A directory in the log file's place cannot be opened for writing, even by root.
    ASSERT_EQ(::mkdir(m_dir.file(ErrorHandler::LOG_FILE_NAME).c_str(), 0700), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ErrorHandler::record("still here", ErrorHandler::INFORM);
    ErrorHandler::record("and here", ErrorHandler::WARN);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INFO : still here\nWARN : and here\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not open 'orvss_stderr.txt' for writing !!\n"
              "Could not open 'orvss_stderr.txt' for writing !!\n"
              "WARN : and here\n");
}

TEST_F(ErrorHandlerTest, SdlErrorIsLoggedWithItsPlaceAndCleared) {
    SDL_ClearError();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ErrorHandler::check_SDL2_Error("here.cpp", 12), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log(), "");

    SDL_SetError("no such thing");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ErrorHandler::check_SDL2_Error("here.cpp", 12), "no such thing");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INFO : here.cpp\t LINE = 12\t ERROR = no such thing\n");
    EXPECT_STREQ(SDL_GetError(), "");
}

TEST_F(ErrorHandlerTest, TtfErrorIsReturnedAndResetWithoutLogging) {
    SDL_SetError("font trouble");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ErrorHandler::check_SDL2_TTF_Error(), "font trouble");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(SDL_GetError(), "");
    EXPECT_EQ(log(), "");
}

TEST(ErrorHandlerStrings, ConvertGLstring) {
    EXPECT_EQ(ErrorHandler::convertGLstring(nullptr), "");
    const unsigned char text[] = "4.5 (Core Profile) Mesa";
    EXPECT_EQ(ErrorHandler::convertGLstring(text), "4.5 (Core Profile) Mesa");
}

TEST(ErrorHandlerStrings, FatalWithoutAContextEndsNormally) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDir dir(true);
    WorkingDirectory cwd(dir.path());
    // No GL context exists in this test: the error drain must not loop or crash.
    EXPECT_EXIT(ErrorHandler::record("early", ErrorHandler::FATAL), testing::ExitedWithCode(1), "^early\n$");
}
