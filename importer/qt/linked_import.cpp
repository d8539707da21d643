// The reader's import with the importer linked in (see book_import.h).
#include <exception>

#include "importer/import_error.h"
#include "importer/importer.h"
#include "importer/qt/book_import.h"
#include "importer/qt/qt_pictures.h"

namespace pagivox::importer::qt {

// Runs the whole import on the calling thread and turns what ImportBook throws into fields of the
// outcome.
ReaderImportOutcome ImportForReader(const std::string& source, const std::string& out,
                                    const std::function<bool(int done, int total)>& progress) {
    ImportOptions options;
    options.replace = true;
    options.convertPicture = QtPictureConverter();
    options.progress = progress;
    ReaderImportOutcome outcome;
    try {
        ImportBook(source, out, options);
    } catch (const ImportCancelled&) {
        // ImportCancelled is itself a std::exception, so this handler must stay first, or a
        // cancelled import would come back as a failure with a message.
        outcome.cancelled = true;
    } catch (const std::exception& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

}  // namespace pagivox::importer::qt
