// pagivox-tool check BOOK [--json]: the publication checked as the reader reads it, one finding
// per line (or one JSON object), then the counts. Exit 1 when there is an error.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/tool/book_argument.h"
#include "app/tool/command.h"
#include "app/tool/output.h"
#include "app/tool/pictures.h"
#include "checker/checker.h"

namespace pagivox::tool {
namespace {

int RunCheck(const cli::Arguments& args) {
    const std::string book = args.Operand(0);
    const bool json = args.Has("--json");
    std::string error;
    const auto where = ReadBookArgument(book, error);
    if (!where) throw cli::BadArguments(error);
    std::error_code ec;
    if (!std::filesystem::is_directory(where->folder, ec)) throw cli::BadArguments(book + " is not a folder");
    // Pictures are loaded as the reader loads them.
    UseToolPictures();
    const shell::CheckReport report = shell::CheckBook(where->folder);
    const std::string out = json ? shell::FormatCheckJson(report) : shell::FormatCheckText(report);
    WriteOut(out);
    return report.errors > 0 ? 1 : 0;
}

const Registration reg{{.name = "check",
                        .summary = "what a reader of the book would run into",
                        .synopsis = "check BOOK [--json]",
                        .operands = {{"BOOK"}},
                        .options = {{"--json", "", "the findings as one JSON object"}},
                        .details = kBookDetails},
                       &RunCheck,
                       Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
