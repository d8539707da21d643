#pragma once
// Windows-1252, the encoding of the books of this format: conversions to and from UTF-8 (the
// encoding of every text inside the system) and the platform's ANSI letter case.
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of a Windows-1252 byte (0x80–0x9F through their own table; the five
// undefined bytes map to U+0081, U+008D, U+008F, U+0090, U+009D).
char32_t CodePoint1252(unsigned char c);
std::string ToUtf8(std::string_view text1252);
// Characters without a Windows-1252 form become '?'. Bad UTF-8 bytes are taken as Windows-1252.
std::string FromUtf8(std::string_view utf8);
// `bytes` as valid UTF-8: every byte that does not belong to a well-formed sequence becomes
// U+FFFD. File names and arguments are bytes; what is printed as JSON must be UTF-8.
std::string ValidUtf8(std::string_view bytes);

// ANSI upper case of Windows-1252: the Unicode upper case where that is again one
// Windows-1252 character (á→Á, ñ→Ñ, š→Š, œ→Œ, ž→Ž, ÿ→Ÿ); µ and ß stay.
unsigned char AnsiUpper(unsigned char c);
unsigned char AnsiLower(unsigned char c);
// The ANSI case of each character of a UTF-8 text that Windows-1252 has; other characters stay.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// Only a–z change.
std::string AsciiUpperCase(std::string_view s);
std::string AsciiLowerCase(std::string_view s);

}  // namespace platform
