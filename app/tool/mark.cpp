// pagivox-tool mark BOOK WORD --page N [--case] [--whole] [--ignore-accents]: the exact bytes of the marked copy of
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
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::tool {
namespace {

void Fail(int text) { std::fprintf(stderr, "%s\n", shell::LoadText(text).c_str()); }

// Searches the whole book, makes sure the wanted page has a hit, then writes that page with its
// hits marked. Each failure leaves before WriteOut, so stdout holds either the finished copy or
// nothing from here.
int RunMark(const cli::Arguments& args) {
    search::SearchInput input;
    input.options.matchCase = args.Has("--case");
    input.options.wholeWord = args.Has("--whole");
    input.options.ignoreAccents = args.Has("--ignore-accents");
    if (!args.Has("--page")) throw cli::BadArguments("--page N is missing");
    const int page = args.Number("--page", 1, 0, 999999999);
    std::string error;
    const auto book = ReadBookArgument(args.Operand(0), error);
    if (!book) throw cli::BadArguments(error);
    // An empty BOOK names no folder: the descriptor is then not found, as for a missing one.
    const std::string folder = book->folder;

    auto titles = shell::ReadDescriptorFile(folder);
    if (!titles) {
        Fail(kTextNoDescriptor);
        return 1;
    }
    input.p1 = "1";
    // The search takes its page range as text in the user's numbering, while LastPageNumber counts
    // from 0: a last page of 9 gives the range "1" to "10".
    input.p2 = std::to_string(shell::LastPageNumber(*titles) + 1);
    input.word = args.Operand(1);
    search::SearchOutcome outcome = search::BuscarClick(input, folder);
    if (outcome.kind == search::SearchOutcome::Kind::WordRefused) {
        Fail(kTextWordTooShort);
        return 1;
    }
    // Hits and page file names count from 0, so --page 5 looks for hits whose page is 4.
    const int j = page - 1;
    bool hitOnPage = false;
    for (const search::Hit& hit : outcome.hits) hitOnPage = hitOnPage || hit.page == j;
    // A page without the word is reported as not found, even when other pages have hits, rather
    // than written out unmarked.
    if (!hitOnPage) {
        Fail(kTextNotFound);
        return 1;
    }
    // Takes the hits of the whole book, with j choosing the page. The length marked comes from
    // outcome.word, the word as the search answers it, not from the argument.
    auto copy = search::BuildMarkedPage(folder, j, outcome.hits, outcome.word.size());
    if (!copy) {
        std::fprintf(stderr, "Can't locate file: %s\n", (folder + shell::PageFileName(j)).c_str());
        return 1;
    }
    // No newline is added, as the output must stay byte for byte the marked copy.
    WriteOut(*copy);
    return 0;
}

// Constructing this static object is what registers the command; nothing else here refers to
// RunMark.
const Registration reg{{.name = "mark",
                        .summary = "the marked copy of a page after a search of the whole book",
                        .synopsis = "mark BOOK WORD --page N [--case] [--whole] [--ignore-accents]",
                        .operands = {{"BOOK"}, {"WORD"}},
                        .options = {{"--page", "N", "the page whose marked copy is written (required)"},
                                    {"--case", "", "letter case must match"},
                                    {"--whole", "", "whole words only"},
                                    {"--ignore-accents", "", "letters match whatever their accents"}},
                        .details = kBookDetails},
                       &RunMark,
                       Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
