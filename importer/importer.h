#pragma once
// Makes a book (PUB1.PUB, P0.HTM … Pn.HTM and their pictures) out of an EPUB file or a folder of
// HTML pages. The book is built beside its destination and moved there only when complete.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagivox::importer {

// A picture turned into one the engine shows (an SVG drawn into a PNG).
struct ConvertedPicture {
    std::string bytes;
    std::string extension;  // ".png"
};
// Converts the bytes of a picture of the given extension (".svg"); none when it cannot.
using PictureConverter =
    std::function<std::optional<ConvertedPicture>(std::string_view bytes, std::string_view extension)>;

struct ImportOptions {
    std::string start;     // a folder's start page, relative to the folder ("" = index.html / index.htm)
    bool replace = false;  // an existing, non-empty destination is replaced (--force)
    PictureConverter convertPicture;
    // Told how far the import is (steps done of steps in all); answering false stops it with
    // ImportCancelled.
    std::function<bool(int done, int total)> progress;
};

struct LeftOut {
    std::string what;  // a file or a kind of content
    std::string why;
};

struct ImportSummary {
    std::string kind;   // "EPUB 2", "EPUB 3", "HTML folder"
    std::string title;  // the book's title (UTF-8)
    int pages = 0;      // P0.HTM included
    int pictures = 0;
    int notes = 0;
    int otherFiles = 0;
    std::vector<LeftOut> leftOut;
};

enum class SourceKind { Epub, HtmlFolder, Book, Unknown };
// What `path` is: a book already (a folder with PUB1.PUB), an EPUB file (by its name ending in
// ".epub" or by its content), a folder with index.html or index.htm, or nothing to import.
SourceKind ClassifySource(const std::string& path);

// Imports `source` into the folder `out`. Throws ImportError (nothing written) when the source
// cannot be imported, ImportCancelled when `progress` asked to stop.
ImportSummary ImportBook(const std::string& source, const std::string& out, const ImportOptions& options);

// The summary as lines for a person to read (UTF-8).
std::string FormatSummary(const ImportSummary& summary);

}  // namespace pagivox::importer
