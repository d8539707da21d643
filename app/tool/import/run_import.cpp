// The import itself, over the importer library (see app/tool/import_book.h).
#include <cstdio>
#include <exception>
#include <string>

#include "app/tool/import_book.h"
#include "importer/import_error.h"
#include "importer/importer.h"

namespace pagivox::tool {

// Answers 0 once the summary is printed and 1 for a caught exception. No progress callback is set,
// unlike in the reader's import.
int ImportBookAsTool(const ImportRequest& request, const importer::PictureConverter& convert) {
    importer::ImportOptions options;
    options.start = request.start;
    options.replace = request.force;
    options.convertPicture = convert;
    try {
        const importer::ImportSummary summary = importer::ImportBook(request.source, request.out, options);
        const std::string text = importer::FormatSummary(summary);
        // Written by length, so the text needs no terminating zero and a % in it is not read as a
        // format.
        std::fwrite(text.data(), 1, text.size(), stdout);
    } catch (const importer::ImportError& e) {
        std::fprintf(stderr, "pagivox-tool import: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        // Other exceptions need not say which book they concern, so the source goes before their
        // message.
        std::fprintf(stderr, "pagivox-tool import: %s: %s\n", request.source.c_str(), e.what());
        return 1;
    }
    return 0;
}

}  // namespace pagivox::tool
