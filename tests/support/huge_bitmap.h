#pragma once
// A run-length coded 8-bit Windows bitmap of 1,080 bytes that declares width × height pixels:
// its data ends the picture at once, so every pixel is colour 0. A hostile book's way of asking
// for gigabytes in a few bytes.
#include <string>

namespace pagivox::test {

inline std::string HugeRle8Bitmap(int width, int height) {
    auto u16 = [](std::string& b, unsigned v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    auto u32 = [&](std::string& b, unsigned v) { u16(b, v & 0xFFFF), u16(b, v >> 16); };
    const unsigned offset = 14 + 40 + 256 * 4;
    std::string b = "BM";
    u32(b, offset + 2), u32(b, 0), u32(b, offset);
    u32(b, 40), u32(b, unsigned(width)), u32(b, unsigned(height)), u16(b, 1), u16(b, 8);
    u32(b, 1 /* RLE8 */), u32(b, 2), u32(b, 2835), u32(b, 2835), u32(b, 256), u32(b, 0);
    for (int i = 0; i < 256; ++i) b += std::string{char(i), char(i), char(i), 0};
    b += std::string("\0\1", 2);  // end of the picture
    return b;
}

}  // namespace pagivox::test
