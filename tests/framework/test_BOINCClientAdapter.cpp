// The BOINC client adapter against real init data files and real graphics segments, both made
// with BOINC's own calls in a scratch slot directory.
#include "BOINCClientAdapter.h"
#include "BoincSlot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using orvtest::BoincInitData;
using orvtest::BoincSlot;

namespace {

// The adapter and the slot's segments must use the same identifier. The named pipe test spells it
// out inside 'boinc_OrvantaHS_0', both as a file name and in an expected warning, so a change here
// has to be made there too.
const char* const kIdentifier = "OrvantaHS";
// Kept with its newline because it is compared with the start of the raw standard error text. The
// preferences table compares whole lines and cuts the newline off first.
const char* const kNotInitialised = "The BOINC Client Adapter has not yet been initialized! Doing so now...\n";

// These texts are compared with whole lines of standard error, so a change of a single character
// in the adapter's message fails the table. An expected line would be missing, and an absent line
// would pass without proving anything.
const std::string kNoFps = "No node found using XPath expression: /project_preferences/graphics/@fps";
const std::string kNoQuality = "No node found using XPath expression: /project_preferences/graphics/@quality";
const std::string kNoWidth = "No node found using XPath expression: /project_preferences/graphics/@width";
const std::string kNoHeight = "No node found using XPath expression: /project_preferences/graphics/@height";
const std::string kParseError = "Error parsing project preferences! Using defaults...";

// Returns the text the adapter hands out after reading the file, not the text put in, so a caller
// sees what the way through BOINC's writer and reader has made of it.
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
    // No init data is written and neither initialize() nor refresh() is called, so each value
    // expected below has to be in place from construction alone.
    BoincSlot slot;
    BOINCClientAdapter adapter(kIdentifier);
    EXPECT_EQ(adapter.graphicsFrameRate(), 20);
    EXPECT_EQ(adapter.graphicsQualitySetting(), BOINCClientAdapter::LowGraphicsQualitySetting);
    EXPECT_EQ(adapter.graphicsWindowWidth(), 1024);
    EXPECT_EQ(adapter.graphicsWindowHeight(), 768);
    EXPECT_EQ(adapter.applicationInformation(), "");
    EXPECT_EQ(adapter.userName(), "");
    // Before anything is read the text is already a well-formed empty root element, with its
    // newline, rather than an empty string.
    EXPECT_EQ(adapter.projectInformation(), "<project_preferences />\n");
}

TEST(BOINCClientAdapterTest, ReadsTheInitDataThroughTheLibraryIncludingNonAsciiNames) {
    BoincSlot slot;
    BoincInitData data;
    // Mixes bytes above 127 with '&' and '<', so number references and markup escapes both have to
    // be undone. The first special letter is the bytes C3 BC, 195 and 188 in decimal, which gives
    // the "&#195;&#188;" looked for in the file.
    data.userName = "J\xc3\xbcrgen M\xc3\xb8ller & <Co>";
    data.teamName = "\xc3\x89quipe \xe6\x98\x9f";
    // The credit values end in fractions that binary floating point holds exactly (.25, .5, .75,
    // .125), so a mismatch means a wrong field or lost digits, not rounding of the test's own
    // numbers.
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
    EXPECT_EQ(adapter.applicationVersion(), "105");
    // The three version numbers are stored apart and come back joined with dots: 7, 20 and 5 give
    // "7.20.5".
    EXPECT_EQ(adapter.coreVersion(), "7.20.5");
    EXPECT_DOUBLE_EQ(adapter.wuFPOpsEstimated(), 1e13);
    EXPECT_DOUBLE_EQ(adapter.wuFPOpsBound(), 2e14);
    EXPECT_DOUBLE_EQ(adapter.wuMemoryBound(), 1.5e8);
    EXPECT_DOUBLE_EQ(adapter.wuDiskBound(), 2.5e8);
}

// BOINC's writer puts each byte above 127 as a six-byte reference: a name of 199 bytes in Arabic
// outgrows the 256-byte field, and BOINC's reader keeps the field's first 255 bytes as written.
// Shown decoded, cut at the last whole character, with an ellipsis.
TEST(BOINCClientAdapterTest, ANameWhoseReferencesOutgrowTheFieldIsDecodedAndEndsWithAnEllipsis) {
    BoincSlot slot;
    BoincInitData data;
    data.userName = "a";
    // Each character is two bytes, written as "&#216;&#168;", which takes 12. The whole name thus
    // needs 1 + 99 * 12 = 1189 bytes in the file, far more than the field takes.
    for(int i = 0; i < 99; ++i) data.userName += "\xd8\xa8";
    // Three bytes a character in the team: the cut falls inside a character's references.
    data.teamName.clear();
    // At three bytes a character the 40 characters are only 120 bytes raw, but 40 * 18 = 720 as
    // references. It is the written length, not the raw one, that outgrows the field.
    for(int i = 0; i < 40; ++i) data.teamName += "\xe6\x98\x9f";
    slot.writeInitData(data);
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    // 255 bytes: "a", 21 whole characters of 12 bytes and "&#".
    std::string user = "a";
    // One byte for "a" leaves 254, and 254 / 12 is 21 with 2 left over. Those two bytes are the
    // start of a reference that can't be completed, so they must vanish from the result.
    for(int i = 0; i < 21; ++i) user += "\xd8\xa8";
    // The three bytes are the single ellipsis character in UTF-8, not three full stops.
    EXPECT_EQ(adapter.userName(), user + "\xe2\x80\xa6");
    // 255 bytes: 14 characters of 18 bytes, then "&#2" of the next.
    std::string team;
    // 14 * 18 = 252 leaves three bytes over. A decoder that kept part of a character's references
    // would end the text in broken UTF-8, so the character is dropped as a whole.
    for(int i = 0; i < 14; ++i) team += "\xe6\x98\x9f";
    EXPECT_EQ(adapter.teamName(), team + "\xe2\x80\xa6");
}

TEST(BOINCClientAdapterTest, ProjectPreferencesComeWrappedInTheirOwnElement) {
    const std::string text = preferencesFor("<graphics fps=\"25\"/>\n");
    // With a start position of 0, rfind can match only at the very beginning, so this is a test
    // for a prefix: the result is 0 or npos.
    EXPECT_EQ(text.rfind("<project_preferences>", 0), 0u) << text;
    EXPECT_NE(text.find("<graphics fps=\"25\"/>"), std::string::npos);
}

TEST(BOINCClientAdapterTest, RefreshFollowsTheInitDataWhilePreferencesStayFixed) {
    BoincSlot slot;
    BoincInitData data;
    data.userName = "first";
    data.userTotalCredit = 10;
    data.projectPreferences = BoincSlot::graphicsPreferences("30");
    slot.writeInitData(data);
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    // Name, credit and frame rate all change in the same rewrite, so a single refresh shows which
    // of them follow the file and which do not.
    data.userName = "second";
    data.userTotalCredit = 20;
    data.projectPreferences = BoincSlot::graphicsPreferences("50");
    slot.writeInitData(data);
    adapter.refresh();
    EXPECT_EQ(adapter.userName(), "second");
    EXPECT_DOUBLE_EQ(adapter.userCredit(), 20);
    // The file now says 50, but the rate taken by initialize() stays in force.
    EXPECT_EQ(adapter.graphicsFrameRate(), 30);
}

// The library's record assignment does not free the preferences text it replaces; the adapter
// must, or a screensaver running for days grows by the whole text every second.
TEST(BOINCClientAdapterTest, RefreshDoesNotLeakThePreferencesText) {
    BoincSlot slot;
    BoincInitData data;
    // 64 KiB of padding makes each copy big enough to measure. It also stays below glibc's default
    // 128 KiB threshold for mmap, and blocks served by mmap are not counted in the figure read
    // below.
    data.projectPreferences =
        BoincSlot::graphicsPreferences("30") + "<padding>" + std::string(64 * 1024, 'p') + "</padding>\n";
    slot.writeInitData(data);
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    // One refresh before the first measurement, so that anything allocated once on that path is
    // not counted as growth.
    adapter.refresh();
    const size_t before = mallinfo2().uordblks;
    // 300 copies of 64 KiB are 19,660,800 bytes, while the limit is 2 MiB. The gap leaves room for
    // ordinary heap noise without hiding a leak of the text.
    for(int i = 0; i < 300; ++i) adapter.refresh();
    // The heap may also have shrunk. Both figures are unsigned, so the comparison below subtracts
    // only when this one is larger; otherwise the difference would wrap to a huge number.
    const size_t after = mallinfo2().uordblks;
    // A leak of the text would be about 20 MB here.
    EXPECT_LT(after > before ? after - before : 0, 2u * 1024 * 1024);
    // The text must still be there, or the memory test could pass simply because the adapter had
    // dropped the preferences.
    EXPECT_NE(adapter.projectInformation().find("<padding>"), std::string::npos);
}

// Gone init data is said in BOINC's words, and the names and credit shown stay the last good ones.
TEST(BOINCClientAdapterTest, MissingInitDataKeepsTheLastGoodRecord) {
    BoincSlot slot;
    BoincInitData data;
    data.userName = "someone";
    data.userTotalCredit = 5;
    slot.writeInitData(data);
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    // An ASSERT, because the rest of the test means nothing unless a good record was read before
    // the file goes away.
    ASSERT_EQ(adapter.userName(), "someone");
    slot.removeInitData();
    testing::internal::CaptureStderr();
    adapter.refresh();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Can't open init data file - running in standalone mode"), std::string::npos) << err;
    EXPECT_EQ(adapter.userName(), "someone");
    // The test never sets a team name, so the comparison is with whatever default the data object
    // wrote into the file.
    EXPECT_EQ(adapter.teamName(), data.teamName);
    EXPECT_DOUBLE_EQ(adapter.userCredit(), 5);
}

// One row of the table: the preferences written to the init data, the four settings expected back,
// and the standard error lines that must or must not come with them.
struct PreferencesCase {
    const char* name;
    bool hasPreferences;
    std::string preferences;
    // The rate as graphicsFrameRate() returns it, so after the cap: the row that asks for 1000
    // expects 60.
    int fps;
    BOINCClientAdapter::GraphicsQualitySetting quality;
    int width;
    int height;
    // Other lines may stand before, between or after these, so a row need not list everything that
    // is written.
    std::vector<std::string> errorLines;  // expected among the standard error lines, in order
    std::vector<std::string> absentLines; // must not appear
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in a
// failure. Without it the struct would be shown as a dump of its bytes.
void PrintTo(const PreferencesCase& c, std::ostream* os) { *os << c.name; }

class PreferencesTest : public ::testing::TestWithParam<PreferencesCase> {};

// The settings are read in the order fps, quality, width, height, and the first number that does
// not parse ends the reading. What came before is kept and the rest stays at its default: with
// "25", "medium", "wide", "600" the result is 25, Medium, 1024, 768, and nothing is said about the
// height.
TEST_P(PreferencesTest, ReadsTheGraphicsSettings) {
    const PreferencesCase& c = GetParam();
    BoincSlot slot;
    BoincInitData data;
    data.hasProjectPreferences = c.hasPreferences;
    data.projectPreferences = c.preferences;
    slot.writeInitData(data);
    BOINCClientAdapter adapter("");
    // Capturing has to start before initialize(), since that is where the preferences are read and
    // their lines written.
    testing::internal::CaptureStderr();
    adapter.initialize();
    const std::vector<std::string> lines = orvtest::splitLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(adapter.graphicsFrameRate(), c.fps);
    EXPECT_EQ(adapter.graphicsQualitySetting(), c.quality);
    EXPECT_EQ(adapter.graphicsWindowWidth(), c.width);
    EXPECT_EQ(adapter.graphicsWindowHeight(), c.height);
    auto position = lines.begin();
    for(const std::string& expected : c.errorLines) {
        // The search goes on from behind the previous match, which is what checks the order.
        // Expecting A then B, the output A, X, B passes and B, A fails.
        position = std::find(position, lines.end(), expected);
        EXPECT_NE(position, lines.end()) << "missing line: " << expected;
        // Once a line is missing the position is the end of the list, and stepping past the end
        // would be undefined. The remaining expected lines are not checked then.
        if(position == lines.end()) break;
        ++position;
    }
    for(const std::string& absent : c.absentLines) {
        // Searched in the whole output, wherever the expected lines stood.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), absent), lines.end()) << "unexpected line: " << absent;
    }
    // initialize() was called outright, so the line about a late initialisation must not show up.
    // Its newline is cut off because the output has been split into lines.
    EXPECT_EQ(
        std::find(lines.begin(), lines.end(), std::string(kNotInitialised).substr(0, strlen(kNotInitialised) - 1)),
        lines.end());
}

// Short names so that a table row stays readable; the rows below depend on them.
const auto Low = BOINCClientAdapter::LowGraphicsQualitySetting;
const auto Medium = BOINCClientAdapter::MediumGraphicsQualitySetting;
const auto High = BOINCClientAdapter::HighGraphicsQualitySetting;

// Values in a row follow the struct's field order, and graphicsPreferences() takes fps, quality,
// width, height. An empty string there stands for a missing attribute, so the row with an
// attribute that is present but empty writes its XML by hand. Fractions are cut off towards zero
// before the range counts: "7.9" gives 7 and "-2147483648.5" gives INT_MIN, while "2147483648" is
// out of range and stops the reading. The cap works only downwards from 60, so negative rates pass
// unchanged.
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
        // At most 60 frames a second: more is capped (said when the rate is taken), and the
        // number is read as a decimal number, so "2e9" is two billion, not two. A number beyond
        // an int does not parse: the reading stops, as for letters.
        PreferencesCase{"fps beyond int stops the reading",
                        true,
                        BoincSlot::graphicsPreferences("99999999999", "high", "640", "480"),
                        20,
                        Low,
                        1024,
                        768,
                        {kParseError},
                        {kNoQuality, kNoWidth, kNoHeight}},
        PreferencesCase{"fps just beyond int stops the reading",
                        true,
                        BoincSlot::graphicsPreferences("2147483648", "high"),
                        20,
                        Low,
                        1024,
                        768,
                        {kParseError},
                        {}},
        PreferencesCase{"fps 3e9 stops the reading",
                        true,
                        BoincSlot::graphicsPreferences("3e9", "high"),
                        20,
                        Low,
                        1024,
                        768,
                        {kParseError},
                        {}},
        PreferencesCase{"fps below int stops the reading",
                        true,
                        BoincSlot::graphicsPreferences("-2147483649", "medium"),
                        20,
                        Low,
                        1024,
                        768,
                        {kParseError},
                        {}},
        PreferencesCase{"fps of the largest int is capped",
                        true,
                        BoincSlot::graphicsPreferences("2147483647", "high"),
                        60,
                        High,
                        1024,
                        768,
                        {},
                        {kParseError}},
        PreferencesCase{"fps 1000 is capped", true, BoincSlot::graphicsPreferences("1000"), 60, Low, 1024, 768, {}, {}},
        PreferencesCase{"fps 2e9 is capped", true, BoincSlot::graphicsPreferences("2e9"), 60, Low, 1024, 768, {}, {}},
        PreferencesCase{"fps 60 is kept", true, BoincSlot::graphicsPreferences("60"), 60, Low, 1024, 768, {}, {}},
        PreferencesCase{"fps 7.9 is 7", true, BoincSlot::graphicsPreferences("7.9"), 7, Low, 1024, 768, {}, {}},
        PreferencesCase{"fps nan is no number",
                        true,
                        BoincSlot::graphicsPreferences("nan", "high"),
                        20,
                        Low,
                        1024,
                        768,
                        {kParseError},
                        {}},
        PreferencesCase{"fps -1e300 stops the reading",
                        true,
                        BoincSlot::graphicsPreferences("-1e300"),
                        20,
                        Low,
                        1024,
                        768,
                        {kParseError},
                        {}},
        PreferencesCase{"fps of the smallest int means none as any negative",
                        true,
                        BoincSlot::graphicsPreferences("-2147483648.5"),
                        INT_MIN,
                        Low,
                        1024,
                        768,
                        {},
                        {kParseError}},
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
        // GoogleTest takes only letters, digits and underscores in a test name, so everything else
        // becomes '_': "fps 7.9 is 7" turns into "fps_7_9_is_7". Two rows whose names differ only
        // in punctuation would collide, and duplicate names are rejected at start-up.
        std::string name;
        // The cast matters because isalnum is undefined for negative values other than EOF, which
        // a plain char above 127 can be.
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
    // No initialize() before this on purpose: the first refresh has to do the full initialisation
    // itself, and the two after it must not do it again.
    adapter.refresh();
    adapter.refresh();
    adapter.refresh();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(kNotInitialised, 0), 0u) << err;
    // Starting at offset 1 skips the occurrence found at 0, so any hit would be a second one.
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
    // All four settings are given, so there is no missing-attribute line to write and the test can
    // demand an entirely empty standard error.
    data.projectPreferences = BoincSlot::graphicsPreferences("30", "high", "800", "600");
    slot.writeInitData(data);
    BOINCClientAdapter adapter("");
    testing::internal::CaptureStderr();
    adapter.initialize();
    // A second explicit call has to be as quiet as the first.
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
    // Several refreshes without a segment, so that an adapter which gave up looking after the
    // first failure would be caught once the segment appears.
    for(int i = 0; i < 3; ++i) {
        adapter.refresh();
        EXPECT_EQ(adapter.applicationInformation(), "");
    }
    slot.writeSegment(kIdentifier, "first text");
    adapter.refresh();
    EXPECT_EQ(adapter.applicationInformation(), "first text");
    // Shorter than "first text" by four characters; if the old tail survived, the result would
    // read "secondtext".
    slot.writeSegment(kIdentifier, "second");
    adapter.refresh();
    EXPECT_EQ(adapter.applicationInformation(), "second");
    // An empty text is a value like any other and replaces the last one, rather than leaving
    // "second" on show.
    slot.writeSegment(kIdentifier, "");
    adapter.refresh();
    EXPECT_EQ(adapter.applicationInformation(), "");
}

TEST(BOINCClientAdapterTest, SegmentUnderAnotherSlotNumberIsFound) {
    BoincSlot slot;
    BoincInitData data;
    // The slot number is part of the segment's file name, after the identifier, as in
    // 'boinc_OrvantaHS_0' for slot 0. The adapter is never told about 7 directly and has to take
    // it from the init data.
    data.slot = 7;
    slot.writeInitData(data);
    slot.writeSegment(kIdentifier, "slot seven");
    // Makes sure the segment was really published, so that a failure further down points at the
    // adapter's lookup.
    EXPECT_TRUE(orvtest::fileExists(slot.segmentFile(kIdentifier)));
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    EXPECT_EQ(adapter.applicationInformation(), "slot seven");
}

TEST(BOINCClientAdapterTest, OtherIdentifierSeesNoSegment) {
    BoincSlot slot;
    slot.writeInitData(BoincInitData());
    // A readable segment does exist in the same slot, so the empty result below comes from the
    // identifier and not from there being nothing to find.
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
    // Each byte of the file becomes 'x', which leaves no terminator inside it. A copy that looked
    // only for a zero byte would have nothing to stop at within the segment.
    slot.fillSegment(kIdentifier, 'x');
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    // The mapping covers whole pages; past the file's end a page reads as zeros.
    EXPECT_EQ(adapter.applicationInformation(), std::string(size, 'x'));
    // Overwrites the first five bytes and adds no terminator, so the old filling goes on behind
    // them: at size 100 the result is "short" and 95 times 'x'. The sizes in the list must be at
    // least 5, or size - 5 would wrap.
    slot.writeSegmentBytes(kIdentifier, "short");
    adapter.refresh();
    EXPECT_EQ(adapter.applicationInformation(), "short" + std::string(size - 5, 'x'));
}

// With 4096-byte pages, 4096 and 8192 end exactly on a page boundary, so no zero bytes follow and
// only the segment's size can stop the copy. 4095 leaves a single zero byte, and 100 and 12305
// leave most of a page of them.
INSTANTIATE_TEST_SUITE_P(Sizes, UnterminatedSegmentTest, ::testing::Values(100, 4095, 4096, 8192, 3 * 4096 + 17));

// The cap is said once, with what was asked, when the rate is first taken; a rate within the
// limit says nothing.
TEST(BOINCClientAdapterTest, ACappedFrameRateIsSaidOnce) {
    // The last value sits exactly on the limit and must be silent, which shows that the cap
    // applies above 60 and not from 60 on.
    for(const char* asked : {"1000", "2e9", "60"}) {
        SCOPED_TRACE(asked);
        // A new slot and adapter for each value, since the warning is given once per adapter and
        // an earlier round would otherwise silence a later one.
        BoincSlot slot;
        BoincInitData data;
        data.projectPreferences = BoincSlot::graphicsPreferences(asked);
        slot.writeInitData(data);
        BOINCClientAdapter adapter("");
        adapter.initialize();
        // Capturing starts after initialize(), which leaves out its lines about the missing
        // quality, width and height and proves that the warning comes when the rate is asked for.
        testing::internal::CaptureStderr();
        EXPECT_EQ(adapter.graphicsFrameRate(), 60);
        // The second call must return the same 60 without a second line.
        EXPECT_EQ(adapter.graphicsFrameRate(), 60);
        const std::string err = testing::internal::GetCapturedStderr();
        // The preference is quoted as it was written, so "2e9" appears in the line as such and not
        // as 2000000000.
        const std::string line = std::string("WARN : BOINCClientAdapter::graphicsFrameRate() : preferred frame rate ") +
                                 asked + " is more than 60, using 60\n";
        EXPECT_EQ(err, std::string(asked) == "60" ? "" : line);
    }
}

// ---------------------------------------------------------------------------------------------
// Init data nesting and the slot's files that are not regular files

std::string nested(const std::string& open, const std::string& close, int levels) {
    std::string text;
    // All opening pieces come first, then all closing ones: "<a>", "</a>" and 2 give
    // "<a><a></a></a>". With one of them empty it simply repeats the other, which the table uses
    // for tags never closed and for rows of siblings.
    for(int i = 0; i < levels; ++i) text += open;
    for(int i = 0; i < levels; ++i) text += close;
    return text;
}

// The text need not be well-formed XML; several rows are cut off or unbalanced on purpose, because
// the count has to be right for whatever the file holds.
struct DepthCase {
    const char* name;
    std::string xml;
    bool deeperThan64;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class InitDataDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(InitDataDepthTest, CountsWhatTheParserWouldRecurseInto) {
    // The limit itself is still allowed: 64 levels give false and 65 give true. The check is a
    // static function on plain text, so neither a slot nor an adapter is needed.
    EXPECT_EQ(BOINCClientAdapter::nestedDeeperThan(GetParam().xml, 64), GetParam().deeperThan64);
}

// Only real start tags may count. Rows with tags inside comments, character data, quoted values,
// declarations or processing instructions therefore expect false. A start tag cut off at the end
// of the text does count, so 64 open elements and a bare "<a" are too deep. Surplus end tags must
// not take the count below zero, where an unsigned number would wrap and look enormous.
INSTANTIATE_TEST_SUITE_P(
    Table, InitDataDepthTest,
    ::testing::Values(
        DepthCase{"64 levels", nested("<a>", "</a>", 64), false},
        DepthCase{"65 levels", nested("<a>", "</a>", 65), true},
        DepthCase{"65 with attributes and white space", nested("<a b=\"1\" c='2'\n>", "</a >", 65), true},
        DepthCase{"siblings do not add up",
                  [] {
                      std::string text = "<r>";
                      // The text has 500 groups but the deepest path is r, a, b, just three
                      // levels. A counter that forgot to go down at an end tag would soon pass 64.
                      for(int i = 0; i < 500; ++i) text += "<a><b>x</b></a><c/>";
                      return text + "</r>";
                  }(),
                  false},
        DepthCase{"2000 never closed", std::string(2000 * 3, ' ').replace(0, 0, nested("<x>", "", 2000)), true},
        DepthCase{"empty elements open nothing", nested("<a/>", "", 1000), false},
        DepthCase{"tags in a comment", "<r><!--" + nested("<a>", "", 100) + "--></r>", false},
        DepthCase{"tags in character data", "<r><![CDATA[" + nested("<a>", "", 100) + "]]></r>", false},
        DepthCase{"tags in a quoted attribute", "<r v=\"" + nested("<a>", "", 100) + "\"/>", false},
        DepthCase{"a declaration with its internal subset",
                  "<!DOCTYPE r [<!ENTITY e \"<a><a>\"><!ELEMENT r ANY>]>" + nested("<a>", "</a>", 60), false},
        DepthCase{"processing instructions", "<?xml version=\"1.0\"?>" + nested("<?p <a>?>", "", 100), false},
        DepthCase{"a lone less-than sign in text", "<r>" + nested("a < b ", "", 100) + "</r>", false},
        DepthCase{"cut off in a start tag", nested("<a>", "", 64) + "<a", true},
        DepthCase{"more end tags than start tags", nested("", "</a>", 100) + nested("<a>", "", 64), false}),
    [](const ::testing::TestParamInfo<DepthCase>& info) {
        // The same rule as for the preferences table: names must still differ after the
        // replacement.
        std::string name;
        for(const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The init data file with `levels` unknown elements nested inside the record, as a hostile
// file would carry them.
std::string deepInitData(const BoincSlot& slot, int levels) {
    // Works on the file already in the slot, so writeInitData() has to come first.
    std::string text = orvtest::readFile(slot.file("init_data.xml"));
    // The position just behind the record's opening tag, which the file must contain. The junk
    // then stands ahead of the real fields, so a parser has to get through it before it reaches
    // any name.
    const std::size_t inside = text.find("<app_init_data>") + std::strlen("<app_init_data>");
    return text.insert(inside, nested("<junk>", "</junk>", levels));
}

// A file nested deeper than BOINC's parser can take is refused with one line, at start and when
// it replaces good data; the last good values stay, and a sound file is taken up again.
TEST(BOINCClientAdapterTest, DeeplyNestedInitDataIsRefusedAndTheLastGoodValuesStay) {
    const std::string line =
        "WARN : BOINCClientAdapter::readUserInfo() : the init data file 'init_data.xml' is "
        "nested deeper than 64 levels and is not read; the last good values stay\n";
    BoincSlot slot;
    BoincInitData data;
    data.userName = "good";
    slot.writeInitData(data);
    // Built from the sound file written just before, then put in its place, so the record is valid
    // apart from its depth.
    const std::string deep = deepInitData(slot, 2000);
    orvtest::writeFile(slot.file("init_data.xml"), deep);
    BOINCClientAdapter adapter(kIdentifier);
    testing::internal::CaptureStderr();
    adapter.initialize();
    // Then the preferences reader's lines about the record's missing preferences.
    const std::string atStart = testing::internal::GetCapturedStderr();
    // The refusal has to be the very first output; the lines that follow it are not compared here.
    EXPECT_EQ(atStart.substr(0, line.size()), line);
    // Looks behind the first line for a repeat, so initialize() may refuse the file only once.
    EXPECT_EQ(atStart.find("nested deeper", line.size()), std::string::npos);
    // Nothing good has been read yet, so there is no last value to keep and the name is still the
    // empty default.
    EXPECT_EQ(adapter.userName(), "");

    // The same adapter has to recover by itself as soon as the file is sound again.
    slot.writeInitData(data);
    adapter.refresh();
    ASSERT_EQ(adapter.userName(), "good");
    orvtest::writeFile(slot.file("init_data.xml"), deepInitData(slot, 2000));
    testing::internal::CaptureStderr();
    adapter.refresh();
    // Two refreshes over the same deep file give a single line. The line was already written once
    // at start, so the good read in between has to make the adapter ready to say it again.
    adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    EXPECT_EQ(adapter.userName(), "good");
    // Unknown elements within the limit (the record is one level) are still BOINC's parser's to skip.
    data.userName = "sixty";
    slot.writeInitData(data);
    // 60 levels of junk inside the record make 61, still within 64, and the name behind the junk
    // must come through.
    orvtest::writeFile(slot.file("init_data.xml"), deepInitData(slot, 60));
    testing::internal::CaptureStderr();
    adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("nested deeper"), std::string::npos);
    EXPECT_EQ(adapter.userName(), "sixty");
}

// Unblocks a reader held in open() on the FIFO `path` if the test body has not signalled within
// `seconds`; says whether it had to.
class FifoRelease {
public:
    FifoRelease(std::string path, double seconds)
        : m_thread([this, path, seconds] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // The predicate covers both a wake-up without cause and a finish() that came before
              // the wait began. The result is true if the body finished in time, and then the pipe
              // is not touched.
              if(m_done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_finished; })) return;
              m_released = true;
              // Opening the write end lets a reader blocked in open() go on. With O_NONBLOCK the
              // call fails at once if nobody is reading, so this thread can't get stuck on the
              // pipe itself.
              const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
              // Closing straight away gives the released reader an end of file instead of leaving
              // it waiting for data.
              if(writer >= 0) ::close(writer);
          }) {}
    // Ends the wait; true when the body finished on its own.
    bool finish() {
        {
            // The inner block lets go of the mutex before the join. The thread needs it to return
            // from its wait, so joining while holding it would deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        // Must run exactly once for each object: destroying a thread that was not joined ends the
        // program, and joining twice throws. After the join the thread is gone, so m_released can
        // be read without the lock.
        m_thread.join();
        return !m_released;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_released = false;
    // Has to stay the last member. Members are built in the order of declaration, and the thread
    // uses the mutex, the condition and both flags as soon as it starts.
    std::thread m_thread;
};

// A named pipe in place of the init data file or the segment is said once and never opened
// for a blocking read; the real file is read again when it comes back.
TEST(BOINCClientAdapterTest, NamedPipesInTheSlotDoNotBlockAndAreSaid) {
    BoincSlot slot;
    BoincInitData data;
    data.userName = "good";
    slot.writeInitData(data);
    BOINCClientAdapter adapter(kIdentifier);
    adapter.initialize();
    ASSERT_EQ(adapter.userName(), "good");
    // mkfifo fails if the name already exists, so the real file has to go first.
    slot.removeInitData();
    const std::string segment = slot.file("boinc_OrvantaHS_0");
    ASSERT_EQ(::mkfifo(slot.file("init_data.xml").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(segment.c_str(), 0600), 0);
    // One helper for each pipe, so a failure tells which of them blocked. The 20 seconds are only
    // an upper limit, as finish() ends the wait early. No ASSERT may stand between here and the
    // two finish() calls, because its early return would destroy a thread that is still joinable.
    FifoRelease initRelease(slot.file("init_data.xml"), 20.0), segmentRelease(segment, 20.0);
    testing::internal::CaptureStderr();
    adapter.refresh();
    // A second refresh over the same pipes, which must add no further lines.
    adapter.refresh();
    const std::vector<std::string> lines = orvtest::splitLines(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(initRelease.finish()) << "blocked on the init data";
    EXPECT_TRUE(segmentRelease.finish()) << "blocked on the segment";
    // The whole output is compared, so the order counts as well: the init data is reported before
    // the segment, and each just once in two refreshes.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "WARN : BOINCClientAdapter::readUserInfo() : can't read the init data file 'init_data.xml' : "
                         "not a regular file; the last good values stay",
                         "WARN : BOINCClientAdapter::readSharedMemoryArea() : can't read the status segment "
                         "'boinc_OrvantaHS_0' : not a regular file"}));
    EXPECT_EQ(adapter.userName(), "good");
    // A segment that can't be read must not be taken for the end of the task.
    EXPECT_FALSE(adapter.taskEnded());

    // Both names have to be free again before regular files can take the place of the pipes.
    std::remove(segment.c_str());
    std::remove(slot.file("init_data.xml").c_str());
    data.userName = "back";
    slot.writeInitData(data);
    slot.writeSegment(kIdentifier, "status");
    // A single refresh takes up both the init data and the segment, with the same adapter that had
    // reported the pipes.
    adapter.refresh();
    EXPECT_EQ(adapter.userName(), "back");
    EXPECT_EQ(adapter.applicationInformation(), "status");
}

} // namespace
