// The radio pulsar search scene without a GL context: its search-information lines, the search
// position handed to the base scene and the power spectrum it follows, fed through real init
// data and real "OrvantaRadio" segments in a scratch BOINC slot or by the simulator.
#include "BoincSlot.h"
#include "CaeloraRadio.h"
#include "StatusText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using orvtest::BoincInitData;
using orvtest::BoincSlot;

namespace {

// Adds nothing to its base, so each accessor the tests call on a probe (panel, marker, status,
// decoder, chartBins) is already public in CaeloraRadio or above it.
class RadioProbe : public CaeloraRadio {
public:
};

// Values are held as text, not numbers, so a test controls the exact spelling that reaches the
// decoder, such as "1e6" or "-0.0001". The defaults make a complete document of zeros.
struct Status {
    std::string rac = "0", dec = "0", dispersion = "0", radius = "0", period = "0", phase = "0";
    // Two hex digits per bin, so 80 digits stand for 40 bins of value 0.
    std::string spectrum = std::string(80, '0');
    std::string fraction = "0", cpu = "0";
};

// The status document as the science application writes it, one element per line.
std::string document(const Status& s) {
    namespace r = orvstatus::radio;
    // The schema supplies the document's root; the fields left at their defaults are still
    // written, so the document is complete whichever values a test sets.
    return orvstatus::StatusText(r::SCHEMA)
        .text(r::SKYPOS_RAC, s.rac)
        .text(r::SKYPOS_DEC, s.dec)
        .text(r::DISPERSION, s.dispersion)
        .text(r::ORB_RADIUS, s.radius)
        .text(r::ORB_PERIOD, s.period)
        .text(r::ORB_PHASE, s.phase)
        .text(r::POWER_SPECTRUM, s.spectrum)
        .text(r::FRACTION_DONE, s.fraction)
        .text(r::CPU_TIME, s.cpu)
        .str();
}

// Each test gets its own slot and scene. m_slot is declared before m_scene, so the slot exists
// when the scene is constructed and is destroyed only after it.
class CaeloraRadioStateTest : public ::testing::Test {
protected:
    // Init data with no earlier CPU time is in place before the test body runs, so a test that
    // publishes no segment can still refresh.
    void SetUp() override { writeInitData(0); }

    // Sets the CPU time spent before this run. The scene adds it to the status's own CPU time for
    // the last line, so 50 here and 10 in the status show as 00:01:00.
    void writeInitData(double cpuTimeSpent) {
        BoincInitData data;
        data.wuCpuTime = cpuTimeSpent;
        m_slot.writeInitData(data);
    }
    // Publishes a status and refreshes the scene once, in that order, so the refresh sees the new
    // segment. Standard error is captured around the refresh to keep its messages out of the test
    // log, and is returned for a caller that wants it.
    std::string update(const Status& status) {
        m_slot.writeSegment(OrvantaRadioAdapter::SharedMemoryIdentifier, document(status));
        testing::internal::CaptureStderr();
        m_scene.refreshBOINCInformation();
        return testing::internal::GetCapturedStderr();
    }

    BoincSlot m_slot;
    RadioProbe m_scene;
};

// One status with its earlier CPU time, and the eight panel lines expected from them, in panel
// order from 0 to 7.
struct FormatCase {
    Status status;
    double cpuTimeSpent;
    const char* ascension;
    const char* declination;
    const char* dispersion;
    const char* radius;
    const char* period;
    const char* phase;
    const char* completed;
    const char* cpuTime;
};

// The spectrum is not a parameter and keeps its default of 40 zero bins.
Status make(const char* rac, const char* dec, const char* dispersion, const char* radius, const char* period,
            const char* phase, const char* fraction, const char* cpu) {
    Status s;
    s.rac = rac, s.dec = dec, s.dispersion = dispersion, s.radius = radius, s.period = period, s.phase = phase;
    s.fraction = fraction, s.cpu = cpu;
    return s;
}

// The rows pin the rounding. In the first, 1 rad is 57.2958 degrees, or 3.81972 h: 3h 49m 10.99s,
// shown as 11s. In the third, -0.0001 rad is -20.6 arc seconds, so the minus sign must survive
// although the degrees are 0. CPU time is cut, not rounded (59.999 s gives 00:00:59), and hours
// run past two digits: 359000 + 1000 s is 100:00:00.
const FormatCase FORMAT_CASES[] = {
    {make("1", "-0.5", "48.7", "1.23456", "512.6", "3.14159", "1", "725.9"), 3000, "Right ascension 3h 49m 11s",
     "Declination \u221228\u00b0 38\u2032 52\u2033", "DM: 48.70 pc/cm3", "Orb. Radius: 1.235 ls", "Orb. Period: 513 s",
     "Orb. Phase: 3.14 rad", "WU Completed: 100.00 %", "WU CPU Time: 01:02:05"},
    {make("3.14159265", "0.1", "0.004", "0", "0.4", "-1.5", "0.123456", "1000"), 359000, "Right ascension 12h 00m 00s",
     "Declination +5\u00b0 43\u2032 46\u2033", "DM: 0.00 pc/cm3", "Orb. Radius: 0.000 ls", "Orb. Period: 0 s",
     "Orb. Phase: -1.50 rad", "WU Completed: 12.35 %", "WU CPU Time: 100:00:00"},
    {make("0.001", "-0.0001", "1200.126", "0.0005", "1e6", "6.2831853", "0.0005", "59.999"), 0,
     "Right ascension 0h 00m 14s", "Declination \u22120\u00b0 00\u2032 21\u2033", "DM: 1200.13 pc/cm3",
     "Orb. Radius: 0.001 ls", "Orb. Period: 1000000 s", "Orb. Phase: 6.28 rad", "WU Completed: 0.05 %",
     "WU CPU Time: 00:00:59"},
    {make("0", "0", "0", "0", "0", "0", "0", "0"), 0, "Right ascension 0h 00m 00s",
     "Declination +0\u00b0 00\u2032 00\u2033", "DM: 0.00 pc/cm3", "Orb. Radius: 0.000 ls", "Orb. Period: 0 s",
     "Orb. Phase: 0.00 rad", "WU Completed: 0.00 %", "WU CPU Time: 00:00:00"},
};

} // namespace

// The same scene runs through all rows, so each row also checks that the lines replace those of
// the row before.
TEST_F(CaeloraRadioStateTest, FormatsEachLineExactly) {
    for(const FormatCase& c : FORMAT_CASES) {
        SCOPED_TRACE(c.ascension);
        // Must precede the update, since the refresh there combines this time with the status's.
        writeInitData(c.cpuTimeSpent);
        update(c.status);
        EXPECT_EQ(m_scene.panel().text(0), c.ascension);
        EXPECT_EQ(m_scene.panel().text(1), c.declination);
        EXPECT_EQ(m_scene.panel().text(2), c.dispersion);
        EXPECT_EQ(m_scene.panel().text(3), c.radius);
        EXPECT_EQ(m_scene.panel().text(4), c.period);
        EXPECT_EQ(m_scene.panel().text(5), c.phase);
        EXPECT_EQ(m_scene.panel().text(6), c.completed);
        EXPECT_EQ(m_scene.panel().text(7), c.cpuTime);
    }
}

// Checks the state before any refresh: no lists, fonts or spectrum, and empty lines.
TEST_F(CaeloraRadioStateTest, ConstructionSetsTheTableValues) {
    RadioProbe scene;
    EXPECT_EQ(scene.chartLists(), 0u);
    EXPECT_EQ(scene.chartBins(), nullptr);
    // NaN compares unequal to every number, so a first dispersion measure of 0 still counts as a
    // change.
    EXPECT_TRUE(std::isnan(scene.panel().written(2))) << "no value written yet";
    EXPECT_EQ(scene.panel().text(2), "");
    EXPECT_EQ(scene.panel().text(3), "");
    EXPECT_EQ(scene.panel().text(7), "");
    // This start value differs from 0, so a first right ascension of 0 is a change as well.
    EXPECT_EQ(scene.status().rightAscension(), -1.0);
    EXPECT_EQ(scene.logoFont(1).get(), nullptr);
    EXPECT_EQ(scene.logoFont(2).get(), nullptr);
    EXPECT_EQ(scene.extraObservatory(), 0u);
}

TEST_F(CaeloraRadioStateTest, FirstUpdateBuildsThePositionAndDispersionLinesEvenFromZeros) {
    // Cleared first, so that the flag found set below can only come from the refresh.
    m_scene.marker().setMoveDue(false);
    testing::internal::CaptureStderr();
    m_scene.refreshBOINCInformation(); // no segment yet: the decoder holds its zeros
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_scene.panel().text(0), "Right ascension 0h 00m 00s");
    EXPECT_EQ(m_scene.panel().text(1), "Declination +0\u00b0 00\u2032 00\u2033");
    EXPECT_EQ(m_scene.panel().text(2), "DM: 0.00 pc/cm3");
    EXPECT_EQ(m_scene.panel().written(2), 0.0);
    EXPECT_TRUE(m_scene.marker().moveDue());
    EXPECT_EQ(m_scene.panel().text(4), "Orb. Period: 0 s");
    EXPECT_EQ(m_scene.panel().text(7), "WU CPU Time: 00:00:00");
}

TEST_F(CaeloraRadioStateTest, UnchangedValuesKeepTheirLinesWhileTheOrbitalLinesAreRebuiltEveryUpdate) {
    Status status = make("1", "-0.5", "48.7", "1", "100", "0.5", "0.25", "10");
    update(status);
    // Compared exactly, which fixes the conversion factor: 180 / 3.14159265 gives
    // 57.29577957855229, while pi to full double precision would give 57.29577951308232 and fail.
    EXPECT_EQ(m_scene.status().rightAscension(), 57.29577957855229);
    EXPECT_EQ(m_scene.status().declination(), -28.647889789276146);
    // Texts the scene would not write itself: one that survives an update shows its line was left
    // alone, one that disappears shows it was rebuilt.
    m_scene.panel().setText(0, "kept ascension");
    m_scene.panel().setText(1, "kept declination");
    m_scene.panel().setText(2, "kept dispersion");
    m_scene.panel().setText(3, "stale radius");
    m_scene.panel().setText(4, "stale period");
    m_scene.panel().setText(5, "stale phase");
    m_scene.panel().setText(6, "stale progress");
    m_scene.marker().setMoveDue(false);

    // The same status again: the orbital, progress and time lines come back from the values.
    update(status);
    EXPECT_EQ(m_scene.panel().text(0), "kept ascension");
    EXPECT_EQ(m_scene.panel().text(1), "kept declination");
    EXPECT_EQ(m_scene.panel().text(2), "kept dispersion");
    EXPECT_FALSE(m_scene.marker().moveDue());
    EXPECT_EQ(m_scene.panel().text(3), "Orb. Radius: 1.000 ls");
    EXPECT_EQ(m_scene.panel().text(4), "Orb. Period: 100 s");
    EXPECT_EQ(m_scene.panel().text(5), "Orb. Phase: 0.50 rad");
    EXPECT_EQ(m_scene.panel().text(6), "WU Completed: 25.00 %");

    // A new dispersion measure alone rebuilds its line and leaves the marker alone.
    status.dispersion = "12.5";
    update(status);
    EXPECT_EQ(m_scene.panel().text(2), "DM: 12.50 pc/cm3");
    EXPECT_EQ(m_scene.panel().written(2), 12.5);
    EXPECT_EQ(m_scene.panel().text(0), "kept ascension");
    EXPECT_FALSE(m_scene.marker().moveDue());

    // A new right ascension rebuilds its line and makes the marker due.
    status.rac = "2";
    // 2 rad is 7.63944 h, hence 7h 38m 22s. The declination line stays, so each coordinate is
    // compared on its own.
    update(status);
    EXPECT_EQ(m_scene.panel().text(0), "Right ascension 7h 38m 22s");
    EXPECT_EQ(m_scene.panel().text(1), "kept declination");
    EXPECT_TRUE(m_scene.marker().moveDue());
}

TEST_F(CaeloraRadioStateTest, FollowsTheDecodersPowerSpectrum) {
    Status status;
    // The default digits must go first, or the 80 appended below would make 160.
    status.spectrum.clear();
    for(int bin = 0; bin < 40; ++bin) {
        const char digits[] = "0123456789abcdef";
        // A step of 6 gives each bin a different value that still fits a byte: bin 5 is 30,
        // written "1e", and bin 39 is 234, written "ea".
        const int value = bin * 6;
        status.spectrum += digits[value / 16];
        status.spectrum += digits[value % 16];
    }
    update(status);
    // An assertion that stops the test, because the lines below dereference the pointer.
    ASSERT_EQ(m_scene.chartBins(), m_scene.decoder().wuTemplatePowerSpectrum());
    ASSERT_EQ(m_scene.chartBins()->size(), 40u);
    for(int bin = 0; bin < 40; ++bin) EXPECT_EQ((*m_scene.chartBins())[bin], bin * 6) << "bin " << bin;

    // The bins are read in place: the next status shows through the same pointer.
    const std::vector<unsigned char>* bins = m_scene.chartBins();
    status.spectrum = std::string(80, 'f');
    update(status);
    // The decoder has to refill the same vector; replacing it would leave the scene's pointer to
    // the old one.
    EXPECT_EQ(m_scene.chartBins(), bins);
    EXPECT_EQ((*bins)[0], 255);
    EXPECT_EQ((*bins)[39], 255);
}

TEST_F(CaeloraRadioStateTest, AMalformedStatusKeepsTheLinesThatFollowChangesOnly) {
    writeInitData(50);
    update(make("1", "-0.5", "48.7", "1.5", "60", "1", "0.5", "10"));
    m_scene.marker().setMoveDue(false);

    // A document cut off after its sky position: nothing new, the lines stay as they were.
    const std::string whole = document(make("1", "-0.5", "48.7", "1.5", "60", "1", "0.5", "10"));
    // Seven characters past the tag's start leaves the text ending in "<disper", inside an opening
    // tag. The search string must match the dispersion element's name for the cut to fall there.
    m_slot.writeSegment(OrvantaRadioAdapter::SharedMemoryIdentifier, whole.substr(0, whole.find("<dispersion>") + 7));
    testing::internal::CaptureStderr();
    m_scene.refreshBOINCInformation();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_scene.panel().text(0), "Right ascension 3h 49m 11s");
    EXPECT_EQ(m_scene.panel().text(2), "DM: 48.70 pc/cm3");
    // The radius, progress and time lines do not wait for a change, so a decoder that fell back to
    // zeros on a failed parse would show up in them.
    EXPECT_EQ(m_scene.panel().text(3), "Orb. Radius: 1.500 ls");
    EXPECT_EQ(m_scene.panel().text(6), "WU Completed: 50.00 %");
    EXPECT_EQ(m_scene.panel().text(7), "WU CPU Time: 00:01:00");
    EXPECT_FALSE(m_scene.marker().moveDue());
}

#ifdef ORV_SIMULATOR_PATH
// Uses no fixture, because the simulator fills the slot itself. The values and the 3000 s are
// those of the first format case, so the same lines are expected.
TEST(CaeloraRadioSimulatorTest, FollowsTheStatusTheSimulatorPublishes) {
    orvtest::ScratchDir slot;
    Status status = make("1", "-0.5", "48.7", "1.23456", "512.6", "3.14159", "1", "725.9");
    orvtest::writeFile(slot.file("status.xml"), document(status));
    const orvtest::ProcessResult run =
        orvtest::runProcess({ORV_SIMULATOR_PATH, "--slot-dir", slot.path(), "--search", "radio", "--once", "--quiet",
                             "--wu-cpu-time", "3000", "--status-file", slot.file("status.xml")},
                            slot.path());
    // Without a successful run there is no status to follow, so the test stops here and prints the
    // simulator's error output.
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Declared after the scratch directory and before the scene, so it is in force while the scene
    // lives and ends before the directory goes. The simulator has exited by now: its segment has
    // to outlast it.
    orvtest::WorkingDirectory cwd(slot.path());
    RadioProbe scene;
    testing::internal::CaptureStderr();
    scene.refreshBOINCInformation();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(scene.panel().text(0), "Right ascension 3h 49m 11s");
    EXPECT_EQ(scene.panel().text(2), "DM: 48.70 pc/cm3");
    EXPECT_EQ(scene.panel().text(3), "Orb. Radius: 1.235 ls");
    EXPECT_EQ(scene.panel().text(4), "Orb. Period: 513 s");
    EXPECT_EQ(scene.panel().text(5), "Orb. Phase: 3.14 rad");
    EXPECT_EQ(scene.panel().text(6), "WU Completed: 100.00 %");
    EXPECT_EQ(scene.panel().text(7), "WU CPU Time: 01:02:05");
}
#endif
