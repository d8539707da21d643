// pagivox-tool import SOURCE --out BOOKDIR [--start FILE] [--force]: an EPUB file or a folder of
// HTML pages made into a book; a summary of what was made and what was left out.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/tool/command.h"
#include "importer/import_error.h"
#include "importer/importer.h"
#include "importer/qt/qt_pictures.h"

namespace pagivox::tool {
namespace {

constexpr const char* ImportUsage = "import SOURCE --out BOOKDIR [--start FILE] [--force]";

struct ImportArguments {
    std::string source;
    std::string out;
    std::string start;
    bool force = false;
};

// The options alone, apart from the work, so they can move onto a shared parser as they are.
// Throws std::invalid_argument with the reason.
ImportArguments ParseImportArguments(const Args& args) {
    ImportArguments parsed;
    std::optional<std::string> source, out, start;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const std::string& name, std::optional<std::string>& into) {
            if (into) throw std::invalid_argument(name + " given twice");
            if (a.size() > name.size() && a[name.size()] == '=') {
                into = a.substr(name.size() + 1);
            } else {
                if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
                into = args[++i];
            }
            if (into->empty()) throw std::invalid_argument(name + " needs a value");
        };
        if (a == "--out" || a.rfind("--out=", 0) == 0) value("--out", out);
        else if (a == "--start" || a.rfind("--start=", 0) == 0) value("--start", start);
        else if (a == "--force") parsed.force = true;
        else if (a.size() > 1 && a[0] == '-') throw std::invalid_argument("unknown option " + a);
        else if (source) throw std::invalid_argument("one SOURCE only");
        else source = a;
    }
    if (!source) throw std::invalid_argument("SOURCE is missing");
    if (!out) throw std::invalid_argument("--out BOOKDIR is missing");
    parsed.source = *source;
    parsed.out = *out;
    parsed.start = start.value_or("");
    return parsed;
}

int RunImport(const Args& args) {
    ImportArguments parsed;
    try {
        parsed = ParseImportArguments(args);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "pagivox-tool import: %s\nusage: pagivox-tool %s\n", e.what(), ImportUsage);
        return 2;
    }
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

const Registration reg{"import", ImportUsage, &RunImport};

}  // namespace
}  // namespace pagivox::tool
