/*
 * Turns link names into DOS-style paths, reads picture files into bitmaps, and holds the display's
 * colour class with its palette. The path and picture helpers keep no state between calls. The
 * colour part does: SetScreenColorDepth changes colorBits and sharedPalette together, while
 * ColorBits and SharedPalette only read them, so a caller that asks too early gets the start
 * values.
 */
#include "htmlengine/imagefiles.h"

#include <memory>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/text1252.h"

namespace htmlengine {
namespace {

int colorBits = 24;
std::unique_ptr<LogPalette> sharedPalette;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when the text right after "file:///" starts with a drive ("c|" or "c:").
bool NamesDrive(const std::string& s, std::size_t pathStart) {
    return pathStart + 1 < s.size() && IsLetter(s[pathStart]) && (s[pathStart + 1] == '|' || s[pathStart + 1] == ':');
}

}  // namespace

std::string ConvertDosPath(const std::string& Name) {
    std::string s = Name;
    // The "l" stands at html + 4, so "p1.html#a" becomes "p1.htm#a". The search comes before the
    // lower-casing and matches only a lower-case ".html".
    if (const auto html = s.find(".html"); html != std::string::npos) s.erase(html + 4, 1);
    if (s.find('/') == std::string::npos) return s;

    s = platform::AsciiLowerCase(s);
    if (const auto url = s.find("file:///"); url != std::string::npos) {
        // Without a drive the path after the third "/" is absolute on this system, so only the
        // scheme and the empty host go.
        s.erase(url, NamesDrive(s, url + 8) ? 8 : 7);
    } else if (const auto url2 = s.find("file://"); url2 != std::string::npos) {
        s.erase(url2, 7);
    }
    for (char& c : s) {
        if (c == '|')
            c = ':';
        else if (c == '/')
            c = '\\';
    }
    return s;
}

std::optional<platform::Bitmap> LoadImageFile(const std::string& FileName, std::int64_t maxBytes) {
    // Any exception from reading or decoding, lack of memory included, ends as "no picture", the
    // same answer as for a missing file.
    try {
        if (FileName.empty()) return std::nullopt;
        const auto bytes = platform::files::TryReadFile(platform::files::NativePath(FileName));
        if (!bytes) return std::nullopt;
        return platform::DecodeImage(*bytes, maxBytes);
    } catch (...) {
        return std::nullopt;
    }
}

LogPalette DefaultSystemPalette() {
    // The static colours of an 8-bit screen, as red, green, blue.
    static constexpr std::uint8_t kLow[10][3] = {
        {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    };
    static constexpr std::uint8_t kHigh[10][3] = {
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
    };
    LogPalette p;
    for (int i = 0; i < 10; ++i) {
        p.entries[static_cast<std::size_t>(i)] = {kLow[i][0], kLow[i][1], kLow[i][2], 0};
        p.entries[246 + static_cast<std::size_t>(i)] = {kHigh[i][0], kHigh[i][1], kHigh[i][2], 0};
    }
    return p;
}

LogPalette BuildSharedPalette(const LogPalette& systemPalette) {
    LogPalette p = systemPalette;
    p.version = 0x300;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                // The last index is 10 + 180 + 30 + 5 = 225, so the cube stays clear of the static
                // colours from 246 on. Six steps of 51 reach exactly 255, the top of a byte.
                const int index = 10 + 36 * r + 6 * g + b;
                p.entries[static_cast<std::size_t>(index)] = {static_cast<std::uint8_t>(r * 51),
                                                              static_cast<std::uint8_t>(g * 51),
                                                              static_cast<std::uint8_t>(b * 51), 0};
            }
    return p;
}

int ColorBitsForDepth(int bitsPerPixel) {
    if (bitsPerPixel <= 4) return 4;
    if (bitsPerPixel <= 8) return 8;
    return 24;
}

// A second call frees the palette built before, so a pointer got earlier from SharedPalette must
// not be kept across it.
void SetScreenColorDepth(int bitsPerPixel) {
    colorBits = ColorBitsForDepth(bitsPerPixel);
    if (colorBits == 8)
        sharedPalette = std::make_unique<LogPalette>(BuildSharedPalette(DefaultSystemPalette()));
    else
        sharedPalette.reset();
}

int ColorBits() { return colorBits; }

const LogPalette* SharedPalette() { return sharedPalette.get(); }

}  // namespace htmlengine
