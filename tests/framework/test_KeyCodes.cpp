// The engine's key codes are a contract with the event loop: check the groups' arithmetic.
#include "AbstractGraphicsEngine.h"

#include <gtest/gtest.h>

using Engine = AbstractGraphicsEngine;

// Letter n of the alphabet, counted from 0, has only bit n set: C is 1 << 2 = 4 and Z is 1 << 25 =
// 33554432.
TEST(KeyCodes, LettersArePowersOfTwo) {
    EXPECT_EQ(Engine::KeyA, 1);
    EXPECT_EQ(Engine::KeyC, 4);
    EXPECT_EQ(Engine::KeyY, 16777216);
    EXPECT_EQ(Engine::KeyZ, 33554432);
}

// Each later group starts at a multiple of 1 << 24 and adds a small number: F12 is (2 << 24) + 12,
// Enter 4 << 24, Escape 8 << 24. F1 has the same bits as Z and A together, so a code names its key
// only as a whole value, not as a mask.
TEST(KeyCodes, GroupsFollowTheirNumbers) {
    EXPECT_EQ(Engine::KeyF1, Engine::KeyZ + 1);
    EXPECT_EQ(Engine::KeyF12, 33554444);
    EXPECT_EQ(Engine::KeyEnter, 67108864);
    EXPECT_EQ(Engine::KeySpace, 67108865);
    EXPECT_EQ(Engine::KeyEscape, 134217728);
    const int keypad[] = {Engine::KeyKP1, Engine::KeyKP2, Engine::KeyKP3, Engine::KeyKP4,     Engine::KeyKP5,
                          Engine::KeyKP6, Engine::KeyKP8, Engine::KeyKP0, Engine::KeyKPPeriod};
    // The base is 10 << 24 = 167772160; the offsets skip 7 and 9, and 0 and the period take 10 and
    // 11.
    const int expected[] = {167772161, 167772162, 167772163, 167772164, 167772165,
                            167772166, 167772168, 167772170, 167772171};
    for(int i = 0; i < 9; ++i) EXPECT_EQ(keypad[i], expected[i]) << i;
    // The view's keys: the cursor keys, Page Up and Down, Home; then the digits by their code.
    const int view[] = {Engine::KeyLeft,   Engine::KeyRight,    Engine::KeyUp,  Engine::KeyDown,
                        Engine::KeyPageUp, Engine::KeyPageDown, Engine::KeyHome};
    for(int i = 0; i < 7; ++i) EXPECT_EQ(view[i], (12 << 24) + 1 + i) << i;
    EXPECT_EQ(Engine::Key0, (13 << 24) + '0');
}

// The base is 11 << 24, whose low byte is zero, so masking with 0xFF gives the character back:
// 184549420 - 184549376 = 44, the comma.
TEST(KeyCodes, PunctuationCarriesItsAsciiCode) {
    EXPECT_EQ(Engine::KeyComma, 184549420);
    EXPECT_EQ(Engine::KeyPeriod, 184549422);
    EXPECT_EQ(Engine::KeyForwardSlash, 184549423);
    EXPECT_EQ(Engine::KeySemiColon, 184549435);
    EXPECT_EQ(Engine::KeyPlus, 184549419);
    EXPECT_EQ(Engine::KeyMinus, 184549421);
    EXPECT_EQ(Engine::KeyComma & 0xFF, ',');
    EXPECT_EQ(Engine::KeySemiColon & 0xFF, ';');
}
