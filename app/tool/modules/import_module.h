#pragma once
// The import module: the importer with its libraries in a shared object of its own, loaded by the
// tool's program without Qt, and by the reader, from the private folder when an import runs.
// Built with them from the same sources, so the table below is the same on both sides.
#include "app/tool/import_book.h"

namespace pagivox::tool {

struct ImportModule {
    int (*import)(const ImportRequest& request, const importer::PictureConverter& convert);
    // The reader's import (importer/qt/book_import.h): importer::ImportBook, its failure's text in
    // *failure and *cancelled set when the progress asked to stop; nothing is thrown out of the
    // module.
    void (*importForReader)(const std::string& source, const std::string& out, const importer::ImportOptions& options,
                            bool* cancelled, std::string* failure);
};

// The module's file in the private folder, and the C name of its one entry, which answers the table
// (as a const void*).
inline constexpr const char* kImportModuleFile = "pagivox-tool-import.so";
inline constexpr const char* kImportModuleEntry = "pagivox_tool_import";

}  // namespace pagivox::tool
