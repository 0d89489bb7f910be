// Including this gives the test program one X server of its own (a PrivateDisplay) from before
// its first test to after its last: input sent by one test program can never reach another one
// running in parallel, and no test depends on the display it was started with.
#pragma once

#include "PrivateDisplay.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvtest {

class PrivateDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_display = std::make_unique<PrivateDisplay>(); }
    void TearDown() override { m_display.reset(); }

private:
    std::unique_ptr<PrivateDisplay> m_display;
};

inline ::testing::Environment* const privateDisplayEnvironment =
    ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

} // namespace orvtest
