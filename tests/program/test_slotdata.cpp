// Hostile data in the slot against the whole program: an invalid radio status held for a while,
// named pipes in place of the status segment and the init data, a frame rate far beyond what
// is drawn, init data nested 2,000 deep, and a name and a credit that would not fit the HUD.
// In each case the program goes on drawing, says what is wrong in a line or a few, and ends
// normally when asked.
#include "ProgramRun.h"
#include "RunningProgram.h"
#include "StatusText.h"
#include "TextRenderer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using orvtest::countLines;
using orvtest::Image;
using orvtest::ProgramTest;
using orvtest::readFile;
using orvtest::writeFile;

namespace {

const char* const kSegment = "boinc_OrvantaHS_0";
const char* const kRadioSegment = "boinc_OrvantaRadio_0";

// Replaces `path` by a named pipe at once (a pipe made beside it and renamed over it).
void replaceByFifo(const std::string& path) {
    const std::string beside = path + ".fifo";
    ASSERT_EQ(::mkfifo(beside.c_str(), 0600), 0);
    ASSERT_EQ(std::rename(beside.c_str(), path.c_str()), 0);
}

class SlotDataTest : public ProgramTest {
protected:
    std::string diagnostics() const { return readFile(slot().file("stderrgfx.txt")); }
    static std::vector<std::string> splitLines(const std::string& text) { return orvtest::splitLines(text); }

    // Every sky layer switched off, the window captured until its middle is dark: only the
    // head-up display is lit.
    bool captureWithoutSky(unsigned long id, Image& image) {
        return hideSky() && captureUntil(
                                id, image,
                                [](const Image& shown) {
                                    return shown.width == 1024 && shown.count(200, 200, 800, 600, orvtest::isLit) == 0;
                                },
                                60.0);
    }

    // SIGTERM, then the end: within `seconds`, exit code 0, by no signal, with the line of a
    // normal end and no crash line.
    void expectEndOnSigterm(double seconds) {
        const double sent = orvtest::monotonicSeconds();
        ASSERT_EQ(::kill(m_program->pid(), SIGTERM), 0);
        const int code = waitForExit(seconds);
        const double took = orvtest::monotonicSeconds() - sent;
        std::printf("ended %.2f s after SIGTERM\n", took);
        EXPECT_EQ(code, 0) << "still running or ended by a signal (128 + n)\n" << log();
        EXPECT_NE(log().find("normal exit on SIGTERM"), std::string::npos) << log();
        EXPECT_EQ(log().find("FATAL"), std::string::npos) << log();
        EXPECT_EQ(diagnostics().find("SIGSEGV"), std::string::npos) << diagnostics();
    }
};

// ---------------------------------------------------------------------------------------------
// An invalid radio status held

struct HeldStatusCase {
    const char* name;
    std::string status;
    const char* line; // the start of the one line that says what is wrong
};

void PrintTo(const HeldStatusCase& c, std::ostream* os) { *os << c.name; }

std::string entityBombStatus() {
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a0 \"lol\">\n";
    for(int i = 1; i < 12; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " \"";
        for(int j = 0; j < 10; ++j) bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "\">\n";
    }
    return bomb + "]>\n<r>\n<dispersion>&a11;</dispersion>\n</r>\n";
}

// A whole radio status with two numbers in C's hexadecimal notation, which no science
// application writes.
const std::string kHexFloats = orvstatus::StatusText(orvstatus::radio::SCHEMA)
                                   .text(orvstatus::radio::SKYPOS_RAC, "0x1p+1")
                                   .number(orvstatus::radio::SKYPOS_DEC, 0.5)
                                   .text(orvstatus::radio::DISPERSION, "0x1p+5")
                                   .text(orvstatus::radio::POWER_SPECTRUM, std::string(80, '0'))
                                   .number(orvstatus::radio::FRACTION_DONE, 0.5)
                                   .str();

class HeldStatus : public SlotDataTest, public ::testing::WithParamInterface<HeldStatusCase> {};

// The status stays invalid for 15 BOINC updates with the repeat interval shortened to 3 s: the
// logs grow by the one line and a count every 3 s, not by lines at every update.
TEST_P(HeldStatus, TheLogsGrowByAFewLinesOnly) {
    const HeldStatusCase& c = GetParam();
    prepareSlot({"--search", "radio", "--no-segment"});
    writeFile(slot().file("status.xml"), c.status);
    orvtest::RunningSimulator simulator(slot().path(), {"--search", "radio", "--rate", "1", "--no-init-data",
                                                        "--status-file", slot().file("status.xml")});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    orvtest::FileOpenCounter reads(slot().path(), kRadioSegment, IN_ACCESS);
    const double interval = 3.0;
    start({}, {"ORV_LOG_REPEAT_SECONDS=3"}, ORV_RADIO_PROGRAM_PATH);
    ASSERT_TRUE(orvtest::waitUntil([&] { return diagnostics().find(c.line) != std::string::npos; }, 120.0))
        << diagnostics() << log();
    // Past the start-up lines, the last of which the first frame writes, and two updates more (a
    // status held invalid changes nothing on screen: no frame shows them).
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > 0 || !running(); }, 120.0) && frames() > 0) << log();
    const unsigned long started = reads.count();
    ASSERT_TRUE(orvtest::waitUntil([&] { return reads.count() >= started + 2 || !running(); }, 120.0)) << log();

    const std::size_t diagnosticsBefore = diagnostics().size(), logBefore = log().size();
    const double since = orvtest::monotonicSeconds();
    const unsigned long first = reads.count();
    ASSERT_TRUE(orvtest::waitUntil([&] { return reads.count() >= first + 15 || !running(); }, 180.0));
    ASSERT_TRUE(running()) << log();
    const double held = orvtest::monotonicSeconds() - since;
    const std::string added = diagnostics().substr(diagnosticsBefore) + log().substr(logBefore);
    const std::size_t lines = splitLines(added).size();
    std::printf(
        "%s: %zu bytes in %zu lines in %.1f s over %lu updates: %.0f bytes an hour at this interval, "
        "%.0f at the default minute\n",
        c.name, added.size(), lines, held, reads.count() - first, added.size() / held * 3600.0,
        added.size() / held * 3600.0 * interval / 60.0);
    // The line itself once; the counts after it name it too.
    std::size_t said = 0;
    for(const std::string& line : splitLines(diagnostics())) {
        said += line.rfind(c.line, 0) == 0 && line.find(" \u2026 repeated ") == std::string::npos;
    }
    EXPECT_EQ(said, 1u) << diagnostics();
    EXPECT_LE(lines, static_cast<std::size_t>(held / interval) + 2) << added;
    EXPECT_EQ(diagnostics().find("parser error"), std::string::npos) << "libxml2 wrote on its own\n" << diagnostics();
    // Still drawing: a key brings its frame (the pointer over the window, so that it gets the key).
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    ASSERT_EQ(xdotool({"mousemove", "--window", std::to_string(id), "20", "20"}).exitCode, 0);
    const unsigned long long drawn = frames();
    ASSERT_EQ(xdotool({"key", "c"}).exitCode, 0);
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > drawn || !running(); }, 60.0) && frames() > drawn) << log();
    expectEndOnSigterm(10.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldStatus,
    ::testing::Values(HeldStatusCase{"EntityBomb", entityBombStatus(), "Invalid shared memory data encountered: "},
                      HeldStatusCase{"HexFloats", kHexFloats, "Error converting XML reader node content!"}),
    [](const ::testing::TestParamInfo<HeldStatusCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Named pipes in the slot

struct FifoCase {
    const char* name;
    bool segment, initData; // which files are pipes
    bool atStart;           // before the program starts, or while it runs
};

void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.name; }

class NamedPipes : public SlotDataTest, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(NamedPipes, TheProgramDrawsSaysWhatIsWrongAndEndsOnSigterm) {
    const FifoCase& c = GetParam();
    prepareSlot();
    const auto replace = [&] {
        if(c.segment) replaceByFifo(slot().file(kSegment));
        if(c.initData) replaceByFifo(slot().file("init_data.xml"));
    };
    if(c.atStart) replace();
    start();
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > 0 || !running(); }, 120.0) && frames() > 0)
        << "no first frame\n"
        << log();
    if(!c.atStart) replace();
    if(c.segment) {
        EXPECT_TRUE(waitForLog("can't read the status segment '" + std::string(kSegment) + "' : not a regular file"))
            << log();
    }
    if(c.initData) {
        EXPECT_TRUE(waitForLog("can't read the init data file 'init_data.xml' : not a regular file")) << log();
    }
    ASSERT_TRUE(waitForMoreFrames(3)) << "drawing stopped\n" << log();
    expectEndOnSigterm(5.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedPipes,
                         ::testing::Values(FifoCase{"SegmentAtStart", true, false, true},
                                           FifoCase{"InitDataAtStart", false, true, true},
                                           FifoCase{"BothWhileRunning", true, true, false}),
                         [](const ::testing::TestParamInfo<FifoCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The frame rate

// Preferences asking for 1000 frames a second get at most 60, with one line about it.
TEST_F(SlotDataTest, AThousandFramesASecondAreCappedAtSixty) {
    prepareSlot({"--fps", "1000"});
    start();
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > 0 || !running(); }, 120.0) && frames() > 0) << log();
    // The roll on: every frame differs, so frames come as fast as they may.
    ASSERT_EQ(xdotool({"key", "h"}).exitCode, 0);
    const unsigned long long first = frames();
    const double since = orvtest::monotonicSeconds();
    // 120 frames: two seconds at the cap, far less at the rate asked.
    ASSERT_TRUE(waitForMoreFrames(120, 180.0)) << log();
    const double seconds = orvtest::monotonicSeconds() - since;
    const unsigned long long drawn = frames() - first;
    std::printf("%llu frames in %.2f s: %.1f a second\n", drawn, seconds, drawn / seconds);
    EXPECT_LE(static_cast<double>(drawn), 60.0 * seconds + 3.0);
    EXPECT_EQ(countLines(log(), "preferred frame rate 1000 is more than 60, using 60"), 1u) << log();
    expectEndOnSigterm(10.0);
}

// ---------------------------------------------------------------------------------------------
// Deeply nested init data

// The init data file in the slot with `levels` unknown elements nested inside its record.
void nestInitData(const std::string& path, int levels) {
    std::string text = readFile(path);
    std::string junk;
    for(int i = 0; i < levels; ++i) junk += "<junk>";
    for(int i = 0; i < levels; ++i) junk += "</junk>";
    const std::size_t inside = text.find("<app_init_data>");
    ASSERT_NE(inside, std::string::npos);
    writeFile(path + ".new", text.insert(inside + std::string("<app_init_data>").size(), junk));
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// Nested 2,000 deep, at start and again while the program runs: refused with a line, no crash.
TEST_F(SlotDataTest, InitDataNestedTwoThousandDeepIsRefused) {
    const char* const line = "is nested deeper than 64 levels and is not read; the last good values stay";
    prepareSlot();
    nestInitData(slot().file("init_data.xml"), 2000);
    start();
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > 0 || !running(); }, 120.0) && frames() > 0) << log();
    ASSERT_TRUE(waitForLog(line)) << log();
    // Said once: the one reader of the file does not parse an unchanged file again.
    const std::size_t atStart = countLines(log(), line);
    EXPECT_EQ(atStart, 1u) << log();

    prepareSlot();
    nestInitData(slot().file("init_data.xml"), 2000);
    ASSERT_TRUE(orvtest::waitUntil([&] { return countLines(log(), line) > atStart || !running(); }, 120.0)) << log();
    ASSERT_TRUE(waitForMoreFrames(3)) << log();
    EXPECT_EQ(countLines(log(), line), atStart + 1) << log();
    expectEndOnSigterm(10.0);
}

// ---------------------------------------------------------------------------------------------
// Init data far larger than the client writes, touched again and again

// The program's processor time over `seconds` while `touch` runs every quarter of a second, in
// cores.
template <typename Touch> double coresWhileTouching(pid_t pid, double seconds, Touch touch) {
    const double cpuBefore = orvtest::processCpuSeconds(pid), since = orvtest::monotonicSeconds();
    while(orvtest::monotonicSeconds() - since < seconds) {
        touch();
        orvtest::sleepSeconds(0.25);
    }
    return (orvtest::processCpuSeconds(pid) - cpuBefore) / (orvtest::monotonicSeconds() - since);
}

void touch(const std::string& path) { ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); }

// 15 MB of init data with other names, touched four times a second: refused with one line, which
// the repeat limiter counts (its interval shortened to 3 s), without reading the file; the names
// shown stay the last good ones. Then a good file just under the limit, touched as often: read,
// but not parsed again. The processor time of both is a figure.
TEST_F(SlotDataTest, FifteenMegabyteInitDataTouchedIsRefusedWithACountedLine) {
    const char* const refusal =
        "can't read the init data file 'init_data.xml' : larger than 1048576 bytes; the last "
        "good values stay";
    prepareSlot({"--user", "Ann Short"});
    const std::string path = slot().file("init_data.xml");
    const std::string good = readFile(path);
    start({}, {"ORV_LOG_REPEAT_SECONDS=3"});
    const unsigned long id = window();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > 0; }, 120.0)) << log();
    // Every sky layer off: the user lines at the upper right are all that is lit there.
    Image shown;
    ASSERT_TRUE(captureWithoutSky(id, shown)) << log();
    const auto userLines = [](const Image& image) {
        std::vector<unsigned char> pixels;
        for(int y = 0; y < 110; ++y) pixels.insert(pixels.end(), image.at(600, y), image.at(1024, y));
        return pixels;
    };
    const std::vector<unsigned char> before = userLines(shown);
    ASSERT_GT(shown.count(600, 0, 1024, 110, orvtest::isLit), 500) << "no user lines";

    std::string huge = good;
    const std::size_t name = huge.find("Ann Short");
    ASSERT_NE(name, std::string::npos);
    huge.replace(name, 9, "Zed Quite Another Volunteer");
    huge.insert(huge.find("<user_name>"), "<filler>" + std::string(15u << 20, 'x') + "</filler>\n");
    writeFile(path + ".new", huge);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    ASSERT_TRUE(waitForLog(refusal)) << log();
    const double hugeCores = coresWhileTouching(m_program->pid(), 8.0, [&] { touch(path); });
    ASSERT_TRUE(waitForMoreFrames(2)) << log();
    const std::string afterHuge = log();
    EXPECT_EQ(countLines(afterHuge, refusal), 1u + countLines(afterHuge, "repeated")) << afterHuge;
    EXPECT_GE(countLines(afterHuge, "repeated"), 1u) << "the refusals at the touches are not counted\n" << afterHuge;
    EXPECT_EQ(userLines(capture(id)), before) << "the user lines changed";

    // Just under the limit, with the good names: parsed once, then only read at each touch.
    std::string large = good;
    large.insert(large.find("<user_name>"),
                 "<filler>" + std::string((1u << 20) - good.size() - 64, 'x') + "</filler>\n");
    ASSERT_LE(large.size(), 1u << 20);
    writeFile(path + ".new", large);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    const double largeCores = coresWhileTouching(m_program->pid(), 8.0, [&] { touch(path); });
    ASSERT_TRUE(waitForMoreFrames(2)) << log();
    EXPECT_EQ(countLines(log(), refusal),
              countLines(afterHuge, refusal) + (countLines(log(), "repeated") - countLines(afterHuge, "repeated")))
        << log();
    EXPECT_EQ(userLines(capture(id)), before) << "the user lines changed";
    std::printf("[ figure ] init data touched 4 times a second: 15 MB %.3f cores, 1 MB %.3f cores\n", hugeCores,
                largeCores);
    expectEndOnSigterm(10.0);
}

// The name changed twenty times while the program runs: each change reaches the user line, and
// the log grows by at most a line a change (a new quad for each made a render task of its own,
// a dozen lines of shaders, program and uniforms each time).
TEST_F(SlotDataTest, ANameChangedTwentyTimesGrowsTheLogByAtMostALineEach) {
    prepareSlot({"--user", "Ann Short"});
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > 0; }, 120.0)) << log();
    // The user's line at the upper right.
    const auto userLine = [](const Image& image) {
        std::vector<unsigned char> pixels;
        for(int y = 0; y < 40; ++y) pixels.insert(pixels.end(), image.at(600, y), image.at(1024, y));
        return pixels;
    };
    Image shown;
    ASSERT_TRUE(orvtest::waitUntil(
        [&] {
            shown = capture(id);
            return shown.width == 1024 && shown.count(600, 0, 1024, 40, orvtest::isLit) > 100;
        },
        60.0))
        << log();
    std::vector<unsigned char> last = userLine(shown);
    const std::size_t before = logLines().size();
    for(int change = 1; change <= 20; ++change) {
        // Names of other lengths: the line's texture changes its size too.
        prepareSlot({"--no-segment", "--user", "Ann " + std::string(static_cast<std::size_t>(change % 7 + 1), 'W')});
        ASSERT_TRUE(orvtest::waitUntil(
            [&] {
                const Image now = capture(id);
                if(now.width != 1024 || userLine(now) == last) return false;
                last = userLine(now);
                return true;
            },
            30.0))
            << "change " << change << " not drawn\n"
            << log();
    }
    const std::size_t grown = logLines().size() - before;
    std::printf("[ figure ] log lines for 20 name changes: %zu\n", grown);
    EXPECT_LE(grown, 20u) << log();
    expectEndOnSigterm(10.0);
}

// ---------------------------------------------------------------------------------------------
// The HUD's column

bool lit(int r, int g, int b) { return orvtest::isLit(r, g, b); }

// BOINC's longest name and a RAC of -1e300: the user lines stay in their column, which begins a
// margin right of the logo; the RAC is a dash.
TEST_F(SlotDataTest, ALongNameAndAnImpossibleRacStayInTheirColumn) {
    prepareSlot({"--user", std::string(255, 'W')});
    // BOINC's writer spells -1e300 out in 300 digits, which its parser does not take: by hand.
    const std::string initData = slot().file("init_data.xml");
    std::string text = readFile(initData);
    const std::size_t element = text.find("<user_expavg_credit>");
    ASSERT_NE(element, std::string::npos);
    const std::size_t value = element + std::strlen("<user_expavg_credit>");
    writeFile(initData, text.replace(value, text.find("</user_expavg_credit>") - value, "-1e300"));
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > 0; }, 120.0)) << log();
    // Every sky layer off, so that only the head-up elements are lit.
    Image image;
    ASSERT_TRUE(captureWithoutSky(id, image)) << "the sky layers did not go\n" << log();
    int width = 0, height = 0;
    ASSERT_TRUE(orvtest::userLineSize("User: W", width, height));
    // The four lines at twice the font's size, 1.8 line heights apart, from 10 below the top.
    const int logoRight = 10 + 178, column = logoRight + 10,
              bottom = 10 + static_cast<int>(3 * 1.8 * height) + 2 * height;
    EXPECT_EQ(image.count(logoRight, 0, column, bottom, lit), 0) << "a user line reaches over the logo";
    EXPECT_GT(image.count(column, 0, 1014, bottom, lit), 2000) << "no user lines";
    // The RAC's line below the credit's: only the short dash line, at the right.
    const int racTop = 10 + static_cast<int>(3 * 1.8 * height + 0.2 * height) + 1;
    EXPECT_EQ(image.count(column, racTop, 700, bottom, lit), 0) << "the RAC is drawn as a long number";
    EXPECT_GT(image.count(700, racTop, 1014, bottom, lit), 20) << "no RAC line";
    EXPECT_EQ(countLines(log(), "HUDText::creditLine() : Project RAC: -1e+300 is not believable"), 1u) << log();
    expectEndOnSigterm(10.0);
}

// A long name in Arabic script: BOINC's writer puts its 199 bytes as 1,189 of references, and its
// reader keeps the field's first 255 of them as they stand. The name is shown decoded ("a" and
// 21 letters, the reference cut at the end dropped) with an ellipsis: a short line at the right,
// not the references filling the column.
TEST_F(SlotDataTest, ANameWhoseReferencesOutgrewItsFieldIsShownDecoded) {
    std::string name = "a";
    for(int i = 0; i < 99; ++i) name += "\xd8\xa8";
    prepareSlot({"--user", name});
    ASSERT_NE(readFile(slot().file("init_data.xml")).find("a&#216;&#168;&#216;&#168;"), std::string::npos);
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > 0; }, 120.0)) << log();
    Image image;
    ASSERT_TRUE(captureWithoutSky(id, image)) << "the sky layers did not go\n" << log();
    // The line as the program draws it, twice the base size: measured at the base size, doubled.
    std::string shown = "User: a";
    for(int i = 0; i < 21; ++i) shown += "\xd8\xa8";
    shown += "\xe2\x80\xa6";
    int expected = 0, height = 0;
    {
        ASSERT_EQ(TTF_Init(), 0);
        ResourceFactory factory;
        std::unique_ptr<const Resource> font(factory.createInstance("FontSansSerif"));
        ASSERT_TRUE(font);
        SDL_RWops* stream = SDL_RWFromConstMem(font->data()->data(), static_cast<int>(font->data()->size()));
        TTF_Font* face = TTF_OpenFontRW(stream, 1, 11);
        ASSERT_NE(face, nullptr);
        TextRenderer renderer;
        renderer.open(face, 11);
        expected = 2 * renderer.measure(shown);
        height = TTF_FontHeight(face);
        renderer.close();
        TTF_CloseFont(face);
        TTF_Quit();
    }
    // The user line's rows, right of the logo: its ink's left end.
    int left = 1014;
    for(int y = 10; y < 10 + 2 * height; ++y)
        for(int x = 200; x < 1014; ++x)
            if(lit(image.at(x, y)[0], image.at(x, y)[1], image.at(x, y)[2])) left = std::min(left, x);
    std::printf("the decoded line: ink from x = %d, expected from %d\n", left, 1014 - expected);
    EXPECT_NEAR(left, 1014 - expected, 6) << "not the decoded name";
    EXPECT_GT(left, 600) << "the references are shown";
    expectEndOnSigterm(10.0);
}

} // namespace
