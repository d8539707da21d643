#include <gtest/gtest.h>

#include "platform/text1252.h"

namespace platform {
namespace {

// The whole 0x80–0x9F row: where Windows-1252 is not Latin-1.
constexpr char32_t kRow80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

TEST(Text1252, CodePointsOfTheHighControlRow) {
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(CodePoint1252(static_cast<unsigned char>(0x80 + i)), kRow80[i]) << std::hex << 0x80 + i;
    EXPECT_EQ(CodePoint1252('A'), U'A');
    EXPECT_EQ(CodePoint1252(0xA0), 0xA0u);
    EXPECT_EQ(CodePoint1252(0xFF), 0xFFu);
}

TEST(Text1252, Utf8Forms) {
    EXPECT_EQ(ToUtf8("\x80"), "\xE2\x82\xAC");  // €
    EXPECT_EQ(ToUtf8("\x93x\x94"), "\xE2\x80\x9Cx\xE2\x80\x9D");
    EXPECT_EQ(ToUtf8("\xF1"), "\xC3\xB1");  // ñ
    EXPECT_EQ(ToUtf8("\x81"), "\xC2\x81");  // undefined byte keeps its number
    EXPECT_EQ(ToUtf8("\xFF"), "\xC3\xBF");  // ÿ, the picture placeholder
    EXPECT_EQ(FromUtf8("\xE2\x82\xAC"), "\x80");
    EXPECT_EQ(FromUtf8("\xC5\xA0"), "\x8A");       // Š
    EXPECT_EQ(FromUtf8("\xE4\xB8\xAD"), "?");      // 中 has no 1252 form
    EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), "?");  // neither has an emoji
    EXPECT_EQ(FromUtf8("\xC2\x80"), "?");          // U+0080: 0x80 is the euro sign
    // Bytes that are not UTF-8 are Windows-1252 already.
    EXPECT_EQ(FromUtf8("a\xE9z"), "a\xE9z");
    EXPECT_EQ(FromUtf8("\xC3"), "\xC3");                  // cut sequence
    EXPECT_EQ(FromUtf8("\xC0\xAF"), "\xC0\xAF");          // overlong "/"
    EXPECT_EQ(FromUtf8("\xED\xA0\x80"), "\xED\xA0\x80");  // surrogate
}

TEST(Text1252, ValidUtf8ReplacesEveryStrayByte) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string valid;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // kept
        {"\xE9t\xE9.htm", fffd + "t" + fffd + ".htm"},    // a Latin-1 file name
        {"a\xC3", "a" + fffd},                            // cut at the end
        {"\xE2\x82z", fffd + fffd + "z"},                 // cut inside: one per byte
        {"\xC0\xAF", fffd + fffd},                        // overlong "/"
        {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\x80\xBF", fffd + fffd},                        // lone continuation bytes
    };
    for (const auto& c : cases) EXPECT_EQ(ValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Text1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

TEST(Text1252, AnsiCase) {
    const std::pair<unsigned char, unsigned char> pairs[] = {
        {'a', 'A'},           {'z', 'Z'},           {0xE1, 0xC1} /* á */, {0xF1, 0xD1} /* ñ */, {0x9A, 0x8A} /* š */,
        {0x9C, 0x8C} /* œ */, {0x9E, 0x8E} /* ž */, {0xFF, 0x9F} /* ÿ */, {0xE0, 0xC0},         {0xFE, 0xDE},
    };
    for (auto [lower, upper] : pairs) {
        EXPECT_EQ(AnsiUpper(lower), upper) << int(lower);
        EXPECT_EQ(AnsiLower(upper), lower) << int(upper);
    }
    // Without a one-character partner: µ, ß, ÷, ×, ƒ and the digits stay.
    const unsigned char alone[] = {0xB5, 0xDF, 0xF7, 0xD7, 0x83, '5', ' '};
    for (unsigned char c : alone) {
        EXPECT_EQ(AnsiUpper(c), c) << int(c);
        EXPECT_EQ(AnsiLower(c), c) << int(c);
    }
    // Texts are UTF-8: each character with a Windows-1252 form changes as that byte does, every
    // other character (Greek, a byte that is not UTF-8) stays.
    EXPECT_EQ(AnsiUpperCase("a\xC3\xB1o \xC3\x9F \xC3\xBF \xC5\xA1"), "A\xC3\x91O \xC3\x9F \xC5\xB8 \xC5\xA0");
    EXPECT_EQ(AnsiLowerCase("A\xC3\x91O \xC5\xB8"), "a\xC3\xB1o \xC3\xBF");
    EXPECT_EQ(AnsiUpperCase("\xCE\xB1\xCE\xB2 \xF1x"), "\xCE\xB1\xCE\xB2 \xF1X");
    EXPECT_EQ(AsciiUpperCase("a\xC3\xB1o"), "A\xC3\xB1O");
    EXPECT_EQ(AsciiLowerCase("A\xC3\x91O"), "a\xC3\x91o");
}

}  // namespace
}  // namespace platform
