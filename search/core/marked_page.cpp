/*
 * Builds a copy of a page in which each hit is wrapped in a numbered anchor, and steps a selection
 * through the hit list. The stepper lays the hits out as lines, a header before each run of hits
 * on one page, and both step methods only move the selection and then hand over to LFoundsClick.
 * That method gathers the hits of the selected page, has the copy built unless the caller's
 * loadedFile already names that page, and returns what to show. The anchors in the copy and the
 * anchor returned agree because both number a page's hits from 0 in list order.
 */
#include "search/core/marked_page.h"

#include "platform/encoding.h"
#include "platform/text1252.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::search {
namespace {

constexpr std::string_view kMarkerOpen = "<a name=Found";
constexpr std::string_view kMarkerPicture = "><IMG SRC=\"wf_.BMP\"><B>";
constexpr std::string_view kMarkerClose = "</B></A>";
constexpr std::string_view kEmptyAnchorClose = "></a>";

// Starts at 1 so that 0 counts as one digit; 9 gives 1, 10 gives 2.
std::size_t DecimalDigits(std::size_t k) {
    std::size_t digits = 1;
    while (k >= 10) {
        k /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

std::string marcaHallazgos(std::string_view page, const std::vector<std::size_t>& offsets, std::size_t wordLength) {
    return marcaHallazgos(page, offsets, std::vector<std::size_t>(offsets.size(), wordLength),
                          platform::Encoding::Windows1252);
}

std::string marcaHallazgos(std::string_view page, const std::vector<std::size_t>& offsets,
                           const std::vector<std::size_t>& lengths, platform::Encoding encoding) {
    // The markers are ASCII; a UTF-16 page needs them in its own byte order.
    const bool wide = encoding == platform::Encoding::Utf16LE || encoding == platform::Encoding::Utf16BE;
    auto marker = [&](std::string_view ascii) {
        return wide ? platform::EncodeUtf8As(ascii, encoding) : std::string(ascii);
    };
    const std::string open = marker(kMarkerOpen), picture = marker(kMarkerPicture), close = marker(kMarkerClose),
                      emptyClose = marker(kEmptyAnchorClose);
    // Sized once for the page and every marker, so the copy never grows while it is built.
    std::size_t size = page.size();
    // An upper bound: an overlapping hit writes the shorter empty anchor instead of picture and
    // close. Digits take two bytes each in UTF-16.
    for (std::size_t k = 0; k < offsets.size(); ++k)
        size += open.size() + DecimalDigits(k) * (wide ? 2 : 1) + picture.size() + close.size();
    std::string out;
    out.reserve(size);

    std::size_t consumed = 0;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        // An offset past the end is pulled back to it, since substr throws when its start lies
        // beyond the text.
        std::size_t pos = offsets[k] < page.size() ? offsets[k] : page.size();
        const std::string number = marker(std::to_string(k));
        // With offsets 10 and 12 and length 5, the first hit sets consumed to 15, so the second
        // gets only an anchor. A hit at 15 exactly is marked in full. This test also keeps pos -
        // consumed below from going under zero.
        if (pos < consumed) {
            // Starts inside the occurrence just marked: an anchor to scroll to, nothing repeated.
            out += open;
            out += number;
            out += emptyClose;
            continue;
        }
        out.append(page.substr(consumed, pos - consumed));
        out += open;
        out += number;
        out += picture;
        std::string_view occurrence = page.substr(pos, k < lengths.size() ? lengths[k] : 0);
        out.append(occurrence);
        out += close;
        // Uses the size really cut out, which is shorter than the given length at the end of the
        // page, so consumed never passes page.size() and the final substr is valid.
        consumed = pos + occurrence.size();
    }
    out.append(page.substr(consumed));
    return out;
}

std::string numPag(int pageNumber, int hitInPage) {
    return shell::LoadText(kTextPag) + std::to_string(pageNumber) + shell::LoadText(kTextSlash) +
           std::to_string(hitInPage);
}

std::optional<std::string> BuildMarkedPage(const std::string& folder, int j, const std::vector<Hit>& hits,
                                           std::size_t wordLength, platform::Encoding* encoding) {
    return BuildMarkedPage(nullptr, folder, j, hits, wordLength, encoding);
}

std::optional<std::string> BuildMarkedPage(const PageFolder* pages, const std::string& folder, int j,
                                           const std::vector<Hit>& hits, std::size_t wordLength,
                                           platform::Encoding* encoding) {
    std::string page;
    const auto listed = pages ? pages->PathOf(j) : std::nullopt;
    if (!(listed && ReadWholeFile(*listed, page)) && !ReadPageFile(folder, j, page)) return std::nullopt;
    std::vector<std::size_t> offsets, lengths;
    for (const Hit& hit : hits) {
        // Skipping other pages before anything is stored makes the marker numbers count within
        // this page, in the order of `hits`.
        if (hit.page != j) continue;
        offsets.push_back(hit.offset);
        lengths.push_back(hit.length ? hit.length : wordLength);
    }
    const platform::Encoding used = platform::DetectPageEncoding(page).encoding;
    if (encoding) *encoding = used;
    return marcaHallazgos(page, offsets, lengths, used);
}

HitStepper::HitStepper(std::vector<Hit> hits, std::size_t wordLength, std::shared_ptr<const PageFolder> pages)
    : hits_(std::move(hits)), wordLength_(wordLength), pages_(std::move(pages)) {
    // Hits on pages 3, 3, 7 give the lines header, 0, 1, header, 2, and lineOfHit_ holds 1, 2, 4.
    // Hits must come grouped by page, as a page that returns later gets a second header.
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        if (i == 0 || hits_[i].page != hits_[i - 1].page) lines_.push_back({-1, hits_[i].page});
        lineOfHit_.push_back(static_cast<int>(lines_.size()));
        lines_.push_back({static_cast<int>(i), hits_[i].page});
    }
}

void HitStepper::SelectHit(int index) {
    // An index out of range leaves the selection as it was.
    if (index >= 0 && index < HitCount()) selected_ = lineOfHit_[static_cast<std::size_t>(index)];
}

int HitStepper::SelectedHit() const {
    if (lines_.empty() || selected_ < 0 || selected_ >= LineCount()) return -1;
    // The line after a header is always a hit, because the constructor adds the two together.
    const int sel = IsHeaderLine(selected_) ? selected_ + 1 : selected_;
    return lines_[static_cast<std::size_t>(sel)].hit;
}

std::optional<HitStepper::Show> HitStepper::PreviousHit(const std::string& folder, std::string& loadedFile) {
    if (lines_.empty()) return std::nullopt;
    const int hit = SelectedHit();
    // Covers the first hit (0) and a selection outside the list (-1); both go to the last hit.
    const bool wrapped = hit <= 0;
    SelectHit(wrapped ? HitCount() - 1 : hit - 1);
    auto shown = LFoundsClick(folder, loadedFile);
    if (shown && wrapped) shown->beep = true;
    return shown;
}

// The caller must pass a line within the list; the range is not checked here.
const Hit& HitStepper::HitOfLine(int line) const {
    const Line& l = lines_[static_cast<std::size_t>(line)];
    return hits_[static_cast<std::size_t>(l.hit >= 0 ? l.hit : lines_[static_cast<std::size_t>(line) + 1].hit)];
}

std::optional<HitStepper::Show> HitStepper::ButNextPagClick(const std::string& folder, std::string& loadedFile) {
    if (lines_.empty()) return std::nullopt;
    bool wrapped = false;
    if (selected_ >= LineCount() - 1) {
        selected_ = 1;
        wrapped = true;
    } else {
        ++selected_;
        if (IsHeaderLine(selected_)) ++selected_;
    }
    auto shown = LFoundsClick(folder, loadedFile);
    if (shown && wrapped) shown->beep = true;
    return shown;
}

std::optional<HitStepper::Show> HitStepper::LFoundsClick(const std::string& folder, std::string& loadedFile) {
    if (lines_.empty() || selected_ < 0 || selected_ >= LineCount()) return std::nullopt;
    int sel = IsHeaderLine(selected_) ? selected_ + 1 : selected_;
    int header = sel;
    while (header > 0 && !IsHeaderLine(header)) --header;
    int first = header + 1;
    int last = first;
    while (last + 1 < LineCount() && !IsHeaderLine(last + 1)) ++last;

    Show show;
    int j = lines_[static_cast<std::size_t>(header)].page;
    show.pageNumber = j + 1;
    show.hitInPage = sel - first + 1;
    show.pagePath = platform::AnsiUpperCase(folder + shell::PageFileName(j));
    // The upper-cased path serves as the key of the loaded page; the file itself is found from
    // folder and j. On a match markedCopy stays empty and encoding keeps its default.
    if (loadedFile != show.pagePath) {
        std::vector<Hit> pageHits;
        for (int line = first; line <= last; ++line)
            pageHits.push_back(hits_[static_cast<std::size_t>(lines_[static_cast<std::size_t>(line)].hit)]);
        show.markedCopy = BuildMarkedPage(pages_.get(), folder, j, pageHits, wordLength_, &show.encoding);
        if (show.markedCopy) {
            // Set only after success, so a page that could not be read is tried again at the next
            // step.
            loadedFile = show.pagePath;
        } else {
            show.pageMissing = true;
            show.beep = true;
        }
    }
    // Counts from 0 like the markers, while hitInPage counts from 1: the second hit of a page has
    // "#Found1" and hitInPage 2.
    show.anchor = "#Found" + std::to_string(sel - first);
    show.label = numPag(show.pageNumber, show.hitInPage);
    return show;
}

}  // namespace pagivox::search
