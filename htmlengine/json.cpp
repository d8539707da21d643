#include "htmlengine/json.h"

#include "platform/text1252.h"

namespace htmlengine::json {
namespace {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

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

void AppendString(std::string& out, std::string_view text1252) {
    out += '"';
    for (char ch : text1252) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            if (!AppendEscape(out, c)) out += ch;
        } else {
            AppendUtf8(out, platform::CodePoint1252(c));
        }
    }
    out += '"';
}

void AppendUtf8String(std::string& out, std::string_view utf8) {
    out += '"';
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || !AppendEscape(out, c)) out += ch;
    }
    out += '"';
}

std::string Quote(std::string_view text1252) {
    std::string out;
    out.reserve(text1252.size() + 2);
    AppendString(out, text1252);
    return out;
}

std::string QuoteUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    AppendUtf8String(out, utf8);
    return out;
}

}  // namespace htmlengine::json
