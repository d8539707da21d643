/*
 * Builds quoted JSON strings. The public functions all end in AppendUtf8String, which makes the
 * bytes valid UTF-8, adds the quotes and asks AppendEscape about each ASCII byte.
 */
#include "htmlengine/json.h"

#include "platform/encoding.h"
#include "platform/text1252.h"

namespace htmlengine::json {
namespace {

// Escapes one ASCII byte; answers false for bytes that need no escape.
bool AppendEscape(std::string& out, unsigned char c) {
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
        case '"': out += "\\\""; return true;
        case '\\': out += "\\\\"; return true;
        case '\n': out += "\\n"; return true;
        case '\r': out += "\\r"; return true;
        case '\t': out += "\\t"; return true;
        case '\b': out += "\\b"; return true;
        case '\f': out += "\\f"; return true;
        default: break;
    }
    if (c >= 0x20) return false;
    out += "\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xF];
    return true;
}

}  // namespace

void AppendString(std::string& out, std::string_view utf8) { AppendUtf8String(out, utf8); }

void AppendString(std::string& out, std::u16string_view utf16) { AppendUtf8String(out, platform::Utf16ToUtf8(utf16)); }

void AppendUtf8String(std::string& out, std::string_view utf8) {
    out += '"';
    // File names and arguments are bytes, not always UTF-8; the output always is.
    const std::string valid = platform::ValidUtf8(utf8);
    for (char ch : valid) {
        auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up belong to multi-byte characters and are copied unchanged.
        // AppendEscape has already written its output when it answers true, so the byte itself is
        // then left out.
        if (c >= 0x80 || !AppendEscape(out, c)) out += ch;
    }
    out += '"';
}

std::string Quote(std::string_view utf8) { return QuoteUtf8(utf8); }

std::string QuoteUtf8(std::string_view utf8) {
    std::string out;
    // Room for the text and its two quotes; escapes may still make the string grow.
    out.reserve(utf8.size() + 2);
    AppendUtf8String(out, utf8);
    return out;
}

}  // namespace htmlengine::json
