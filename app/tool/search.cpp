// pagivox-tool search BOOK WORD [--case] [--whole] [--from N] [--to N]: the hit list of a word
// search over a range of pages, as the search window's list holds it, and its status line.
#include <cstdio>
#include <string>

#include "app/tool/book_argument.h"
#include "app/tool/command.h"
#include "app/tool/output.h"
#include "platform/text1252.h"
#include "search/core/word_search.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::tool {
namespace {


bool IsNumber(const std::string& s) {
    std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A page number as the range boxes take it: any run of digits, signed; CorrectRange brings it
// into the book.
std::string PageNumber(const cli::Arguments& args, const char* option) {
    const std::string value = args.Value(option, "");
    if (args.Has(option) && !IsNumber(value))
        throw cli::BadArguments(std::string(option) + " needs a page number, not '" + value + "'");
    return value;
}

int RunSearch(const cli::Arguments& args) {
    search::SearchInput input;
    input.options.matchCase = args.Has("--case");
    input.options.wholeWord = args.Has("--whole");
    const std::string from = PageNumber(args, "--from");
    const std::string to = PageNumber(args, "--to");
    std::string error;
    const auto book = ReadBookArgument(args.Operand(0), error);
    if (!book) throw cli::BadArguments(error);
    // An empty BOOK names no folder: the descriptor is then not found, as for a missing one.
    const std::string folder = book->folder;

    auto titles = shell::ReadDescriptorFile(folder);
    if (!titles) {
        std::fprintf(stderr, "%s\n", shell::LoadText(kTextNoDescriptor).c_str());
        return 1;
    }
    const int last = shell::LastPageNumber(*titles);
    search::PageRange range{from.empty() ? "1" : from, to.empty() ? std::to_string(last + 1) : to};
    range = search::CorrectRange(range, last);
    input.p1 = range.p1;
    input.p2 = range.p2;
    input.word = args.Operand(1);

    search::SearchOutcome outcome = search::BuscarClick(input, folder);
    if (outcome.kind == search::SearchOutcome::Kind::WordRefused) {
        std::fprintf(stderr, "%s\n", shell::LoadText(kTextWordTooShort).c_str());
        return 1;
    }
    for (int j : outcome.refusedPages)
        std::fprintf(stderr, "beep: %s\n", shell::PageFileName(j).c_str());

    std::string list;
    search::AppendHitList(list, outcome.hits, *titles);
    list += outcome.status;
    list += '\n';
    WriteOut(list);
    return 0;
}

const Registration reg{{.name = "search",
                        .summary = "the places where a word is found, as the search window lists them",
                        .synopsis = "search BOOK WORD [--case] [--whole] [--from N] [--to N]",
                        .operands = {{"BOOK"}, {"WORD"}},
                        .options = {{"--case", "", "letter case must match"},
                                    {"--whole", "", "whole words only"},
                                    {"--from", "N", "the first page searched (default 1)"},
                                    {"--to", "N", "the last page searched (default the last page)"}},
                        .details = std::string(kBookDetails) +
                                   "\nA WORD that starts with '-' follows '--': search BOOK -- --help"},
                       &RunSearch, Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
