#pragma once
// The publication checker behind `pagivox-tool check`: reads a book the way the reader does (the
// descriptor reader, the tokenizer and parser, the viewer's path rules and case-insensitive
// look-ups) and reports what a reader of the book would run into: missing pages and pictures,
// dead links and anchors, hover warnings, programs that cannot start, pages nobody reaches.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "htmlengine/tokenizer.h"

namespace pagivox::shell {

enum class FindingLevel { Error, Warning, Note };

struct Finding {
    std::string file;  // the file the finding is about, relative to the book folder (UTF-8)
    int line = 0;      // 1-based source line; 0 when the finding is about the whole file
    FindingLevel level = FindingLevel::Error;
    std::string code;     // a short stable name of the kind of finding ("missing-page" ...)
    std::string message;  // UTF-8, as every text of the system
};

struct CheckReport {
    std::vector<Finding> findings;  // grouped by file (descriptor, pages in order, other files)
    int errors = 0;
    int warnings = 0;
    int notes = 0;
};

// Checks the book in `folder` (a native path). A folder that does not exist gives one error.
CheckReport CheckBook(const std::string& folder);

// One line per finding ("P3.HTM:12: error: link to P9.HTM: no such page"), then the summary
// line "N errors, M warnings, K notes". UTF-8.
std::string FormatCheckText(const CheckReport& report);
// {"findings":[{"file","line","level","code","message"}],"errors":N,"warnings":M,"notes":K}
// with a null line for findings about a whole file. UTF-8, one line.
std::string FormatCheckJson(const CheckReport& report);

// --- source lines ---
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
