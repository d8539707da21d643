// The word search: buffer search with case and whole-word rules, the markup and reference tests,
// the search over a fixture book, the range check and the hit list lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <ostream>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/core/word_search.h"
#include "book/strings.h"

namespace pagivox::search {
// Readable hits in failure messages.
inline void PrintTo(const Hit& hit, std::ostream* os) {
    *os << "{page " << hit.page << ", offset " << hit.offset << "}";
}
}  // namespace pagivox::search

namespace {

using pagivox::search::Hit;
using pagivox::search::HitsInPage;
using pagivox::search::SearchInput;
using pagivox::search::SearchOptions;
using pagivox::search::SearchOutcome;
using pagivox::search::TextMatcher;
using Offsets = std::vector<std::size_t>;

const std::string kSearchBook = std::string(PAGIVOX_FIXTURES) + "/books/search/";

constexpr SearchOptions kAny{false, false};
constexpr SearchOptions kCase{true, false};
constexpr SearchOptions kWhole{false, true};
constexpr SearchOptions kCaseWhole{true, true};

struct PageCase {
    const char* name;
    std::string page;
    std::string word;  // as looked for, after conversion
    SearchOptions options;
    Offsets hits;
};

TEST(HitsInPage, FollowTheSearchRules) {
    const PageCase cases[] = {
        {"hit at offset 0, no markup before it", "casa at start", "casa", kAny, {0}},
        {"case ignored", "Casa CASA casa", "casa", kAny, {0, 5, 10}},
        {"case matched", "Casa CASA casa", "casa", kCase, {10}},
        {"accented capitals meet", "\xC1RBOL \xE1rbol", "\xE1rbol", kAny, {0, 6}},
        {"accented case matched", "\xC1RBOL \xE1rbol", "\xE1rbol", kCase, {6}},
        {"\xD1 and \xF1 meet", "NI\xD1O ni\xF1o", "ni\xF1o", kAny, {0, 5}},
        {"\xFF and \x9F meet", "\x9F\xFF \xFF\xFF", "\xFF\xFF", kAny, {0, 3}},
        {"sharp s has no capital",
         "STRASSE stra\xDF"
         "e",
         "stra\xDF"
         "e",
         kAny,
         {8}},
        // casamiento 0, ocasa 11 (casa at 12), casa 17, (casa) 24.
        {"parts of words", "casamiento ocasa casa, (casa)", "casa", kAny, {0, 12, 17, 24}},
        {"whole words", "casamiento ocasa casa, (casa)", "casa", kWhole, {17, 24}},
        {"whole word at page start", "casa y mas", "casa", kCaseWhole, {0}},
        {"end of page is no word start", "ocasa", "casa", kWhole, {}},
        {"whole word at page end", "una casa", "casa", kWhole, {4}},
        // ó (243) is a delimiter, ñ (241) is not.
        {"accented letter ends a word", "la canci\xF3n", "canci", kWhole, {3}},
        {"\xF1 is a letter", "ni\xF1os ni\xF1o", "ni\xF1o", kWhole, {6}},
        {"digits are letters", "casa1 casa", "casa", kWhole, {6}},
        // <a href=" is 9 bytes, casa.htm"> runs to 18, the link text starts at 19.
        {"in a tag and in the link text", "<a href=\"casa.htm\">casa</a>", "casa", kAny, {19}},
        // Both occurrences in the attribute are inside the tag, the second too.
        {"two in one tag", "<img alt=\"casa casa\">casa", "casa", kAny, {21}},
        {"after a closing bracket", "a > casa", "casa", kAny, {4}},
        {"in a comment", "<!-- casa --> casa", "casa", kAny, {14}},
        {"overlapping", "aaaa", "aa", kAny, {0, 1, 2}},
        {"overlapping whole words", "aa aa", "aa", kWhole, {0, 3}},
        {"ampersand", "Tom &amp; Jerry", "&amp;", kAny, {4}},
        {"whole word starting with a delimiter", "Tom &amp; Jerry", "&amp;", kWhole, {4}},
        {"delimiter word inside a word", "x&amp;y &amp;", "&amp;", kWhole, {8}},
        {"less-than b greater-than", "&lt;b&gt; is <b>bold</b>", "&lt;b&gt;", kAny, {0}},
        // Inside a reference the tokenizer converts: not a hit; at its "&" it is the reference.
        {"inside &amp;", "&amp; amp", "amp", kAny, {6}},
        {"inside a numeric reference", "&#233; 233", "233", kAny, {7}},
        {"inside a named reference", "&eacute; eacute", "eacute", kAny, {9}},
        {"reference itself", "caf&eacute;", "&eacute;", kAny, {3}},
        {"unknown name stays text", "&foo; foo", "foo", kAny, {1, 6}},
        {"wrong case name stays text", "&EACUTE;", "ACUTE", kCase, {2}},
        // Up to seven digits are a reference (it shows one character), eight stay as written.
        {"four digits are a reference", "&#1234;", "1234", kAny, {}},
        {"eight digits stay text", "&#12345678;", "1234", kAny, {2}},
        {"hex reference", "&#x41; x41", "x41", kAny, {7}},
        {"HTML 4 name", "&mdash; mdash", "mdash", kAny, {8}},
        {"name with a digit", "&frac12; frac", "frac", kAny, {9}},
        {"unknown HTML 4 look-alike stays text", "&mdashes; mdash", "mdash", kAny, {1, 10}},
        {"no semicolon stays text", "&amp and", "amp", kAny, {1}},
        {"no digits stays text", "a&#;b", "#;", kAny, {2}},
        {"word longer than the page", "cas", "casa", kAny, {}},
        {"empty page", "", "casa", kAny, {}},
    };
    for (const auto& c : cases) {
        TextMatcher matcher(c.word, c.options);
        EXPECT_EQ(HitsInPage(c.page, matcher), c.hits) << c.name;
    }
}

TEST(BuscaEnTexto, StartsAtTheGivenOffset) {
    EXPECT_EQ(pagivox::search::buscaEnTexto("xxcasa", 0, "casa", false, false), 2u);
    EXPECT_EQ(pagivox::search::buscaEnTexto("xxcasa", 2, "casa", false, false), 2u);  // last possible start
    EXPECT_FALSE(pagivox::search::buscaEnTexto("xxcasa", 3, "casa", false, false));
    EXPECT_FALSE(pagivox::search::buscaEnTexto("xxcasa", 99, "casa", false, false));
    EXPECT_EQ(pagivox::search::buscaEnTexto("casa casa", 1, "CASA", false, true), 5u);
    EXPECT_FALSE(pagivox::search::buscaEnTexto("casa casa", 1, "CASA", true, false));
}

TEST(BuscaEnTexto, FindsAcrossLongRuns) {
    // The first-byte scan works in blocks; hits right at block edges and at the very end count.
    std::string page(100, 'x');
    page.replace(15, 2, "ab");
    page.replace(31, 2, "AB");
    page.replace(98, 2, "ab");
    TextMatcher matcher("ab", kAny);
    EXPECT_EQ(HitsInPage(page, matcher), (Offsets{15, 31, 98}));
}

// The pair scan takes 16 or 32 bytes at a time: an occurrence is found wherever it stands, the
// last bytes of the page included, and a first letter alone at a block's end is no occurrence.
TEST(BuscaEnTexto, FindsAPairAtEveryPlace) {
    const TextMatcher matcher("ab", kAny);
    for (std::size_t size : {2u, 31u, 33u, 64u, 97u})
        for (std::size_t at = 0; at + 2 <= size; ++at) {
            std::string page(size, 'x');
            page.replace(at, 2, at % 2 ? "aB" : "Ab");
            EXPECT_EQ(HitsInPage(page, matcher), (Offsets{at})) << at << " of " << size;
            page[at + 1] = 'x';
            EXPECT_EQ(HitsInPage(page, matcher), Offsets{}) << at << " of " << size;
        }
}

TEST(Delimiters, OnlyDigitsAsciiLettersAndEnyeAreWordCharacters) {
    for (int c = 0; c < 256; ++c) {
        bool word = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 209 || c == 241;
        EXPECT_EQ(pagivox::search::IsDelimiter(static_cast<unsigned char>(c)), !word) << c;
    }
}

TEST(Trim, RemovesOnlySpaces) {
    EXPECT_EQ(pagivox::search::recortaEspacios("  casa  "), "casa");
    EXPECT_EQ(pagivox::search::recortaEspacios("\tcasa\t"), "\tcasa\t");
    EXPECT_EQ(pagivox::search::recortaEspacios("   "), "");
    EXPECT_EQ(pagivox::search::recortaEspacios("a b"), "a b");
}

TEST(FileSize, OfExistingAndMissingFiles) {
    EXPECT_EQ(pagivox::search::tamanoArchivo(kSearchBook + "p3.htm"), 4);
    EXPECT_EQ(pagivox::search::tamanoArchivo(kSearchBook + "P5.HTM"), -1);
}

SearchOutcome Search(const std::string& word, const char* p1, const char* p2, SearchOptions options = kAny) {
    SearchInput input;
    input.word = word;
    input.p1 = p1;
    input.p2 = p2;
    input.options = options;
    return pagivox::search::BuscarClick(input, kSearchBook);
}

struct BookCase {
    const char* name;
    std::string word;
    const char* p1;
    const char* p2;
    SearchOptions options;
    std::string searchWord;
    std::vector<Hit> hits;
    std::vector<int> refused;  // file numbers that beep
};
const std::vector<BookCase>& BookCases() {
    static const std::vector<BookCase> cases = {
        // P0: casa 0, Casa 25, CASA 31, casamiento 37, ocasa 50, (casa) 57; P2: the link text.
        {"whole book",
         "casa",
         "1",
         "8",
         kAny,
         "casa",
         {{0, 0}, {0, 25}, {0, 31}, {0, 37}, {0, 50}, {0, 57}, {2, 26}},
         {5}},
        {"whole words, case", "casa", "1", "8", kCaseWhole, "casa", {{0, 0}, {0, 57}, {2, 26}}, {5}},
        {"spaces trimmed", "  casa ", "3", "3", kAny, "casa", {{2, 26}}, {}},
        {"overlaps, lower-case file name", "aa", "4", "4", kAny, "aa", {{3, 0}, {3, 1}, {3, 2}}, {}},
        // A single ampersand becomes "&amp;" and is accepted.
        {"ampersand", "&", "1", "8", kAny, "&amp;", {{4, 7}, {7, 57}}, {5}},
        {"less-than b greater-than", "<b>", "5", "5", kAny, "&lt;b&gt;", {{4, 19}}, {}},
        {"two characters accepted", "ne", "7", "7", kAny, "ne", {{6, 40803}}, {}},
        // A 40 KB page is searched whole: the hit is 3 + 12 × 3400 bytes in.
        {"large page", "needle", "7", "7", kAny, "needle", {{6, 40803}}, {}},
        {"missing page beeps, others searched", "caf", "6", "8", kAny, "caf", {{7, 3}}, {5}},
        {"first after last", "casa", "5", "3", kAny, "casa", {}, {}},
        {"pages beyond the book beep", "casa", "9", "10", kAny, "casa", {}, {8, 9}},
    };
    return cases;
}

TEST(BookSearch, SearchesEveryPageOfTheRange) {
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    const std::vector<BookCase>& cases = BookCases();
    for (const auto& c : cases) {
        SearchOutcome out = Search(c.word, c.p1, c.p2, c.options);
        ASSERT_EQ(out.kind, SearchOutcome::Kind::Searched) << c.name;
        EXPECT_EQ(out.word, c.searchWord) << c.name;
        EXPECT_EQ(out.hits, c.hits) << c.name;
        EXPECT_EQ(out.refusedPages, c.refused) << c.name;
        std::string status = c.hits.empty() ? "Not Found" : "Founds: " + std::to_string(c.hits.size());
        EXPECT_EQ(out.status, status) << c.name;
    }
}

// What SearchInOrder handed on: the pages in the order they came, and the hits, refused pages
// and texts they carried.
struct HandedOn {
    SearchOutcome outcome;
    std::vector<int> pages;
    std::vector<Hit> hits;
    std::vector<int> refused;
    std::string text;
};
HandedOn SearchPageByPage(const SearchInput& input, const std::string& folder, unsigned threads) {
    HandedOn h;
    const auto format = [](pagivox::search::PageResult& page) {
        page.text = std::to_string(page.page) + ":" + std::to_string(page.hits.size()) + ";";
    };
    const auto take = [&](pagivox::search::PageResult& page) {
        h.pages.push_back(page.page);
        h.hits.insert(h.hits.end(), page.hits.begin(), page.hits.end());
        if (page.refused) h.refused.push_back(page.page);
        h.text += page.text;
    };
    h.outcome = pagivox::search::SearchInOrder(input, folder, format, take, threads);
    return h;
}

// Page by page, on one thread or on many, the search hands on what BuscarClick answers: every
// page of the range once and in order, with its hits and the text its `format` made.
TEST(BookSearch, PageByPageHandsOnWhatTheWholeSearchFinds) {
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    for (const BookCase& c : BookCases())
        for (unsigned threads : {1u, 8u}) {
            SearchInput input;
            input.word = c.word;
            input.p1 = c.p1;
            input.p2 = c.p2;
            input.options = c.options;
            const HandedOn h = SearchPageByPage(input, kSearchBook, threads);
            const std::string name = std::string(c.name) + ", threads " + std::to_string(threads);
            ASSERT_EQ(h.outcome.kind, SearchOutcome::Kind::Searched) << name;
            EXPECT_EQ(h.outcome.word, c.searchWord) << name;
            EXPECT_TRUE(h.outcome.hits.empty()) << name;
            EXPECT_EQ(h.outcome.count, c.hits.size()) << name;
            EXPECT_EQ(h.hits, c.hits) << name;
            EXPECT_EQ(h.refused, c.refused) << name;
            EXPECT_EQ(h.outcome.refusedPages, c.refused) << name;
            EXPECT_EQ(h.outcome.status, c.hits.empty() ? "Not Found" : "Founds: " + std::to_string(c.hits.size()))
                << name;
            std::vector<int> range;
            std::string text;
            for (int j = std::atoi(c.p1) - 1; j <= std::atoi(c.p2) - 1; ++j) {
                range.push_back(j);
                int onPage = 0;
                for (const Hit& hit : c.hits) onPage += hit.page == j;
                text += std::to_string(j) + ":" + std::to_string(onPage) + ";";
            }
            EXPECT_EQ(h.pages, range) << name;
            EXPECT_EQ(h.text, text) << name;
        }
    SearchInput refused;
    refused.word = "a";
    refused.p1 = "1";
    refused.p2 = "8";
    const HandedOn none = SearchPageByPage(refused, kSearchBook, 8);
    EXPECT_EQ(none.outcome.kind, SearchOutcome::Kind::WordRefused);
    EXPECT_TRUE(none.pages.empty());
}

// A book longer than the workers may run ahead of what is handed on, with a `take` slower than
// the search: the pages still come in order, each once; and an error in `take` reaches the caller
// with the workers stopped.
TEST(BookSearch, PageByPageOverALongBook) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pagivox_long_book_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directory(dir);
    const int pages = 1500;
    for (int j = 0; j < pages; ++j)
        std::ofstream(dir / ("P" + std::to_string(j) + ".HTM"))
            << "<p>" << std::string(static_cast<std::size_t>(j % 3), 'x') << "casa</p>";
    SearchInput input;
    input.word = "casa";
    input.p1 = "1";
    input.p2 = std::to_string(pages);
    const std::string folder = dir.string() + "/";
    std::vector<int> order;
    std::vector<Hit> hits;
    const auto take = [&](pagivox::search::PageResult& page) {
        if (page.page % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        order.push_back(page.page);
        hits.insert(hits.end(), page.hits.begin(), page.hits.end());
    };
    const SearchOutcome out = pagivox::search::SearchInOrder(input, folder, {}, take, 8);
    EXPECT_EQ(out.count, static_cast<std::size_t>(pages));
    ASSERT_EQ(order.size(), static_cast<std::size_t>(pages));
    for (int j = 0; j < pages; ++j) EXPECT_EQ(order[static_cast<std::size_t>(j)], j);
    EXPECT_EQ(hits, pagivox::search::BuscarClick(input, folder).hits);

    int taken = 0;
    const auto failing = [&](pagivox::search::PageResult&) {
        if (++taken == 700) throw std::runtime_error("no room");
    };
    EXPECT_THROW(pagivox::search::SearchInOrder(input, folder, {}, failing, 8), std::runtime_error);
    EXPECT_EQ(taken, 700);
    fs::remove_all(dir);
}

TEST(BookSearch, APageThatIsNoFileIsRefusedWithoutWaiting) {
    // A named pipe called p0.htm has no writer: opening it for reading the ordinary way waits
    // for one forever. Page 2 is an ordinary page and is still searched.
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pagivox_fifo_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directory(dir);
    ASSERT_EQ(::mkfifo((dir / "p0.htm").c_str(), 0600), 0);
    std::ofstream(dir / "p1.htm") << "casa";
    fs::create_directory(dir / "p2.htm");  // a folder of that name is no page either

    SearchInput input;
    input.word = "casa";
    input.p1 = "1";
    input.p2 = "3";
    auto done = std::make_shared<std::promise<SearchOutcome>>();
    std::future<SearchOutcome> result = done->get_future();
    const std::string folder = dir.string() + "/";
    // Detached, so a search stuck in the pipe cannot hold the test program too.
    std::thread([done, input, folder] { done->set_value(pagivox::search::BuscarClick(input, folder)); }).detach();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the search waits on the pipe";
    SearchOutcome out = result.get();
    EXPECT_EQ(out.hits, (std::vector<Hit>{{1, 0}}));
    EXPECT_EQ(out.refusedPages, (std::vector<int>{0, 2}));
    fs::remove_all(dir);
}

TEST(BookSearch, RefusesShortWordsAndEmptyBoxes) {
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    for (const char* word : {"a", "", "   ", " b ", "\xE9"})
        EXPECT_EQ(Search(word, "1", "8").kind, SearchOutcome::Kind::WordRefused) << word;
    EXPECT_EQ(Search("casa", "", "8").kind, SearchOutcome::Kind::FocusFirst);
    EXPECT_EQ(Search("casa", "1", "").kind, SearchOutcome::Kind::FocusSecond);
    EXPECT_EQ(Search("casa", "", "").kind, SearchOutcome::Kind::FocusFirst);
}

TEST(BookSearch, WordBoxHoldsEightyCharacters) {
    SearchOutcome out = Search(std::string(90, 'q'), "1", "1");
    EXPECT_EQ(out.word, std::string(80, 'q'));
    // 50 no-break spaces convert to 300 characters, all kept: only what is typed is limited.
    EXPECT_EQ(Search(std::string(50, '\xA0'), "1", "1").word.size(), 300u);
}

TEST(HitList, LinesAsTheWindowListsThem) {
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    // Titles and texts are UTF-8.
    std::vector<std::string> titles = {"Book", "Cover", " Starts with a space", "Cap\xC3\xADtulo 2"};
    std::vector<Hit> hits = {{0, 5}, {0, 17}, {1, 0}, {2, 123}};
    EXPECT_EQ(pagivox::search::HitListLines(hits, titles),
              (std::vector<std::string>{"Cover / Page N\xC2\xBA 1", "    5", "    17",
                                        " Starts with a space / Page N\xC2\xBA 2", "    0",
                                        "Cap\xC3\xADtulo 2 / Page N\xC2\xBA 3", "    123"}));
    pagivox::shell::SetLanguage(pagivox::shell::Language::Spanish);
    EXPECT_EQ(pagivox::search::HitListLines({{2, 9}}, titles)[0], "Cap\xC3\xADtulo 2 / P\xC3\xA1g. N\xC2\xBA 3");
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    EXPECT_TRUE(pagivox::search::HitListLines({}, titles).empty());
}

TEST(RangeCheck, CorrectsThePageBoxes) {
    using pagivox::search::PageRange;
    // Last page file 7: the user sees pages 1 to 8.
    struct Case {
        PageRange in;
        PageRange once;     // one run of pagChange
        PageRange settled;  // after the boxes' change events ran it again
    } cases[] = {
        {{"1", "8"}, {"1", "8", true, 0}, {"1", "8", true, 0}},
        {{"2", "8"}, {"2", "8", false, 0}, {"2", "8", false, 0}},
        {{"1", "7"}, {"1", "7", false, 0}, {"1", "7", false, 0}},
        {{"5", "3"}, {"5", "3", false, 0}, {"5", "3", false, 0}},  // accepted, finds nothing
        {{"1", "9"}, {"1", "8", false, 2}, {"1", "8", true, 2}},
        {{"3", "0"}, {"3", "8", false, 2}, {"3", "8", false, 2}},
        {{"0", "5"}, {"1", "5", false, 1}, {"1", "5", false, 1}},
        {{"9", "8"}, {"1", "8", false, 1}, {"1", "8", true, 1}},
        {{"0", "99"}, {"0", "8", false, 2}, {"1", "8", true, 1}},
        {{"1", "99999999999"}, {"1", "8", false, 2}, {"1", "8", true, 2}},
    };
    for (const auto& c : cases) {
        PageRange once = pagivox::search::pagChange(c.in, 7);
        EXPECT_EQ(once.p1, c.once.p1) << c.in.p1 << "-" << c.in.p2;
        EXPECT_EQ(once.p2, c.once.p2) << c.in.p1 << "-" << c.in.p2;
        EXPECT_EQ(once.all, c.once.all) << c.in.p1 << "-" << c.in.p2;
        EXPECT_EQ(once.focus, c.once.focus) << c.in.p1 << "-" << c.in.p2;
        PageRange settled = pagivox::search::CorrectRange(c.in, 7);
        EXPECT_EQ(settled.p1, c.settled.p1) << c.in.p1 << "-" << c.in.p2;
        EXPECT_EQ(settled.p2, c.settled.p2) << c.in.p1 << "-" << c.in.p2;
        EXPECT_EQ(settled.all, c.settled.all) << c.in.p1 << "-" << c.in.p2;
        EXPECT_EQ(settled.focus, c.settled.focus) << c.in.p1 << "-" << c.in.p2;
    }
}

}  // namespace

// Accents ignored on Windows-1252 pages: a letter matches whatever its accents, in the word and in
// the page alike; letters of their own (Ø, Æ, ß) stay themselves, and a letter with an accent is
// then a letter for whole words, not a delimiter.
TEST(SearchAccents, IgnoredOnWindows1252Pages) {
    constexpr SearchOptions kAccents{false, false, true};
    constexpr SearchOptions kCaseAccents{true, false, true};
    constexpr SearchOptions kWholeAccents{false, true, true};
    struct Case {
        const char* word;
        const char* page;
        SearchOptions options;
        Offsets hits;
    };
    const std::vector<Case> cases{
        {"arbol", "\xE1rbol \xC1RBOL arbol", kAccents, {0, 6, 12}},
        {"arbol", "\xE1rbol \xC1RBOL arbol", kAny, {12}},
        {"arbol", "\xE1rbol \xC1RBOL arbol", kCaseAccents, {0, 12}},
        {"\xC1rbol", "arbol \xE0rbol", kAccents, {0, 6}},
        {"nino", "ni\xF1o NI\xD1O", kAccents, {0, 5}},
        {"senor", "Se\xF1or", kCaseAccents, {}},
        {"Senor", "Se\xF1or", kCaseAccents, {0}},
        {"zurich", "Z\xFCrich", kAccents, {0}},
        {"skoda", "\x8Akoda", kAccents, {0}},
        {"oslo", "\xD8slo", kAccents, {}},
        {"cancion", "canci\xF3n", kWholeAccents, {0}},
        {"canci", "canci\xF3n", kWholeAccents, {}},
        {"canci", "canci\xF3n", kWhole, {0}},
        {"arbol", "<a href=\"\xE1rbol.htm\">\xC1rbol</a>", kAccents, {20}},
    };
    for (const Case& c : cases) {
        const TextMatcher matcher(c.word, c.options);
        EXPECT_EQ(HitsInPage(c.page, matcher), c.hits) << c.word << " in " << c.page;
    }
}

// Pages searched on many threads give the hits and the refused pages of one thread, in page
// order, whatever order the threads finish in.
TEST(SearchPagesAtOnce, SameOrderAsOneThread) {
    auto page = [](int j, std::vector<Hit>& hits, std::string& buffer) {
        buffer.assign(static_cast<std::size_t>(j % 5) * 100, 'x');  // pages of different work
        if (j % 7 == 3) return false;
        for (int k = 0; k < j % 4; ++k) hits.push_back({j, static_cast<std::size_t>(k * 10)});
        return true;
    };
    std::vector<Hit> one, many;
    std::vector<int> refusedOne, refusedMany;
    pagivox::search::SearchPagesAtOnce(5, 1004, one, refusedOne, page, 1);
    pagivox::search::SearchPagesAtOnce(5, 1004, many, refusedMany, page, 8);
    EXPECT_EQ(many, one);
    EXPECT_EQ(refusedMany, refusedOne);
    EXPECT_EQ(refusedOne.front(), 10);
    EXPECT_GT(one.size(), 1000u);
    std::vector<Hit> none;
    std::vector<int> refusedNone;
    pagivox::search::SearchPagesAtOnce(9, 8, none, refusedNone, page, 8);  // an empty range
    EXPECT_TRUE(none.empty() && refusedNone.empty());
}
