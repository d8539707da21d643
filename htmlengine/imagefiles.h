#pragma once
// The engine's helpers that touch files and the display: link names written as URLs turned into
// DOS paths, picture files loaded into bitmaps, and the screen's colour depth with the shared
// 256-colour palette that 8-bit screens need.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/bitmap.h"
#include "platform/image.h"

namespace htmlengine {

// A link name as a DOS path: the first ".html" loses its "l"; a name holding a "/" is lower-cased,
// loses its "file:///" (or "file://") prefix and gets "\" for "/" and ":" for "|". A file URL
// whose path names no drive (file:///home/ann/p1.htm) keeps its leading "\", so the path stays
// absolute. Names without "/" keep their letter case.
std::string ConvertDosPath(const std::string& Name);

// The picture in the file, or none when it cannot be read or decoded (never throws). FileName
// is a name as the engine holds it: UTF-8, "\" or "/" separators, letter case ignored.
// Decoding goes through platform::DecodeImage, so the application must have installed a decoder.
// A picture of more than `maxBytes` of pixel memory is refused before it is decoded.
std::optional<platform::Bitmap> LoadImageFile(const std::string& FileName,
                                              std::int64_t maxBytes = platform::kNoPictureLimit);

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};

struct LogPalette {
    std::uint16_t version = 0x300;
    std::array<PaletteEntry, 256> entries{};
};

// The palette an 8-bit screen starts with: the 20 static colours in entries 0–9 and 246–255,
// black elsewhere.
LogPalette DefaultSystemPalette();
// The shared palette built from a system palette: entries 10–225 hold a 6 × 6 × 6 colour cube
// (entry 10 + 36r + 6g + b is r × 51, g × 51, b × 51, blue varying fastest); the others keep the
// system's colours.
LogPalette BuildSharedPalette(const LogPalette& systemPalette);

// The screen's colour depth class (4, 8 or 24) for planes × bits per pixel.
int ColorBitsForDepth(int bitsPerPixel);
// Set once at start-up from the screen's depth: fixes ColorBits and builds SharedPalette when
// it is 8 (and drops it otherwise). Until it is called ColorBits is 24 and there is no palette.
void SetScreenColorDepth(int bitsPerPixel);
int ColorBits();
// The shared palette, or nullptr unless ColorBits is 8.
const LogPalette* SharedPalette();

}  // namespace htmlengine
