#include "platform/unicode_text.h"

#include <utf8proc.h>

#include "platform/text1252.h"

namespace platform {
namespace {

// The ANSI upper case of a character below U+0100 (the C1 controls have no Windows-1252 byte and
// stay as they are).
char32_t AnsiUpperOf(char32_t cp) {
    if (cp >= 0x80 && cp < 0xA0) return cp;
    return CodePoint1252(AnsiUpper(static_cast<unsigned char>(cp)));
}

}  // namespace

char32_t FoldCase(char32_t cp) {
    if (cp < 0x100) return AnsiUpperOf(cp);
    // Upper then lower case: the simple folding, which also makes final sigma and sigma meet.
    const auto folded = static_cast<char32_t>(utf8proc_tolower(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp))));
    // A fold into the first 256 (the Kelvin sign to "k", Ÿ to ÿ) goes on to the form those share.
    return folded < 0x100 ? AnsiUpperOf(folded) : folded;
}

bool IsWordDelimiter(char32_t cp) {
    if (cp < 0x100) {
        const bool wordChar =
            (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp == 209 || cp == 241;
        return !wordChar;
    }
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO: return false;
        default: return true;
    }
}

bool IsCombiningMark(char32_t cp) {
    return cp >= 0x300 && utf8proc_category(static_cast<utf8proc_int32_t>(cp)) == UTF8PROC_CATEGORY_MN;
}

char32_t WithoutAccent(char32_t cp) {
    if (cp < 0xC0) return cp;
    utf8proc_int32_t parts[8];
    int boundclass = 0;
    const utf8proc_ssize_t n =
        utf8proc_decompose_char(static_cast<utf8proc_int32_t>(cp), parts, 8, UTF8PROC_DECOMPOSE, &boundclass);
    if (n < 2 || n > 8) return cp;
    for (utf8proc_ssize_t i = 1; i < n; ++i)
        if (!IsCombiningMark(static_cast<char32_t>(parts[i]))) return cp;
    return static_cast<char32_t>(parts[0]);
}

}  // namespace platform
