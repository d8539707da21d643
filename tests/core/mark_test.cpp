// The marked copy of a page and the stepping from hit to hit.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text1252.h"
#include "search/core/marked_page.h"
#include "search/core/word_search.h"
#include "book/strings.h"

namespace pagivox::search {
// Readable hits in failure messages.
inline void PrintTo(const Hit& hit, std::ostream* os) {
    *os << "{page " << hit.page << ", offset " << hit.offset << "}";
}
}  // namespace pagivox::search

namespace {

namespace fs = std::filesystem;
using pagivox::search::Hit;
using pagivox::search::HitStepper;
using pagivox::search::marcaHallazgos;

const std::string kMarksBook = std::string(PAGIVOX_FIXTURES) + "/books/marks/";

std::string Marker(int k, const std::string& occurrence) {
    return "<a name=Found" + std::to_string(k) + "><IMG SRC=\"wf_.BMP\"><B>" + occurrence + "</B></A>";
}

TEST(MarkedCopy, WrapsEveryHitInItsAnchor) {
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::size_t> offsets;
        std::size_t wordLength;
        std::string expected;
    } cases[] = {
        {"no hits", "<p>casa</p>", {}, 4, "<p>casa</p>"},
        {"one hit", "<p>casa</p>", {3}, 4, "<p>" + Marker(0, "casa") + "</p>"},
        {"hit at offset 0 and at the end", "casa y casa", {0, 7}, 4, Marker(0, "casa") + " y " + Marker(1, "casa")},
        // The second starts where the first ends: the markers follow each other directly.
        {"adjacent", "Casacasa", {0, 4}, 4, Marker(0, "Casa") + Marker(1, "casa")},
        {"page's own case kept", "La CASA", {3}, 4, "La " + Marker(0, "CASA")},
        // aa at 0, 1, 2 of aaaa: hit 1 starts inside hit 0, so it gets an empty anchor; hit 2
        // starts where hit 0 ended.
        {"overlapping", "aaaa", {0, 1, 2}, 2, Marker(0, "aa") + "<a name=Found1></a>" + Marker(2, "aa")},
        {"overlapping twice", "aaa!", {0, 1}, 3, Marker(0, "aaa") + "<a name=Found1></a>!"},
        // A page that changed since the search: an occurrence cut at the page end, text kept.
        {"occurrence past the end", "xx ca", {3}, 4, "xx " + Marker(0, "ca")},
        {"offset past the end", "xx", {5}, 4, "xx" + Marker(0, "")},
    };
    for (const auto& c : cases) EXPECT_EQ(marcaHallazgos(c.page, c.offsets, c.wordLength), c.expected) << c.name;
}

TEST(MarkedCopy, HoldsTheWholePageAndEveryHit) {
    // 200 hits need far more than a fixed 2,000 bytes of markers, and the page runs past
    // 32,000 bytes after the last hit.
    std::string page;
    std::vector<std::size_t> offsets;
    for (int i = 0; i < 200; ++i) {
        offsets.push_back(page.size());
        page += "hit ";
    }
    page += std::string(40000, 'z') + "END";
    std::string copy = marcaHallazgos(page, offsets, 3);
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += Marker(i, "hit") + " ";
    expected += std::string(40000, 'z') + "END";
    EXPECT_EQ(copy, expected);
}

std::vector<Hit> SearchMarks() {
    pagivox::search::SearchInput input;
    input.word = "casa";
    input.p1 = "1";
    input.p2 = "7";
    auto out = pagivox::search::BuscarClick(input, kMarksBook);
    return out.hits;
}

TEST(HitStepping, FindAgainRebuildsOnlyOnAnotherPage) {
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    // Page 5 (P4.HTM) holds CASA at 6 and casa at 32; page 7 (P6.HTM) casa at 7.
    std::vector<Hit> hits = SearchMarks();
    ASSERT_EQ(hits, (std::vector<Hit>{{4, 6}, {4, 32}, {6, 7}}));
    HitStepper stepper(hits, 4);
    ASSERT_EQ(stepper.LineCount(), 5);  // header, hit, hit, header, hit
    std::string loadedFile;             // a new search empties it
    const std::string page5 = platform::AnsiUpperCase(kMarksBook + "p4.htm");
    const std::string page7 = platform::AnsiUpperCase(kMarksBook + "p6.htm");

    struct Step {
        const char* label;
        const char* anchor;
        bool rebuilt;
        bool beep;
        const std::string& loaded;
    } steps[] = {
        {"Pag.: 5 / 1", "#Found0", true, false, page5},   // the first hit, shown by the search
        {"Pag.: 5 / 2", "#Found1", false, false, page5},  // same page: only scrolled
        {"Pag.: 7 / 1", "#Found0", true, false, page7},   // the header line is stepped over
        {"Pag.: 5 / 1", "#Found0", true, true, page5},    // past the last hit: beep, page 5 again
        {"Pag.: 5 / 2", "#Found1", false, false, page5},
    };
    for (const auto& s : steps) {
        auto shown = stepper.ButNextPagClick(kMarksBook, loadedFile);
        ASSERT_TRUE(shown) << s.label;
        EXPECT_EQ(shown->label, s.label);
        EXPECT_EQ(shown->anchor, s.anchor) << s.label;
        EXPECT_EQ(shown->markedCopy.has_value(), s.rebuilt) << s.label;
        EXPECT_EQ(shown->beep, s.beep) << s.label;
        EXPECT_FALSE(shown->pageMissing) << s.label;
        EXPECT_EQ(loadedFile, s.loaded) << s.label;
    }
}

TEST(HitStepping, MarkedCopyOfPageFiveBytes) {
    HitStepper stepper(SearchMarks(), 4);
    std::string loadedFile;
    auto shown = stepper.ButNextPagClick(kMarksBook, loadedFile);
    ASSERT_TRUE(shown && shown->markedCopy);
    EXPECT_EQ(*shown->markedCopy,
              "<p>La " + Marker(0, "CASA") + " grande.</p>\r\n<p>Otra " + Marker(1, "casa") + ".</p>");
    EXPECT_EQ(shown->pageNumber, 5);
    EXPECT_EQ(shown->hitInPage, 1);
}

TEST(HitStepping, ClickOnALineShowsItsHit) {
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    HitStepper stepper(SearchMarks(), 4);
    std::string loadedFile = "SOMETHING ELSE";
    stepper.Select(3);  // the header of page 7 stands for its first hit; the selection stays
    auto shown = stepper.LFoundsClick(kMarksBook, loadedFile);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->label, "Pag.: 7 / 1");
    EXPECT_EQ(shown->anchor, "#Found0");
    EXPECT_TRUE(shown->markedCopy);
    EXPECT_EQ(stepper.Selected(), 3);
    stepper.Select(2);
    shown = stepper.LFoundsClick(kMarksBook, loadedFile);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->label, "Pag.: 5 / 2");
    EXPECT_TRUE(shown->markedCopy);

    pagivox::shell::SetLanguage(pagivox::shell::Language::Spanish);
    shown = stepper.LFoundsClick(kMarksBook, loadedFile);
    EXPECT_EQ(shown->label, "P\xC3\xA1g.: 5 / 2");  // UTF-8
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
}

TEST(HitStepping, NothingWithoutHits) {
    HitStepper stepper;
    std::string loadedFile;
    EXPECT_FALSE(stepper.ButNextPagClick(kMarksBook, loadedFile));
    EXPECT_FALSE(stepper.LFoundsClick(kMarksBook, loadedFile));
}

TEST(HitStepping, MissingPageBeepsAndKeepsTheView) {
    fs::path dir = fs::temp_directory_path() / ("pagivox_marks_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(kMarksBook, dir);
    std::string folder = dir.string() + "/";
    HitStepper stepper({{4, 6}, {6, 7}}, 4);
    std::string loadedFile;
    ASSERT_TRUE(stepper.ButNextPagClick(folder, loadedFile));
    const std::string shownPage = loadedFile;
    fs::remove(dir / "P6.HTM");
    auto shown = stepper.ButNextPagClick(folder, loadedFile);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->beep);
    EXPECT_TRUE(shown->pageMissing);
    EXPECT_FALSE(shown->markedCopy);
    EXPECT_EQ(loadedFile, shownPage);  // the page on show is still the marked page 5
    fs::remove_all(dir);
}

TEST(NumPag, ReadsPageThenHit) {
    pagivox::shell::SetLanguage(pagivox::shell::Language::Spanish);
    EXPECT_EQ(pagivox::search::numPag(5, 3), "P\xC3\xA1g.: 5 / 3");
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    EXPECT_EQ(pagivox::search::numPag(12, 1), "Pag.: 12 / 1");
}

}  // namespace
