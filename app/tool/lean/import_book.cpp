// The program without Qt imports through the import module (see app/tool/import_book.h).
#include "app/tool/import_book.h"

#include "app/tool/lean/private_folder.h"
#include "app/tool/modules/import_module.h"

namespace pagivox::tool {

int ImportBookAsTool(const ImportRequest& request, const importer::PictureConverter& convert) {
    const auto* module = static_cast<const ImportModule*>(LoadPrivateModule(kImportModuleFile, kImportModuleEntry));
    return module->import(request, convert);
}

}  // namespace pagivox::tool
