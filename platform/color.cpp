#include "platform/color.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "platform/errors.h"

namespace platform {
namespace {

struct NamedColor {
    TColor value;
    std::string_view name;
};

// In the order colour lists show them: the 16 basic colours, then the system colours.
constexpr std::array<NamedColor, 37> kNames = {{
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
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
}};

// The classic values of the system colours, by index (00BBGGRR). Pages are drawn with these
// whatever the desktop's theme, so a page looks as its author saw it.
constexpr std::array<TColor, 21> kSystemValues = {
    0xC0C0C0,  // scroll bar
    0x808000,  // desktop background: teal
    0x800000,  // active caption: navy
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application workspace
    0x800000,  // highlight: navy
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// An integer as the platform's number conversion reads it: optional blanks, an optional sign,
// then decimal digits or "$"/"0x" and hexadecimal digits. Decimal values must fit 32 signed
// bits; hexadecimal ones 32 bits, read as signed (so "$80000005" is clWindow).
std::optional<TColor> ParseInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return std::nullopt;
    unsigned long long value = 0;
    for (; i < s.size(); ++i) {
        const int d = DigitValue(s[i], base);
        if (d < 0) return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (base == 10) {
        if (value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return std::nullopt;
        const long long v = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
        return static_cast<TColor>(v);
    }
    auto bits = static_cast<std::uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<TColor>(bits);
}

}  // namespace

TColor ColorToRGB(TColor color) {
    if (color >= 0) return color;
    const auto index = static_cast<std::uint32_t>(color) & 0xFFu;
    // An index the table does not know answers black, as the platform's look-up does.
    return index < kSystemValues.size() ? kSystemValues[index] : clBlack;
}

std::string ColorToString(TColor color) {
    for (const auto& n : kNames)
        if (n.value == color) return std::string(n.name);
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%.8x", static_cast<unsigned>(static_cast<std::uint32_t>(color)));
    return buf;
}

std::optional<TColor> IdentToColor(const std::string& ident) {
    for (const auto& n : kNames)
        if (SameLetters(n.name, ident)) return n.value;
    return std::nullopt;
}

TColor StringToColor(const std::string& text) {
    if (auto c = IdentToColor(text)) return *c;
    if (auto v = ParseInteger(text)) return *v;
    throw EConvertError("'" + text + "' is not a valid integer value");
}

}  // namespace platform
