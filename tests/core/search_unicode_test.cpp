// The word search and the marked copy on pages in UTF-8 and UTF-16: characters are matched in the
// decoded page, offsets stay bytes of the file, the copy keeps the page's encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/text1252.h"
#include "platform/unicode_text.h"
#include "search/core/marked_page.h"
#include "search/core/word_search.h"

namespace {

using pagivox::search::Hit;
using pagivox::search::SearchOptions;
using pagivox::search::UnicodeMatcher;

constexpr SearchOptions kAny{false, false};
constexpr SearchOptions kCase{true, false};
constexpr SearchOptions kWhole{false, true};

// The byte offsets of the hits of `word` in a UTF-8 page.
std::vector<std::size_t> Offsets(const std::string& page, const std::string& word, SearchOptions options) {
    platform::EncodingInfo utf8;
    utf8.encoding = platform::Encoding::Utf8;
    std::vector<std::size_t> out;
    for (const auto& o : UnicodeMatcher(pagivox::search::UnicodeSourceForm(word), options).HitsIn(page, utf8))
        out.push_back(o.offset);
    return out;
}

TEST(UnicodeSearch, CharactersOfTheDecodedPage) {
    struct Case {
        const char* name;
        std::string page, word;
        SearchOptions options;
        std::vector<std::size_t> offsets;
    } cases[] = {
        // Greek: Φ Ά Ρ Ο Σ are 2 bytes each. "ΦΆΡΟΣ φάρος" has φάρος at byte 11.
        {"Greek case folding",
         "\xCE\xA6\xCE\x86\xCE\xA1\xCE\x9F\xCE\xA3 \xCF\x86\xCE\xAC\xCF\x81\xCE\xBF\xCF\x82",
         "\xCF\x86\xCE\xAC\xCF\x81\xCE\xBF\xCF\x82",
         kAny,
         {0, 11}},
        {"Greek, case kept",
         "\xCE\xA6\xCE\x86\xCE\xA1\xCE\x9F\xCE\xA3 \xCF\x86\xCE\xAC\xCF\x81\xCE\xBF\xCF\x82",
         "\xCF\x86\xCE\xAC\xCF\x81\xCE\xBF\xCF\x82",
         kCase,
         {11}},
        // Final sigma ς and Σ and σ are one letter folded.
        {"final sigma", "\xCF\x83\xCF\x82 \xCE\xA3\xCE\xA3", "\xCE\xA3\xCF\x83", kAny, {0, 5}},
        // Cyrillic: "Маяк МАЯК маяки" (8 bytes a word).
        {"Cyrillic",
         "\xD0\x9C\xD0\xB0\xD1\x8F\xD0\xBA \xD0\x9C\xD0\x90\xD0\xAF\xD0\x9A "
         "\xD0\xBC\xD0\xB0\xD1\x8F\xD0\xBA\xD0\xB8",
         "\xD0\xBC\xD0\xB0\xD1\x8F\xD0\xBA",
         kAny,
         {0, 9, 18}},
        // Letters above U+00FF are word characters: маяки holds маяк, but not as a whole word.
        {"Cyrillic whole words",
         "\xD0\x9C\xD0\xB0\xD1\x8F\xD0\xBA \xD0\x9C\xD0\x90\xD0\xAF\xD0\x9A "
         "\xD0\xBC\xD0\xB0\xD1\x8F\xD0\xBA\xD0\xB8",
         "\xD0\xBC\xD0\xB0\xD1\x8F\xD0\xBA",
         kWhole,
         {0, 9}},
        // A dash (U+2014) and a full stop end words; é (below 256) is a delimiter as in the
        // format's own set.
        {"punctuation above 255 ends words",
         "x\xE2\x80\x94"
         "ab\xE3\x80\x82",
         "ab",
         kWhole,
         {4}},
        {"below 256 the format's delimiters",
         "ab\xC3\xA9 \xC3\xB1"
         "ab",
         "ab",
         kWhole,
         {0}},
        // Below U+0100 the ANSI upper case: é and É meet; ß and ẞ do not.
        {"ANSI case below 256", "\xC3\x89t\xC3\xA9", "\xC3\xA9", kAny, {0, 3}},
        // Markup and references as on any page: not inside a tag, not inside a reference the
        // tokenizer converts, "&" in the word is the reference "&amp;".
        {"inside a tag", "<a href=\"\xD0\xBC\xD0\xB0.htm\">\xD0\xBC\xD0\xB0</a>", "\xD0\xBC\xD0\xB0", kAny, {19}},
        {"inside a reference", "&mdash; mdash &eacute;", "mdash", kAny, {8}},
        {"ampersand", "a &amp; b", "&", kAny, {2}},
        {"less-than", "&lt;\xCE\xB1&gt; <b>", "<\xCE\xB1>", kAny, {0}},
        {"nothing", "\xCE\xB1\xCE\xB2", "\xCE\xB3\xCE\xB4", kAny, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Offsets(c.page, c.word, c.options), c.offsets) << c.name;
}

const std::string kBook = std::string(PAGIVOX_FIXTURES) + "/books/unicode/";

pagivox::search::SearchOutcome Search(const std::string& word, SearchOptions options) {
    pagivox::search::SearchInput input;
    input.word = word;
    input.p1 = "1";
    input.p2 = "3";
    input.options = options;
    return pagivox::search::BuscarClick(input, kBook);
}

TEST(UnicodeSearch, OverABookOfThreeEncodings) {
    // P0 is Windows-1252, P1 UTF-8 (META), P2 UTF-16 LE. Offsets are bytes of each file: in P2 the
    // mark takes 2 bytes and each character 2 more.
    const auto maiak = Search("\xD0\x9C\xD0\xB0\xD1\x8F\xD0\xBA", kAny);  // Маяк
    EXPECT_EQ(maiak.hits, (std::vector<Hit>{{1, 177}, {1, 186}, {1, 195}, {1, 207}, {2, 32}, {2, 70}}));
    for (const Hit& h : maiak.hits) EXPECT_EQ(h.length, 8u) << h.offset;  // 4 characters of 2 bytes, in both
    // Whole words: маяки is not маяк; "маяк&nbsp;и" is, the source holding "&nbsp;" after it.
    EXPECT_EQ(Search("\xD0\xBC\xD0\xB0\xD1\x8F\xD0\xBA", kWhole).hits.size(), 5u);
    // A Windows-1252 page is searched as always; a word it cannot hold finds nothing there.
    EXPECT_EQ(Search("Caf\xC3\xA9", kAny).hits, (std::vector<Hit>{{0, 9}}));
    EXPECT_EQ(Search("Casa", kAny).hits, (std::vector<Hit>{{0, 3}}));
    EXPECT_EQ(Search("sigma", kAny).hits, (std::vector<Hit>{{0, 18}}));
    // The link's address is inside a tag; its text is a hit.
    EXPECT_EQ(Search("\xD1\x81\xD1\x81\xD1\x8B\xD0\xBB\xD0\xBA\xD0\xB0", kAny).hits, (std::vector<Hit>{{1, 253}}));
    EXPECT_TRUE(Search("\xD0\xBC\xD0\xB0\xD1\x8F\xD0\xBA.htm", kAny).hits.empty());
    // "&eacute;" is converted, so "eacute" is no hit; "&mdash;" likewise, the word after it is.
    EXPECT_TRUE(Search("eacute", kAny).hits.empty());
    EXPECT_EQ(Search("mdash", kAny).hits, (std::vector<Hit>{{1, 290}}));
}

TEST(UnicodeMark, TheCopyKeepsThePageEncoding) {
    const auto found = Search("\xD0\xBC\xD0\xB0\xD1\x8F\xD0\xBA", kWhole);
    platform::Encoding encoding{};
    // UTF-16 LE: the markers are written in UTF-16 LE, the occurrences are the page's own bytes.
    auto copy = pagivox::search::BuildMarkedPage(kBook, 2, found.hits, 0, &encoding);
    ASSERT_TRUE(copy);
    EXPECT_EQ(encoding, platform::Encoding::Utf16LE);
    platform::EncodingInfo le;
    le.encoding = platform::Encoding::Utf16LE;
    le.bomLength = 2;
    EXPECT_EQ(platform::DecodeToUtf8(*copy, le),
              "<html><body><p><a name=Found0><IMG SRC=\"wf_.BMP\"><B>\xD0\x9C\xD0\xB0\xD1\x8F\xD0\xBA</B></A> in "
              "UTF-16 and <a name=Found1><IMG SRC=\"wf_.BMP\"><B>\xD0\xBC\xD0\xB0\xD1\x8F\xD0\xBA</B></A> again."
              "</p></body></html>\n");
    // UTF-8: the occurrence is as many bytes as it takes there (8), not as many as the word has
    // characters.
    copy = pagivox::search::BuildMarkedPage(kBook, 1, found.hits, 0, &encoding);
    ASSERT_TRUE(copy);
    EXPECT_EQ(encoding, platform::Encoding::Utf8);
    EXPECT_NE(copy->find("<a name=Found0><IMG SRC=\"wf_.BMP\"><B>\xD0\x9C\xD0\xB0\xD1\x8F\xD0\xBA</B></A> "
                         "<a name=Found1><IMG SRC=\"wf_.BMP\"><B>\xD0\x9C\xD0\x90\xD0\xAF\xD0\x9A</B></A>"),
              std::string::npos);
    EXPECT_NE(copy->find("<B>\xD0\xBC\xD0\xB0\xD1\x8F\xD0\xBA</B></A>&nbsp;"), std::string::npos);
}

}  // namespace

namespace {

// The hits (page, offset) of a typed word over pages of any encoding, as a book's search finds them.
std::vector<std::size_t> BookHits(const std::string& page, const std::string& utf8Word, SearchOptions options) {
    const pagivox::search::WordMatchers matchers(utf8Word, options);
    const platform::EncodingInfo encoding = platform::DetectPageEncoding(page);
    std::vector<std::size_t> out;
    if (encoding.encoding == platform::Encoding::Windows1252) {
        if (matchers.ansi) out = pagivox::search::HitsInPage(page, *matchers.ansi);
        return out;
    }
    for (const auto& o : matchers.unicode.HitsIn(page, encoding)) out.push_back(o.offset);
    return out;
}

}  // namespace

// Accents ignored: the same letters meet on Windows-1252 and UTF-8 pages of one text, the hits
// being the same occurrences (counted by their place in the text).
TEST(UnicodeSearch, AccentsIgnoredAlikeInBothEncodings) {
    constexpr SearchOptions kAccents{false, false, true};
    constexpr SearchOptions kCaseAccents{true, false, true};
    constexpr SearchOptions kWholeAccents{false, true, true};
    struct Case {
        const char* word;      // UTF-8, as typed
        const char* text1252;  // the page in Windows-1252
        SearchOptions options;
        std::size_t hits;
    } cases[] = {
        {"arbol", "<p>\xE1rbol \xC1RBOL arbol</p>", kAccents, 3},
        {"arbol", "<p>\xE1rbol \xC1RBOL arbol</p>", kCaseAccents, 2},
        {"\xC3\xA1rbol", "<p>\xE1rbol \xC1RBOL arbol</p>", kAccents, 3},  // "árbol" typed
        {"nino", "<p>ni\xF1o NI\xD1O</p>", kAccents, 2},
        {"cancion", "<p>canci\xF3n</p>", kWholeAccents, 1},
        {"canci", "<p>canci\xF3n</p>", kWholeAccents, 0},
        {"skoda", "<p>\x8Akoda</p>", kAccents, 1},
        {"oslo", "<p>\xD8slo</p>", kAccents, 0},
        {"arbol", "<a href=\"\xE1rbol.htm\">\xC1rbol</a>", kAccents, 1},
        {"arbol", "<p>\xE1rbol</p>", kAny, 0},
    };
    for (const Case& c : cases) {
        const std::string page1252 = c.text1252;
        const std::string pageUtf8 = platform::ToUtf8(page1252);
        const auto a = BookHits(page1252, c.word, c.options);
        const auto u = BookHits(pageUtf8, c.word, c.options);
        EXPECT_EQ(a.size(), c.hits) << c.word << " in the Windows-1252 page " << pageUtf8;
        ASSERT_EQ(u.size(), a.size()) << c.word << " in the UTF-8 page " << pageUtf8;
        // The same occurrences: as many characters before each.
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(platform::Utf8Length(pageUtf8.substr(0, u[i])), a[i]) << c.word;
    }
}

// The table of the Windows-1252 letters and Unicode's decomposition take the same accents off.
TEST(UnicodeSearch, AccentTableOfWindows1252AgreesWithUnicode) {
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        EXPECT_EQ(platform::CodePoint1252(pagivox::search::WithoutAccent1252(c)),
                  platform::WithoutAccent(platform::CodePoint1252(c)))
            << "byte " << b;
    }
}

// Beyond Windows-1252: letters of other scripts and accents written apart.
TEST(UnicodeSearch, AccentsIgnoredBeyondWindows1252) {
    constexpr SearchOptions kAccents{false, false, true};
    struct Case {
        const char* name;
        std::string page, word;
        std::vector<std::size_t> offsets;
    } cases[] = {
        {"a letter Windows-1252 lacks", "Dvo\xC5\x99\xC3\xA1k", "dvorak", {0}},
        {"typed with the accent", "Dvorak", "Dvo\xC5\x99\xC3\xA1k", {0}},
        {"an accent written apart", "a\xCC\x81rbol arbol", "\xC3\xA1rbol", {0, 8}},
        {"Greek tonos", "\xCE\xA6\xCE\x86\xCE\xA1\xCE\x9F\xCE\xA3", "\xCF\x86\xCE\xB1\xCF\x81\xCE\xBF\xCF\x83", {0}},
        {"no decomposition, no match",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "lodz",
         {}},  // Ł stays Ł
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BookHits("<meta charset=utf-8>" + c.page, c.word, kAccents).size(), c.offsets.size()) << c.name;
        auto offsets = Offsets(c.page, c.word, kAccents);
        EXPECT_EQ(offsets, c.offsets) << c.name;
    }
}
