#pragma once
// The marked copy of a page that shows the hits of a search, and the stepping from hit to hit
// that the search window applies to its (hidden) hit list.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/core/word_search.h"

namespace pagivox::search {

// The page bytes with hit k (in the order given, offsets increasing) replaced by
// "<a name=Found" k "><IMG SRC="wf_.BMP"><B>" occurrence "</B></A>", the occurrence being the
// `wordLength` bytes of the page as written. A hit that starts inside the previous marked
// occurrence gets an empty anchor "<a name=Found" k "></a>" right after the previous marker, so
// no page text is lost or repeated. The result holds the whole page, whatever its size.
std::string marcaHallazgos(std::string_view page, const std::vector<std::size_t>& offsets, std::size_t wordLength);
// The same with each occurrence's own length in bytes, and the markers written in the page's
// encoding (UTF-16 pages get UTF-16 markers; the other encodings share the ASCII bytes).
std::string marcaHallazgos(std::string_view page, const std::vector<std::size_t>& offsets,
                           const std::vector<std::size_t>& lengths, platform::Encoding encoding);

// The page-number label of a hit: text 273, the page number, text 274, the hit's number in its page.
std::string numPag(int pageNumber, int hitInPage);

// One hit list with its selection, as the search window keeps it, and what showing a hit asks of
// the active page window.
class HitStepper {
public:
    HitStepper() = default;
    // The hits of a search and the search word's length; the selection is line 0. With `pages`
    // (the folder as the search listed it), a page file is found in that listing instead of the
    // folder being read again, which takes long in a folder of many thousand pages; a page the
    // listing does not find is looked for in the folder.
    HitStepper(std::vector<Hit> hits, std::size_t wordLength, std::shared_ptr<const PageFolder> pages = nullptr);

    // What showing the selected hit asks the page window to do.
    struct Show {
        int pageNumber = 0;                     // N, the number the user sees (file number + 1)
        int hitInPage = 0;                      // 1 for the first hit of its page
        std::string pagePath;                   // ProgramDir + "p" + (N - 1) + ".htm", ANSI upper-cased
        bool beep = false;                      // stepping wrapped around, or the page file is missing
        std::optional<std::string> markedCopy;  // set when the copy is built afresh
        platform::Encoding encoding = platform::Encoding::Windows1252;  // of the marked copy
        bool pageMissing = false;  // the page could not be read: the viewer stays as it was
        std::string anchor;        // "#Found" + index of the hit in its page
        std::string label;         // numPag
    };

    // Next hit (the "Find again" button): down one line, past a header line; from the last line
    // back to the first hit with a beep. Then the hit is shown as by ShowSelected.
    std::optional<Show> ButNextPagClick(const std::string& folder, std::string& loadedFile);
    // Shows the selected hit (a header line stands for its first hit). The marked copy is built
    // only when `loadedFile` (the page window's LoadedFile) is not the hit's page; it then
    // becomes that page. Nothing happens without hits.
    std::optional<Show> LFoundsClick(const std::string& folder, std::string& loadedFile);

    // Previous hit (Shift+F3): up one line, past a header line; from the first hit to the last one
    // with a beep. Then the hit is shown as by ShowSelected.
    std::optional<Show> PreviousHit(const std::string& folder, std::string& loadedFile);
    // Selects the line of hit `index` (its place among all hits).
    void SelectHit(int index);
    // The hit the selected line stands for (a header line: its page's first hit); -1 without hits.
    int SelectedHit() const;
    int HitCount() const { return static_cast<int>(hits_.size()); }
    const std::vector<Hit>& AllHits() const { return hits_; }

    bool Empty() const { return hits_.empty(); }
    // The hit list's lines: a header per page, then its hits, line for line as HitListLines
    // writes them, so a selection here is a line of the window's list.
    int LineCount() const { return static_cast<int>(lines_.size()); }
    bool IsHeaderLine(int line) const { return lines_[static_cast<std::size_t>(line)].hit < 0; }
    int Selected() const { return selected_; }
    void Select(int line) { selected_ = line; }
    // The hit a line stands for (its page's first hit for a header line).
    const Hit& HitOfLine(int line) const;

private:
    struct Line {
        int hit;   // index into hits_, -1 for a page header
        int page;  // file number
    };
    std::vector<Hit> hits_;
    std::vector<Line> lines_;
    std::vector<int> lineOfHit_;
    std::size_t wordLength_ = 0;
    std::shared_ptr<const PageFolder> pages_;
    int selected_ = 0;
};

// The marked copy of page file j for the hits of that page in `hits` (each as long as its own
// length, or `wordLength` bytes when it has none), in the page's own encoding, which `encoding`
// receives when given; none when the page cannot be read.
std::optional<std::string> BuildMarkedPage(const std::string& folder, int j, const std::vector<Hit>& hits,
                                           std::size_t wordLength, platform::Encoding* encoding = nullptr);
// The same with the page file found in `pages` first.
std::optional<std::string> BuildMarkedPage(const PageFolder* pages, const std::string& folder, int j,
                                           const std::vector<Hit>& hits, std::size_t wordLength,
                                           platform::Encoding* encoding = nullptr);

}  // namespace pagivox::search
