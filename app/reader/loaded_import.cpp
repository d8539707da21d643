// The reader's import through the modules of the private folder (see importer/qt/book_import.h):
// the importer with libzip and libxml2, and the SVG drawing with QtSvg, are loaded when a book
// first needs importing, not when the reader starts.
#include <cstdio>
#include <string>

#include "app/tool/lean/private_folder.h"
#include "app/tool/modules/import_module.h"
#include "app/tool/modules/picture_module.h"
#include "importer/importer.h"
#include "importer/qt/book_import.h"

namespace pagivox::importer::qt {

ReaderImportOutcome ImportForReader(const std::string& source, const std::string& out,
                                    const std::function<bool(int done, int total)>& progress) {
    ReaderImportOutcome outcome;
    std::string why;
    const auto* import = static_cast<const tool::ImportModule*>(
        tool::TryLoadPrivateModule(tool::kImportModuleFile, tool::kImportModuleEntry, why));
    const auto* pictures = import ? static_cast<const tool::PictureModule*>(tool::TryLoadPrivateModule(
                                        tool::kPictureModuleFile, tool::kPictureModuleEntry, why))
                                  : nullptr;
    if (!import || !pictures) {
        // The reader is not installed whole: said on the terminal too, naming the missing file.
        outcome.failure = source + ": cannot be imported: " + why;
        std::fprintf(stderr, "pagivox: %s\n", outcome.failure.c_str());
        return outcome;
    }
    ImportOptions options;
    options.replace = true;
    options.convertPicture = pictures->convert;
    options.progress = progress;
    import->importForReader(source, out, options, &outcome.cancelled, &outcome.failure);
    return outcome;
}

}  // namespace pagivox::importer::qt
