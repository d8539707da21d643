#pragma once
// The importer as the reader's import (reader_import.h) runs it, on its worker thread. Defined
// twice: linked_import.cpp calls the importer linked into the program (importer_qt, for the
// programs that link the importer anyway); the reader itself loads it, with its libraries, as a
// module when a book first needs importing (app/reader/), so its start-up does not pay for them.
#include <functional>
#include <string>

namespace pagivox::importer::qt {

struct ReaderImportOutcome {
    bool cancelled = false;
    std::string failure;  // empty when the book was made (or the import cancelled)
};

// Imports `source` into the folder `out`, replacing it, with SVG pictures drawn into PNG;
// `progress` as ImportOptions::progress. Throws nothing: a failure (the importer's, or a module
// that cannot be loaded) comes back as its text for the user.
ReaderImportOutcome ImportForReader(const std::string& source, const std::string& out,
                                    const std::function<bool(int done, int total)>& progress);

}  // namespace pagivox::importer::qt
