#include "platform/text1252.h"

#include "platform/encoding.h"

#include <array>

namespace platform {
namespace {

// 0x80–0x9F: where Windows-1252 differs from Latin-1. The five bytes it leaves undefined map to
// the C1 control of the same number, so every byte survives a round trip.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80–87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88–8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90–97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98–9F
};

// The 1252 byte of a code point, or -1 when it has none.
int ByteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[static_cast<std::size_t>(i)] == cp) return 0x80 + i;
    return -1;
}

}  // namespace

char32_t CodePoint1252(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
    return c;
}

std::string ToUtf8(std::string_view text1252) {
    std::string out;
    out.reserve(text1252.size() + text1252.size() / 4);
    for (std::size_t i = 0; i < text1252.size();) {
        // Runs of ASCII are copied whole; only bytes from 0x80 up need the table.
        std::size_t run = i;
        while (run < text1252.size() && static_cast<unsigned char>(text1252[run]) < 0x80) ++run;
        out.append(text1252.data() + i, run - i);
        if (run == text1252.size()) break;
        AppendUtf8(out, CodePoint1252(static_cast<unsigned char>(text1252[run])));
        i = run + 1;
    }
    return out;
}

std::string FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = Utf8SequenceAt(utf8, i, cp);
        if (len == 0) {
            // Not UTF-8: the byte is taken as the Windows-1252 character it already is.
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const int byte = ByteOf(cp);
        out += byte >= 0 ? static_cast<char>(byte) : '?';
        i += len;
    }
    return out;
}

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = Utf8SequenceAt(bytes, i, cp);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(bytes.substr(i, len));
        i += len;
    }
    return out;
}

unsigned char AnsiUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);  // à…þ, not ÷
    switch (c) {
        case 0x9A: return 0x8A;  // š
        case 0x9C: return 0x8C;  // œ
        case 0x9E: return 0x8E;  // ž
        case 0xFF: return 0x9F;  // ÿ
        default: return c;       // µ and ß have no single-character upper case here
    }
}

unsigned char AnsiLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);  // À…Þ, not ×
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

namespace {

// Applies a Windows-1252 case mapping to each character of a UTF-8 text that has a Windows-1252
// form; every other character (and a byte that is not UTF-8) stays as it is.
template <typename Map>
std::string MapUtf8(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char>(map(b));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = Utf8SequenceAt(s, i, cp);
        if (len == 0) {
            out += s[i++];
            continue;
        }
        const int byte = ByteOf(cp);
        if (byte < 0)
            out.append(s.substr(i, len));
        else
            AppendUtf8(out, CodePoint1252(map(static_cast<unsigned char>(byte))));
        i += len;
    }
    return out;
}

}  // namespace

std::string AnsiUpperCase(std::string_view s) { return MapUtf8(s, AnsiUpper); }

std::string AnsiLowerCase(std::string_view s) { return MapUtf8(s, AnsiLower); }

std::string AsciiUpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string AsciiLowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

}  // namespace platform
