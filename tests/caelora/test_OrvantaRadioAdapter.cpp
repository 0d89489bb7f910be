// The radio pulsar status decoder on real segments: the nine elements, the 40-bin spectrum,
// the skipped-element rule, conversion failures, cut-off documents and hostile XML.
#include "BOINCClientAdapter.h"
#include "BoincSlot.h"
#include "OrvantaRadioAdapter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using orvtest::BoincSlot;

namespace {

// Degrees per radian as 180 / 3.14159265, not as 180 / pi to full precision. The exact comparisons
// below rely on it: the sample right ascension 3.14159265 then comes out as exactly 180.0.
const double kFactor = 57.29577957855229;
// These three texts are compared with whole lines of standard error, so a changed word or
// punctuation mark in the decoder's messages makes the tests fail.
const std::string kInvalidSpectrum = "Invalid power spectrum shared memory data encountered!";
const std::string kBadPair = "Error processing power spectrum shared memory data!";
const std::string kConversion = "Error converting XML reader node content!";

// The pairs 00, 01, ... 27: bin i holds i.
std::string countingSpectrum() {
    std::string text;
    char pair[3];
    for(int i = 0; i < 40; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", i);
        text += pair;
    }
    return text;
}

// The line feed after the root tag is needed: an element that directly follows its parent's start
// tag is not read, as the document table below shows. The spectrum is a parameter so that a test
// can vary it while the other eight elements stay the same.
std::string fullDocument(const std::string& spectrum = countingSpectrum()) {
    return "<pulsar_searchinfo>\n"
           "<skypos_rac>3.14159265</skypos_rac>\n"
           "<skypos_dec>-0.5</skypos_dec>\n"
           "<dispersion>123.5</dispersion>\n"
           "<orb_radius>0.75</orb_radius>\n"
           "<orb_period>3600.25</orb_period>\n"
           "<orb_phase>1.5</orb_phase>\n"
           "<power_spectrum>" +
           spectrum +
           "</power_spectrum>\n"
           "<fraction_done>0.4</fraction_done>\n"
           "<cpu_time>1234.5</cpu_time>\n"
           "</pulsar_searchinfo>\n";
}

// Each test gets a new slot, client and adapter, because the decoder keeps values and spectrum
// text from one refresh to the next. A test therefore builds its starting state with update()
// calls of its own.
class RadioAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_slot.writeInitData(orvtest::BoincInitData());
        m_client.initialize();
    }
    // Writes `text` into the segment, refreshes, returns the standard error lines.
    std::vector<std::string> update(const std::string& text) {
        m_slot.writeSegment(OrvantaRadioAdapter::SharedMemoryIdentifier, text);
        // Capturing starts after the segment is written, so the lines returned come from refresh()
        // alone. GoogleTest permits one capture of standard error at a time, so captures must not
        // be nested.
        testing::internal::CaptureStderr();
        m_adapter.refresh();
        return orvtest::splitLines(testing::internal::GetCapturedStderr());
    }
    std::vector<unsigned char> bins() const { return *m_adapter.wuTemplatePowerSpectrum(); }

    BoincSlot m_slot;
    BOINCClientAdapter m_client{OrvantaRadioAdapter::SharedMemoryIdentifier};
    OrvantaRadioAdapter m_adapter{&m_client};
};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(RadioAdapterTest, IdentifierAndInitialValues) {
    EXPECT_EQ(OrvantaRadioAdapter::SharedMemoryIdentifier, "OrvantaRadio");
    ASSERT_NE(m_adapter.wuTemplatePowerSpectrum(), nullptr);
    EXPECT_EQ(bins(), std::vector<unsigned char>(40, 0));
    EXPECT_EQ(m_adapter.wuDispersionMeasure(), 0.0);
    EXPECT_EQ(m_adapter.wuCPUTime(), 0.0);
}

TEST_F(RadioAdapterTest, NoSegmentSaysNothing) {
    testing::internal::CaptureStderr();
    m_adapter.refresh();
    // The second call shows that the silence is not limited to the first attempt. A segment
    // without a spectrum is reported instead, as a later test expects.
    m_adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(RadioAdapterTest, AllNineElements) {
    const std::vector<unsigned char>* spectrum = m_adapter.wuTemplatePowerSpectrum();
    EXPECT_EQ(update(fullDocument()), std::vector<std::string>());
    // Angles arrive in radians and are given out in degrees; the other numbers pass through
    // unchanged. Exact equality works because the samples are parsed to the same doubles as the
    // literals here.
    EXPECT_EQ(m_adapter.wuSkyPosRightAscension(), 180.0);
    EXPECT_EQ(m_adapter.wuSkyPosDeclination(), -0.5 * kFactor);
    EXPECT_EQ(m_adapter.wuDispersionMeasure(), 123.5);
    EXPECT_EQ(m_adapter.wuTemplateOrbitalRadius(), 0.75);
    EXPECT_EQ(m_adapter.wuTemplateOrbitalPeriod(), 3600.25);
    EXPECT_EQ(m_adapter.wuTemplateOrbitalPhase(), 1.5);
    EXPECT_EQ(m_adapter.wuFractionDone(), 0.4);
    EXPECT_EQ(m_adapter.wuCPUTime(), 1234.5);
    // The bins are read in place: the same vector, 40 entries.
    EXPECT_EQ(m_adapter.wuTemplatePowerSpectrum(), spectrum);
    ASSERT_EQ(spectrum->size(), 40u);
    for(int i = 0; i < 40; ++i) EXPECT_EQ((*spectrum)[i], i) << i;
}

struct SpectrumCase {
    const char* name;
    std::string spectrum;
    std::string errorLine; // empty: none
    std::vector<int> bins; // the 40 bins after the update (starting from 0..39)
};

void PrintTo(const SpectrumCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> counting() {
    std::vector<int> v;
    for(int i = 0; i < 40; ++i) v.push_back(i);
    return v;
}
std::vector<int> withBins(std::vector<int> v, std::initializer_list<std::pair<int, int>> changes) {
    for(auto& change : changes) v[change.first] = change.second;
    return v;
}
// Bin n occupies characters 2n and 2n + 1, so bin 5 replaces characters 10 and 11. The length
// stays at 80 only if the new pair has two characters.
std::string withPair(std::string text, int bin, const std::string& pair) { return text.replace(2 * bin, 2, pair); }

class RadioSpectrumTest : public RadioAdapterTest, public ::testing::WithParamInterface<SpectrumCase> {};

TEST_P(RadioSpectrumTest, ConvertsOrKeepsTheBins) {
    const SpectrumCase& c = GetParam();
    // The first update sets the bins to 0..39. Bins that the second one leaves alone then still
    // show their index, which tells them from bins that were zeroed or overwritten.
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    const std::vector<std::string> lines = update(fullDocument(c.spectrum));
    if(c.errorLine.empty()) {
        EXPECT_EQ(lines, std::vector<std::string>());
    } else {
        EXPECT_EQ(lines, std::vector<std::string>{c.errorLine});
    }
    const std::vector<unsigned char> now = bins();
    ASSERT_EQ(now.size(), 40u);
    for(int i = 0; i < 40; ++i) EXPECT_EQ(now[i], c.bins[i]) << "bin " << i;
}

// The text must have exactly 80 characters: 78, 82, or the 40 before a space leave all bins alone.
// A pair that does not begin with a hexadecimal number ends the conversion but keeps what was
// already done: with 80 ones and zz at bin 5, bins 0 to 4 become 0x11 and bins 5 to 39 stay as
// they were. What follows the number is ignored, so 7g gives 7, and -1 is accepted and ends as 255
// in an unsigned char.
INSTANTIATE_TEST_SUITE_P(
    Table, RadioSpectrumTest,
    ::testing::Values(
        SpectrumCase{"upper case FF", withPair(countingSpectrum(), 3, "FF"), "", withBins(counting(), {{3, 255}})},
        SpectrumCase{"lower case ff", withPair(countingSpectrum(), 39, "ff"), "", withBins(counting(), {{39, 255}})},
        SpectrumCase{"mixed case aB", withPair(countingSpectrum(), 0, "aB"), "", withBins(counting(), {{0, 0xAB}})},
        SpectrumCase{"78 characters", countingSpectrum().substr(0, 78), kInvalidSpectrum, counting()},
        SpectrumCase{"82 characters", countingSpectrum() + "00", kInvalidSpectrum, counting()},
        SpectrumCase{"a space keeps the first word",
                     countingSpectrum().substr(0, 40) + " " + countingSpectrum().substr(40), kInvalidSpectrum,
                     counting()},
        SpectrumCase{"bad pair stops the conversion", withPair(std::string(80, '1'), 5, "zz"), kBadPair,
                     withBins(counting(), {{0, 0x11}, {1, 0x11}, {2, 0x11}, {3, 0x11}, {4, 0x11}})},
        SpectrumCase{"pair with a digit then a letter", withPair(countingSpectrum(), 2, "7g"), "",
                     withBins(counting(), {{2, 7}})},
        SpectrumCase{"pair with a sign", withPair(countingSpectrum(), 1, "-1"), "", withBins(counting(), {{1, 255}})}),
    [](const ::testing::TestParamInfo<SpectrumCase>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique within the table. The cast is needed because std::isalnum is undefined for
        // negative char values.
        for(const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(RadioAdapterTest, NoSpectrumYetIsReportedAtEveryUpdate) {
    // Neither this document nor an earlier one has brought a spectrum, so the message comes at
    // both refreshes. The other elements are read all the same, and the dispersion still becomes
    // 5.
    const std::string document = "<r>\n<dispersion>5</dispersion></r>";
    EXPECT_EQ(update(document), std::vector<std::string>{kInvalidSpectrum});
    EXPECT_EQ(update(document), std::vector<std::string>{kInvalidSpectrum});
    EXPECT_EQ(m_adapter.wuDispersionMeasure(), 5.0);
}

TEST_F(RadioAdapterTest, SpectrumTextIsKeptBetweenUpdates) {
    ASSERT_EQ(update(fullDocument(withPair(countingSpectrum(), 0, "FF"))), std::vector<std::string>());
    // No message this time, although the document has no spectrum: the text from the first update
    // still counts, and bin 0 keeps its 255.
    EXPECT_EQ(update("<r>\n<cpu_time>7</cpu_time></r>"), std::vector<std::string>());
    EXPECT_EQ(bins()[0], 255);
    EXPECT_EQ(m_adapter.wuCPUTime(), 7.0);
}

TEST_F(RadioAdapterTest, MissingSkyPositionKeepsItsDegrees) {
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    // Only the declination is new. The stored right ascension is already in degrees and must not
    // be converted a second time, which would turn 180 into about 10313.
    EXPECT_EQ(update("<r>\n<skypos_dec>1</skypos_dec><power_spectrum>" + countingSpectrum() + "</power_spectrum></r>"),
              std::vector<std::string>());
    EXPECT_EQ(m_adapter.wuSkyPosRightAscension(), 180.0);
    EXPECT_EQ(m_adapter.wuSkyPosDeclination(), kFactor);
    EXPECT_EQ(update("<r/>"), std::vector<std::string>());
    EXPECT_EQ(m_adapter.wuSkyPosRightAscension(), 180.0);
    EXPECT_EQ(m_adapter.wuSkyPosDeclination(), kFactor);
}

struct DocumentCase {
    const char* name;
    std::string document;
    double dispersion;                   // after starting from 9
    double cpuTime;                      // after starting from 9
    std::vector<std::string> extraLines; // besides the missing-spectrum line
};

void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class RadioDocumentTest : public RadioAdapterTest, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(RadioDocumentTest, ReadsWhatTheRulesAllow) {
    const DocumentCase& c = GetParam();
    // The full document supplies a spectrum, so that later documents without one do not bring the
    // missing-spectrum message. The next update sets both checked values to 9, a number that no
    // row's document contains, which makes a kept value recognisable.
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    ASSERT_EQ(update("<r>\n<dispersion>9</dispersion><cpu_time>9</cpu_time></r>"), std::vector<std::string>());
    const std::vector<std::string> lines = update(c.document);
    EXPECT_EQ(m_adapter.wuDispersionMeasure(), c.dispersion);
    EXPECT_EQ(m_adapter.wuCPUTime(), c.cpuTime);
    for(const std::string& line : c.extraLines) EXPECT_TRUE(contains(lines, line)) << line;
    // Other lines are tolerated, since the XML parser may print its own about a malformed
    // document. Only lines with the capitalised Error or Invalid, the words that begin the
    // decoder's three messages, are refused.
    if(c.extraLines.empty()) {
        for(const std::string& line : lines) {
            EXPECT_TRUE(line.find("Error") == std::string::npos && line.find("Invalid") == std::string::npos) << line;
        }
    }
}

// One rule explains the skipped elements: the node after a start tag is taken as that element's
// content, whatever it is. When dispersion directly follows the root tag, its own tag is used up
// that way, so dispersion stays 9 while cpu_time, after a line feed, becomes 2. When cpu_time
// directly follows an empty dispersion, it is used up likewise and both stay 9. A line feed
// between them is used up instead, which costs a conversion message but lets cpu_time be read.
INSTANTIATE_TEST_SUITE_P(
    Table, RadioDocumentTest,
    ::testing::Values(
        DocumentCase{"element right after the root tag is skipped",
                     "<r><dispersion>1</dispersion>\n<cpu_time>2</cpu_time></r>",
                     9,
                     2,
                     {}},
        DocumentCase{"any order", "<r>\n<cpu_time>2</cpu_time><dispersion>1</dispersion></r>", 1, 2, {}},
        DocumentCase{"nested at any depth",
                     "<r>\n<a>\n<b>\n<dispersion>1</dispersion></b></a>\n<cpu_time>2</cpu_time></r>",
                     1,
                     2,
                     {}},
        DocumentCase{"child right after the parent tag is skipped",
                     "<r>\n<a><dispersion>1</dispersion></a>\n<cpu_time>2</cpu_time></r>",
                     9,
                     2,
                     {}},
        DocumentCase{"line feed before the child lets it be read",
                     "<r>\n<a>\n<dispersion>1</dispersion></a><cpu_time>2</cpu_time></r>",
                     1,
                     2,
                     {}},
        DocumentCase{
            "twice: the later value", "<r>\n<dispersion>1</dispersion>\n<dispersion>3</dispersion>\n</r>", 3, 9, {}},
        DocumentCase{"empty element before white space meets the white space",
                     "<r>\n<dispersion/>\n<cpu_time>2</cpu_time></r>",
                     9,
                     2,
                     {kConversion}},
        DocumentCase{
            "element without content is skipped", "<r>\n<dispersion></dispersion><cpu_time>2</cpu_time></r>", 9, 2, {}},
        DocumentCase{
            "empty element swallows a following element", "<r>\n<dispersion/><cpu_time>2</cpu_time></r>", 9, 9, {}},
        DocumentCase{
            "letters give 0", "<r>\n<dispersion>abc</dispersion><cpu_time>2</cpu_time></r>", 0, 2, {kConversion}},
        DocumentCase{"only white space keeps the value",
                     "<r>\n<dispersion>  </dispersion>\n<cpu_time>2</cpu_time></r>",
                     9,
                     2,
                     {kConversion}},
        DocumentCase{"digits then letters", "<r>\n<dispersion> 12.5pc</dispersion></r>", 12.5, 9, {}},
        DocumentCase{"namespaced local name", "<r xmlns:p=\"urn:x\">\n<p:dispersion>4</p:dispersion></r>", 4, 9, {}},
        DocumentCase{"cut off keeps what came before",
                     "<r>\n<dispersion>6</dispersion>\n<cpu_time>7</cpu_time>\n<orb_pha",
                     6,
                     7,
                     {}},
        DocumentCase{"character data is a value", "<r>\n<dispersion><![CDATA[8]]></dispersion></r>", 8, 9, {}},
        DocumentCase{
            "a comment first is the value", "<r>\n<dispersion><!--x-->8</dispersion></r>", 0, 9, {kConversion}},
        DocumentCase{"not XML at all", "dispersion=5", 9, 9, {}},
        DocumentCase{"unknown elements only", "<r>\n<foo>1</foo></r>", 9, 9, {}}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) {
        std::string name;
        for(const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// libxml2 stays on its safe defaults: nothing is read from a file named by an external entity,
// and an entity-expansion bomb neither hangs nor changes the values.
TEST_F(RadioAdapterTest, ExternalEntityReadsNoFile) {
    // The file holds a number that the starting document does not, so if the entity were loaded,
    // the values would show it.
    orvtest::writeFile(m_slot.file("secret.txt"), "666");
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    update("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file://" + m_slot.file("secret.txt") +
           "\">]>\n<r>\n<dispersion>&xxe;</dispersion>\n<cpu_time>&xxe;</cpu_time>\n</r>\n");
    EXPECT_EQ(m_adapter.wuDispersionMeasure(), 123.5);
    EXPECT_EQ(m_adapter.wuCPUTime(), 1234.5);
}

TEST_F(RadioAdapterTest, EntityBombReturnsPromptly) {
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a0 \"dispersion\">\n";
    // Each level names the one before it ten times, so a11 stands for 10 to the 11th copies of the
    // ten-letter a0, or 10 to the 12th characters, while the document itself stays small.
    for(int i = 1; i < 12; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " \"";
        for(int j = 0; j < 10; ++j) bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<r>\n<dispersion>&a11;</dispersion>\n<cpu_time>5</cpu_time>\n</r>\n";
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    const auto start = std::chrono::steady_clock::now();
    update(bomb);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(m_adapter.wuDispersionMeasure(), 123.5);
    // libxml2 stops at the bomb: nothing after it is taken.
    EXPECT_EQ(m_adapter.wuCPUTime(), 1234.5);
}

TEST_F(RadioAdapterTest, RandomBytesDoNotCrash) {
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    std::string bytes;
    // A fixed seed, carried on from round to round, gives the same 20 texts in each run, so a
    // failure can be repeated.
    unsigned state = 12345;
    for(int round = 0; round < 20; ++round) {
        bytes.clear();
        for(int i = 0; i < 600; ++i) {
            // Unsigned overflow wraps by definition. The next line takes higher bits of the state
            // and maps them to 1..255, so that the text contains no zero byte.
            state = state * 1103515245u + 12345u;
            bytes += static_cast<char>(1 + (state >> 16) % 255);
        }
        update(bytes);
    }
    EXPECT_EQ(m_adapter.wuTemplatePowerSpectrum()->size(), 40u);
}

// The simulator's status document carries every element; its fault modes are rejected cleanly.
TEST(RadioAdapterSimulatorTest, SimulatorDocumentAndFaults) {
    BoincSlot slot;
    ASSERT_EQ(orvtest::runProcess({ORV_SIMULATOR_PATH, "--once", "--search", "radio", "--start-at", "300"}, slot.path())
                  .exitCode,
              0);
    BOINCClientAdapter client(OrvantaRadioAdapter::SharedMemoryIdentifier);
    client.initialize();
    OrvantaRadioAdapter adapter(&client);
    testing::internal::CaptureStderr();
    adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NEAR(adapter.wuSkyPosRightAscension(), 180.0, 0.01);
    EXPECT_NEAR(adapter.wuFractionDone(), 0.5, 0.001);
    EXPECT_GT(adapter.wuDispersionMeasure(), 0.0);
    EXPECT_GT(adapter.wuTemplateOrbitalPeriod(), 0.0);
    // A copy, because the vector is updated in place: a pointer kept here would later compare the
    // new bins with themselves.
    const std::vector<unsigned char> first = *adapter.wuTemplatePowerSpectrum();
    EXPECT_NE(first, std::vector<unsigned char>(40, 0));

    ASSERT_EQ(orvtest::runProcess({ORV_SIMULATOR_PATH, "--once", "--search", "radio", "--start-at", "301"}, slot.path())
                  .exitCode,
              0);
    adapter.refresh();
    EXPECT_NE(*adapter.wuTemplatePowerSpectrum(), first);

    for(const char* fault : {"truncated", "incompatible", "random", "unterminated"}) {
        ASSERT_EQ(
            orvtest::runProcess({ORV_SIMULATOR_PATH, "--once", "--search", "radio", "--fault", fault}, slot.path())
                .exitCode,
            0);
        // The messages are captured only to keep them out of the test's output and are not
        // checked. What counts is that refresh() returns and the vector still has 40 bins after
        // each fault.
        testing::internal::CaptureStderr();
        adapter.refresh();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(adapter.wuTemplatePowerSpectrum()->size(), 40u) << fault;
    }
}

} // namespace
