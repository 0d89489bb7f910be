// The gravitational-wave status decoder on real segments: the fixed pattern, white space rules,
// the conversion factor to the last digit, and what a mismatching or empty text leaves.
#include "BOINCClientAdapter.h"
#include "BoincSlot.h"
#include "GravityStatus.h"
#include "OrvantaGravityAdapter.h"
#include "StatusText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using orvtest::BoincSlot;

namespace {

// Compared with the whole of standard error, line end included, so any further output fails a test
// as well.
const std::string kIncompatible = "Incompatible shared memory data encountered!\n";

// The fields are text rather than numbers so that a case can put white space, exponents or letters
// where a number belongs.
std::string status(const std::string& rac, const std::string& dec, const std::string& fraction,
                   const std::string& cpu) {
    return orvstatus::gravityStatusText(rac, dec, fraction, cpu);
}

namespace g = orvstatus::gravity;

// The canonical status of the table below, and the end tag of its last field (whatever the
// schema's last field is: the pattern need not see what follows the last number).
std::string canonical() { return status("1", "-1", "0.75", "42.5"); }
// ORDER lists field indices in the order they are written, and its last entry picks the name out
// of FIELDS; a field added at the end of the schema thus moves this tag along with it.
const std::string kLastEndTag = std::string("</") + g::FIELDS[g::ORDER[g::FIELD_COUNT - 1]].name + ">";

// The canonical status cut off before `text`, or with `insert` put in before it.
std::string cutBefore(const std::string& text) { return canonical().substr(0, canonical().find(text)); }
// `text` must occur in the canonical status, since inserting at a failed find throws; the first
// occurrence is the one used.
std::string insertBefore(const std::string& text, const std::string& insert) {
    std::string whole = canonical();
    return whole.insert(whole.find(text), insert);
}
// The canonical status with the white space between its lines replaced by `runs` in turn ("" for
// none at all).
std::string separatedBy(const std::vector<std::string>& runs) {
    // Each line loses its indentation and each but the first gets a run in front, starting over
    // when the runs are used up: with four runs, the second and the sixth line both get runs[0].
    // `runs` must not be empty, because its size is the divisor, and the line end after the last
    // line is not put back.
    std::istringstream lines(canonical());
    std::string text, line;
    for(std::size_t n = 0; std::getline(lines, line); ++n) {
        text += (n == 0 ? "" : runs[(n - 1) % runs.size()]) + line.substr(line.find_first_not_of(' '));
    }
    return text;
}
// The canonical status with its first two fields the other way round.
std::string firstTwoSwapped() {
    // Only the order of output is swapped. The values below are tied to their fields by index, so
    // each number stays inside its own element and the sequence of the tags is all that is wrong.
    std::vector<int> order(g::ORDER, g::ORDER + g::FIELD_COUNT);
    std::swap(order[0], order[1]);
    return orvstatus::StatusText(g::SCHEMA)
        .text(g::SKYPOS_RAC, "1")
        .text(g::SKYPOS_DEC, "-1")
        .text(g::FRACTION_DONE, "0.75")
        .text(g::CPU_TIME, "42.5")
        .reorder(order)
        .str();
}

class GravityAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The init data has to be in the slot before the client initializes.
        m_slot.writeInitData(orvtest::BoincInitData());
        m_client.initialize();
    }
    // Writes `text` into the segment, refreshes, returns what went to standard error.
    std::string update(const std::string& text) {
        // The segment is written before the capture begins, so the returned text holds what the
        // refresh wrote and nothing from the writing.
        m_slot.writeSegment(OrvantaGravityAdapter::SharedMemoryIdentifier, text);
        testing::internal::CaptureStderr();
        m_adapter.refresh();
        return testing::internal::GetCapturedStderr();
    }

    // Members are built in this order and destroyed in reverse: the adapter is given the client's
    // address, so the client is declared before it and outlives it.
    BoincSlot m_slot;
    BOINCClientAdapter m_client{OrvantaGravityAdapter::SharedMemoryIdentifier};
    OrvantaGravityAdapter m_adapter{&m_client};
};

TEST_F(GravityAdapterTest, IdentifierAndInitialValues) {
    // The name is spelled out because a separate process, such as the simulator run further down,
    // has to publish its segment under the same one.
    EXPECT_EQ(OrvantaGravityAdapter::SharedMemoryIdentifier, "OrvantaHS");
    EXPECT_EQ(m_adapter.wuSkyPosRightAscension(), 0.0);
    EXPECT_EQ(m_adapter.wuSkyPosDeclination(), 0.0);
    EXPECT_EQ(m_adapter.wuFractionDone(), 0.0);
    EXPECT_EQ(m_adapter.wuCPUTime(), 0.0);
}

// The client is initialized but no segment has been written. That is a normal state, not a
// mismatch, so the refresh stays silent and the values remain zero.
TEST_F(GravityAdapterTest, NoSegmentYetChangesNothingAndSaysNothing) {
    testing::internal::CaptureStderr();
    m_adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m_adapter.wuCPUTime(), 0.0);
}

TEST_F(GravityAdapterTest, ConversionFactorToTheLastDigit) {
    EXPECT_EQ(update(status("1", "-0.5", "0.25", "1.2e3")), "");
    // The factor is 180 / 3.14159265, not 180 over a fuller pi, which would give 57.29577951 and
    // differ from the eighth decimal on. EXPECT_EQ compares doubles exactly, so that change would
    // show here, and an input of 3.14159265 has to give exactly 180.
    EXPECT_EQ(m_adapter.wuSkyPosRightAscension(), 57.29577957855229);
    EXPECT_EQ(m_adapter.wuSkyPosDeclination(), -28.647889789276146);
    EXPECT_EQ(m_adapter.wuFractionDone(), 0.25);
    EXPECT_EQ(m_adapter.wuCPUTime(), 1200.0);
    EXPECT_EQ(update(status("3.14159265", "0", "1", "0")), "");
    EXPECT_EQ(m_adapter.wuSkyPosRightAscension(), 180.0);
}

struct PatternCase {
    const char* name;
    std::string text;
    bool matches;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside PatternCase; a
// failure then prints the case's name.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class GravityPatternTest : public GravityAdapterTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(GravityPatternTest, MatchesOrKeepsTheLastValues) {
    const PatternCase& c = GetParam();
    // These first values differ from the canonical ones in all four fields, so each check below
    // can tell a new value from a kept one.
    ASSERT_EQ(update(status("0.5", "0.25", "0.125", "10")), "");
    const std::string err = update(c.text);
    if(c.matches) {
        EXPECT_EQ(err, "");
        // Every matching row must decode to 1, -1, 0.75 and 42.5, however it writes them: "-10E-1"
        // is -1 and "0.425e2" is 42.5.
        EXPECT_EQ(m_adapter.wuSkyPosRightAscension(), 1.0 * 57.29577957855229);
        EXPECT_EQ(m_adapter.wuSkyPosDeclination(), -1.0 * 57.29577957855229);
        EXPECT_EQ(m_adapter.wuFractionDone(), 0.75);
        EXPECT_EQ(m_adapter.wuCPUTime(), 42.5);
    } else {
        EXPECT_EQ(err, kIncompatible);
        // A rejected text must change none of the four. The text cut off before its fourth number
        // shows why: three numbers are readable there, yet they may not be taken over.
        EXPECT_EQ(m_adapter.wuSkyPosRightAscension(), 0.5 * 57.29577957855229);
        EXPECT_EQ(m_adapter.wuSkyPosDeclination(), 0.25 * 57.29577957855229);
        EXPECT_EQ(m_adapter.wuFractionDone(), 0.125);
        EXPECT_EQ(m_adapter.wuCPUTime(), 10.0);
    }
}

// White space is free between elements and in front of a number, but not behind one, except the
// last: the pattern ends with that number, so whatever follows it, or nothing at all, still
// matches. Nothing may stand before the first tag, and the case and order of the tags count.
INSTANTIATE_TEST_SUITE_P(
    Table, GravityPatternTest,
    ::testing::Values(PatternCase{"canonical", canonical(), true},
                      PatternCase{"one line no white space", separatedBy({""}), true},
                      PatternCase{"tabs and blank lines for white space", separatedBy({"\t\n\n", "\r\n\t", " ", "\n"}),
                                  true},
                      PatternCase{"space before a number", status(" 1", "\n-1", "  0.75", " 42.5"), true},
                      PatternCase{"exponents and signs", status("+1e0", "-10E-1", "7.5e-1", "0.425e2"), true},
                      PatternCase{"space after the last number", insertBefore(kLastEndTag, " "), true},
                      PatternCase{"nothing after the last number", cutBefore(kLastEndTag), true},
                      PatternCase{"further elements after the last field",
                                  cutBefore("</graphics_info>") + "  <extra>x</extra>\n</graphics_info>\n", true},
                      PatternCase{"space after the first number", status("1 ", "-1", "0.75", "42.5"), false},
                      PatternCase{"space after the third number", status("1", "-1", "0.75 ", "42.5"), false},
                      PatternCase{"dec before rac", firstTwoSwapped(), false},
                      PatternCase{"white space before the first tag", " " + canonical(), false},
                      PatternCase{"letters for a number", status("1", "north", "0.75", "42.5"), false},
                      PatternCase{"cut off before the fourth number", cutBefore("me>42.5"), false},
                      PatternCase{"another element name", "<graphics_info>\n  <skypos_ra>1</skypos_ra>\n", false},
                      PatternCase{"capital tag", canonical().replace(1, 8, "GRAPHICS"), false},
                      PatternCase{"plain text", "hello", false}),
    [](const ::testing::TestParamInfo<PatternCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "dec before rac" becomes
        // "dec_before_rac"; two case names that differ only in punctuation would collide. The cast
        // is needed because isalnum is undefined for negative values.
        for(const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(GravityAdapterTest, EmptySegmentAfterAGoodUpdateKeepsItsValues) {
    ASSERT_EQ(update(status("1", "-1", "0.75", "42.5")), "");
    // An empty text counts as no news rather than as a mismatch: no message, and the values stay.
    EXPECT_EQ(update(""), "");
    EXPECT_EQ(m_adapter.wuFractionDone(), 0.75);
    EXPECT_EQ(m_adapter.wuCPUTime(), 42.5);
}

// A status that stays bad is reported once, not at every update (the count follows later, see
// test_RepeatLimiter); a good status in between makes the next bad one news again.
TEST_F(GravityAdapterTest, PersistentMismatchIsWrittenOnce) {
    // Written directly instead of through update(), so that three refreshes read the same bad text
    // within one capture.
    m_slot.writeSegment(OrvantaGravityAdapter::SharedMemoryIdentifier, "garbage");
    testing::internal::CaptureStderr();
    for(int i = 0; i < 3; ++i) m_adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kIncompatible);
    // The good status ends the run: its count is written then.
    const std::string count = update(status("1", "-1", "0.75", "42.5"));
    // rfind from position 0 tests for a beginning; the time that follows varies and is left open.
    // Of the three bad refreshes the first was written out, which leaves 2 to count.
    EXPECT_EQ(count.rfind("Incompatible shared memory data encountered! \u2026 repeated 2 times in the last ", 0), 0u)
        << count;
    EXPECT_EQ(m_adapter.wuCPUTime(), 42.5);
    EXPECT_EQ(update("garbage"), kIncompatible);
}

TEST_F(GravityAdapterTest, FullSegmentWithoutZeroByteIsMatchedSafely) {
    const std::string text = status("1", "-1", "0.75", "42.5");
    // Spaces fill the segment first and the text then goes over its beginning, so no zero byte
    // marks an end. The size checked below shows that reading stops at the segment's end, and the
    // spaces left behind the status do not disturb the match.
    m_slot.fillSegment(OrvantaGravityAdapter::SharedMemoryIdentifier, ' ');
    m_slot.writeSegmentBytes(OrvantaGravityAdapter::SharedMemoryIdentifier, text);
    testing::internal::CaptureStderr();
    m_adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m_client.applicationInformation().size(), BoincSlot::DEFAULT_SEGMENT_SIZE);
    EXPECT_EQ(m_adapter.wuCPUTime(), 42.5);
}

// The simulator's own status follows the pattern and sweeps the sky in radians.
TEST(GravityAdapterSimulatorTest, SimulatorStatusMatches) {
    BoincSlot slot;
    // The simulator has ended before the client attaches, so its segment must outlast it. Starting
    // at 450 of a 600 second sweep gives a fraction of 450 / 600 = 0.75 and a right ascension of
    // 0.75 * 360 = 270 degrees.
    const auto result =
        orvtest::runProcess({ORV_SIMULATOR_PATH, "--once", "--start-at", "450", "--sweep-seconds", "600"}, slot.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    BOINCClientAdapter client(OrvantaGravityAdapter::SharedMemoryIdentifier);
    client.initialize();
    OrvantaGravityAdapter adapter(&client);
    testing::internal::CaptureStderr();
    adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NEAR(adapter.wuSkyPosRightAscension(), 270.0, 0.01);
    EXPECT_NEAR(adapter.wuFractionDone(), 0.75, 0.001);
    EXPECT_GE(adapter.wuSkyPosDeclination(), -90.0);
    EXPECT_LE(adapter.wuSkyPosDeclination(), 90.0);

    // The second run writes into the same slot while client and adapter stay as they are, so the
    // refresh has to notice the new content, report it and keep the 0.75 of the first run.
    ASSERT_EQ(orvtest::runProcess({ORV_SIMULATOR_PATH, "--once", "--fault", "incompatible"}, slot.path()).exitCode, 0);
    testing::internal::CaptureStderr();
    adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kIncompatible);
    EXPECT_NEAR(adapter.wuFractionDone(), 0.75, 0.001);
}

} // namespace
