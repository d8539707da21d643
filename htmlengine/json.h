#pragma once
// JSON strings as pagivox-tool writes them: UTF-8, escaping only '"', '\' and the control
// characters below 0x20 (\n \r \t \b \f, the others as \u00xx in lower-case hex). Every other
// character is written as itself.
#include <string>
#include <string_view>

namespace htmlengine::json {

// Appends `text1252` (Windows-1252 bytes) as a quoted JSON string.
void AppendString(std::string& out, std::string_view text1252);
// Appends `utf8` as a quoted JSON string; bytes that are not UTF-8 become U+FFFD.
void AppendUtf8String(std::string& out, std::string_view utf8);

// The quoted JSON string of a Windows-1252 text.
std::string Quote(std::string_view text1252);
std::string QuoteUtf8(std::string_view utf8);

}  // namespace htmlengine::json
