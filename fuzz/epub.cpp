// Fuzzes the EPUB reader: the input is read as a zip file and imported into memory, package
// document, spine, navigation, notes and page conversion included. A bad file may only fail
// with ImportError; the book made always has its descriptor and pages. The same bytes are also
// read as a page of a folder of HTML pages (links scanned, rewritten, title read).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "importer/book_output.h"
#include "importer/epub_import.h"
#include "importer/html_folder_import.h"
#include "importer/import_error.h"
#include "importer/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pagivox::importer;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        ZipArchive zip(bytes, "fuzz.epub");
        MemorySink sink;
        const ImportSummary summary = ImportEpub(zip, "fuzz.epub", sink, ImportOptions{});
        if (!sink.files.count("PUB1.PUB") || !sink.files.count("P0.HTM")) __builtin_trap();
        for (int n = 0; n < summary.pages; ++n)
            if (!sink.files.count(PageName(n))) __builtin_trap();
    } catch (const ImportError&) {
    }

    const PageReferences refs = ScanReferences(bytes);
    PageRewrite rewrite;
    std::size_t links = 0;
    rewrite.link = [&](const std::string& v) -> std::optional<std::string> {
        ++links;
        return "P1.HTM#" + v;
    };
    rewrite.picture = [](const std::string& v) -> std::optional<std::string> { return v; };
    const RewrittenPage page = RewritePage(bytes, rewrite);
    // Every link the scan finds is one the rewrite renames (scripts and styles are skipped by both).
    if (links != refs.links.size()) __builtin_trap();
    (void)PageTitle(bytes);
    (void)PageTitle(bytes, true);
    (void)page;
    return 0;
}
