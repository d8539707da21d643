#pragma once
// A folder of HTML pages: the start page becomes P0.HTM, the pages its links reach become P1.HTM
// … in the order of their first link, breadth first, each page once. The pages keep their bytes
// and encoding; only the names they link to are rewritten (and scripts and style elements taken
// out). The files they use are copied with their folders.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importer/importer.h"

namespace pagivox::importer {

class BookSink;

ImportSummary ImportHtmlFolder(const std::string& folder, BookSink& sink, const ImportOptions& options);

// --- the parts, for the tests ---

// A page's encoding as the reader decides it: a byte-order mark, a META charset in the first
// 1024 bytes, valid UTF-8 with at least one multi-byte sequence, else Windows-1252.
enum class PageEncoding { Windows1252, Utf8, Utf16LE, Utf16BE };
PageEncoding DetectEncoding(std::string_view bytes);

// The text of a page's TITLE (or first heading when `heading`), references decoded, converted to
// UTF-8 from the page's encoding.
std::string PageTitle(std::string_view bytes, bool heading = false);

// How a page's links and pictures are renamed: the value as written in, the new value out (none
// keeps it).
struct PageRewrite {
    std::function<std::optional<std::string>(const std::string& value)> link;     // A HREF, AREA HREF
    std::function<std::optional<std::string>(const std::string& value)> picture;  // IMG SRC, BACKGROUND
};
struct RewrittenPage {
    std::string bytes;
    int scripts = 0;
    int styles = 0;
};
// Rewrites the values, takes SCRIPT and STYLE elements and BASE out, and gives every `id` an
// `<A NAME>` anchor. Bytes that are not markup are copied as they stand.
RewrittenPage RewritePage(std::string_view bytes, const PageRewrite& rewrite);

// The values a page links to and the pictures it uses, in order.
struct PageReferences {
    std::vector<std::string> links;
    std::vector<std::string> pictures;
};
PageReferences ScanReferences(std::string_view bytes);

}  // namespace pagivox::importer
