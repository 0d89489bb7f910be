// The ordered attribute description list; no GL involved.
#include "AttributeInputAdapter.h"
#include "ErrorHandler.h"
#include "TestSupport.h"

#include <memory>

namespace {

// Each test gets its own scratch directory, and log() reads the log file from there, so one test's
// warnings do not show up in another's expectations.
class AttributeInputAdapterTest : public ::testing::Test {
protected:
    void SetUp() override { m_cwd = std::make_unique<orvtest::WorkingDirectory>(m_dir.path()); }
    void TearDown() override { m_cwd.reset(); }
    // A log file that does not exist reads as an empty string, so "nothing was logged" can be
    // tested with a plain comparison to "".
    std::string log() const {
        const std::string path = m_dir.file(ErrorHandler::LOG_FILE_NAME);
        return orvtest::fileExists(path) ? orvtest::readFile(path) : std::string();
    }

    // Members are destroyed in reverse order, so m_cwd has to stay declared after m_dir: the
    // directory must outlive the object that uses its path.
    orvtest::ScratchDir m_dir;
    std::unique_ptr<orvtest::WorkingDirectory> m_cwd;
};

const char* const kOutOfRange =
    "WARN : AttributeInputAdapter::getAttributeSpecAt() : out of range index to attribute store.\n";

bool same(const AttributeInputAdapter::attribute_spec& a, const AttributeInputAdapter::attribute_spec& b) {
    return a.attrib_index == b.attrib_index && a.name == b.name && a.multiplicity == b.multiplicity &&
           a.type == b.type && a.normalised == b.normalised;
}

} // namespace

TEST_F(AttributeInputAdapterTest, AnEmptyAdapterWarnsAndLeavesTheOutputAlone) {
    AttributeInputAdapter adapter;
    EXPECT_EQ(adapter.size(), 0u);
    // The fields start with recognisable values, so a failed lookup that wrote to the output would
    // show.
    AttributeInputAdapter::attribute_spec out{9, "untouched", 2, GL_SHORT, GL_TRUE};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(adapter.getAttributeSpecAt(0, out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kOutOfRange);
    EXPECT_EQ(log(), kOutOfRange);
    EXPECT_TRUE(same(out, {9, "untouched", 2, GL_SHORT, GL_TRUE}));
}

TEST_F(AttributeInputAdapterTest, KeepsCopiesInTheOrderAddedDuplicatesIncluded) {
    AttributeInputAdapter adapter;
    AttributeInputAdapter::attribute_spec position{0, "position", 3, GL_FLOAT, GL_FALSE};
    adapter.addSpecification(position);
    // This entry reuses index 0, which shows that equal indices are neither merged nor rejected.
    adapter.addSpecification({0, "again", 4, GL_UNSIGNED_BYTE, GL_TRUE});
    adapter.addSpecification({7, "colour", 1, GL_SHORT, GL_FALSE});
    position.name = "changed after adding";
    ASSERT_EQ(adapter.size(), 3u);

    AttributeInputAdapter::attribute_spec out{};
    ASSERT_TRUE(adapter.getAttributeSpecAt(0, out));
    EXPECT_TRUE(same(out, {0, "position", 3, GL_FLOAT, GL_FALSE}));
    ASSERT_TRUE(adapter.getAttributeSpecAt(1, out));
    EXPECT_TRUE(same(out, {0, "again", 4, GL_UNSIGNED_BYTE, GL_TRUE}));
    ASSERT_TRUE(adapter.getAttributeSpecAt(2, out));
    EXPECT_TRUE(same(out, {7, "colour", 1, GL_SHORT, GL_FALSE}));
    out.name = "changed after reading";
    ASSERT_TRUE(adapter.getAttributeSpecAt(2, out));
    EXPECT_EQ(out.name, "colour");
    EXPECT_EQ(log(), "");

    // With three entries, 3 is the first index past the end. The largest 32-bit value would slip
    // through a bounds test that added one to the index and wrapped to 0.
    EXPECT_FALSE(adapter.getAttributeSpecAt(3, out));
    EXPECT_FALSE(adapter.getAttributeSpecAt(0xFFFFFFFFu, out));
    EXPECT_EQ(log(), std::string(kOutOfRange) + kOutOfRange);
    EXPECT_EQ(out.name, "colour");
}
