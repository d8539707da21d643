// pagivox-tool mark BOOK WORD --page N [--case] [--whole]: the exact bytes of the marked copy of
// one page after a search of the whole book, as the viewer receives them.
#include <cstdio>
#include <string>

#include "app/tool/book_argument.h"
#include "app/tool/command.h"
#include "app/tool/output.h"
#include "platform/text1252.h"
#include "search/core/marked_page.h"
#include "search/core/word_search.h"
#include "book/descriptor.h"
#include "book/strings.h"

namespace pagivox::tool {
namespace {

constexpr int kTextNoDescriptor = 291;
constexpr int kTextWordTooShort = 262;
constexpr int kTextNotFound = 261;

int Usage() {
    std::fprintf(stderr, "usage: pagivox-tool mark BOOK WORD --page N [--case] [--whole]\n");
    return 2;
}

bool ParsePage(const std::string& s, int& page) {
    if (s.empty() || s.size() > 9) return false;
    page = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        page = page * 10 + (c - '0');
    }
    return true;
}

void Fail(int text) { std::fprintf(stderr, "%s\n", shell::LoadText(text).c_str()); }

int RunMark(const Args& args) {
    std::vector<std::string> positional;
    search::SearchInput input;
    int page = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--case") input.options.matchCase = true;
        else if (a == "--whole") input.options.wholeWord = true;
        else if (a == "--page" && i + 1 < args.size()) {
            if (!ParsePage(args[++i], page)) return Usage();
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') return Usage();
        else positional.push_back(a);
    }
    if (positional.size() != 2 || page < 0) return Usage();
    std::string error;
    const auto book = ReadBookArgument(positional[0], error);
    if (!book) {
        std::fprintf(stderr, "pagivox-tool mark: %s\n", error.c_str());
        return Usage();
    }
    // An empty BOOK names no folder: the descriptor is then not found, as for a missing one.
    const std::string folder = book->folder;

    auto titles = shell::ReadDescriptorFile(folder);
    if (!titles) {
        Fail(kTextNoDescriptor);
        return 1;
    }
    input.p1 = "1";
    input.p2 = std::to_string(shell::LastPageNumber(*titles) + 1);
    input.word = positional[1];
    search::SearchOutcome outcome = search::BuscarClick(input, folder);
    if (outcome.kind == search::SearchOutcome::Kind::WordRefused) {
        Fail(kTextWordTooShort);
        return 1;
    }
    const int j = page - 1;
    bool hitOnPage = false;
    for (const search::Hit& hit : outcome.hits) hitOnPage = hitOnPage || hit.page == j;
    if (!hitOnPage) {
        Fail(kTextNotFound);
        return 1;
    }
    auto copy = search::BuildMarkedPage(folder, j, outcome.hits, outcome.word.size());
    if (!copy) {
        std::fprintf(stderr, "Can't locate file: %s\n", (folder + shell::PageFileName(j)).c_str());
        return 1;
    }
    WriteOut(*copy);
    return 0;
}

const Registration reg{"mark", "mark BOOK WORD --page N [--case] [--whole]", &RunMark, Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
