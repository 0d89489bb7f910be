// The long-step and install helpers of scripts/lib.sh, run by bash in a scratch folder: a step's
// output goes to its log and its progress to the screen while it runs, a failure shows the log's
// end and keeps the exit code, and the install loop asks apt only for what is missing (apt-get,
// sudo and dpkg-query stand-ins on PATH); a suite's stages end with a summary of each that names
// the first failure in its last line.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using orvtest::ProcessResult;
using orvtest::readFile;
using orvtest::runProcess;
using orvtest::ScratchDir;
using orvtest::writeFile;

namespace {

class ScriptLib : public ::testing::Test {
protected:
    // Runs `script` after sourcing the library, with errors ending it as in the scripts.
    ProcessResult bash(const std::string& script, const std::vector<std::string>& env = {}) {
        const std::string prelude = "set -euo pipefail\nsource '" + std::string(ORV_SOURCE_DIR) + "/scripts/lib.sh'\n";
        return runProcess({"/bin/bash", "-c", prelude + script}, m_dir.path(), env, 120.0);
    }

    ScratchDir m_dir;
};

TEST_F(ScriptLib, AStepLogsItsOutputAndTellsItsProgressWhileItRuns) {
    // The step's command ends once the first progress line is on the screen (here: a file).
    const ProcessResult result = bash(
        "ORV_PROGRESS_SECONDS=0.2\n"
        "orv_step 'slow step' logs/step.log sh -c 'echo into-the-log; "
        "until grep -q \"slow step: still running after\" screen.txt; do sleep 0.05; "
        "done' 2>screen.txt\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string screen = readFile(m_dir.file("screen.txt"));
    EXPECT_EQ(screen.rfind("slow step (output in logs/step.log)\n", 0), 0u) << screen;
    EXPECT_NE(screen.find("\nslow step: done in "), std::string::npos) << screen;
    EXPECT_EQ(screen.find("into-the-log"), std::string::npos) << screen;
    EXPECT_EQ(readFile(m_dir.file("logs/step.log")), "into-the-log\n");
}

TEST_F(ScriptLib, AFailedStepShowsTheEndOfItsLogAndKeepsItsExitCode) {
    const ProcessResult result = bash(
        "status=0\n"
        "orv_step 'bad step' bad.log sh -c 'echo first; echo the-reason; exit 3' || "
        "status=$?\n"
        "echo \"status $status\"\n");
    EXPECT_EQ(result.out, "status 3\n");
    EXPECT_NE(result.err.find("first\nthe-reason\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("bad step: FAILED after "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("(exit code 3; output in bad.log)"), std::string::npos) << result.err;
}

struct InstallCase {
    const char* name;
    std::string installed; // the stand-in dpkg-query's installed packages
    bool firstInstallFails;
    std::string aptCalls; // what apt-get was asked, one call a line
};

void PrintTo(const InstallCase& c, std::ostream* out) { *out << c.name; }

class InstallMissing : public ScriptLib, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallMissing, AsksAptOnlyForWhatIsMissing) {
    const InstallCase& c = GetParam();
    std::filesystem::create_directory(m_dir.file("bin"));
    writeFile(m_dir.file("installed"), c.installed);
    writeFile(m_dir.file("bin/dpkg-query"),
              "#!/bin/sh\nfor p; do :; done\ngrep -qx \"$p\" \"$PWD/installed\" && echo 'install ok installed'\n");
    writeFile(m_dir.file("bin/apt-get"),
              "#!/bin/sh\necho \"$*\" | sed 's/.*-o DPkg::Lock::Timeout=600 //' >>\"$PWD/apt-calls\"\n"
              "case \"$*\" in *install*) [ -e \"$PWD/fail-once\" ] && rm \"$PWD/fail-once\" && exit 100;; esac\n"
              "exit 0\n");
    writeFile(m_dir.file("bin/sudo"), "#!/bin/sh\nexec \"$@\"\n");
    if(c.firstInstallFails) writeFile(m_dir.file("fail-once"), "");
    const ProcessResult result = bash(
        "chmod +x bin/*\nPATH=\"$PWD/bin:$PATH\" TMPDIR=\"$PWD\" ORV_APT_LOCK=\"$PWD/apt.lock\" "
        "orv_install_missing demo alpha beta\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(orvtest::fileExists(m_dir.file("apt-calls")) ? readFile(m_dir.file("apt-calls")) : "", c.aptCalls);
    EXPECT_EQ(result.err.empty(), c.aptCalls.empty()) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallMissing,
    ::testing::Values(InstallCase{"AllThere", "alpha\nbeta\n", false, ""},
                      InstallCase{"OneMissing", "alpha\n", false, "install -y --no-install-recommends beta\n"},
                      // Package lists that cannot serve the request are read once, then asked again.
                      InstallCase{"ListsOutOfDate", "", true,
                                  "install -y --no-install-recommends alpha beta\nupdate\n"
                                  "install -y --no-install-recommends alpha beta\n"}),
    [](const ::testing::TestParamInfo<InstallCase>& info) { return std::string(info.param.name); });

// A suite of stages: each stage's command, in order, as bash; what the summary's last line says
// and the exit code.
struct SummaryCase {
    const char* name;
    std::string stages;
    std::string lastLine;
    int exitCode;
};

void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

class StageSummary : public ScriptLib, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(StageSummary, ListsEveryStageAndNamesTheFirstFailureLast) {
    const SummaryCase& c = GetParam();
    const ProcessResult result = bash(c.stages + "orv_stage_summary\n");
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    const std::string out = result.out;
    const std::size_t lastStart = out.rfind('\n', out.size() - 2);
    EXPECT_EQ(out.substr(lastStart + 1), c.lastLine + "\n") << out;
    // Every stage has its line in the summary, after the stages' own output.
    const std::size_t summary = out.find("==== summary (");
    ASSERT_NE(summary, std::string::npos) << out;
    for(const char* stage : {"first ", "second ", "third "}) {
        if(c.stages.find(std::string(" ") + stage) == std::string::npos) continue;
        EXPECT_NE(out.find("\n" + std::string(stage), summary), std::string::npos) << stage << "\n" << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageSummary,
    ::testing::Values(
        SummaryCase{"AllPass", "orv_stage first true\norv_stage second true\n", "PASSED: 2 passed, 0 skipped", 0},
        SummaryCase{"OneSkipped", "orv_stage first true\norv_stage_skip second 'needs root'\n",
                    "PASSED: 1 passed, 1 skipped", 0},
        // The later stages' passes do not bury the failure: the last line names it.
        SummaryCase{"EarlyFailureThenPasses",
                    "orv_stage first sh -c 'echo lots of output; exit 8' || true\n"
                    "orv_stage_note first 'failed: Suite.Case'\n"
                    "orv_stage second true\norv_stage third true\n",
                    "FAILED: 1 of 3 stages failed; the first: first (exit code 8; failed: Suite.Case)", 1},
        SummaryCase{"TwoFailures",
                    "orv_stage first true\norv_stage second false || true\norv_stage third sh -c 'exit 3' || true\n",
                    "FAILED: 2 of 3 stages failed; the first: second (exit code 1)", 1}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptLib, AStageKeepsItsOutputOnScreenAndItsExitCode) {
    const ProcessResult result = bash(
        "status=0\norv_stage check sh -c 'echo the-output; exit 5' || status=$?\necho \"status $status\"\n"
        "orv_stage_result check\n");
    EXPECT_EQ(result.out, "the-output\nstatus 5\nFAILED\n");
    EXPECT_NE(result.err.find("==== check: FAILED after "), std::string::npos) << result.err;
}

} // namespace
