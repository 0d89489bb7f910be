// The radio pulsar status decoder on real segments: the nine elements, the 40-bin spectrum,
// the skipped-element rule, conversion failures, cut-off documents and hostile XML.
#include "BOINCClientAdapter.h"
#include "BoincSlot.h"
#include "OrvantaRadioAdapter.h"
#include "RadioStatus.h"
#include "StatusText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using orvtest::BoincSlot;

namespace {

// Equals 180 / 3.14159265, the shortened pi, and not the full 57.29577951308232. With it the test
// value 3.14159265 becomes exactly 180.0, so the angle checks can compare for equality.
const double kFactor = 57.29577957855229;
// The first two messages split the spectrum failures: this one is for text that does not come as
// one run of 80 characters, kBadPair for 80 characters holding a pair that is not hexadecimal.
// kConversion belongs to the numeric elements. The checks compare whole lines, so a changed
// wording breaks them.
const std::string kInvalidSpectrum = "Invalid power spectrum shared memory data encountered!";
const std::string kBadPair = "Error processing power spectrum shared memory data!";
const std::string kConversion = "Error converting XML reader node content!";

// The pairs 00, 01, ... 27: bin i holds i.
std::string countingSpectrum() {
    unsigned char bins[40];
    for(int i = 0; i < 40; ++i) bins[i] = static_cast<unsigned char>(i);
    // Two hexadecimal digits per bin make 80 characters. withPair() and the length cases below
    // count on that.
    return orvstatus::spectrumText(bins, 40);
}

// The reference status: the checks after a rejected update expect exactly these values, so a
// number changed here must change in AllNineElements and expectFullDocumentValues() too.
// withElement() finds the elements by their plain start and end tags.
std::string fullDocument(const std::string& spectrum = countingSpectrum()) {
    namespace r = orvstatus::radio;
    return orvstatus::StatusText(r::SCHEMA)
        .text(r::SKYPOS_RAC, "3.14159265")
        .text(r::SKYPOS_DEC, "-0.5")
        .text(r::DISPERSION, "123.5")
        .text(r::ORB_RADIUS, "0.75")
        .text(r::ORB_PERIOD, "3600.25")
        .text(r::ORB_PHASE, "1.5")
        .text(r::POWER_SPECTRUM, spectrum)
        .text(r::FRACTION_DONE, "0.4")
        .text(r::CPU_TIME, "1234.5")
        .str();
}

// Each test gets its own slot, client and adapter, so values and counted messages do not pass from
// one case to the next. Within a test, update() is the single step that feeds the adapter: segment
// first, then refresh, then the lines it wrote.
class RadioAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_slot.writeInitData(orvtest::BoincInitData());
        m_client.initialize();
    }
    // Writes `text` into the segment, refreshes, returns the standard error lines.
    std::vector<std::string> update(const std::string& text) {
        // Written before the capture starts, so the lines returned come from the refresh alone.
        m_slot.writeSegment(OrvantaRadioAdapter::SharedMemoryIdentifier, text);
        testing::internal::CaptureStderr();
        m_adapter.refresh();
        return orvtest::splitLines(testing::internal::GetCapturedStderr());
    }
    // Returns a copy. The adapter changes its vector in place, so a kept pointer would show later
    // values.
    std::vector<unsigned char> bins() const { return *m_adapter.wuTemplatePowerSpectrum(); }

    // The order of these three matters: members are built from top to bottom and destroyed in
    // reverse, so the slot outlasts the client, and the client outlasts the adapter that is given
    // its address.
    BoincSlot m_slot;
    BOINCClientAdapter m_client{OrvantaRadioAdapter::SharedMemoryIdentifier};
    OrvantaRadioAdapter m_adapter{&m_client};
};

TEST_F(RadioAdapterTest, IdentifierAndInitialValues) {
    EXPECT_EQ(OrvantaRadioAdapter::SharedMemoryIdentifier, "OrvantaRadio");
    ASSERT_NE(m_adapter.wuTemplatePowerSpectrum(), nullptr);
    // The 40 bins exist before any status has arrived, so a reader may index them at once.
    EXPECT_EQ(bins(), std::vector<unsigned char>(40, 0));
    EXPECT_EQ(m_adapter.wuDispersionMeasure(), 0.0);
    EXPECT_EQ(m_adapter.wuCPUTime(), 0.0);
}

// Nothing has been written to the segment here. The second refresh shows that a repeated miss
// stays silent as well.
TEST_F(RadioAdapterTest, NoSegmentSaysNothing) {
    testing::internal::CaptureStderr();
    m_adapter.refresh();
    m_adapter.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(RadioAdapterTest, AllNineElements) {
    // Taken before the update, so that the comparison further down can show that the refresh did
    // not replace the vector.
    const std::vector<unsigned char>* spectrum = m_adapter.wuTemplatePowerSpectrum();
    EXPECT_EQ(update(fullDocument()), std::vector<std::string>());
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
    // An assertion that ends the test, because the loop below would otherwise index past a shorter
    // vector.
    ASSERT_EQ(spectrum->size(), 40u);
    for(int i = 0; i < 40; ++i) EXPECT_EQ((*spectrum)[i], i) << i;
}

struct SpectrumCase {
    const char* name;
    std::string spectrum;
    std::string errorLine; // empty: none
    std::vector<int> bins; // the 40 bins after the update (starting from 0..39)
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const SpectrumCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> counting() {
    std::vector<int> v;
    for(int i = 0; i < 40; ++i) v.push_back(i);
    return v;
}
// Works on its own copy of `v`. Each change is {bin, value}, and the bin must lie in 0..39 because
// the index is not checked.
std::vector<int> withBins(std::vector<int> v, std::initializer_list<std::pair<int, int>> changes) {
    for(auto& change : changes) v[change.first] = change.second;
    return v;
}
// Bin 3, for example, is held by characters 6 and 7. A two-character `pair` keeps the length at
// 80, so such a case tests the digits and not the length check.
std::string withPair(std::string text, int bin, const std::string& pair) { return text.replace(2 * bin, 2, pair); }

class RadioSpectrumTest : public RadioAdapterTest, public ::testing::WithParamInterface<SpectrumCase> {};

TEST_P(RadioSpectrumTest, ConvertsOrKeepsTheBins) {
    const SpectrumCase& c = GetParam();
    // Sets the bins to 0..39 first. A rejected spectrum must leave that pattern, which could not
    // be told from untouched bins if they were still all zero.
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

// The rejected cases expect counting(), the bins of the status before. In "bad pair keeps every
// bin" the other pairs are all 11, which is 17: had the decoder stored bins 0 to 4 before meeting
// "zz" at bin 5, they would read 17 and not 0 to 4. The pair "-1" must fail although a general
// number parser would take the sign. White space around the digits is not counted in the length,
// while a space between them spoils it.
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
        SpectrumCase{"bad pair keeps every bin", withPair(std::string(80, '1'), 5, "zz"), kBadPair, counting()},
        SpectrumCase{"pair with a digit then a letter", withPair(countingSpectrum(), 2, "7g"), kBadPair, counting()},
        SpectrumCase{"pair with a sign", withPair(countingSpectrum(), 1, "-1"), kBadPair, counting()},
        SpectrumCase{"white space around the digits", "\n  " + withPair(countingSpectrum(), 4, "80") + " \n", "",
                     withBins(counting(), {{4, 128}})}),
    [](const ::testing::TestParamInfo<SpectrumCase>& info) {
        std::string name;
        // GoogleTest does not take spaces in test names, so "upper case FF" becomes upper_case_FF.
        // Names must still differ after this replacement. The cast is needed because std::isalnum
        // is undefined for negative char values.
        for(const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The eight elements read as decimal numbers. power_spectrum is left out because its text is
// hexadecimal pairs, and the test that loops over these names handles it separately.
const std::string kNumericFields[] = {"skypos_rac", "skypos_dec", "dispersion",    "orb_radius",
                                      "orb_period", "orb_phase",  "fraction_done", "cpu_time"};

// The full document with the element `name` (start tag to end tag) replaced by `xml`.
std::string withElement(const std::string& name, const std::string& xml) {
    std::string document = fullDocument();
    // The element must be present with a bare start tag. Otherwise find() gives npos and replace()
    // throws std::out_of_range.
    const std::size_t start = document.find("<" + name + ">");
    const std::string end = "</" + name + ">";
    // The length runs from the start tag to the last character of the end tag. An empty `xml`
    // therefore removes the element, and a longer one may put several elements in its place.
    return document.replace(start, document.find(end) + end.size() - start, xml);
}

// The values of fullDocument(), all of them, as a rejected status must leave them.
void expectFullDocumentValues(const OrvantaRadioAdapter& adapter) {
    EXPECT_EQ(adapter.wuSkyPosRightAscension(), 180.0);
    EXPECT_EQ(adapter.wuSkyPosDeclination(), -0.5 * kFactor);
    EXPECT_EQ(adapter.wuDispersionMeasure(), 123.5);
    EXPECT_EQ(adapter.wuTemplateOrbitalRadius(), 0.75);
    EXPECT_EQ(adapter.wuTemplateOrbitalPeriod(), 3600.25);
    EXPECT_EQ(adapter.wuTemplateOrbitalPhase(), 1.5);
    EXPECT_EQ(adapter.wuFractionDone(), 0.4);
    EXPECT_EQ(adapter.wuCPUTime(), 1234.5);
    const std::vector<unsigned char>& bins = *adapter.wuTemplatePowerSpectrum();
    for(int i = 0; i < 40; ++i) EXPECT_EQ(bins[i], i) << "bin " << i;
}

// Every field counts: one that is missing, or whose text is not a decimal number, makes the
// whole status rejected with one line; none of the last good values changes.
TEST_F(RadioAdapterTest, AnyFieldMissingOrNotADecimalNumberRejectsTheStatus) {
    // All fields share one adapter, so every rejected update is preceded by a good one, which must
    // be silent and restores the known values.
    for(const std::string& name : kNumericFields) {
        SCOPED_TRACE(name);
        ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
        EXPECT_EQ(update(withElement(name, "")),
                  std::vector<std::string>{"Incomplete shared memory data encountered: no " + name});
        expectFullDocumentValues(m_adapter);
        // "0x1p+5" and "nan" are forms that strtod would accept, the first as 32, yet a status may
        // not use them. In "<v>5</v>" the number belongs to a child element and is not the field's
        // own text.
        for(const char* text : {"0x1p+5", "<v>5</v>", "", "nan"}) {
            // Also ends the run of the previous error. These texts all give the same line, and a
            // line repeated without a good status between is counted and not written again.
            ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
            EXPECT_EQ(update(withElement(name, "<" + name + ">" + text + "</" + name + ">")),
                      std::vector<std::string>{kConversion})
                << text;
            expectFullDocumentValues(m_adapter);
        }
    }
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    EXPECT_EQ(update(withElement("power_spectrum", "")),
              std::vector<std::string>{"Incomplete shared memory data encountered: no power_spectrum"});
    expectFullDocumentValues(m_adapter);
}

// `dispersion` is compared only when `rejection` is empty, so the rejected cases simply carry 0.
struct DocumentCase {
    const char* name;
    std::string document;
    double dispersion;     // when taken
    std::string rejection; // the start of the one line of a rejected status ("" taken)
};

void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class RadioDocumentTest : public RadioAdapterTest, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(RadioDocumentTest, TakesAWholeStatusOrNothing) {
    const DocumentCase& c = GetParam();
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    const std::vector<std::string> lines = update(c.document);
    if(c.rejection.empty()) {
        EXPECT_EQ(lines, std::vector<std::string>());
        EXPECT_EQ(m_adapter.wuDispersionMeasure(), c.dispersion);
        // cpu_time is the last element of the document, so its value shows that reading went on
        // past the altered dispersion.
        EXPECT_EQ(m_adapter.wuCPUTime(), 1234.5);
    } else {
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        // Only the beginning is compared, because further detail may follow the fixed part of the
        // message.
        EXPECT_EQ(lines[0].compare(0, c.rejection.size(), c.rejection), 0) << lines[0];
        expectFullDocumentValues(m_adapter);
    }
}

std::string dispersion(const std::string& xml) { return withElement("dispersion", xml); }
// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // `from` must occur in `text`: with npos as the position, replace() throws std::out_of_range.
    return text.replace(text.find(from), from.size(), to);
}
const std::string kInvalidXml = "Invalid shared memory data encountered: ";

// The two cases that replace "o>" rely on its first occurrence being the end of the root's start
// tag. The namespaced case needs that place, since the prefix p must be declared on an enclosing
// element. "cut off" ends inside a tag, after "<orb_pha". "beyond a double" is rejected and not
// taken as infinity. With no known element at all, the single line names skypos_rac, the first of
// the nine.
INSTANTIATE_TEST_SUITE_P(
    Table, RadioDocumentTest,
    ::testing::Values(
        DocumentCase{"element right after the root tag", replaced(fullDocument(), "o>\n", "o>"), 123.5, ""},
        DocumentCase{"nested in unknown elements", dispersion("<a>\n<b><dispersion>1</dispersion></b></a>"), 1, ""},
        DocumentCase{"twice: the later value", dispersion("<dispersion>1</dispersion><dispersion>3</dispersion>"), 3,
                     ""},
        DocumentCase{"white space around the number", dispersion("<dispersion> 12.5\n</dispersion>"), 12.5, ""},
        DocumentCase{"decimal exponent", dispersion("<dispersion>1.25e2</dispersion>"), 125, ""},
        DocumentCase{"character data", dispersion("<dispersion><![CDATA[8]]></dispersion>"), 8, ""},
        DocumentCase{"a comment inside is no text", dispersion("<dispersion><!--x-->8</dispersion>"), 8, ""},
        DocumentCase{"namespaced local name",
                     replaced(dispersion("<p:dispersion>4</p:dispersion>"), "o>", "o xmlns:p=\"urn:x\">"), 4, ""},
        DocumentCase{"digits then letters", dispersion("<dispersion>12.5pc</dispersion>"), 0, kConversion},
        DocumentCase{"infinite", dispersion("<dispersion>-inf</dispersion>"), 0, kConversion},
        DocumentCase{"beyond a double", dispersion("<dispersion>1e999</dispersion>"), 0, kConversion},
        DocumentCase{"empty element", dispersion("<dispersion/>"), 0, kConversion},
        DocumentCase{"only white space", dispersion("<dispersion>  </dispersion>"), 0, kConversion},
        DocumentCase{"cut off", fullDocument().substr(0, fullDocument().find("<orb_phase") + 8), 0, kInvalidXml},
        DocumentCase{"not XML at all", "dispersion=5", 0, kInvalidXml},
        DocumentCase{"mismatched end tag", dispersion("<dispersion>5</dispersio>"), 0, kInvalidXml},
        DocumentCase{"unknown elements only", "<r>\n<foo>1</foo></r>", 0,
                     "Incomplete shared memory data encountered: no skypos_rac"}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) {
        std::string name;
        // Colons are replaced like spaces: "twice: the later value" becomes
        // twice__the_later_value.
        for(const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A status that stays invalid gives its line once, then counts it; libxml2 writes nothing of
// its own. A good status writes the pending count and is taken.
TEST_F(RadioAdapterTest, AnInvalidStatusThatStaysIsSaidOnce) {
    const std::string deep = "<r>\n" + std::string(3000, '<') + "\n";
    std::string nested;
    // The 300 start tags are never closed, so the text is not well-formed even where the full
    // document inside it is.
    for(int i = 0; i < 300; ++i) nested += "<a>";
    // The zero byte is built with a count because the literal "\0" converted to std::string would
    // be empty.
    const std::string withNul = fullDocument().substr(0, 30) + std::string(1, '\0') + fullDocument().substr(30);
    for(const std::string& document : {deep, nested + fullDocument(), dispersion("<dispersion>x</dispersion>")}) {
        // Must be silent in every pass: the good status at the end of the previous pass has
        // already written out the pending count.
        ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
        std::vector<std::string> lines;
        for(int round = 0; round < 10; ++round) {
            const std::vector<std::string> more = update(document);
            lines.insert(lines.end(), more.begin(), more.end());
        }
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        // rfind() with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_TRUE(lines[0].rfind(kInvalidXml, 0) == 0 || lines[0] == kConversion) << lines[0];
        const std::vector<std::string> settled = update(fullDocument());
        ASSERT_EQ(settled.size(), 1u) << ::testing::PrintToString(settled);
        // Ten rounds give one written line and nine counted ones.
        EXPECT_NE(settled[0].find(" \u2026 repeated 9 times in the last "), std::string::npos) << settled[0];
    }
    // A zero byte ends the text where it stands (the segment's copy stops there): a cut status.
    ASSERT_EQ(update(withNul).size(), 1u);
    expectFullDocumentValues(m_adapter);
}

// libxml2 stays on its safe defaults: nothing is read from a file named by an external entity,
// and an entity-expansion bomb neither hangs nor changes the values.
TEST_F(RadioAdapterTest, ExternalEntityReadsNoFile) {
    // 666 differs from both reference values, so a file that had been read would show in the
    // checks below.
    orvtest::writeFile(m_slot.file("secret.txt"), "666");
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    update("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file://" + m_slot.file("secret.txt") +
           "\">]>\n<r>\n<dispersion>&xxe;</dispersion>\n<cpu_time>&xxe;</cpu_time>\n</r>\n");
    EXPECT_EQ(m_adapter.wuDispersionMeasure(), 123.5);
    EXPECT_EQ(m_adapter.wuCPUTime(), 1234.5);
}

TEST_F(RadioAdapterTest, EntityBombReturnsPromptly) {
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a0 \"dispersion\">\n";
    // Each entity holds ten references to the one before. a11 would thus expand to 10^11 copies of
    // the ten letters in a0, or 10^12 characters.
    for(int i = 1; i < 12; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " \"";
        for(int j = 0; j < 10; ++j) bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<r>\n<dispersion>&a11;</dispersion>\n<cpu_time>5</cpu_time>\n</r>\n";
    ASSERT_EQ(update(fullDocument()), std::vector<std::string>());
    // The steady clock is not moved by changes to the system time, so the measured span is real.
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
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes on
    // every run, so a failure can be repeated.
    unsigned state = 12345;
    for(int round = 0; round < 20; ++round) {
        bytes.clear();
        for(int i = 0; i < 600; ++i) {
            state = state * 1103515245u + 12345u;
            // Gives 1 to 255 and never 0, since a zero byte would end the text early. The first
            // step leaves 54236 after the shift; 54236 % 255 is 176, so the first byte is 177.
            bytes += static_cast<char>(1 + (state >> 16) % 255);
        }
        update(bytes);
    }
    EXPECT_EQ(m_adapter.wuTemplatePowerSpectrum()->size(), 40u);
}

// The simulator's status document carries every element; its fault modes are rejected cleanly.
TEST(RadioAdapterSimulatorTest, SimulatorDocumentAndFaults) {
    // The simulator fills this slot in place of the fixture's writeInitData() and writeSegment(),
    // and has to finish before the client is initialized and the adapter refreshed.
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
    // Tolerances are used here because the simulator computes its values, unlike the fixed texts
    // of fullDocument().
    EXPECT_NEAR(adapter.wuSkyPosRightAscension(), 180.0, 0.01);
    EXPECT_NEAR(adapter.wuFractionDone(), 0.5, 0.001);
    EXPECT_GT(adapter.wuDispersionMeasure(), 0.0);
    EXPECT_GT(adapter.wuTemplateOrbitalPeriod(), 0.0);
    // Has to be a copy: a reference would follow the in-place update, and the comparison after the
    // second refresh would set the vector against itself.
    const std::vector<unsigned char> first = *adapter.wuTemplatePowerSpectrum();
    EXPECT_NE(first, std::vector<unsigned char>(40, 0));

    ASSERT_EQ(orvtest::runProcess({ORV_SIMULATOR_PATH, "--once", "--search", "radio", "--start-at", "301"}, slot.path())
                  .exitCode,
              0);
    adapter.refresh();
    EXPECT_NE(*adapter.wuTemplatePowerSpectrum(), first);

    // The segment is overwritten with one faulty status after another while the adapter stays the
    // same, so each fault meets bins filled by earlier updates.
    for(const char* fault : {"truncated", "incompatible", "random", "unterminated"}) {
        ASSERT_EQ(
            orvtest::runProcess({ORV_SIMULATOR_PATH, "--once", "--search", "radio", "--fault", fault}, slot.path())
                .exitCode,
            0);
        testing::internal::CaptureStderr();
        adapter.refresh();
        // The captured text is dropped, as the wording for these faults is not checked. Capturing
        // keeps it out of the test's own output.
        testing::internal::GetCapturedStderr();
        // Whatever the fault, readers must still find 40 bins to index.
        EXPECT_EQ(adapter.wuTemplatePowerSpectrum()->size(), 40u) << fault;
    }
}

} // namespace
