/*
 * Maps the raw bytes of a page to tags and line numbers. The scan first builds the table of line
 * starts, then walks the bytes for tags, because each tag's line is looked up in that table. Tags
 * hold offsets and not text, so a later search for an attribute must be given the same bytes that
 * were scanned.
 */
#include "checker/source_scan.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/text1252.h"

namespace pagivox::shell {

namespace {

constexpr char kEof = 26;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The offset after the ">" that closes a comment whose "<!" stands at `from`; npos when the
// text ends first.
std::size_t CommentEnd(std::string_view bytes, std::size_t from, std::size_t limit) {
    // Starting two past "<!" makes "<!>" a whole comment, and the first ">" ends it even in "<!--
    // a > b -->".
    for (std::size_t i = from + 2; i < limit; ++i)
        if (bytes[i] == '>') return i + 1;
    return std::string_view::npos;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

int SourceScan::LineAt(std::size_t offset) const {
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    return static_cast<int>(it - lineStarts.begin());
}

int SourceScan::AttributeLine(std::string_view bytes, const SourceTag& tag, std::string_view name) const {
    const std::string_view text = bytes.substr(tag.begin, tag.end - tag.begin);
    // Past "<" and the tag's name, so the A of "<A" is not taken for an attribute.
    std::size_t i = 1;
    while (i < text.size() && (text[i] == '/' || IsLetter(text[i]))) ++i;
    const std::string upperName = platform::AsciiUpperCase(name);
    char previous = ' ';  // the last character before i that is not a space
    for (; i + name.size() <= text.size(); ++i) {
        const char c = text[i];
        // A quoted value is skipped whole: a name written inside it is not the attribute.
        if ((c == '"' || c == '\'') && previous == '=') {
            const auto close = text.find(c, i + 1);
            // A quote that never closes swallows the rest of the tag, so the answer falls back to
            // the tag's line.
            if (close == std::string_view::npos) break;
            i = close;
            previous = c;
            continue;
        }
        // Blanks leave the "=" remembered, so the value in HREF = "x" is still skipped.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') previous = c;
        if (IsLetter(text[i - 1])) continue;
        if (platform::AsciiUpperCase(text.substr(i, name.size())) != upperName) continue;
        // A letter right after the match means a longer name, as SRC in SRCSET.
        if (i + name.size() < text.size() && IsLetter(text[i + name.size()])) continue;
        return LineAt(tag.begin + i);
    }
    return tag.line;
}

SourceScan ScanSource(std::string_view bytes) {
    SourceScan scan;
    std::size_t limit = bytes.find(kEof);
    if (limit == std::string_view::npos) limit = bytes.size();

    scan.lineStarts.push_back(0);
    for (std::size_t i = 0; i < limit;) {
        if (!IsLineEnd(bytes[i])) {
            ++i;
            continue;
        }
        // CR LF and LF CR are one line end, as the tokenizer folds them.
        const char partner = bytes[i] == '\r' ? '\n' : '\r';
        // "a", CR, LF, LF, "b" gives the starts 0, 3 and 4: the pair counts once, the second LF on
        // its own.
        i += (i + 1 < limit && bytes[i + 1] == partner) ? 2 : 1;
        scan.lineStarts.push_back(i);
    }

    for (std::size_t i = 0; i < limit;) {
        if (bytes[i] != '<') {
            ++i;
            continue;
        }
        if (i + 1 < limit && bytes[i + 1] == '!') {
            const std::size_t end = CommentEnd(bytes, i, limit);
            if (end == std::string_view::npos) {
                scan.openComment = i;
                break;
            }
            i = end;
            continue;
        }
        SourceTag tag;
        tag.begin = i;
        std::size_t j = i + 1;
        bool open = false;
        while (j < limit && bytes[j] != '>') {
            // The ">" of a comment inside a tag must not end the tag, so the comment is jumped
            // over.
            if (bytes[j] == '<' && j + 1 < limit && bytes[j + 1] == '!') {
                const std::size_t end = CommentEnd(bytes, j, limit);
                if (end == std::string_view::npos) {
                    scan.openComment = j;
                    open = true;
                    break;
                }
                j = end;
                continue;
            }
            ++j;
        }
        // A tag cut off by the end of the text, or by a comment left open, runs to the limit.
        tag.end = open ? limit : (j < limit ? j + 1 : limit);
        tag.line = scan.LineAt(tag.begin);
        try {
            htmlengine::THtmlTokenizer tok(bytes.data() + tag.begin, static_cast<std::uint32_t>(tag.end - tag.begin));
            tok.NextChar();
            tok.NextSymbol();
            tag.symbol = tok.Symbol();
            if (htmlengine::KeepsAttributes(tag.symbol)) tag.attributes = tok.Attributes();
        } catch (const platform::EPagivoxError&) {
            // The tag stays in the list with its position, and the scan goes on to the next one.
            tag.symbol = htmlengine::UnknownTagSym;
        }
        const std::size_t next = tag.end;
        scan.tags.push_back(std::move(tag));
        if (open) break;
        i = next;
    }
    return scan;
}

}  // namespace pagivox::shell
