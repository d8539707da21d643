// pagivox-tool check BOOK [--json]: the publication checked as the reader reads it, one finding
// per line (or one JSON object), then the counts. Exit 1 when there is an error.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/tool/command.h"
#include "platform/qt/qt_platform.h"
#include "checker/checker.h"

namespace pagivox::tool {
namespace {

constexpr const char* CheckUsage = "check BOOK [--json]";

int BadArguments() {
    std::fprintf(stderr, "usage: pagivox-tool %s\n", CheckUsage);
    return 2;
}

int RunCheck(const Args& args) {
    std::optional<std::string> book;
    bool json = false;
    for (const std::string& a : args) {
        if (a == "--json") {
            json = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return BadArguments();
        } else if (!book) {
            book = a;
        } else {
            return BadArguments();
        }
    }
    if (!book) return BadArguments();
    std::error_code ec;
    if (!std::filesystem::is_directory(*book, ec)) {
        std::fprintf(stderr, "pagivox-tool check: %s is not a folder\n", book->c_str());
        return BadArguments();
    }
    // Pictures are loaded as the reader loads them.
    platform::qt::InstallImageDecoder();
    const shell::CheckReport report = shell::CheckBook(*book);
    const std::string out = json ? shell::FormatCheckJson(report) : shell::FormatCheckText(report);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return report.errors > 0 ? 1 : 0;
}

const Registration reg{"check", CheckUsage, &RunCheck};

}  // namespace
}  // namespace pagivox::tool
