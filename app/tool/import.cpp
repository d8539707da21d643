// pagivox-tool import SOURCE --out BOOKDIR [--start FILE] [--force]: an EPUB file or a folder of
// HTML pages made into a book; a summary of what was made and what was left out.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/tool/command.h"
#include "importer/import_error.h"
#include "importer/importer.h"
#include "importer/qt/qt_pictures.h"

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
    struct {
        std::string source, out, start;
        bool force;
    } parsed{source, out, start, args.Has("--force")};
    importer::ImportOptions options;
    options.start = parsed.start;
    options.replace = parsed.force;
    options.convertPicture = importer::qt::QtPictureConverter();
    try {
        const importer::ImportSummary summary = importer::ImportBook(parsed.source, parsed.out, options);
        const std::string text = importer::FormatSummary(summary);
        std::fwrite(text.data(), 1, text.size(), stdout);
    } catch (const importer::ImportError& e) {
        std::fprintf(stderr, "pagivox-tool import: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pagivox-tool import: %s: %s\n", parsed.source.c_str(), e.what());
        return 1;
    }
    return 0;
}

const Registration reg{{.name = "import",
                        .summary = "an EPUB file or a folder of HTML pages made into a book",
                        .synopsis = "import SOURCE --out BOOKDIR [--start FILE] [--force]",
                        .operands = {{"SOURCE"}},
                        .options = {{"--out", "BOOKDIR", "the book folder made (required)"},
                                    {"--start", "FILE", "the page the book starts with (default the first)"},
                                    {"--force", "", "replace what BOOKDIR holds"}}},
                       &RunImport};

}  // namespace
}  // namespace pagivox::tool
