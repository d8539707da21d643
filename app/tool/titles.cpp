// pagivox-tool titles BOOK: the descriptor's title list and the number of the last page file.
#include <cstdio>
#include <string>

#include "app/tool/book_argument.h"
#include "app/tool/command.h"
#include "app/tool/output.h"
#include "htmlengine/json.h"
#include "platform/text1252.h"
#include "book/descriptor.h"
#include "book/strings.h"

namespace pagivox::tool {
namespace {

constexpr int kTextNoDescriptor = 291;

int RunTitles(const Args& args) {
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
        std::fprintf(stderr, "usage: pagivox-tool titles BOOK\n");
        return 2;
    }
    std::string error;
    const auto book = ReadBookArgument(args[0], error);
    if (!book) {
        std::fprintf(stderr, "pagivox-tool titles: %s\nusage: pagivox-tool titles BOOK\n", error.c_str());
        return 2;
    }
    auto titles = shell::ReadDescriptorFile(book->folder);
    if (!titles) {
        std::fprintf(stderr, "%s\n", shell::LoadText(kTextNoDescriptor).c_str());
        return 1;
    }
    std::string out = "{\"titles\":[";
    for (std::size_t i = 0; i < titles->size(); ++i) {
        if (i) out += ',';
        htmlengine::json::AppendString(out, (*titles)[i]);
    }
    out += "],\"lastPageNumber\":";
    out += std::to_string(shell::LastPageNumber(*titles));
    out += "}\n";
    WriteOut(out);
    return 0;
}

const Registration reg{"titles", "titles BOOK", &RunTitles, Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
