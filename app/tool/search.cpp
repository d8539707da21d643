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

namespace pagivox::tool {
namespace {

constexpr int kTextNoDescriptor = 291;
constexpr int kTextWordTooShort = 262;

bool IsNumber(const std::string& s) {
    std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: pagivox-tool search BOOK WORD [--case] [--whole] [--from N] [--to N]\n");
    return 2;
}


int RunSearch(const Args& args) {
    std::vector<std::string> positional;
    search::SearchInput input;
    std::string from, to;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--case") input.options.matchCase = true;
        else if (a == "--whole") input.options.wholeWord = true;
        else if ((a == "--from" || a == "--to") && i + 1 < args.size() && IsNumber(args[i + 1]))
            (a == "--from" ? from : to) = args[++i];
        else if (a.size() > 1 && a[0] == '-' && a[1] == '-') return Usage();
        else positional.push_back(a);
    }
    if (positional.size() != 2) return Usage();
    std::string error;
    const auto book = ReadBookArgument(positional[0], error);
    if (!book) {
        std::fprintf(stderr, "pagivox-tool search: %s\n", error.c_str());
        return Usage();
    }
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
    input.word = positional[1];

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

const Registration reg{"search", "search BOOK WORD [--case] [--whole] [--from N] [--to N]", &RunSearch, Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
