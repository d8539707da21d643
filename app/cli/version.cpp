/*
 * Builds the one-line version text from the program's name and two texts fixed at build time,
 * leaving the revision out when it is empty.
 */
#include "app/cli/version.h"

#include "revision.h"  // made by the build: PAGIVOX_REVISION

namespace pagivox::cli {

std::string VersionText(std::string_view program) {
    std::string text(program);
    text += " " PAGIVOX_VERSION;
    if (const std::string_view revision = PAGIVOX_REVISION; !revision.empty()) {
        text += " (revision ";
        text += revision;
        text += ")";
    }
    return text + "\n";
}

}  // namespace pagivox::cli
