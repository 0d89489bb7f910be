// The search status as the scene knows it, without a GL context: waiting, current, stale after
// STATUS_STALE_SECONDS without a new text, the state line each shows, and the sky position.
#include "SearchStatus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kSource = "StatusTest";

} // namespace

TEST(SearchStatus, WaitsThenFollowsNewTextsAndGoesStaleWithTheTimeSinceTheLast) {
    SearchStatus status;
    EXPECT_EQ(status.state(), SearchStatus::STATUS_WAITING);
    EXPECT_EQ(status.line(), SearchStatus::WAITING_LINE);
    // No status that decodes: still waiting, however long.
    EXPECT_FALSE(status.note("", 100.0, kSource, false, true));
    EXPECT_FALSE(status.note("", 1000.0, kSource, false, true));
    EXPECT_EQ(status.state(), SearchStatus::STATUS_WAITING);

    EXPECT_TRUE(status.note("a", 1000.0, kSource, true, true));
    EXPECT_EQ(status.state(), SearchStatus::STATUS_CURRENT);
    EXPECT_EQ(status.line(), "");
    // The same text is no news: stale once more than the limit has passed since the last new one.
    EXPECT_FALSE(status.note("a", 1010.0, kSource, true, true));
    EXPECT_EQ(status.state(), SearchStatus::STATUS_CURRENT);
    const struct {
        double at;
        const char* line;
    } stale[] = {{1010.5, "No status for 10 s"},
                 {1119.0, "No status for 119 s"},
                 {1120.0, "No status for 2 min"},
                 {1000.0 + 7199, "No status for 119 min"},
                 {1000.0 + 7200, "No status for 2 h"}};
    for(const auto& s : stale) {
        status.note("a", s.at, kSource, true, true);
        EXPECT_EQ(status.state(), SearchStatus::STATUS_STALE) << s.at;
        EXPECT_EQ(status.line(), s.line) << s.at;
    }
    // A new text makes it current again at once.
    EXPECT_TRUE(status.note("b", 9000.0, kSource, true, true));
    EXPECT_EQ(status.line(), "");
}

TEST(SearchStatus, AnImplausibleTextIsNotTakenAndTheLastGoodOneAges) {
    SearchStatus status;
    testing::internal::CaptureStdout();
    status.note("good", 0.0, kSource, true, true);
    EXPECT_FALSE(status.note("bad", 5.0, kSource, true, false));
    EXPECT_EQ(status.state(), SearchStatus::STATUS_CURRENT);
    EXPECT_TRUE(status.note("bad", 11.0, kSource, true, false)) << "the good text is 11 s old";
    EXPECT_EQ(status.state(), SearchStatus::STATUS_STALE);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "StatusTest::refreshBOINCInformation() : implausible search status ignored";
    const std::size_t first = out.find(line);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "said once for the same text: " << out;
}

TEST(SearchStatus, APositionIsNewWhenEitherCoordinateChanged) {
    SearchStatus status;
    EXPECT_EQ(status.rightAscension(), -1.0);
    EXPECT_EQ(status.declination(), -1.0);
    EXPECT_TRUE(status.updatePosition(0.0, 0.0)) << "the first position";
    EXPECT_FALSE(status.updatePosition(0.0, 0.0));
    EXPECT_TRUE(status.updatePosition(0.0, 1.0));
    EXPECT_TRUE(status.updatePosition(2.0, 1.0));
    EXPECT_EQ(status.rightAscension(), 2.0);
    EXPECT_EQ(status.declination(), 1.0);
}
