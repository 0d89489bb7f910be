// A BOINC init data text field as it is shown: a field BOINC's reader filled with the escaped
// text (references and all) is decoded and ends with an ellipsis; one that fits stays as it is.
#include "BOINCFieldText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

const std::string kEllipsis = "\xe2\x80\xa6";
// "ب" (U+0628) as BOINC's writer puts it: one reference for each byte of its UTF-8.
const std::string kBeh = "&#216;&#168;";

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool wellFormed(const std::string& text) {
    std::size_t i = 0;
    while(i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        if(length == 0 || i + length > text.size()) return false;
        unsigned long c = length == 1 ? lead : lead & (0x7F >> length);
        for(std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if((next >> 6) != 2) return false;
            c = (c << 6) | (next & 0x3F);
        }
        const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if(c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

TEST(BOINCFieldText, ACutFieldIsDecodedAndEndsWithAnEllipsis) {
    const struct {
        const char* what;
        std::string field, shown;
    } cases[] = {
        {"whole references", "a" + kBeh + kBeh, "a\xd8\xa8\xd8\xa8" + kEllipsis},
        {"a reference cut after its '&#' and digits", "a" + kBeh + "&#2", "a\xd8\xa8" + kEllipsis},
        {"a reference cut after '&#'", "a" + kBeh + "&#", "a\xd8\xa8" + kEllipsis},
        {"a reference cut after '&'", "a" + kBeh + "&", "a\xd8\xa8" + kEllipsis},
        {"a character cut after its first byte", "a" + kBeh + "&#216;", "a\xd8\xa8" + kEllipsis},
        {"a character cut after its first byte and a partial reference", "a&#216;&#1", "a" + kEllipsis},
        {"a three-byte character cut after two", "x&#230;&#152;&#159;&#230;&#152;", "x\xe6\x98\x9f" + kEllipsis},
        {"a four-byte character cut after three", "&#240;&#159;&#152;", kEllipsis},
        {"entities", "Tom &amp; Jerry &lt;3&gt; &quot;x&quot; &apos;y&apos;", "Tom & Jerry <3> \"x\" 'y'" + kEllipsis},
        {"an entity cut", "Tom &am", "Tom " + kEllipsis},
        {"an entity cut after '&l'", "a &l", "a " + kEllipsis},
        {"references above 255 are code points", "&#1489;&#x5D1;&#X5d1;", "\xd7\x91\xd7\x91\xd7\x91" + kEllipsis},
        {"an ampersand that starts no reference", "R&D &x; &#; &#abc; &#12a;", "R&D &x; &#; &#abc; &#12a;" + kEllipsis},
        {"a reference to no character stays", "&#0;&#55296;&#1114112;&#99999999999;",
         "&#0;&#55296;&#1114112;&#99999999999;" + kEllipsis},
        {"plain text", "Volunteer", "Volunteer" + kEllipsis},
        {"nothing", "", kEllipsis},
    };
    for(const auto& c : cases) EXPECT_EQ(BOINCFieldText::cut(c.field), c.shown) << c.what;
}

TEST(BOINCFieldText, OnlyAFieldFilledToItsLastByteCountsAsCut) {
    char field[256];
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"J\xc3\xbcrgen &amp; &#216;", "J\xc3\xbcrgen &amp; &#216;"}, // BOINC's decoded text: left as it is
        {std::string(254, 'W'), std::string(254, 'W')},
        {std::string(255, 'W'), std::string(255, 'W') + kEllipsis},
    };
    for(const auto& c : cases) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, c.text.data(), c.text.size());
        EXPECT_EQ(BOINCFieldText::shown(field, sizeof field), c.shown) << c.text.size() << " bytes";
    }
    // A field without its terminating zero is read no further than its size.
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(BOINCFieldText::shown(field, sizeof field), std::string(256, 'x') + kEllipsis);
    EXPECT_EQ(BOINCFieldText::shown(nullptr, 0), "");
}

// What BOINC's reader leaves of a long name in many scripts: the first 255 bytes of its
// escaped form. Whatever the cut, the shown text is well-formed UTF-8, a start of the name.
TEST(BOINCFieldText, EveryCutOfAnEscapedNameIsAWellFormedStartOfIt) {
    const std::string name = "a\xd8\xa8\xe6\x98\x9f\xf0\x9f\x98\x80 & <\xe1\x83\x90\xe0\xb8\x81>";
    std::string escaped;
    for(char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if(c == '&')
            escaped += "&amp;";
        else if(c == '<')
            escaped += "&lt;";
        else if(c == '>')
            escaped += "&gt;";
        else if(byte > 127)
            escaped += "&#" + std::to_string(byte) + ";";
        else
            escaped += c;
    }
    for(std::size_t length = 0; length <= escaped.size(); ++length) {
        const std::string shown = BOINCFieldText::cut(escaped.substr(0, length));
        ASSERT_GE(shown.size(), kEllipsis.size());
        ASSERT_EQ(shown.substr(shown.size() - kEllipsis.size()), kEllipsis) << length;
        const std::string start = shown.substr(0, shown.size() - kEllipsis.size());
        EXPECT_TRUE(wellFormed(start)) << length;
        EXPECT_EQ(name.compare(0, start.size(), start), 0) << length << ": " << start;
    }
    EXPECT_EQ(BOINCFieldText::cut(escaped), name + kEllipsis);
}

// Random bytes and random pieces of references: never a read past the text, always the
// ellipsis at the end.
TEST(BOINCFieldText, RandomFieldsEndWithTheEllipsis) {
    std::mt19937 random(30);
    const char* pieces[] = {"&", "#", "x", ";", "1", "9", "amp", "lt;", "\xd8", "\xa8", "\xf0", "a", "&#2", "55"};
    for(int round = 0; round < 2000; ++round) {
        std::string field;
        const int count = static_cast<int>(random() % 40);
        for(int k = 0; k < count; ++k) field += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        const std::string shown = BOINCFieldText::cut(field);
        ASSERT_GE(shown.size(), kEllipsis.size()) << field;
        EXPECT_EQ(shown.compare(shown.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis), 0) << field;
    }
}

} // namespace
