/*
 * Checks how colours are written as text, read back from text and turned into plain RGB values.
 * Tables drive the work: one holds pairs that must convert in both directions, another holds
 * spellings that are only read, and a list of bad texts must raise EConvertError. System colours
 * are values with the top bit set, and they keep their identity in text until ColorToRGB replaces
 * them with fixed values.
 */
#include <gtest/gtest.h>

#include "platform/color.h"
#include "platform/errors.h"

namespace platform {
namespace {

struct NameCase {
    TColor color;
    const char* text;
};

// System colours without an identifier show their index in the low digits: 21 is hexadecimal 15,
// so the text is $80000015.
constexpr NameCase kNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    // No identifier: a dollar and eight lower-case hexadecimal digits.
    {0x00123456, "$00123456"},
    {0x00ABCDEF, "$00abcdef"},
    {SystemColor(21), "$80000015"},
    {-1, "$ffffffff"},
};

TEST(Color, TextFormsGoBothWays) {
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorToString(c.color), c.text);
        EXPECT_EQ(StringToColor(c.text), c.color);
    }
}

struct ParseCase {
    const char* text;
    TColor color;
};

// These spellings are not what ColorToString writes, so they are tested for reading only. The
// value -2147483643 is 0x80000005 taken as a signed 32-bit number, the same bits as the
// hexadecimal row.
constexpr ParseCase kParsed[] = {
    {"clred", clRed},  // identifiers ignore letter case
    {"CLBTNFACE", clBtnFace},
    {"255", 255},
    {"-2147483643", clWindow},  // system colours are negative numbers
    {"$FF", 255},
    {"$80000005", clWindow},  // hexadecimal fills all 32 bits
    {"0x0000FF00", clLime},
    {"  16", 16},  // leading blanks are allowed
    {"+7", 7},
};

TEST(Color, StringToColorReadsIdentifiersAndNumbers) {
    for (const auto& c : kParsed) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToColor(c.text), c.color);
    }
}

TEST(Color, StringToColorRefusesOtherText) {
    // Two texts are just out of range: $1FFFFFFFF needs 33 bits, and 2147483648 is one more than
    // the largest signed 32-bit number. A trailing blank is refused although leading ones are
    // allowed.
    for (const char* bad : {"", "clNothing", "12abc", "$", "$1FFFFFFFF", "2147483648", "red", "16 "}) {
        SCOPED_TRACE(bad);
        try {
            StringToColor(bad);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

TEST(Color, IdentToColorKnowsOnlyIdentifiers) {
    EXPECT_EQ(IdentToColor("clTeal"), clTeal);
    // A number that StringToColor would accept is no identifier, so the answer is empty instead of
    // an exception.
    EXPECT_EQ(IdentToColor("$00808000"), std::nullopt);
    EXPECT_EQ(IdentToColor("Teal"), std::nullopt);
}

TEST(Color, SystemColoursResolveToTheClassicValues) {
    // Red is the lowest byte, as clRed is 255, so 0x800000 is a dark blue and not a dark red.
    const std::pair<TColor, TColor> cases[] = {
        {clBtnFace, 0xC0C0C0},      {clBtnShadow, 0x808080},  {clBtnHighlight, 0xFFFFFF}, {clBtnText, 0x000000},
        {clWindow, 0xFFFFFF},       {clWindowText, 0x000000}, {clScrollBar, 0xC0C0C0},    {clBackground, 0x808000},
        {clHighlight, 0x800000},    {clRed, clRed},           {0x123456, 0x123456},  // plain values stay as they are
        {SystemColor(99), clBlack},                                                  // an index nobody knows
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ColorToRGB(in), out) << ColorToString(in);
}

}  // namespace
}  // namespace platform
