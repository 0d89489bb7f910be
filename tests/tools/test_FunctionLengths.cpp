// tools/metrics/function_lengths.sh over a scratch tree of known functions: each function's
// length from its signature to its closing brace, longest first, the class or namespace before
// its name (none for an unnamed namespace), --over leaving out what is not longer, and a
// folder that is not there an error.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using orvtest::ProcessResult;
using orvtest::runProcess;
using orvtest::ScratchDir;
using orvtest::writeFile;

namespace {

// `count` statement lines.
std::string body(int count) {
    std::string lines;
    for(int i = 0; i < count; ++i) lines += "    total += " + std::to_string(i) + ";\n";
    return lines;
}

class FunctionLengths : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir.file("src"));
        // Lengths: Shape::area 3 lines, shortHelper 1, longOne 56 (a lambda inside counts
        // towards it), Box::volume 52 (defined in its class, in a header).
        writeFile(m_dir.file("src/a.cpp"),
                  "#include \"b.h\"\n"
                  "namespace {\n"
                  "int shortHelper() { return 1; }\n"
                  "} // namespace\n"
                  "int Shape::area() const {\n"
                  "    return 2;\n"
                  "}\n"
                  "int longOne(int total) {\n"
                  "    auto twice = [](int x) {\n"
                  "        return 2 * x;\n"
                  "    };\n" +
                      body(50) +
                      "    return twice(total);\n"
                      "}\n");
        writeFile(m_dir.file("src/b.h"),
                  "struct Shape {\n"
                  "    int area() const;\n"
                  "};\n"
                  "class Box {\n"
                  "public:\n"
                  "    int volume(int total) const {\n" +
                      body(50) +
                      "    }\n"
                      "};\n");
    }

    ProcessResult lengths(const std::string& arguments) {
        const std::string script = std::string(ORV_SOURCE_DIR) + "/tools/metrics/function_lengths.sh";
        return runProcess({"/bin/bash", "-c", "'" + script + "' " + arguments}, m_dir.path(), {}, 60.0);
    }

    ScratchDir m_dir;
};

struct LengthCase {
    const char* arguments;
    const char* listing;
};

TEST_F(FunctionLengths, ListsEachFunctionByLengthLongestFirst) {
    const LengthCase cases[] = {
        {"",
         "56\tsrc/a.cpp:8\tlongOne\n52\tsrc/b.h:6\tBox::volume\n3\tsrc/a.cpp:5\tShape::area\n"
         "1\tsrc/a.cpp:3\tshortHelper\n"},
        {"src",
         "56\tsrc/a.cpp:8\tlongOne\n52\tsrc/b.h:6\tBox::volume\n3\tsrc/a.cpp:5\tShape::area\n"
         "1\tsrc/a.cpp:3\tshortHelper\n"},
        {"--over 50", "56\tsrc/a.cpp:8\tlongOne\n52\tsrc/b.h:6\tBox::volume\n"},
        {"src --over 52", "56\tsrc/a.cpp:8\tlongOne\n"},
        {"--over 56", ""},
    };
    for(const LengthCase& c : cases) {
        const ProcessResult result = lengths(c.arguments);
        ASSERT_EQ(result.exitCode, 0) << c.arguments << ": " << result.err;
        EXPECT_EQ(result.out, c.listing) << c.arguments;
    }
}

TEST_F(FunctionLengths, AFolderThatIsNotThereIsAnErrorNotAnEmptyList) {
    const ProcessResult result = lengths("src nowhere");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("no such file or folder: nowhere"), std::string::npos) << result.err;
}

} // namespace
