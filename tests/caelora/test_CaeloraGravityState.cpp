// The gravitational-wave search scene without a GL context: its search-information lines, the
// search position handed to the base scene and the clock, fed through real init data and real
// "OrvantaHS" segments in a scratch BOINC slot or by the simulator; and a scene never initialised.
#include "BoincSlot.h"
#include "CaeloraGravity.h"
#include "GravityStatus.h"
#include "ObjectCard.h"
#include "StatusText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

using orvtest::BoincInitData;
using orvtest::BoincSlot;

namespace {

// Opens the scene's state to the tests.
class GravityProbe : public CaeloraGravity {
public:
};

// The status text as the science application writes it; numbers as given.
std::string status(const std::string& rac, const std::string& dec, const std::string& fraction,
                   const std::string& cpu) {
    return orvstatus::gravityStatusText(rac, dec, fraction, cpu);
}

class CaeloraGravityStateTest : public ::testing::Test {
protected:
    void SetUp() override { writeInitData(0); }

    void writeInitData(double cpuTimeSpent) {
        BoincInitData data;
        data.userName = "Ada";
        data.wuCpuTime = cpuTimeSpent;
        m_slot.writeInitData(data);
    }
    // One BOINC update with `text` in the segment; returns what went to standard error.
    std::string update(const std::string& text) {
        m_slot.writeSegment(OrvantaGravityAdapter::SharedMemoryIdentifier, text);
        testing::internal::CaptureStderr();
        m_scene.refreshBOINCInformation();
        return testing::internal::GetCapturedStderr();
    }

    BoincSlot m_slot;
    GravityProbe m_scene;
};

struct FormatCase {
    const char* rac;
    const char* dec;
    const char* fraction;
    const char* cpu;
    double cpuTimeSpent;
    const char* ascension;
    const char* declination;
    const char* completed;
    const char* cpuTime;
};

const FormatCase FORMAT_CASES[] = {
    {"1", "-0.5", "0.5", "725.9", 3000, "Right ascension 3h 49m 11s", "Declination \u221228\u00b0 38\u2032 52\u2033",
     "Completed: 50.00 %", "CPU Time: 01:02:05"},
    {"3.14159265", "0.1", "0.123456", "1000", 359000, "Right ascension 12h 00m 00s",
     "Declination +5\u00b0 43\u2032 46\u2033", "Completed: 12.35 %", "CPU Time: 100:00:00"},
    {"0", "0", "0", "0", 0, "Right ascension 0h 00m 00s", "Declination +0\u00b0 00\u2032 00\u2033", "Completed: 0.00 %",
     "CPU Time: 00:00:00"},
    // Small values keep their leading zero, negative ones get no fill.
    {"0.001", "-0.0001", "0.0005", "59.999", 0, "Right ascension 0h 00m 14s",
     "Declination \u22120\u00b0 00\u2032 21\u2033", "Completed: 0.05 %", "CPU Time: 00:00:59"},
    {"6.2", "1.5707963", "1", "0.5", 86399.4, "Right ascension 23h 40m 56s", "Declination +90\u00b0 00\u2032 00\u2033",
     "Completed: 100.00 %", "CPU Time: 23:59:59"},
    {"2", "-1.2e-1", "0.99999", "1.2e3", 2400, "Right ascension 7h 38m 22s",
     "Declination \u22126\u00b0 52\u2032 32\u2033", "Completed: 100.00 %", "CPU Time: 01:00:00"},
};

} // namespace

TEST_F(CaeloraGravityStateTest, FormatsEachLineExactly) {
    for(const FormatCase& c : FORMAT_CASES) {
        SCOPED_TRACE(std::string(c.rac) + " " + c.dec + " " + c.fraction + " " + c.cpu);
        writeInitData(c.cpuTimeSpent);
        EXPECT_EQ(update(status(c.rac, c.dec, c.fraction, c.cpu)).find("Incompatible"), std::string::npos);
        EXPECT_EQ(m_scene.panel().text(0), c.ascension);
        EXPECT_EQ(m_scene.panel().text(1), c.declination);
        EXPECT_EQ(m_scene.panel().text(2), c.completed);
        EXPECT_EQ(m_scene.panel().text(3), c.cpuTime);
    }
}

TEST_F(CaeloraGravityStateTest, HandsTheSearchPositionInDegreesToTheBaseScene) {
    writeInitData(0);
    update(status("1", "-0.5", "0", "0"));
    EXPECT_EQ(m_scene.status().rightAscension(), 57.29577957855229);
    EXPECT_EQ(m_scene.status().declination(), -28.647889789276146);
    EXPECT_TRUE(m_scene.marker().moveDue());
    // The base scene's user texts are rebuilt by the same update.
    EXPECT_EQ(m_scene.userLines().text(UserLines::USER), "User: Ada");
}

TEST_F(CaeloraGravityStateTest, FirstUpdateBuildsThePositionLinesEvenFromZeros) {
    // No segment yet: the decoder still holds its zeros, which differ from the base's -1.
    m_scene.marker().setMoveDue(false);
    testing::internal::CaptureStderr();
    m_scene.refreshBOINCInformation();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_scene.panel().text(0), "Right ascension 0h 00m 00s");
    EXPECT_EQ(m_scene.panel().text(1), "Declination +0\u00b0 00\u2032 00\u2033");
    EXPECT_EQ(m_scene.status().rightAscension(), 0.0);
    EXPECT_EQ(m_scene.status().declination(), 0.0);
    EXPECT_TRUE(m_scene.marker().moveDue());
    EXPECT_EQ(m_scene.panel().text(2), "Completed: 0.00 %");
    EXPECT_EQ(m_scene.panel().text(3), "CPU Time: 00:00:00");
}

TEST_F(CaeloraGravityStateTest, AnUnchangedPositionLeavesTheLinesAndTheMarkerFlag) {
    update(status("1", "-0.5", "0.25", "10"));
    // Marks that show whether a line is rebuilt.
    m_scene.panel().setText(0, "kept ascension");
    m_scene.panel().setText(1, "kept declination");
    m_scene.marker().setMoveDue(false);

    update(status("1", "-0.5", "0.75", "70"));
    EXPECT_EQ(m_scene.panel().text(0), "kept ascension");
    EXPECT_EQ(m_scene.panel().text(1), "kept declination");
    EXPECT_FALSE(m_scene.marker().moveDue());
    EXPECT_EQ(m_scene.panel().text(2), "Completed: 75.00 %");
    EXPECT_EQ(m_scene.panel().text(3), "CPU Time: 00:01:10");

    // Only the declination moves: only its line is rebuilt, and the marker is due again.
    update(status("1", "0.25", "0.75", "70"));
    EXPECT_EQ(m_scene.panel().text(0), "kept ascension");
    EXPECT_EQ(m_scene.panel().text(1), "Declination +14\u00b0 19\u2032 26\u2033");
    EXPECT_TRUE(m_scene.marker().moveDue());
}

// The marker's card: the search's position and how far the task has come, from the last status
// taken (an incompatible one later leaves them), and whether that status is current.
TEST_F(CaeloraGravityStateTest, TheMarkersCardShowsThePositionAndTheProgress) {
    ObjectCard::Pick marker;
    marker.kind = ObjectCard::MARKER;
    std::string lines[ObjectCard::LINES];
    ObjectCard::describe(marker, m_scene.status(), lines);
    EXPECT_EQ(lines[3], "") << "no progress before a status";

    update(status("1", "-0.5", "0.2167", "20"));
    ObjectCard::describe(marker, m_scene.status(), lines);
    EXPECT_EQ(lines[0], "where your computer is searching now");
    EXPECT_EQ(lines[1], "Right ascension 3h 49m 11s");
    EXPECT_EQ(lines[2], "Declination \u221228\u00b0 38\u2032 52\u2033");
    EXPECT_EQ(lines[3], "Completed: 21.67 %");
    EXPECT_EQ(lines[4], "the status is current");

    EXPECT_EQ(update("<graphics_info>not a status</graphics_info>"), "Incompatible shared memory data encountered!\n");
    ObjectCard::describe(marker, m_scene.status(), lines);
    EXPECT_EQ(lines[3], "Completed: 21.67 %");
}

TEST_F(CaeloraGravityStateTest, AnIncompatibleStatusKeepsTheLastValues) {
    writeInitData(100);
    update(status("1", "-0.5", "0.5", "20"));
    m_scene.marker().setMoveDue(false);

    namespace g = orvstatus::gravity;
    const std::string declinationOnly = orvstatus::StatusText(g::SCHEMA)
                                            .number(g::SKYPOS_DEC, 1)
                                            .omit(g::SKYPOS_RAC)
                                            .omit(g::FRACTION_DONE)
                                            .omit(g::CPU_TIME)
                                            .str();
    EXPECT_EQ(update(declinationOnly), "Incompatible shared memory data encountered!\n");
    EXPECT_EQ(m_scene.panel().text(0), "Right ascension 3h 49m 11s");
    EXPECT_EQ(m_scene.panel().text(1), "Declination \u221228\u00b0 38\u2032 52\u2033");
    EXPECT_FALSE(m_scene.marker().moveDue());
    EXPECT_EQ(m_scene.panel().text(2), "Completed: 50.00 %");
    EXPECT_EQ(m_scene.panel().text(3), "CPU Time: 00:02:00");
}

TEST_F(CaeloraGravityStateTest, ClockShowsTheLocalTime) {
    // A zone half an hour off any whole-hour zone, so that a UTC clock cannot pass.
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    ::setenv("TZ", "<+0530>-5:30", 1);
    ::tzset();

    auto format = [](std::time_t when, bool local) {
        std::tm parts = {};
        if(local)
            localtime_r(&when, &parts);
        else
            gmtime_r(&when, &parts);
        char text[16] = {};
        std::strftime(text, sizeof text, "%H:%M:%S", &parts);
        return std::string(text);
    };
    const std::time_t before = std::time(nullptr);
    update(status("1", "1", "0", "0"));
    const std::time_t after = std::time(nullptr);
    const std::string localBefore = format(before, true);
    const std::string localAfter = format(after, true);
    const std::string utc = format(before, false);

    if(previous)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    ASSERT_EQ(m_scene.clock().size(), 8u);
    EXPECT_TRUE(m_scene.clock() == localBefore || m_scene.clock() == localAfter) << m_scene.clock();
    EXPECT_NE(m_scene.clock(), utc);
}

#ifdef ORV_SIMULATOR_PATH
TEST(CaeloraGravitySimulatorTest, FollowsTheStatusTheSimulatorPublishes) {
    // The simulator writes the init data and the segment in its slot, as client and science
    // application do, and exits; the scene then reads both from that slot.
    orvtest::ScratchDir slot;
    orvtest::writeFile(slot.file("status.txt"), status("1", "-0.5", "0.123456", "725.9"));
    const orvtest::ProcessResult run =
        orvtest::runProcess({ORV_SIMULATOR_PATH, "--slot-dir", slot.path(), "--once", "--quiet", "--wu-cpu-time",
                             "3000", "--status-file", slot.file("status.txt")},
                            slot.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    orvtest::WorkingDirectory cwd(slot.path());
    GravityProbe scene;
    testing::internal::CaptureStderr();
    scene.refreshBOINCInformation();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(scene.panel().text(0), "Right ascension 3h 49m 11s");
    EXPECT_EQ(scene.panel().text(1), "Declination \u221228\u00b0 38\u2032 52\u2033");
    EXPECT_EQ(scene.panel().text(2), "Completed: 12.35 %");
    EXPECT_EQ(scene.panel().text(3), "CPU Time: 01:02:05");
}
#endif

TEST(CaeloraGravityLifecycleTest, ConstructionTouchesNothingAndANeverInitialisedSceneReleasesNothing) {
    // No GL context and no font library exist in this program: a GL call or a font closed by
    // the destructor would crash it.
    ASSERT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    auto* scene = new GravityProbe();
    EXPECT_EQ(scene->openCLLogo(), nullptr);
    EXPECT_EQ(scene->logoFont(1).get(), nullptr);
    EXPECT_EQ(scene->logoFont(2).get(), nullptr);
    EXPECT_EQ(scene->panel().text(0), "");
    EXPECT_EQ(scene->panel().text(3), "");
    EXPECT_EQ(scene->clock(), "");
    EXPECT_EQ(scene->status().rightAscension(), -1.0);
    EXPECT_EQ(scene->status().declination(), -1.0);
    delete scene;
}
