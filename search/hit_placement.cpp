/*
 * Finds which vertical stretch of a page shows a given hit, and where a window can stand without
 * covering it. HitBand works in page coordinates: it goes from the anchor's name to its section,
 * then to one marker picture, then to the text line holding that picture, and falls back to the
 * whole section when a later step fails. PlaceAwayFromHit is plain rectangle arithmetic and keeps
 * no state, so the caller must bring the band into the same coordinates as the window and screen
 * first.
 */
#include "search/hit_placement.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "htmlengine/images.h"
#include "htmlengine/sections.h"
#include "platform/text1252.h"
#include "viewer/pageviewer.h"

namespace pagivox::search {

namespace {

// Room left between the window and the hit it moves away from.
constexpr int kGap = 8;

// Compares names without regard to case and returns the first match, or null when no name matches.
htmlengine::TSection* AnchorSection(const htmlengine::TNameList& names, const std::string& name) {
    const std::string key = platform::AnsiUpperCase(name);
    for (const auto& [anchorName, section] : names)
        if (platform::AnsiUpperCase(anchorName) == key) return section;
    return nullptr;
}

bool IsMarker(const htmlengine::TImageObj& image) {
    return image.Source && platform::AnsiUpperCase(*image.Source) == "WF_.BMP";
}

// A rectangle moved inside `screen` (as far as it fits).
QRect KeptIn(QRect r, const QRect& screen) {
    if (r.right() > screen.right()) r.moveRight(screen.right());
    if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
    // Left and top are corrected last, so a rectangle larger than the screen keeps its top-left
    // corner visible.
    if (r.left() < screen.left()) r.moveLeft(screen.left());
    if (r.top() < screen.top()) r.moveTop(screen.top());
    return r;
}

// Widened before multiplying, so a large area cannot overflow int.
long long Overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

}  // namespace

std::optional<std::pair<int, int>> HitBand(htmlengine::TPageViewer& viewer, const std::string& anchor) {
    std::string name = anchor;
    if (!name.empty() && name[0] == '#') name.erase(0, 1);
    htmlengine::TSection* section = AnchorSection(viewer.NameList(), name);
    if (!section) return std::nullopt;
    const std::pair<int, int> block{section->DrawY, section->DrawY + section->SectionHeight};

    // The markers of one block come in the order of their numbers: the hits of the same block
    // before this one tell which marker picture is this hit's.
    const std::string prefix = "FOUND";
    const std::string upper = platform::AnsiUpperCase(name);
    if (upper.compare(0, prefix.size(), prefix) != 0) return block;
    char* end = nullptr;
    const long number = std::strtol(upper.c_str() + prefix.size(), &end, 10);
    // Rejects a name with no digits, trailing characters or a negative number; "Found12x" gets the
    // whole block.
    if (end == upper.c_str() + prefix.size() || *end != '\0' || number < 0) return block;
    // With Found2 and Found3 in this section and Found0 and Found1 elsewhere, Found3 gets 1 here
    // and so takes the section's second marker.
    int before = 0;
    for (long k = 0; k < number; ++k)
        if (AnchorSection(viewer.NameList(), "Found" + std::to_string(k)) == section) ++before;
    int seen = 0;
    const htmlengine::TImageObj* marker = nullptr;
    for (int i = 0; i < section->Images->Count(); ++i) {
        const htmlengine::TImageObj* image = (*section->Images)[i];
        if (!IsMarker(*image)) continue;
        if (seen++ == before) {
            marker = image;
            break;
        }
    }
    if (!marker || section->Lines.empty()) return block;
    const htmlengine::LineRec* line = &section->Lines.front();
    // The last line starting at or before the marker wins: with starts 0, 40 and 90, a marker at
    // 57 picks the line at 40.
    for (const htmlengine::LineRec& l : section->Lines)
        if (l.Start <= marker->Pos) line = &l;
    return std::make_pair(section->DrawY + line->Top, section->DrawY + line->Top + line->Height());
}

QPoint PlaceAwayFromHit(const QRect& window, const QRect& hit, const QRect& screen) {
    if (!window.intersects(hit)) return window.topLeft();
    // QRect's bottom and right are inclusive, hence the extra 1: a hit top of 300 and a window
    // bottom of 350 give a shift of -59, so the bottom lands on 291 and rows 292 to 299 stay free.
    const std::array<QRect, 4> places = {
        window.translated(0, hit.top() - kGap - window.bottom() - 1),  // above
        window.translated(0, hit.bottom() + kGap + 1 - window.top()),  // below
        window.translated(hit.left() - kGap - window.right() - 1, 0),  // left
        window.translated(hit.right() + kGap + 1 - window.left(), 0),  // right
    };
    QRect best = KeptIn(window, screen);
    long long bestOverlap = Overlap(best, hit);
    long long bestDistance = 0;
    for (const QRect& place : places) {
        const QRect kept = KeptIn(place, screen);
        const long long overlap = Overlap(kept, hit);
        const long long distance = (kept.topLeft() - window.topLeft()).manhattanLength();
        // Less overlap always wins; distance only decides between equal overlaps, measured after
        // the place was pushed back inside the screen.
        if (overlap < bestOverlap || (overlap == bestOverlap && distance < bestDistance)) {
            best = kept;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return best.topLeft();
}

}  // namespace pagivox::search
