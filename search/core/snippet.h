#pragma once
// The text around a hit, as the reader shows the page: what the results list and the tool's JSON
// output give for each hit. Markup is left out, character references are decoded and runs of white
// space (line ends included) become one space; a tag that starts a new block (a paragraph, a line
// break, a list item, a cell ...) stands for a space, so words of two blocks do not run together.
// The page's TITLE is not part of the page's text: a hit there gets the title as its snippet.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pagivox::search {

// The characters a page shows, each with the byte offset in the file where its source begins
// (the "&" of a reference, the first byte of a multi-byte character).
struct ShownText {
    std::u32string body;
    std::vector<std::size_t> bodyFrom;
    std::u32string title;
    std::vector<std::size_t> titleFrom;
    // The bytes between <TITLE> and </TITLE> (an empty range when the page has no title).
    std::size_t titleBegin = 0, titleEnd = 0;
};

// The shown text of a page decoded into `chars`, where chars[i] began at byte `from[i]` of the
// file and `from` holds one more entry, the end of the file.
ShownText MakeShownText(std::u32string_view chars, const std::vector<std::size_t>& from);
// The same for the bytes of a page file in whatever encoding it is written.
ShownText ShownTextOfPage(std::string_view bytes);

struct Snippet {
    std::string text;        // UTF-8
    std::size_t at = 0;      // where the hit begins in `text`, in characters
    std::size_t length = 0;  // the hit's length in characters
    bool operator==(const Snippet&) const = default;
};

// The width of a snippet, in characters (cut marks not counted).
constexpr std::size_t kSnippetWidth = 80;

// The snippet of the hit at byte `offset` whose occurrence takes `length` bytes of the file: about
// `width` characters of the shown text with the hit in the middle, cut at spaces where it can be,
// an ellipsis "…" where text was cut off.
Snippet MakeSnippet(const ShownText& shown, std::size_t offset, std::size_t length, std::size_t width = kSnippetWidth);

}  // namespace pagivox::search
