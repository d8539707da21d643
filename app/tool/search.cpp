// pagivox-tool search BOOK WORD [--case] [--whole] [--ignore-accents] [--from N] [--to N] [--json]: the hit list of a
// word search over a range of pages, as the search window's list holds it, and its status line;
// or, with --json, every hit with its page, title, offset and the text around it.
#include <cstdio>
#include <string>

#include "app/tool/book_argument.h"
#include "app/tool/command.h"
#include "app/tool/output.h"
#include "platform/text1252.h"
#include "htmlengine/json.h"
#include "search/core/snippet.h"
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
    std::string value = args.Value(option, "");
    if (args.Has(option) && !IsNumber(value))
        throw cli::BadArguments(std::string(option) + " needs a page number, not '" + value + "'");
    return value;
}

// {"word":…,"count":n,"hits":[{"page":N,"title":…,"offset":…,"snippet":…,"at":k,"length":l},…]}
// with one hit a line. Each page is read once more for the text around its hits.
std::string HitsAsJson(const std::string& typedWord, const search::SearchOutcome& outcome,
                       const std::vector<std::string>& titles, const std::string& folder) {
    std::string out = "{\"word\":";
    htmlengine::json::AppendUtf8String(out, typedWord);
    out += ",\"count\":" + std::to_string(outcome.hits.size()) + ",\"hits\":[";
    search::PageFolder pages(folder);
    const std::size_t wordLength = search::SearchWordOf(typedWord).size();
    search::ShownText shown;
    std::string bytes;
    int shownPage = -1;
    for (std::size_t i = 0; i < outcome.hits.size(); ++i) {
        const search::Hit& hit = outcome.hits[i];
        if (hit.page != shownPage) {
            shownPage = hit.page;
            const auto path = pages.PathOf(hit.page);
            shown = path && search::ReadWholeFile(*path, bytes) ? search::ShownTextOfPage(bytes) : search::ShownText{};
        }
        const search::Snippet snippet = search::MakeSnippet(shown, hit.offset, hit.length ? hit.length : wordLength);
        out += i == 0 ? "\n" : ",\n";
        out += "{\"page\":" + std::to_string(hit.page + 1) + ",\"title\":";
        const std::size_t t = static_cast<std::size_t>(hit.page) + 1;
        htmlengine::json::AppendString(out, t < titles.size() ? titles[t] : std::string());
        out += ",\"offset\":" + std::to_string(hit.offset) + ",\"snippet\":";
        htmlengine::json::AppendUtf8String(out, snippet.text);
        out += ",\"at\":" + std::to_string(snippet.at) + ",\"length\":" + std::to_string(snippet.length) + "}";
    }
    out += outcome.hits.empty() ? "]}\n" : "\n]}\n";
    return out;
}

int WordRefused() {
    std::fprintf(stderr, "%s\n", shell::LoadText(kTextWordTooShort).c_str());
    return 1;
}

// The pages the search window beeps for.
void Beep(const std::vector<int>& pages) {
    for (int j : pages) std::fprintf(stderr, "beep: %s\n", shell::PageFileName(j).c_str());
}

int RunSearch(const cli::Arguments& args) {
    search::SearchInput input;
    input.options.matchCase = args.Has("--case");
    input.options.wholeWord = args.Has("--whole");
    input.options.ignoreAccents = args.Has("--ignore-accents");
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

    if (args.Has("--json")) {
        search::SearchOutcome outcome = search::BuscarClick(input, folder);
        if (outcome.kind == search::SearchOutcome::Kind::WordRefused) return WordRefused();
        Beep(outcome.refusedPages);
        WriteOut(HitsAsJson(args.Operand(1), outcome, *titles, folder));
        return 0;
    }
    // The list is made page by page on the threads that search, and written in page order while
    // the search goes on, in pieces of at least kPiece bytes.
    constexpr std::size_t kPiece = 1 << 16;
    std::string pending;
    const auto format = [&](search::PageResult& page) {
        search::AppendHitList(page.text, page.hits, *titles);
        std::vector<search::Hit>().swap(page.hits);  // the text is all that is kept
    };
    const auto take = [&](search::PageResult& page) {
        if (page.refused) Beep({page.page});
        pending += page.text;
        if (pending.size() >= kPiece) {
            WriteOut(pending);
            pending.clear();
        }
    };
    const search::SearchOutcome outcome = search::SearchInOrder(input, folder, format, take);
    if (outcome.kind == search::SearchOutcome::Kind::WordRefused) return WordRefused();
    pending += outcome.status;
    pending += '\n';
    WriteOut(pending);
    return 0;
}

const Registration reg{
    {.name = "search",
     .summary = "the places where a word is found, as the search window lists them",
     .synopsis = "search BOOK WORD [--case] [--whole] [--ignore-accents] [--from N] [--to N] [--json]",
     .operands = {{"BOOK"}, {"WORD"}},
     .options = {{"--case", "", "letter case must match"},
                 {"--whole", "", "whole words only"},
                 {"--ignore-accents", "", "letters match whatever their accents"},
                 {"--from", "N", "the first page searched (default 1)"},
                 {"--to", "N", "the last page searched (default the last page)"},
                 {"--json", "", "every hit as JSON, with its page, title, offset and snippet"}},
     .details = std::string(kBookDetails) + "\nA WORD that starts with '-' follows '--': search BOOK -- --help"},
    &RunSearch,
    Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
