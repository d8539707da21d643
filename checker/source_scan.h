#pragma once
// Where the tags of a page stand in its bytes, for the checker's line numbers.
#include <cstddef>
#include <string_view>
#include <vector>

#include "htmlengine/tokenizer.h"

namespace pagivox::shell {

// The parser keeps no positions, so the checker finds the tags of a page in its raw bytes with
// the tokenizer's own rules: lines end at CR LF, LF CR, a lone CR or a lone LF; every "<!" … ">"
// vanishes (also inside a tag); a tag runs from "<" to the first ">" after it; a character 26
// ends the text. Each tag is then read by the tokenizer itself, so its symbol and attributes
// are exactly what the parser gets.

struct SourceTag {
    std::size_t begin = 0;  // offset of the "<"
    std::size_t end = 0;    // offset after the ">" (or the end of the text)
    int line = 0;           // line of the "<"
    int symbol = htmlengine::UnknownTagSym;
    htmlengine::TAttributeList attributes;  // for the tags that keep attributes
};

struct SourceScan {
    std::vector<std::size_t> lineStarts;  // offset of the first byte of each line
    std::vector<SourceTag> tags;
    // Offset of the "<!" of a comment that the text ends in; npos when there is none.
    std::size_t openComment = std::string_view::npos;

    // The line of a byte offset (1-based).
    int LineAt(std::size_t offset) const;
    // The line where attribute `which` of `tag` is written: the first place in the tag after
    // the tag's name where its name stands; the tag's line when it cannot be found.
    int AttributeLine(std::string_view bytes, const SourceTag& tag, std::string_view name) const;
};

SourceScan ScanSource(std::string_view bytes);

}  // namespace pagivox::shell
