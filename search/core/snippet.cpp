/*
 * Turns the source of a page into the characters a reader sees, then cuts a short piece of them
 * around a search hit. One scan from left to right drops markup, decodes references and writes
 * each shown character to the body or the title together with the byte offset of its source. Those
 * offset lists run parallel to the texts and never decrease, and MakeSnippet depends on that: it
 * finds a hit given in bytes by binary search in them.
 */
#include "search/core/snippet.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "htmlengine/references.h"
#include "platform/encoding.h"
#include "platform/text1252.h"

namespace pagivox::search {
namespace {

// The no-break space 0xA0 counts too, so a reference that decodes to it merges into a run of white
// space like a typed space.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0xA0; }
bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char32_t c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
char32_t Upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// The tags after which the reader starts a new line or block: in the snippet they part words as a
// space does.
constexpr std::array<std::u32string_view, 27> kBlockTags{
    U"P",  U"BR", U"H1",  U"H2",         U"H3",  U"H4",  U"H5",      U"H6",     U"LI",
    U"DT", U"DD", U"UL",  U"OL",         U"DL",  U"DIR", U"MENU",    U"TABLE",  U"TR",
    U"TD", U"TH", U"DIV", U"BLOCKQUOTE", U"PRE", U"HR",  U"ADDRESS", U"CENTER", U"CAPTION"};

bool IsBlockTag(std::u32string_view name) {
    return std::find(kBlockTags.begin(), kBlockTags.end(), name) != kBlockTags.end();
}

// The character a reference name stands for in the tokenizer's table; 0 for none.
char32_t NamedReference(std::u32string_view name) {
    std::u16string name16;
    for (char32_t c : name) name16 += static_cast<char16_t>(c);  // ASCII letters and digits only
    return htmlengine::FindNamedReference(name16);
}

// Values 128 to 159 are read as Windows-1252 bytes, so 150 gives the en dash U+2013. Other control
// codes, surrogates and values above 0x10FFFF become the replacement character U+FFFD, so the
// result is never 0, which the caller takes as "no reference".
char32_t NumericReference(std::uint32_t value) {
    if (value == 9 || value == 10 || (value >= 32 && value <= 126)) return value;
    if (value >= 128 && value <= 159) return platform::CodePoint1252(static_cast<unsigned char>(value));
    if (value >= 160 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) return value;
    return 0xFFFD;
}

// The character of the reference whose "&" is at chars[amp] and the index of its ";"; 0 for an
// "&" that stays text.
char32_t ReferenceAt(std::u32string_view chars, std::size_t amp, std::size_t& semicolon) {
    std::size_t i = amp + 1;
    if (i < chars.size() && chars[i] == '#') {
        ++i;
        const bool hex = i < chars.size() && (chars[i] == 'x' || chars[i] == 'X');
        if (hex) ++i;
        const std::size_t first = i, max = hex ? 6 : 7;
        std::uint32_t value = 0;
        // "<= max" lets one digit too many in, so that an overlong number is noticed and refused
        // below: eight decimal digits give digits = 8 > 7. Even then the value stays below 2^28
        // and cannot overflow.
        while (i < chars.size() && i - first <= max && (hex ? IsHexDigit(chars[i]) : IsDigit(chars[i]))) {
            const char32_t c = chars[i++];
            const std::uint32_t digit = IsDigit(c) ? c - '0' : (Upper(c) - 'A' + 10);
            value = value * (hex ? 16 : 10) + digit;
        }
        const std::size_t digits = i - first;
        if (digits < 1 || digits > max || i >= chars.size() || chars[i] != ';') return 0;
        semicolon = i;
        return NumericReference(value);
    }
    if (i >= chars.size() || !IsAsciiLetter(chars[i])) return 0;
    const std::size_t first = i;
    while (i < chars.size() && i - first <= 8 && (IsAsciiLetter(chars[i]) || IsDigit(chars[i]))) ++i;
    if (i - first > 8 || i >= chars.size() || chars[i] != ';') return 0;
    const char32_t c = NamedReference(chars.substr(first, i - first));
    // Set only for a known name; the caller must not use the index when the result is 0.
    if (c) semicolon = i;
    return c;
}

// One of the two texts being built, with its pending space.
struct Out {
    std::u32string* text;
    std::vector<std::size_t>* from;
    bool space = false;
    std::size_t spaceFrom = 0;

    void Space(std::size_t at) {
        // The first white space of a run gives the offset; later ones add nothing.
        if (space) return;
        space = true;
        spaceFrom = at;
    }
    void Put(char32_t c, std::size_t at) {
        // A space is written only when a character follows and text stands before it, so neither
        // text begins or ends with a space from the page.
        if (space && !text->empty()) {
            text->push_back(' ');
            from->push_back(spaceFrom);
        }
        space = false;
        text->push_back(c);
        from->push_back(at);
    }
};

}  // namespace

ShownText MakeShownText(std::u32string_view chars, const std::vector<std::size_t>& from) {
    ShownText shown;
    Out body{&shown.body, &shown.bodyFrom};
    Out title{&shown.title, &shown.titleFrom};
    bool inTitle = false;
    const std::size_t n = chars.size();
    // An index past the end gives the last entry, the end of the file.
    auto fromOf = [&](std::size_t i) { return i < from.size() ? from[i] : (from.empty() ? 0 : from.back()); };
    for (std::size_t i = 0; i < n;) {
        Out& out = inTitle ? title : body;
        const char32_t c = chars[i];
        // A "<" before anything else, as in "a < b", is shown as text.
        if (c == '<' && i + 1 < n && (IsAsciiLetter(chars[i + 1]) || chars[i + 1] == '/' || chars[i + 1] == '!')) {
            if (chars.substr(i, 4) == U"<!--") {
                const std::size_t end = chars.find(U"-->", i + 4);
                // A comment that is never closed hides the rest of the page.
                i = end == std::u32string_view::npos ? n : end + 3;
                continue;
            }
            std::size_t j = i + 1;
            const bool closing = chars[j] == '/';
            if (closing) ++j;
            std::u32string name;
            while (j < n && (IsAsciiLetter(chars[j]) || IsDigit(chars[j]))) name += Upper(chars[j++]);
            const std::size_t close = chars.find('>', j);
            const std::size_t after = close == std::u32string_view::npos ? n : close + 1;
            if (name == U"TITLE") {
                if (!closing && !inTitle) {
                    inTitle = true;
                    shown.titleBegin = fromOf(after);
                    // Holds until a closing tag is met; without one the title runs to the end of
                    // the file.
                    shown.titleEnd = fromOf(n);
                } else if (closing && inTitle) {
                    inTitle = false;
                    shown.titleEnd = fromOf(i);
                }
            } else if (IsBlockTag(name)) {
                out.Space(fromOf(i));
            }
            i = after;
            continue;
        }
        if (c == '&') {
            std::size_t semicolon = 0;
            // A decoded character goes straight to the output, so "&lt;" shows "<" and cannot open
            // a tag.
            if (const char32_t r = ReferenceAt(chars, i, semicolon)) {
                if (IsSpace(r))
                    out.Space(fromOf(i));
                else
                    out.Put(r, fromOf(i));
                i = semicolon + 1;
                continue;
            }
        }
        if (IsSpace(c))
            out.Space(fromOf(i));
        else
            out.Put(c, fromOf(i));
        ++i;
    }
    return shown;
}

ShownText ShownTextOfPage(std::string_view bytes) {
    std::u32string chars;
    std::vector<std::size_t> from;
    platform::DecodeWithOffsets(bytes, platform::DetectPageEncoding(bytes), chars, from);
    return MakeShownText(chars, from);
}

Snippet MakeSnippet(const ShownText& shown, std::size_t offset, std::size_t length, std::size_t width) {
    const bool inTitle = shown.titleEnd > shown.titleBegin && offset >= shown.titleBegin && offset < shown.titleEnd;
    const std::u32string& text = inTitle ? shown.title : shown.body;
    const std::vector<std::size_t>& from = inTitle ? shown.titleFrom : shown.bodyFrom;
    const std::size_t n = text.size();
    // The first shown character whose source begins at or after the hit; i1 is the exclusive end
    // found the same way. In "a&amp;b" the offsets are 0, 1, 6, so a hit at 1 of length 5 gives i0
    // = 1 and i1 = 2.
    const std::size_t i0 = static_cast<std::size_t>(std::lower_bound(from.begin(), from.end(), offset) - from.begin());
    std::size_t i1 = static_cast<std::size_t>(
        std::lower_bound(from.begin(), from.end(), offset + std::max<std::size_t>(length, 1)) - from.begin());
    // A hit that covers no shown character's start takes the next character, or stays empty at the
    // end of the text.
    i1 = std::max(i1, std::min(i0 + 1, n));
    std::size_t start = 0, end = n;
    if (!inTitle && n > width) {
        const std::size_t hit = i1 - i0;
        // A hit as wide as the snippet or wider is shown whole, without context.
        if (hit >= width) {
            start = i0;
            end = i1;
        } else {
            // With n = 200, width 80 and a hit at 100 to 106, before is 37 and the window is 63 to
            // 143.
            const std::size_t before = (width - hit) / 2;
            start = i0 > before ? i0 - before : 0;
            end = std::min(n, start + width);
            // Near the end of the text the window is moved back to keep its width: a hit at 190 to
            // 196 gives 153 to 200 at first, then 120 to 200.
            if (end - start < width) start = end > width ? end - width : 0;
            // Cut at spaces, so no word is shown in part (unless the word is the hit's own).
            if (start > 0 && text[start - 1] != ' ') {
                // The search stops at the hit, so the hit is never cut; with no space before it
                // the window stays as it is.
                for (std::size_t k = start; k < i0; ++k)
                    if (text[k] == ' ') {
                        start = k + 1;
                        break;
                    }
            }
            if (end < n && text[end] != ' ') {
                for (std::size_t k = end; k > i1; --k)
                    if (text[k - 1] == ' ') {
                        end = k - 1;
                        break;
                    }
            }
        }
    }
    while (start < i0 && text[start] == ' ') ++start;
    while (end > i1 && text[end - 1] == ' ') --end;
    Snippet s;
    if (start > 0) s.text += "\xE2\x80\xA6";
    for (std::size_t k = start; k < end; ++k) platform::AppendUtf8(s.text, text[k]);
    if (end < n) s.text += "\xE2\x80\xA6";
    // Counted in characters: the leading ellipsis is one, though it takes three bytes in UTF-8.
    // With start = 63 and i0 = 100 the hit is at 1 + 37 = 38.
    s.at = (start > 0 ? 1 : 0) + (std::min(i0, end) - start);
    s.length = std::min(i1, end) - std::min(i0, end);
    return s;
}

}  // namespace pagivox::search
