// The entry of the import module (see import_module.h); everything else in it stays hidden.
#include "app/tool/modules/import_module.h"

#include <exception>

#include "importer/import_error.h"

namespace {

void ImportForReader(const std::string& source, const std::string& out, const pagivox::importer::ImportOptions& options,
                     bool* cancelled, std::string* failure) {
    try {
        pagivox::importer::ImportBook(source, out, options);
    } catch (const pagivox::importer::ImportCancelled&) {
        *cancelled = true;
    } catch (const std::exception& e) {
        *failure = e.what();
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* pagivox_tool_import() {
    static const pagivox::tool::ImportModule table{&pagivox::tool::ImportBookAsTool, &ImportForReader};
    return &table;
}
