/*
 * Works out which encoding a page or descriptor uses and converts text between Windows-1252, UTF-8
 * and UTF-16. A Detect function fills an EncodingInfo, which the Decode functions then take
 * together with the same bytes, mark included, because they skip bomLength themselves.
 * Utf8SequenceAt is the one strict UTF-8 check on which validation and decoding rest. Malformed
 * input does not stop a conversion: each bad byte or lone surrogate becomes U+FFFD and decoding
 * goes on after it.
 */
#include "platform/encoding.h"

#include <cstdint>
#include <cstring>

#include "platform/text1252.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// The META declaration counts only in the first bytes of a page.
constexpr std::size_t kMetaWindow = 1024;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Only `s` is folded to lower case, so `what` must be given in lower case. A match that would run
// past the end of `s` is false.
bool StartsWithNoCase(std::string_view s, std::size_t at, std::string_view what) {
    if (at + what.size() > s.size()) return false;
    for (std::size_t k = 0; k < what.size(); ++k)
        if (Lower(s[at + k]) != what[k]) return false;
    return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Serves two purposes in MetaCharset: telling whether a tag name goes on, and collecting the
// characters of the charset name.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == ':';
}

// The charset name of the first META tag in `head` that declares one, lower-cased; empty when
// none does.
std::string MetaCharset(std::string_view head) {
    for (std::size_t i = head.find('<'); i != std::string_view::npos; i = head.find('<', i + 1)) {
        // The character after "meta" must end the tag name, so "<metadata" is passed over because
        // of its "d".
        if (!StartsWithNoCase(head, i + 1, "meta") || i + 5 >= head.size() || IsNameChar(head[i + 5])) continue;
        // A tag cut off by the end of `head` is still searched, up to that end.
        std::size_t end = head.find('>', i);
        if (end == std::string_view::npos) end = head.size();
        // Searching the whole tag for the word finds both charset="utf-8" and content="text/html;
        // charset=utf-8". A "charset" without "=" after it is skipped and the search goes on.
        for (std::size_t k = i + 5; k + 7 <= end; ++k) {
            if (!StartsWithNoCase(head, k, "charset")) continue;
            std::size_t p = k + 7;
            while (p < end && IsSpace(head[p])) ++p;
            if (p >= end || head[p] != '=') continue;
            ++p;
            while (p < end && IsSpace(head[p])) ++p;
            // Only the opening quote needs skipping; the closing one is not a name character and
            // so ends the name.
            if (p < end && (head[p] == '"' || head[p] == '\'')) ++p;
            std::string name;
            while (p < end && IsNameChar(head[p])) name += Lower(head[p++]);
            if (!name.empty()) return name;
        }
    }
    return {};
}

// Returns the length of the byte order mark and sets `encoding` to match; without a mark it
// returns 0 and leaves `encoding` as it was.
std::size_t BomLength(std::string_view b, Encoding& encoding) {
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
        encoding = Encoding::Utf8;
        return 3;
    }
    if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") {
        encoding = Encoding::Utf16LE;
        return 2;
    }
    if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") {
        encoding = Encoding::Utf16BE;
        return 2;
    }
    return 0;
}

// Calls at(cp, offset) for each character, offset counted in `bytes` (the mark included).
template <typename At>
void DecodeAt(std::string_view bytes, const EncodingInfo& info, At&& at) {
    // Limits the skip to the input's length, since substr throws when it starts past the end.
    const std::size_t bom = std::min(info.bomLength, bytes.size());
    std::string_view b = bytes.substr(bom);
    std::size_t here = 0;  // the offset in b of the character being decoded
    // Reads `here` at the moment of the call, so each branch must set it before appending.
    auto append = [&](char32_t cp) { at(cp, bom + here); };
    switch (info.encoding) {
        case Encoding::Windows1252:
            for (; here < b.size(); ++here) append(CodePoint1252(static_cast<unsigned char>(b[here])));
            return;
        case Encoding::Utf8:
            for (std::size_t i = 0; i < b.size();) {
                char32_t cp;
                std::size_t len = Utf8SequenceAt(b, i, cp);
                // Only one byte is consumed on failure, so decoding picks up again at the next
                // valid character: E2 82 41 gives U+FFFD, U+FFFD, "A".
                if (len == 0) {
                    cp = kReplacement;
                    len = 1;
                }
                here = i;
                append(cp);
                i += len;
            }
            return;
        case Encoding::Utf16LE:
        case Encoding::Utf16BE: {
            const bool le = info.encoding == Encoding::Utf16LE;
            auto unit = [&](std::size_t i) -> char32_t {
                const auto lo = static_cast<unsigned char>(b[le ? i : i + 1]);
                const auto hi = static_cast<unsigned char>(b[le ? i + 1 : i]);
                return static_cast<char32_t>(hi << 8 | lo);
            };
            std::size_t i = 0;
            for (; i + 1 < b.size(); i += 2) {
                here = i;
                char32_t u = unit(i);
                // The second unit occupies bytes i + 2 and i + 3, so both must exist before it is
                // read.
                if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
                    const char32_t v = unit(i + 2);
                    if (v >= 0xDC00 && v <= 0xDFFF) {
                        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The reported offset
                        // is that of the high half, and the extra step of two skips the low half.
                        append(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                        i += 2;
                        continue;
                    }
                }
                // A surrogate that reaches this point has no partner and is replaced.
                append(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
            }
            here = i;
            if (i < b.size()) append(kReplacement);  // the odd last byte
            return;
        }
    }
}

template <typename Append>
void DecodeWith(std::string_view bytes, const EncodingInfo& info, Append&& append) {
    DecodeAt(bytes, info, [&](char32_t cp, std::size_t) { append(cp); });
}

}  // namespace

// Decodes the sequence starting at s[i], where i must be inside `s`, and returns its length in
// bytes. On 0 the value in `cp` is not usable and the caller has to substitute its own.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    // The lead bytes C0 and C1 are left out because they could only begin overlong forms, and
    // those above F4 because they would exceed U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` rejects overlong forms: E0 80 80 has the right shape but decodes to 0, below the 0x800
    // a three-byte sequence must reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Windows1252: return "windows-1252";
        case Encoding::Utf8: return "utf-8";
        case Encoding::Utf16LE: return "utf-16le";
        case Encoding::Utf16BE: return "utf-16be";
    }
    return "windows-1252";
}

// `multiByte`, when given, tells whether a multi-byte sequence was found, which separates real
// UTF-8 from plain ASCII. On invalid input it covers only the part before the error.
bool IsValidUtf8(std::string_view bytes, bool* multiByte) {
    bool multi = false;
    for (std::size_t i = 0; i < bytes.size();) {
        // Runs of ASCII are the common case: 32 bytes at a time, then eight.
        while (i + 32 <= bytes.size()) {
            std::uint64_t w[4];
            std::memcpy(w, bytes.data() + i, 32);
            // The mask tests the top bit of each byte, whatever the machine's byte order. On a hit
            // `i` stays at the start of the block, and the smaller steps below find the exact
            // byte.
            if (((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) != 0) break;
            i += 32;
        }
        // The block loop may have consumed everything, and bytes[i] below must not be read then.
        if (i == bytes.size()) break;
        if (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t len = Utf8SequenceAt(bytes, i, cp);
        if (len == 0) {
            if (multiByte) *multiByte = multi;
            return false;
        }
        multi = true;
        i += len;
    }
    if (multiByte) *multiByte = multi;
    return true;
}

// Evidence is taken in order of strength: the byte order mark, then a META declaration, then the
// bytes themselves.
EncodingInfo DetectPageEncoding(std::string_view bytes) {
    EncodingInfo info;
    info.bomLength = BomLength(bytes, info.encoding);
    if (info.bomLength > 0) {
        if (info.encoding == Encoding::Utf8) info.validUtf8 = IsValidUtf8(bytes.substr(info.bomLength));
        return info;
    }
    info.declared = MetaCharset(bytes.substr(0, kMetaWindow));
    bool multi = false;
    const bool valid = IsValidUtf8(bytes, &multi);
    if (!info.declared.empty()) {
        const std::string& d = info.declared;
        if (d == "utf-8" || d == "utf8") {
            info.encoding = Encoding::Utf8;
            // The declaration decides even when the bytes are not valid UTF-8; validUtf8 records
            // the difference for the caller.
            info.validUtf8 = valid;
        } else {
            // Any other declared name leaves `encoding` at its initial value, even if the bytes
            // would pass as UTF-8. declaredKnown only tells whether the name is one of these four.
            info.declaredKnown = d == "windows-1252" || d == "iso-8859-1" || d == "latin1" || d == "us-ascii";
        }
        return info;
    }
    // Pure ASCII proves nothing, so at least one multi-byte sequence is required before choosing
    // UTF-8.
    if (valid && multi) info.encoding = Encoding::Utf8;
    return info;
}

// Like DetectPageEncoding but without META declarations or UTF-16 marks: only a UTF-8 mark or the
// content can select UTF-8.
EncodingInfo DetectDescriptorEncoding(std::string_view bytes) {
    EncodingInfo info;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        info.encoding = Encoding::Utf8;
        info.bomLength = 3;
        info.validUtf8 = IsValidUtf8(bytes.substr(3));
        return info;
    }
    bool multi = false;
    if (IsValidUtf8(bytes, &multi) && multi) info.encoding = Encoding::Utf8;
    return info;
}

std::u16string DecodeToUtf16(std::string_view bytes, const EncodingInfo& info) {
    std::u16string out;
    // The extra unit leaves room for the replacement of an odd last byte.
    out.reserve(info.encoding == Encoding::Utf16LE || info.encoding == Encoding::Utf16BE ? bytes.size() / 2 + 1
                                                                                         : bytes.size());
    if (info.encoding == Encoding::Windows1252) {
        // The hot case of old books: one table look-up per byte.
        std::string_view b = bytes.substr(std::min(info.bomLength, bytes.size()));
        out.resize(b.size());
        for (std::size_t i = 0; i < b.size(); ++i)
            out[i] = static_cast<char16_t>(CodePoint1252(static_cast<unsigned char>(b[i])));
        return out;
    }
    if (info.encoding == Encoding::Utf8) {
        std::string_view b = bytes.substr(std::min(info.bomLength, bytes.size()));
        for (std::size_t i = 0; i < b.size();) {
            const auto c = static_cast<unsigned char>(b[i]);
            // ASCII bytes skip the sequence check; the result is the same as DecodeAt would give.
            if (c < 0x80) {
                out += static_cast<char16_t>(c);
                ++i;
                continue;
            }
            char32_t cp;
            std::size_t len = Utf8SequenceAt(b, i, cp);
            if (len == 0) {
                cp = kReplacement;
                len = 1;
            }
            AppendUtf16(out, cp);
            i += len;
        }
        return out;
    }
    DecodeWith(bytes, info, [&](char32_t cp) { AppendUtf16(out, cp); });
    return out;
}

// Fills `offsets` with one entry more than `text` has characters, so character k spans offsets[k]
// to offsets[k + 1] in `bytes`. For EF BB BF C3 A9 41, with the mark detected, the text is U+00E9
// and "A" and the offsets are 3, 5 and 6.
void DecodeWithOffsets(std::string_view bytes, const EncodingInfo& info, std::u32string& text,
                       std::vector<std::size_t>& offsets) {
    text.clear();
    offsets.clear();
    text.reserve(bytes.size());
    offsets.reserve(bytes.size() + 1);
    DecodeAt(bytes, info, [&](char32_t cp, std::size_t offset) {
        text += cp;
        offsets.push_back(offset);
    });
    offsets.push_back(bytes.size());
}

std::string DecodeToUtf8(std::string_view bytes, const EncodingInfo& info) {
    std::string out;
    out.reserve(bytes.size());
    DecodeWith(bytes, info, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

// Writes no byte order mark; a caller that needs one must add it.
std::string EncodeUtf8As(std::string_view utf8, Encoding encoding) {
    switch (encoding) {
        case Encoding::Windows1252: return FromUtf8(utf8);
        case Encoding::Utf8: return std::string(utf8);
        case Encoding::Utf16LE:
        case Encoding::Utf16BE: {
            const std::u16string units = Utf8ToUtf16(utf8);
            std::string out;
            out.reserve(units.size() * 2);
            for (char16_t u : units) {
                // The low byte goes first in little-endian order: U+20AC is written as AC 20, and
                // as 20 AC in big-endian order.
                const auto lo = static_cast<char>(u & 0xFF);
                const auto hi = static_cast<char>(u >> 8);
                if (encoding == Encoding::Utf16LE) {
                    out += lo;
                    out += hi;
                } else {
                    out += hi;
                    out += lo;
                }
            }
            return out;
        }
    }
    return std::string(utf8);
}

// Values that are not characters become U+FFFD first, so what is appended is valid UTF-8. U+00E9
// takes the two-byte form: 0xC0 | 3 and 0x80 | 0x29, giving C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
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

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // The remaining 20 bits are split into two halves of ten: U+1F600 leaves 0xF600, which
        // gives D83D and DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (u < 0x80) {
            out += static_cast<char>(u);
            continue;
        }
        // A surrogate without its partner does not pass this test and reaches AppendUtf8
        // unchanged, which replaces it.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len;
        const char32_t cp = DecodeUtf8At(text, i, len);
        AppendUtf16(out, cp);
        i += len;
    }
    return out;
}

// `length` is at least 1 even for a malformed byte, so loops that advance by it come to an end.
// The index must be inside `text`.
char32_t DecodeUtf8At(std::string_view text, std::size_t i, std::size_t& length) {
    char32_t cp;
    length = Utf8SequenceAt(text, i, cp);
    if (length == 0) {
        length = 1;
        return kReplacement;
    }
    return cp;
}

// Counts code points, not bytes; each malformed byte counts as one, matching what the decoders
// produce.
std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        std::size_t len;
        DecodeUtf8At(text, i, len);
        i += len;
    }
    return n;
}

// Cuts between characters, not inside a sequence: one character of C3 A9 41 is C3 A9. A count
// beyond the end gives the whole text. The result points into the caller's text and must not
// outlive it.
std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) {
        std::size_t len;
        DecodeUtf8At(text, i, len);
        i += len;
    }
    return text.substr(0, i);
}

}  // namespace platform
