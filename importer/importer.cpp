/*
 * Checks an import's source and destination, hands the source to the importer for its kind, and
 * words the result. ImportBook makes its path checks first, so a refused request ends before a
 * StagedBook exists. A folder goes to ImportHtmlFolder and a regular file to ImportEpub; both
 * write into the staged book, and Commit is reached only when the importer has returned without
 * throwing.
 */
#include "importer/importer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "importer/book_output.h"
#include "importer/epub_import.h"
#include "importer/html_folder_import.h"
#include "importer/import_error.h"
#include "importer/source_kind.h"
#include "importer/xml_util.h"
#include "importer/zip_archive.h"
#include "platform/files.h"

namespace pagivox::importer {

namespace fs = std::filesystem;

namespace {

// Whether `inner` is `outer` or lies inside it.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;
        // Whole path components are compared, so /a/bc is not within /a/b although the text begins
        // alike; equal paths count as within.
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace

ImportSummary ImportBook(const std::string& source, const std::string& out, const ImportOptions& options) {
    std::error_code ec;
    const fs::path src(source);
    if (!fs::exists(src, ec)) throw ImportError(source + ": no such file or folder");
    const fs::path realSource = fs::weakly_canonical(src, ec);
    const fs::path realOut = fs::weakly_canonical(fs::absolute(fs::path(out), ec), ec);
    // An EPUB file given as its own destination passes this test, not being a folder, and is
    // stopped by the next one.
    if (IsWithin(realOut, realSource) && fs::is_directory(src, ec))
        throw ImportError(out + ": the book cannot be made inside the folder it is made from");
    if (IsWithin(realSource, realOut)) throw ImportError(out + ": replacing it would delete " + source);

    if (fs::is_directory(src, ec)) {
        // Naming a start page lifts this refusal, and the folder's pages are imported.
        if (HasEntryNamed(src, {"pub1.pub"}) && options.start.empty())
            throw ImportError(source + ": is a book already (it has PUB1.PUB)");
        StagedBook book(out, options.replace);
        ImportSummary summary = ImportHtmlFolder(source, book, options);
        book.Commit();
        return summary;
    }
    if (!fs::is_regular_file(src, ec)) throw ImportError(source + ": not a file or a folder");
    if (!options.start.empty())
        throw ImportError(source + ": --start names the start page of a folder, not of an EPUB file");
    const std::string label = src.filename().string();
    // Either sign is enough: a renamed EPUB passes by its content, and a file ending in .epub goes
    // on to ZipArchive whatever its first bytes are.
    if (!StartsWithZipSignature(src) && LowerExtension(label) != ".epub")
        throw ImportError(source + ": neither an EPUB file nor a folder of HTML pages");
    ZipArchive zip(source, label);
    StagedBook book(out, options.replace);
    ImportSummary summary = ImportEpub(zip, label, book, options);
    book.Commit();
    return summary;
}

std::string FormatSummary(const ImportSummary& s) {
    std::string text = "Imported \"" + s.title + "\" (" + s.kind + "): " + std::to_string(s.pages) + " pages, " +
                       std::to_string(s.pictures) + " pictures, " + std::to_string(s.notes) + " notes";
    // Pages, pictures and notes are stated even at zero; this count and the list below appear only
    // when there is something to tell.
    if (s.otherFiles) text += ", " + std::to_string(s.otherFiles) + " other files";
    text += "\n";
    if (!s.leftOut.empty()) {
        text += "Left out:\n";
        for (const LeftOut& l : s.leftOut) text += "  " + l.what + ": " + l.why + "\n";
    }
    return text;
}

}  // namespace pagivox::importer
