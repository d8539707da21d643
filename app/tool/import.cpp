// pagivox-tool import SOURCE --out BOOKDIR [--start FILE] [--force]: an EPUB file or a folder of
// HTML pages made into a book; a summary of what was made and what was left out.
#include <string>

#include "app/tool/command.h"
#include "app/tool/import_book.h"
#include "app/tool/pictures.h"

namespace pagivox::tool {
namespace {

int RunImport(const cli::Arguments& args) {
    const std::string source = args.Operand(0);
    if (!args.Has("--out")) throw cli::BadArguments("--out BOOKDIR is missing");
    const std::string out = args.Value("--out", "");
    const std::string start = args.Value("--start", "");
    for (const char* option : {"--out", "--start"})
        if (args.Has(option) && args.Value(option, "").empty())
            throw cli::BadArguments(std::string(option) + " needs a value");
    return ImportBookAsTool({source, out, start, args.Has("--force")}, ToolPictureConverter());
}

const Registration reg{{.name = "import",
                        .summary = "an EPUB file or a folder of HTML pages made into a book",
                        .synopsis = "import SOURCE --out BOOKDIR [--start FILE] [--force]",
                        .operands = {{"SOURCE"}},
                        .options = {{"--out", "BOOKDIR", "the book folder made (required)"},
                                    {"--start", "FILE", "the page the book starts with (default the first)"},
                                    {"--force", "", "replace what BOOKDIR holds"}}},
                       &RunImport,
                       Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
