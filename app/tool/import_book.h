#pragma once
// The work of pagivox-tool import, apart from its arguments: in the Qt program it is linked in,
// in the program without Qt it is loaded with the importer's libraries (libzip, libxml2) from the
// private folder when an import runs (app/tool/lean/import_book.cpp), so no other command pays
// for loading them.
#include <string>

#include "importer/importer.h"

namespace pagivox::tool {

struct ImportRequest {
    std::string source, out, start;
    bool force = false;
};

// Imports as the command does: the summary on stdout, a failure on stderr ("pagivox-tool import:
// …"). Answers the exit status.
int ImportBookAsTool(const ImportRequest& request, const importer::PictureConverter& convert);

}  // namespace pagivox::tool
