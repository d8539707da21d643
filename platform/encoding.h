#pragma once
// The character encoding of a book file, decided once per file, and the decoding of its bytes.
//
// Every reader of a page (the viewer, the search and its marked copies, the checker, the tool)
// and of PUB1.PUB asks this module which encoding the bytes are in and decodes them here, so
// they all read a file the same way.
//
// A page: a byte-order mark (UTF-8, UTF-16 LE or BE) decides first; then a META charset in the
// first 1024 bytes (<meta charset=NAME> or <meta ... content="...; charset=NAME">): "utf-8"
// gives UTF-8, every other name Windows-1252 (an unknown one is reported to the checker); then
// bytes that are valid UTF-8 holding at least one multi-byte sequence are UTF-8; anything else
// is Windows-1252, the encoding books of this format were written in.
// PUB1.PUB: a UTF-8 byte-order mark, or valid UTF-8 with a multi-byte sequence, is UTF-8;
// anything else Windows-1252.
//
// Bad input never fails: each byte of a UTF-8 file that is not part of a well-formed sequence
// decodes to one U+FFFD; in UTF-16 an unpaired surrogate is one U+FFFD, and the last byte of an
// odd byte count is one U+FFFD.
//
// Texts inside the system are UTF-8 (std::string); the text of document sections is UTF-16
// (std::u16string), which is what Qt draws without a conversion.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Encoding { Windows1252, Utf8, Utf16LE, Utf16BE };

// "windows-1252", "utf-8", "utf-16le", "utf-16be".
const char* EncodingName(Encoding encoding);

struct EncodingInfo {
    Encoding encoding = Encoding::Windows1252;
    std::size_t bomLength = 0;  // bytes of the byte-order mark at the start (0 when none)
    // The META charset name as written, lower-cased; empty when the page declares none (or a
    // byte-order mark decided first).
    std::string declared;
    bool declaredKnown = true;  // false: `declared` names no charset this system knows
    // For UTF-8: every byte belongs to a well-formed sequence (false: bad bytes become U+FFFD).
    bool validUtf8 = true;
};

EncodingInfo DetectPageEncoding(std::string_view bytes);
EncodingInfo DetectDescriptorEncoding(std::string_view bytes);

// True when every byte of `bytes` belongs to a well-formed UTF-8 sequence (no overlong forms,
// surrogates or values above U+10FFFF); `multiByte` tells whether one sequence was longer than
// one byte.
bool IsValidUtf8(std::string_view bytes, bool* multiByte = nullptr);

// The text of `bytes` (without the byte-order mark) in UTF-16 and in UTF-8.
std::u16string DecodeToUtf16(std::string_view bytes, const EncodingInfo& info);
std::string DecodeToUtf8(std::string_view bytes, const EncodingInfo& info);

// The characters of `bytes` decoded as DecodeToUtf16 decodes them, one code point each, with the
// byte offset in `bytes` where each begins; offsets gets one more entry, bytes.size().
void DecodeWithOffsets(std::string_view bytes, const EncodingInfo& info, std::u32string& text,
                       std::vector<std::size_t>& offsets);

// The bytes of a UTF-8 text in `encoding`; a character Windows-1252 lacks becomes '?'.
std::string EncodeUtf8As(std::string_view utf8, Encoding encoding);

// UTF conversions. Bad UTF-8 bytes and unpaired surrogates become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// The code point at text[i] and the bytes it takes (at least 1); U+FFFD for a bad byte.
char32_t DecodeUtf8At(std::string_view text, std::size_t i, std::size_t& length);
// The length of the well-formed UTF-8 sequence at s[i] with its code point in `cp`; 0 when it is
// malformed (overlong forms, surrogates and values above U+10FFFF included).
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, char32_t& cp);
// The number of characters of a UTF-8 text (a bad byte counts as one).
std::size_t Utf8Length(std::string_view text);
// The first `count` characters of a UTF-8 text (never cuts a sequence).
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

}  // namespace platform
