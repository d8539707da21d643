// The entry of the import module (see import_module.h); everything else in it stays hidden.
#include "app/tool/modules/import_module.h"

extern "C" __attribute__((visibility("default"))) const void* pagivox_tool_import() {
    static const pagivox::tool::ImportModule table{&pagivox::tool::ImportBookAsTool};
    return &table;
}
