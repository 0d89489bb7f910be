// The engine's key codes are a contract with the event loop: check the groups' arithmetic.
#include "AbstractGraphicsEngine.h"

#include <gtest/gtest.h>

using Engine = AbstractGraphicsEngine;

// A letter's place in the alphabet, counted from zero, is its exponent: C is 2^2 = 4 and Z is 2^25
// = 33554432.
TEST(KeyCodes, LettersArePowersOfTwo) {
    EXPECT_EQ(Engine::KeyA, 1);
    EXPECT_EQ(Engine::KeyC, 4);
    EXPECT_EQ(Engine::KeyY, 16777216);
    EXPECT_EQ(Engine::KeyZ, 33554432);
}

// Function keys add their number to KeyZ: F12 is 33554432 + 12. Enter is 2^26 and Escape 2^27.
TEST(KeyCodes, GroupsFollowTheirNumbers) {
    EXPECT_EQ(Engine::KeyF1, Engine::KeyZ + 1);
    EXPECT_EQ(Engine::KeyF12, 33554444);
    EXPECT_EQ(Engine::KeyEnter, 67108864);
    EXPECT_EQ(Engine::KeySpace, 67108865);
    EXPECT_EQ(Engine::KeyEscape, 134217728);
    const int keypad[] = {Engine::KeyKP1, Engine::KeyKP2, Engine::KeyKP3, Engine::KeyKP4,     Engine::KeyKP5,
                          Engine::KeyKP6, Engine::KeyKP8, Engine::KeyKP0, Engine::KeyKPPeriod};
    // The keypad base is 167772160: digits 1 to 8 add themselves, but 0 adds 10 and the period 11.
    const int expected[] = {167772161, 167772162, 167772163, 167772164, 167772165,
                            167772166, 167772168, 167772170, 167772171};
    for(int i = 0; i < 9; ++i) EXPECT_EQ(keypad[i], expected[i]) << i;
}

// The base 184549376 is 0x0B000000, whose low byte is zero, so masking with 0xFF returns the
// character: 184549420 gives 44, the comma.
TEST(KeyCodes, PunctuationCarriesItsAsciiCode) {
    EXPECT_EQ(Engine::KeyComma, 184549420);
    EXPECT_EQ(Engine::KeyPeriod, 184549422);
    EXPECT_EQ(Engine::KeyForwardSlash, 184549423);
    EXPECT_EQ(Engine::KeySemiColon, 184549435);
    EXPECT_EQ(Engine::KeyComma & 0xFF, ',');
    EXPECT_EQ(Engine::KeySemiColon & 0xFF, ';');
}
