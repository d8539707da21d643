// pagivox-tool check BOOK [--json]: the publication checked as the reader reads it, one finding
// per line (or one JSON object), then the counts. Exit 1 when there is an error.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/tool/book_argument.h"
#include "app/tool/command.h"
#include "app/tool/output.h"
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
    std::string error;
    const auto where = ReadBookArgument(*book, error);
    std::error_code ec;
    if (!where || !std::filesystem::is_directory(where->folder, ec)) {
        std::fprintf(stderr, "pagivox-tool check: %s\n",
                     where ? (*book + " is not a folder").c_str() : error.c_str());
        return BadArguments();
    }
    // Pictures are loaded as the reader loads them.
    platform::qt::InstallImageDecoder();
    const shell::CheckReport report = shell::CheckBook(where->folder);
    const std::string out = json ? shell::FormatCheckJson(report) : shell::FormatCheckText(report);
    WriteOut(out);
    return report.errors > 0 ? 1 : 0;
}

const Registration reg{"check", CheckUsage, &RunCheck};

}  // namespace
}  // namespace pagivox::tool
