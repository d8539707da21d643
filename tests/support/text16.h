#pragma once
// Tests write section and canvas text as Windows-1252 bytes (as the books' pages hold it) or as
// UTF-8; the engine holds it as UTF-16. These turn one into the other.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/encoding.h"
#include "platform/text1252.h"

namespace testsupport {

// Windows-1252 bytes as the UTF-16 text a Windows-1252 page decodes to.
inline std::u16string W(std::string_view text1252) {
    std::u16string out;
    for (char c : text1252) out += static_cast<char16_t>(platform::CodePoint1252(static_cast<unsigned char>(c)));
    return out;
}
// UTF-16 text back as Windows-1252 bytes (the test's own notation); a character Windows-1252
// lacks is written <U+XXXX>.
inline std::string A(std::u16string_view text) {
    std::string out;
    const std::string utf8 = platform::Utf16ToUtf8(text);
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len;
        const char32_t cp = platform::DecodeUtf8At(utf8, i, len);
        const std::string one = platform::FromUtf8(utf8.substr(i, len));
        if (one == "?" && cp != '?') {
            char buf[16];
            std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(cp));
            out += buf;
        } else {
            out += one;
        }
        i += len;
    }
    return out;
}

// Canvas calls with Windows-1252 text.
inline int Extent(platform::Canvas& canvas, const char* text1252, int count) {
    if (count <= 0) return canvas.TextExtent(u"", count);
    const std::u16string t = W(std::string_view(text1252, static_cast<std::size_t>(count)));
    return canvas.TextExtent(t.data(), count);
}
inline int Extent(platform::Canvas& canvas, std::string_view text1252) { return canvas.TextExtent(W(text1252)); }
inline void Out(platform::Canvas& canvas, int x, int y, const char* text1252, int count,
                const platform::Rect* clip = nullptr) {
    const std::u16string t = W(std::string_view(text1252, static_cast<std::size_t>(count)));
    canvas.TextOut(x, y, t.data(), count, clip);
}

}  // namespace testsupport
