#pragma once
// The import module: the importer with its libraries in a shared object of its own, loaded by the
// tool's program without Qt from its private folder when an import runs. Built with the tool from
// the same sources, so the table below is the same on both sides.
#include "app/tool/import_book.h"

namespace pagivox::tool {

struct ImportModule {
    int (*import)(const ImportRequest& request, const importer::PictureConverter& convert);
};

// The module's file in the private folder, and the C name of its one entry, which answers the table
// (as a const void*).
inline constexpr const char* kImportModuleFile = "pagivox-tool-import.so";
inline constexpr const char* kImportModuleEntry = "pagivox_tool_import";

}  // namespace pagivox::tool
