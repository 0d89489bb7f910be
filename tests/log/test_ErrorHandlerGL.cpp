// The OpenGL error drain, with real errors raised in a real core context.
#include "ErrorHandler.h"
#include "TestSupport.h"

using orvtest::readFile;

namespace {

class ErrorHandlerGLTest : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        m_cwd = std::make_unique<orvtest::WorkingDirectory>(m_dir.path());
    }
    void TearDown() override { m_cwd.reset(); }
    std::string log() const { return readFile(m_dir.file(ErrorHandler::LOG_FILE_NAME)); }

    orvtest::ScratchDir m_dir{true};
    std::unique_ptr<orvtest::WorkingDirectory> m_cwd;
};

// Mesa keeps only the first error until it is read (the GL allows that), so a second
// error raised before the drain is lost: the first one is what must be reported.
void raiseInvalidEnumThenInvalidOperation() {
    glEnable(0xFFFF);             // GL_INVALID_ENUM
    glBindVertexArray(123456789); // never generated: GL_INVALID_OPERATION in a core context
}

const char* const kEnumLine =
    "WARN : ErrorHandler::check_OpenGL_Error() - Reported OpenGL error with code : 1280 - "
    "An unacceptable value is specified for an enumerated argument\n";
const char* const kOperationLine =
    "WARN : ErrorHandler::check_OpenGL_Error() - Reported OpenGL error with code : 1282 - "
    "The specified operation is not allowed in the current state\n";

} // namespace

TEST_F(ErrorHandlerGLTest, PendingErrorsAreLoggedInOrderThenNone) {
    raiseInvalidEnumThenInvalidOperation();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ErrorHandler::check_OpenGL_Error());
    EXPECT_FALSE(ErrorHandler::check_OpenGL_Error());
    glBindVertexArray(123456789);
    EXPECT_TRUE(ErrorHandler::check_OpenGL_Error());
    EXPECT_FALSE(ErrorHandler::check_OpenGL_Error());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kEnumLine) + kOperationLine);
    EXPECT_EQ(log(), std::string(kEnumLine) + kOperationLine);
}

TEST_F(ErrorHandlerGLTest, PlaceIsLoggedOnlyWhenErrorsWerePending) {
    testing::internal::CaptureStdout();
    ErrorHandler::check_OpenGL_Error("quiet.cpp", 1);
    glEnable(0xFFFF);
    ErrorHandler::check_OpenGL_Error("noisy.cpp", 77);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(log(), std::string(kEnumLine) + "INFO : noisy.cpp\t LINE = 77\n");
}

TEST_F(ErrorHandlerGLTest, FatalIsFollowedByPendingGLErrorsInTheLog) {
    EXPECT_EXIT(
        {
            raiseInvalidEnumThenInvalidOperation();
            ErrorHandler::record("stop", ErrorHandler::FATAL);
        },
        testing::ExitedWithCode(1), "stop");
    EXPECT_EQ(log(), std::string("FATAL EXIT: stop\n") + kEnumLine);
}
