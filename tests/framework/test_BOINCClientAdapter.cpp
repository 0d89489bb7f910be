// The BOINC client adapter against real init data files and real graphics segments, both made
// with BOINC's own calls in a scratch slot directory.
#include "BOINCClientAdapter.h"
#include "BoincSlot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using orvtest::BoincInitData;
using orvtest::BoincSlot;

namespace {

// Names the graphics segment on both sides: the tests pass it to the adapter and to the slot's
// segment writers. The two must match, because an adapter asked for one identifier reads nothing
// published under another.
const char* const kIdentifier = "OrvantaHS";
// Keeps its final newline because the refresh test searches the raw captured output for it. The
// table test compares split lines instead and has to cut that last character off first.
const char* const kNotInitialised = "The BOINC Client Adapter has not yet been initialized! Doing so now...\n";

// These are whole lines without a newline. The table test compares them for equality with split
// output, so a changed word or space in the adapter's message makes the rows that expect it fail,
// while rows that list it as absent would go on passing.
const std::string kNoFps = "No node found using XPath expression: /project_preferences/graphics/@fps";
const std::string kNoQuality = "No node found using XPath expression: /project_preferences/graphics/@quality";
const std::string kNoWidth = "No node found using XPath expression: /project_preferences/graphics/@width";
const std::string kNoHeight = "No node found using XPath expression: /project_preferences/graphics/@height";
const std::string kParseError = "Error parsing project preferences! Using defaults...";

// Runs a complete write and read cycle and returns the preferences text by value, so the result
// outlives the slot and the adapter. The slot is created before the adapter and so destroyed after
// it. The empty identifier is enough here since no segment is involved.
std::string preferencesFor(const std::string& inner) {
    BoincSlot slot;
    BoincInitData data;
    data.projectPreferences = inner;
    slot.writeInitData(data);
    BOINCClientAdapter adapter("");
    adapter.initialize();
    return adapter.projectInformation();
}

TEST(BOINCClientAdapterTest, ConstructionMakesNoBoincCallAndHoldsTheDefaults) {
    // No init data is written into this slot, so everything read below comes from the constructor
    // alone.
    BoincSlot slot;
    BOINCClientAdapter adapter(kIdentifier);
    EXPECT_EQ(adapter.graphicsFrameRate(), 20);
    EXPECT_EQ(adapter.graphicsQualitySetting(), BOINCClientAdapter::LowGraphicsQualitySetting);
    EXPECT_EQ(adapter.graphicsWindowWidth(), 1024);
    EXPECT_EQ(adapter.graphicsWindowHeight(), 768);
    EXPECT_EQ(adapter.applicationInformation(), "");
    EXPECT_EQ(adapter.userName(), "");
    // Before any initialisation the preferences are already a well-formed empty element, not an
    // empty string, unlike the user name and the application text.
    EXPECT_EQ(adapter.projectInformation(), "<project_preferences />\n");
}

TEST(BOINCClientAdapterTest, ReadsTheInitDataThroughTheLibraryIncludingNonAsciiNames) {
    BoincSlot slot;
    BoincInitData data;
    // UTF-8 bytes together with the characters XML must escape. A hex escape in a C++ literal
    // swallows every hex digit that follows it, so these literals work only because the next
    // letters, such as r, l and q, are not hex digits. A name continuing with a to f would need
    // the literal split.
    data.userName = "J\xc3\xbcrgen M\xc3\xb8ller & <Co>";
    data.teamName = "\xc3\x89quipe \xe6\x98\x9f";
    // The fractions used here are sums of powers of two, such as 0.25 and 0.125, so a double holds
    // them exactly and a mismatch points at the text conversion and not at rounding in the test.
    data.userTotalCredit = 123456.25;
    data.userExpavgCredit = 321.5;
    data.hostTotalCredit = 999.75;
    data.hostExpavgCredit = 12.125;
    data.wuName = "h1_0423.50_S5R4__1234_S5R4a_1";
    data.wuCpuTime = 4711.5;
    data.appName = "orvanta_hs";
    data.appVersion = 105;
    data.majorVersion = 7;
    data.minorVersion = 20;
    data.release = 5;
    data.fpopsEstimated = 1e13;
    data.fpopsBound = 2e14;
    data.memoryBound = 1.5e8;
    data.diskBound = 2.5e8;
    slot.writeInitData(data);
    // The writer stores every byte above 127 as its own character reference.
    EXPECT_NE(orvtest::readFile(slot.file("init_data.xml")).find("J&#195;&#188;rgen"), std::string::npos);

    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    EXPECT_EQ(adapter.userName(), data.userName);
    EXPECT_EQ(adapter.teamName(), data.teamName);
    EXPECT_DOUBLE_EQ(adapter.userCredit(), 123456.25);
    EXPECT_DOUBLE_EQ(adapter.userRACredit(), 321.5);
    EXPECT_DOUBLE_EQ(adapter.hostCredit(), 999.75);
    EXPECT_DOUBLE_EQ(adapter.hostRACredit(), 12.125);
    EXPECT_EQ(adapter.wuName(), data.wuName);
    EXPECT_DOUBLE_EQ(adapter.wuCPUTimeSpent(), 4711.5);
    EXPECT_EQ(adapter.applicationName(), "orvanta_hs");
    // The version is set as the integer 105 but comes back as text, without any dots put in.
    EXPECT_EQ(adapter.applicationVersion(), "105");
    // Major version 7, minor version 20 and release 5 are joined with dots into one string.
    EXPECT_EQ(adapter.coreVersion(), "7.20.5");
    EXPECT_DOUBLE_EQ(adapter.wuFPOpsEstimated(), 1e13);
    EXPECT_DOUBLE_EQ(adapter.wuFPOpsBound(), 2e14);
    EXPECT_DOUBLE_EQ(adapter.wuMemoryBound(), 1.5e8);
    EXPECT_DOUBLE_EQ(adapter.wuDiskBound(), 2.5e8);
}

TEST(BOINCClientAdapterTest, ProjectPreferencesComeWrappedInTheirOwnElement) {
    const std::string text = preferencesFor("<graphics fps=\"25\"/>\n");
    // Calling rfind with position 0 can match only at the very start, so this is a prefix test. A
    // plain find would also accept the element further inside the text.
    EXPECT_EQ(text.rfind("<project_preferences>", 0), 0u) << text;
    EXPECT_NE(text.find("<graphics fps=\"25\"/>"), std::string::npos);
}

TEST(BOINCClientAdapterTest, RefreshFollowsTheInitDataWhilePreferencesStayFixed) {
    BoincSlot slot;
    BoincInitData data;
    data.userName = "first";
    data.userTotalCredit = 10;
    // The frame rate is 30 at initialisation and 50 in the second file. Both user fields change as
    // well, which proves that the second file was really read when the frame rate stays at 30.
    data.projectPreferences = BoincSlot::graphicsPreferences("30");
    slot.writeInitData(data);
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    data.userName = "second";
    data.userTotalCredit = 20;
    data.projectPreferences = BoincSlot::graphicsPreferences("50");
    slot.writeInitData(data);
    adapter.refresh();
    EXPECT_EQ(adapter.userName(), "second");
    EXPECT_DOUBLE_EQ(adapter.userCredit(), 20);
    EXPECT_EQ(adapter.graphicsFrameRate(), 30);
}

// The library's record assignment does not free the preferences text it replaces; the adapter
// must, or a screensaver running for days grows by the whole text every second.
TEST(BOINCClientAdapterTest, RefreshDoesNotLeakThePreferencesText) {
    BoincSlot slot;
    BoincInitData data;
    // The padding makes one lost copy per refresh stand out: 300 refreshes of 64 KiB come to about
    // 19.7 million bytes against a limit of 2 MiB. It also stays below glibc's default threshold
    // of 128 KiB for separately mapped blocks, which uordblks does not count, so a much larger
    // padding could hide a leak.
    data.projectPreferences =
        BoincSlot::graphicsPreferences("30") + "<padding>" + std::string(64 * 1024, 'p') + "</padding>\n";
    slot.writeInitData(data);
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    // One refresh runs before the first measurement, so that memory allocated once on the first
    // pass is not counted as growth.
    adapter.refresh();
    // The uordblks field holds the bytes currently handed out by glibc's malloc. It covers the
    // whole process, which is why the limit below leaves room for small unrelated changes.
    const size_t before = mallinfo2().uordblks;
    for(int i = 0; i < 300; ++i) adapter.refresh();
    // The count can also fall between the two readings. Both are unsigned, so a bare subtraction
    // would then wrap to a huge number; the comparison below treats a fall as zero growth.
    const size_t after = mallinfo2().uordblks;
    // A leak of the text would be about 20 MB here.
    EXPECT_LT(after > before ? after - before : 0, 2u * 1024 * 1024);
    // Checks the other side of freeing the old text: after all those refreshes the adapter must
    // still own a live copy.
    EXPECT_NE(adapter.projectInformation().find("<padding>"), std::string::npos);
}

TEST(BOINCClientAdapterTest, MissingInitDataGivesTheClearedRecord) {
    BoincSlot slot;
    BoincInitData data;
    data.userName = "someone";
    data.userTotalCredit = 5;
    slot.writeInitData(data);
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    // Proves that real values were loaded first. Without this, the empty strings after the removal
    // could simply mean that nothing had ever been read.
    ASSERT_EQ(adapter.userName(), "someone");
    slot.removeInitData();
    // A refresh that finds no file must not keep the last good values: the name goes back to empty
    // and the credit from 5 to 0.
    adapter.refresh();
    EXPECT_EQ(adapter.userName(), "");
    EXPECT_EQ(adapter.teamName(), "");
    EXPECT_DOUBLE_EQ(adapter.userCredit(), 0);
}

// One row of the preferences table. The rows are filled by position, so a field added or moved
// here has to be added or moved in every row as well.
struct PreferencesCase {
    // Also becomes the test's name, with every character other than a letter or digit turned into
    // an underscore. Two rows whose names differ only in punctuation would collide.
    const char* name;
    // When false, the init data carries no project preferences, which is a different case from
    // preferences with empty text.
    bool hasPreferences;
    // The rows mostly build this with graphicsPreferences, where an empty argument leaves the
    // attribute out: the row with only a quality expects the message about a missing fps. An
    // attribute that is present but empty therefore has to be written as literal XML.
    std::string preferences;
    // The value expected after initialisation. Numbers are not clamped on reading: the row with
    // fps -5, width 0 and height -1 expects exactly those back, so code that uses these settings
    // has to cope with them.
    int fps;
    BOINCClientAdapter::GraphicsQualitySetting quality;
    int width;
    int height;
    std::vector<std::string> errorLines;  // expected among the standard error lines, in order
    // A row that leaves both lists empty makes no claim about these messages and checks only the
    // four settings.
    std::vector<std::string> absentLines; // must not appear
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing row would be printed as raw bytes instead of by name.
void PrintTo(const PreferencesCase& c, std::ostream* os) { *os << c.name; }

class PreferencesTest : public ::testing::TestWithParam<PreferencesCase> {};

TEST_P(PreferencesTest, ReadsTheGraphicsSettings) {
    const PreferencesCase& c = GetParam();
    BoincSlot slot;
    BoincInitData data;
    data.hasProjectPreferences = c.hasPreferences;
    data.projectPreferences = c.preferences;
    slot.writeInitData(data);
    BOINCClientAdapter adapter("");
    // The capture surrounds initialize alone, so every line examined below was written by that one
    // call.
    testing::internal::CaptureStderr();
    adapter.initialize();
    const std::vector<std::string> lines = orvtest::splitLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(adapter.graphicsFrameRate(), c.fps);
    EXPECT_EQ(adapter.graphicsQualitySetting(), c.quality);
    EXPECT_EQ(adapter.graphicsWindowWidth(), c.width);
    EXPECT_EQ(adapter.graphicsWindowHeight(), c.height);
    // Matches the expected lines as an ordered subsequence: each search starts just after the
    // previous hit, and other lines may lie between. The row without preferences thus passes only
    // if fps, quality, width and height are reported in that order.
    auto position = lines.begin();
    for(const std::string& expected : c.errorLines) {
        position = std::find(position, lines.end(), expected);
        EXPECT_NE(position, lines.end()) << "missing line: " << expected;
        // Stops here because the increment below must not be applied to the end iterator.
        if(position == lines.end()) break;
        ++position;
    }
    // Unlike the ordered check above, this searches the whole output for each line, so an unwanted
    // message is found wherever it was written.
    for(const std::string& absent : c.absentLines) {
        EXPECT_EQ(std::find(lines.begin(), lines.end(), absent), lines.end()) << "unexpected line: " << absent;
    }
    // An explicit initialize must not announce itself as a late one. The split lines have no
    // newline, so the last character of the constant is dropped before comparing.
    EXPECT_EQ(
        std::find(lines.begin(), lines.end(), std::string(kNotInitialised).substr(0, strlen(kNotInitialised) - 1)),
        lines.end());
}

const auto Low = BOINCClientAdapter::LowGraphicsQualitySetting;
const auto Medium = BOINCClientAdapter::MediumGraphicsQualitySetting;
const auto High = BOINCClientAdapter::HighGraphicsQualitySetting;

// Settings are read in the order fps, quality, width, height, and a failed number ends the reading
// while earlier values stay. With "25", "medium", "wide" and "600" the result is 25, Medium, 1024
// and 768: the height is never reached. Leading digits suffice, so "30fps" gives 30 and " 640px"
// gives 640, but 99999999999 exceeds a 32-bit int and counts as a parse error. Two matching
// elements are ambiguous, and neither is used. Character references are resolved first, so
// "&#x33;0" reads as 30.
INSTANTIATE_TEST_SUITE_P(
    Table, PreferencesTest,
    ::testing::Values(
        PreferencesCase{"none", false, "", 20, Low, 1024, 768, {kNoFps, kNoQuality, kNoWidth, kNoHeight}, {}},
        PreferencesCase{"all",
                        true,
                        BoincSlot::graphicsPreferences("30", "high", "800", "600"),
                        30,
                        High,
                        800,
                        600,
                        {},
                        {kNoFps, kNoQuality, kNoWidth, kNoHeight}},
        PreferencesCase{"only medium",
                        true,
                        BoincSlot::graphicsPreferences("", "medium"),
                        20,
                        Medium,
                        1024,
                        768,
                        {kNoFps, kNoWidth, kNoHeight},
                        {kNoQuality}},
        PreferencesCase{"letters in fps stop the reading",
                        true,
                        BoincSlot::graphicsPreferences("fast", "high", "640"),
                        20,
                        Low,
                        1024,
                        768,
                        {kParseError},
                        {kNoQuality, kNoWidth, kNoHeight}},
        PreferencesCase{"letters in width keep fps and quality",
                        true,
                        BoincSlot::graphicsPreferences("25", "medium", "wide", "600"),
                        25,
                        Medium,
                        1024,
                        768,
                        {kParseError},
                        {kNoHeight}},
        PreferencesCase{"digits then letters",
                        true,
                        BoincSlot::graphicsPreferences("30fps", "", " 640px", "+480"),
                        30,
                        Low,
                        640,
                        480,
                        {kNoQuality},
                        {kParseError}},
        PreferencesCase{
            "capital HIGH is low", true, BoincSlot::graphicsPreferences("", "HIGH"), 20, Low, 1024, 768, {}, {}},
        PreferencesCase{
            "high with a space is low", true, BoincSlot::graphicsPreferences("", "high "), 20, Low, 1024, 768, {}, {}},
        PreferencesCase{
            "unknown quality is low", true, BoincSlot::graphicsPreferences("", "ultra"), 20, Low, 1024, 768, {}, {}},
        PreferencesCase{"negative and zero kept",
                        true,
                        BoincSlot::graphicsPreferences("-5", "", "0", "-1"),
                        -5,
                        Low,
                        0,
                        -1,
                        {},
                        {kParseError}},
        PreferencesCase{"empty fps keeps the default",
                        true,
                        "<graphics fps=\"\" width=\"800\"/>",
                        20,
                        Low,
                        800,
                        768,
                        {},
                        {kParseError, kNoFps}},
        PreferencesCase{"fps beyond int",
                        true,
                        BoincSlot::graphicsPreferences("99999999999", "high"),
                        20,
                        Low,
                        1024,
                        768,
                        {kParseError},
                        {}},
        PreferencesCase{"entity in a value",
                        true,
                        "<graphics fps=\"&#x33;0\" quality=\"hi&#103;h\"/>",
                        30,
                        High,
                        1024,
                        768,
                        {},
                        {}},
        PreferencesCase{"two graphics elements",
                        true,
                        BoincSlot::graphicsPreferences("30", "high", "800", "600") +
                            BoincSlot::graphicsPreferences("40", "medium", "640", "480"),
                        20,
                        Low,
                        1024,
                        768,
                        {"More than node found using XPath expression: /project_preferences/graphics/@fps",
                         "More than node found using XPath expression: /project_preferences/graphics/@quality",
                         "More than node found using XPath expression: /project_preferences/graphics/@width",
                         "More than node found using XPath expression: /project_preferences/graphics/@height"},
                        {}},
        PreferencesCase{"graphics not under the root",
                        true,
                        "<other><graphics fps=\"30\"/></other>",
                        20,
                        Low,
                        1024,
                        768,
                        {kNoFps},
                        {}},
        // The library hands the text back inside its own element, so no DTD can come first.
        PreferencesCase{"external entity",
                        true,
                        "<!DOCTYPE p [<!ENTITY xxe SYSTEM \"file:///etc/hostname\">]>\n<graphics fps=\"&xxe;\"/>",
                        20,
                        Low,
                        1024,
                        768,
                        {"Document couldn't be parsed!"},
                        {kNoFps}},
        PreferencesCase{"undeclared entity",
                        true,
                        "<graphics fps=\"&lol9;\"/>",
                        20,
                        Low,
                        1024,
                        768,
                        {"Document couldn't be parsed!"},
                        {kNoFps}},
        PreferencesCase{"malformed XML",
                        true,
                        "<graphics fps=\"30\" width=\"800\">",
                        20,
                        Low,
                        1024,
                        768,
                        {"Document couldn't be parsed!"},
                        {kNoFps}}),
    [](const ::testing::TestParamInfo<PreferencesCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in the names of parameterised
        // tests, and each name must be unique within the suite.
        std::string name;
        // The cast is needed because isalnum has undefined behaviour for negative values, which a
        // plain char can hold for bytes above 127.
        for(const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(BOINCClientAdapterTest, FirstRefreshInitialisesOnceWithTheLine) {
    BoincSlot slot;
    BoincInitData data;
    data.userName = "someone";
    data.projectPreferences = BoincSlot::graphicsPreferences("33");
    slot.writeInitData(data);
    BOINCClientAdapter adapter(kIdentifier);
    testing::internal::CaptureStderr();
    // No initialize comes before this, so the first refresh has to do that work itself. The two
    // that follow must stay silent about it.
    adapter.refresh();
    adapter.refresh();
    adapter.refresh();
    const std::string err = testing::internal::GetCapturedStderr();
    // Position 0 makes this a prefix test: the notice has to come before any message about the
    // preferences.
    EXPECT_EQ(err.rfind(kNotInitialised, 0), 0u) << err;
    // The search starts at offset 1 to step over the notice already found at 0, so any hit would
    // be a second one.
    EXPECT_EQ(err.find(kNotInitialised, 1), std::string::npos) << err;
    // The full initialisation read the preferences: fps found, the others reported missing.
    EXPECT_EQ(err.find(kNoFps), std::string::npos);
    EXPECT_NE(err.find(kNoHeight), std::string::npos);
    EXPECT_EQ(adapter.userName(), "someone");
    EXPECT_EQ(adapter.graphicsFrameRate(), 33);
}

TEST(BOINCClientAdapterTest, ExplicitInitialiseWritesNoLine) {
    BoincSlot slot;
    BoincInitData data;
    // All four settings are given because each missing one writes its own line, and the test
    // expects completely empty output.
    data.projectPreferences = BoincSlot::graphicsPreferences("30", "high", "800", "600");
    slot.writeInitData(data);
    BOINCClientAdapter adapter("");
    testing::internal::CaptureStderr();
    adapter.initialize();
    // Initialising again is allowed and just as quiet as the first time.
    adapter.initialize();
    adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(adapter.applicationInformation(), "");
}

TEST(BOINCClientAdapterTest, SegmentThatAppearsLateIsPickedUpAtTheNextRefresh) {
    BoincSlot slot;
    slot.writeInitData(BoincInitData());
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    // Several refreshes run without a segment, so the test would fail if the adapter gave up
    // looking after its first miss.
    for(int i = 0; i < 3; ++i) {
        adapter.refresh();
        EXPECT_EQ(adapter.applicationInformation(), "");
    }
    slot.writeSegment(kIdentifier, "first text");
    adapter.refresh();
    EXPECT_EQ(adapter.applicationInformation(), "first text");
    // Shorter than the text before it on purpose. If old bytes showed through, the result would be
    // "secondtext" and not "second".
    slot.writeSegment(kIdentifier, "second");
    adapter.refresh();
    EXPECT_EQ(adapter.applicationInformation(), "second");
    // A segment that exists but holds empty text reads the same as no segment at all, so callers
    // cannot tell the two apart by this string.
    slot.writeSegment(kIdentifier, "");
    adapter.refresh();
    EXPECT_EQ(adapter.applicationInformation(), "");
}

TEST(BOINCClientAdapterTest, SegmentUnderAnotherSlotNumberIsFound) {
    BoincSlot slot;
    BoincInitData data;
    // The slot number is part of the segment's file name, as in boinc_OrvantaHS_2 for slot 2. The
    // adapter is given only the identifier, so it has to take the number from the init data.
    data.slot = 7;
    slot.writeInitData(data);
    slot.writeSegment(kIdentifier, "slot seven");
    // Confirms that the segment exists under the expected name, so a failure below lies in the
    // reading and not in the setup.
    EXPECT_TRUE(orvtest::fileExists(slot.segmentFile(kIdentifier)));
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    EXPECT_EQ(adapter.applicationInformation(), "slot seven");
}

TEST(BOINCClientAdapterTest, OtherIdentifierSeesNoSegment) {
    BoincSlot slot;
    slot.writeInitData(BoincInitData());
    // The slot does contain a segment, only under another identifier, so an adapter that took
    // whichever segment it found would fail here.
    slot.writeSegment("OrvantaRadio", "radio");
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    EXPECT_EQ(adapter.applicationInformation(), "");
}

// A publisher that fills the segment without a zero byte: the copy ends at the segment's end.
class UnterminatedSegmentTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(UnterminatedSegmentTest, CopyIsBoundedByTheSegment) {
    const std::size_t size = GetParam();
    BoincSlot slot;
    slot.writeInitData(BoincInitData());
    slot.createSegment(kIdentifier, size);
    slot.fillSegment(kIdentifier, 'x');
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    // The mapping covers whole pages; past the file's end a page reads as zeros.
    EXPECT_EQ(adapter.applicationInformation(), std::string(size, 'x'));
    // Writes five bytes and no terminating zero, so the old filling shows through behind them: a
    // size of 100 gives "short" followed by 95 x characters. The sizes in the table must therefore
    // be at least 5.
    slot.writeSegmentBytes(kIdentifier, "short");
    adapter.refresh();
    EXPECT_EQ(adapter.applicationInformation(), "short" + std::string(size - 5, 'x'));
}

// The sizes sit around the boundaries of 4096-byte pages. With 100 or 4095 bytes the rest of the
// page reads as zeros and would stop a plain string copy. With 4096 or 8192 no zero follows inside
// the mapping, so only the size can end the copy. The last value, 12305, ends 17 bytes into a
// fourth page.
INSTANTIATE_TEST_SUITE_P(Sizes, UnterminatedSegmentTest, ::testing::Values(100, 4095, 4096, 8192, 3 * 4096 + 17));

} // namespace
