#pragma once
// The word search over the page files of a publication: the buffer search with its case map and
// word delimiters, the markup test, one page, and the whole search as the search window runs it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/encoding.h"

namespace pagivox::search {

// The longest word the word box holds.
constexpr std::size_t kMaxWordBox = 80;

struct SearchOptions {
    bool matchCase = false;      // MayMin
    bool wholeWord = false;      // PalCom
    bool ignoreAccents = false;  // SinAcentos: a letter matches whatever its accents
};

// The letter without its accents, for Windows-1252 bytes: "á", "Á", "ñ", "Š" … give "a", "A", "n",
// "S"; every other byte (letters of their own such as "ø", "æ", "ß", "ð", "þ" included, which
// Unicode does not decompose either) stays itself.
unsigned char WithoutAccent1252(unsigned char c);

// One hit: the file number j of page file "p" + j + ".htm", the byte offset of the occurrence in
// the file and its length in bytes (0: as many bytes as the search word has characters, which is
// what an occurrence in a Windows-1252 page takes). Hits are the same hit when page and offset are.
struct Hit {
    int page = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
    bool operator==(const Hit& o) const { return page == o.page && offset == o.offset; }
};

// The text without its leading and trailing spaces (code 32 only).
std::string recortaEspacios(std::string_view s);

// The size of the file at a native path, or -1 when there is no such file.
std::int32_t tamanoArchivo(const std::string& nativePath);

// The word delimiters: every code except 0–9, A–Z, a–z, 209 (Ñ) and 241 (ñ).
const std::array<bool, 256>& separadores();
inline bool IsDelimiter(unsigned char c) { return separadores()[c]; }

// The first offset at or after p where a word begins: the page start, or a character right after a
// delimiter. Answers buffer.size() when there is none.
std::size_t inicioPalabra(std::string_view buffer, std::size_t p);

// The word prepared for one search: its case map (the platform's ANSI upper-casing when case need
// not match, so á/Á and ñ/Ñ meet) applied to the word once, and the bytes that can start it.
class TextMatcher {
public:
    TextMatcher(std::string_view word, SearchOptions options);
    // The first occurrence at or after `start`; none when there is no more. With whole words an
    // occurrence counts only with a delimiter (or the buffer's edge) on both sides.
    std::optional<std::size_t> Find(std::string_view buffer, std::size_t start) const;
    std::size_t WordLength() const { return word_.size(); }

private:
    bool MatchesAt(std::string_view buffer, std::size_t p) const;
    std::optional<std::size_t> NextCandidate(std::string_view buffer, std::size_t p, std::size_t lastStart) const;

    std::string word_;  // mapped
    SearchOptions options_;
    std::array<unsigned char, 256> map_{};
    std::array<bool, 256> startsWord_{};
    std::array<bool, 256> delimiter_{};  // the word delimiters, of the letters without accents when those are ignored
    int startCount_ = 0;
    unsigned char start1_ = 0, start2_ = 0;  // the starting bytes when there are one or two
    // The bytes that match the word's second character, when there are one or two: candidates are
    // then looked for by their first two bytes at once, which a common first letter needs.
    int secondCount_ = 0;
    unsigned char second1_ = 0, second2_ = 0;
};

// The offset of the first occurrence of `word` in `buffer` at or after `start`, or none.
std::optional<std::size_t> buscaEnTexto(std::string_view buffer, std::size_t start, std::string_view word,
                                        bool matchCase, bool wholeWord);

// The offsets of the hits of one page's bytes: every occurrence, overlapping ones included, that
// lies in text. Not in text: inside a tag (the nearest "<" or ">" before it is "<") or starting
// after the "&" of a character reference that the tokenizer converts ("&amp;", "&#233;" ...).
std::vector<std::size_t> HitsInPage(std::string_view page, const TextMatcher& matcher);

// The word prepared for pages in UTF-8 or UTF-16: "&", "<", ">" and '"' become the references
// "&amp;", "&lt;", "&gt;" and "&quot;" that a page source writes for them, every other character
// is looked for as it stands in the decoded page. Case folding and word delimiters are those of
// platform/unicode_text; offsets and lengths of hits are bytes of the file.
class UnicodeMatcher {
public:
    UnicodeMatcher(std::string_view utf8Word, SearchOptions options);
    struct Occurrence {
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    // The hits of a page's bytes in `encoding`, with the rules of HitsInPage.
    std::vector<Occurrence> HitsIn(std::string_view page, const platform::EncodingInfo& encoding) const;
    std::size_t WordLength() const { return word_.size(); }

private:
    std::u32string word_;  // folded unless case must match
    SearchOptions options_;
};

// The source form of a typed word for UTF-8 and UTF-16 pages (see UnicodeMatcher).
std::string UnicodeSourceForm(std::string_view utf8Word);

// The search word in both forms a book's pages need: Windows-1252 pages are searched for the
// word converted as the format has always converted it (none when the word holds a character
// Windows-1252 lacks: it matches nothing there), UTF-8 and UTF-16 pages for its Unicode form.
struct WordMatchers {
    WordMatchers(std::string_view utf8Word, SearchOptions options);
    std::optional<TextMatcher> ansi;
    UnicodeMatcher unicode;
};

// A whole book file read into `buffer` (platform::files::ReadBookFile); false when it cannot be
// opened or read or is not a regular file.
bool ReadWholeFile(const std::string& nativePath, std::string& buffer);

// Page file j of the publication in `folder` (letter case ignored), read whole into `buffer`;
// false when it is missing or cannot be read.
bool ReadPageFile(const std::string& folder, int j, std::string& buffer);

// The page files of one folder, listed once so that a search over many pages does not look each
// name up in the folder again (names compared with letter case ignored).
class PageFolder {
public:
    explicit PageFolder(const std::string& folder);
    // The native path of page file j, or none when the folder holds no such file.
    std::optional<std::string> PathOf(int j) const;

private:
    std::string folder_;                                      // resolved, ending in "/"
    std::vector<std::pair<std::string, std::string>> names_;  // lower-cased name, name; sorted
};

// Searches the page file at `path` (file number j) and appends its hits; false when the page was
// refused (missing or unreadable; the caller beeps). `buffer` is reused from page to page.
bool buscaEnPagina(const TextMatcher& matcher, const std::string& path, int j, std::vector<Hit>& hits,
                   std::string& buffer);
// The same for a page in any encoding (platform/encoding decides, as for the viewer).
bool buscaEnPagina(const WordMatchers& matchers, const std::string& path, int j, std::vector<Hit>& hits,
                   std::string& buffer);

// What the search window holds in its boxes when its Find button is pressed.
struct SearchInput {
    std::string word;  // Efind, UTF-8 (bytes that are not UTF-8 are taken as Windows-1252)
    std::string p1, p2;
    SearchOptions options;
};

struct SearchOutcome {
    enum class Kind {
        FocusFirst,   // p1 is empty: it receives the focus, nothing else happens
        FocusSecond,  // p2 is empty
        WordRefused,  // fewer than 2 characters: warning with text 262; list and word stay
        Searched,
    };
    Kind kind = Kind::Searched;
    std::string word;               // the search word, after conversion and trimming (UTF-8)
    std::vector<Hit> hits;          // in page order, then offset order
    std::vector<int> refusedPages;  // file numbers of pages that beeped, in order
    std::string status;             // what the status line reads at the end
    bool cancelled = false;         // stopped before the last page of the range
    std::size_t count = 0;          // the hits found, also when they were handed on (SearchInOrder)
};

// What a search reports after each page of its range.
struct PageSearched {
    int page = 0;                            // the file number searched
    long done = 0, total = 0;                // pages of the range searched so far, and all of them
    const std::vector<Hit>* hits = nullptr;  // every hit so far; this page's from `firstNew` on
    std::size_t firstNew = 0;
    bool refused = false;  // the page beeped
};
// Answers false to stop the search there.
using PageReport = std::function<bool(const PageSearched&)>;

// The search of the Find button over the page files in `folder`, with the hourglass shown while
// pages are read. The window empties its active page window's LoadedFile first, beeps once for
// each refused page, shows text 262 for a refused word and then shows the first hit.
SearchOutcome BuscarClick(const SearchInput& input, const std::string& folder);
// The same search with a report after each page, and no hourglass: what a search run away from
// the interface thread calls.
SearchOutcome BuscarClick(const SearchInput& input, const std::string& folder, const PageReport& report);
// Pages first..last searched with `searchPage` (which appends a page's hits and answers false
// for a page that beeps) on `threads` threads at once (0: one for each core). Hits and refused
// pages come out in page order, exactly as one thread gives them.
void SearchPagesAtOnce(long first, long last, std::vector<Hit>& hits, std::vector<int>& refused,
                       const std::function<bool(int, std::vector<Hit>&, std::string&)>& searchPage,
                       unsigned threads = 0);
// One page's part of a search that hands its hits on page by page (SearchInOrder).
struct PageResult {
    int page = 0;           // the file number
    std::vector<Hit> hits;  // in offset order
    std::size_t count = 0;  // how many hits, also once `format` has let them go
    bool refused = false;   // the page beeped
    std::string text;       // what the page's `format` made of its hits
};
using PageResultFn = std::function<void(PageResult&)>;
// The search of BuscarClick for a program that hands the hits on as they come (the tool writing
// its list) instead of keeping them all: the pages are searched on every core, `format` runs for
// each page on the thread that searched it (to make text of its hits there, at once), and `take`
// for each page in page order on the calling thread, as soon as that page and those before it are
// done. The outcome holds no hits, only their `count`; refused pages and the status line are
// those of BuscarClick. `threads` as for SearchPagesAtOnce.
SearchOutcome SearchInOrder(const SearchInput& input, const std::string& folder, const PageResultFn& format,
                            const PageResultFn& take, unsigned threads = 0);
// The search word BuscarClick looks for: the typed word cut at the word box's length, converted
// and trimmed; a word shorter than 2 characters is refused.
std::string SearchWordOf(const std::string& typed);

// The page boxes after the range check of a text change; focus 0 none, 1 p1, 2 p2.
struct PageRange {
    std::string p1, p2;
    bool all = false;  // pall
    int focus = 0;
};
// One run of the range check (the boxes are both not empty).
PageRange pagChange(PageRange boxes, int lastPageNumber);
// The range check repeated as the boxes' own change events repeat it, until nothing changes.
PageRange CorrectRange(PageRange boxes, int lastPageNumber);

// The hit list as the window's list holds it: per page with hits a header line (title, " / ",
// text 259, page number) followed by one line per hit (four spaces and the offset).
std::vector<std::string> HitListLines(const std::vector<Hit>& hits, const std::vector<std::string>& titles);
// The same lines as one text, each ended by "\n": what a script reading the list wants, without a
// string per hit.
void AppendHitList(std::string& out, const std::vector<Hit>& hits, const std::vector<std::string>& titles);

}  // namespace pagivox::search
