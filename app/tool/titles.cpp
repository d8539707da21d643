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
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::tool {
namespace {

// An unreadable BOOK argument is thrown as a usage error, while a book without a descriptor is
// reported on stderr and ends with 1. The JSON is built whole and written once at the end, so
// neither failure leaves partial output on stdout.
int RunTitles(const cli::Arguments& args) {
    std::string error;
    const auto book = ReadBookArgument(args.Operand(0), error);
    if (!book) throw cli::BadArguments(error);
    auto titles = shell::ReadDescriptorFile(book->folder);
    if (!titles) {
        std::fprintf(stderr, "%s\n", shell::LoadText(kTextNoDescriptor).c_str());
        return 1;
    }
    std::string out = "{\"titles\":[";
    for (std::size_t i = 0; i < titles->size(); ++i) {
        // The comma goes before every title but the first, so two titles give ["A","B"] and an
        // empty list stays [].
        if (i) out += ',';
        htmlengine::json::AppendString(out, (*titles)[i]);
    }
    out += "],\"lastPageNumber\":";
    // Worked out from the title list alone; the book folder is not passed on.
    out += std::to_string(shell::LastPageNumber(*titles));
    out += "}\n";
    WriteOut(out);
    return 0;
}

// RunTitles is reached only through the pointer handed over here.
const Registration reg{{.name = "titles",
                        .summary = "the book's titles as JSON",
                        .synopsis = "titles BOOK",
                        .operands = {{"BOOK"}},
                        .details = kBookDetails},
                       &RunTitles,
                       Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
