#pragma once
// JSON strings as pagivox-tool writes them: UTF-8, escaping only '"', '\' and the control
// characters below 0x20 (\n \r \t \b \f, the others as \u00xx in lower-case hex). Every other
// character is written as itself.
#include <string>
#include <string_view>

namespace htmlengine::json {

// Appends a UTF-8 text (the system's texts) as a quoted JSON string; bytes that are not UTF-8
// become U+FFFD.
void AppendString(std::string& out, std::string_view utf8);
void AppendUtf8String(std::string& out, std::string_view utf8);
// Appends a UTF-16 text (a section's text) as a quoted JSON string.
void AppendString(std::string& out, std::u16string_view utf16);

// The quoted JSON string of a UTF-8 text.
std::string Quote(std::string_view utf8);
std::string QuoteUtf8(std::string_view utf8);

}  // namespace htmlengine::json
