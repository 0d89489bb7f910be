// The slow roll stays a rotation over days of frames, and the CPU-time line takes any value.
#include "Caelora.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Largest deviation of the upper 3 x 3 from an orthonormal matrix: |M^T M - I|.
float orthonormalityError(const glm::mat4& m) {
    float worst = 0.0f;
    for(int i = 0; i < 3; ++i)
        for(int j = 0; j < 3; ++j) {
            const float dot = glm::dot(glm::vec3(m[i]), glm::vec3(m[j]));
            worst = std::max(worst, std::fabs(dot - (i == j ? 1.0f : 0.0f)));
        }
    return worst;
}

} // namespace

// Ten million steps of the roll's size (nearly six days at 20 frames a second), the axis
// changing every 300 steps as the scene changes it.
TEST(Roll, TenMillionStepsStayOrthonormal) {
    glm::mat4 rotation(1.0f);
    glm::mat4 plain(1.0f);
    glm::vec3 axis(0.3f, -0.8f, 0.5f);
    for(long step = 0; step < 10000000; ++step) {
        if(step % 300 == 0) axis = glm::vec3(std::sin(0.37f * step), std::cos(0.11f * step), 0.5f);
        rotation = Caelora::rollStep(rotation, 0.0025f, axis);
        if(step < 1000000) plain = glm::rotate(plain, 0.0025f, axis);
    }
    EXPECT_LT(orthonormalityError(rotation), 1e-5f);
    EXPECT_NEAR(glm::determinant(glm::mat3(rotation)), 1.0f, 1e-5f);
    // The bare product had drifted already after the first million (the fault being mended).
    EXPECT_GT(orthonormalityError(plain), 1e-4f);
}

TEST(Roll, OneStepIsTheRotationItself) {
    const glm::vec3 axis(1.0f, 2.0f, -0.5f);
    const glm::mat4 start = glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 expected = glm::rotate(start, 0.0025f, axis);
    const glm::mat4 got = Caelora::rollStep(start, 0.0025f, axis);
    for(int c = 0; c < 4; ++c)
        for(int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], expected[c][r], 1e-6f) << c << "," << r;
}

TEST(CpuTimeLine, AnyValueIsFormattedWithoutUndefinedBehaviour) {
    struct Case {
        double seconds;
        const char* line;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {3725.0, "T: 01:02:05"},
        {59.9, "T: 00:00:59"},
        {360000.0, "T: 100:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "T: 00:00:00"},
        {inf, "T: 00:00:00"},
        {-inf, "T: 00:00:00"},
        {-5.0, "T: 00:00:00"},
        {1e300, "T: 2147483647:"},
        {std::numeric_limits<double>::max(), "T: 2147483647:"},
    };
    for(const Case& c : cases) {
        const std::string line = Caelora::cpuTimeLine("T: ", c.seconds);
        EXPECT_EQ(line.compare(0, std::string(c.line).size(), c.line), 0) << c.seconds << " gave " << line;
    }
}
