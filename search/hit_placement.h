#pragma once
// Where the search window stands while it shows a hit: never over the hit itself. The window
// stays on top of the page windows, so a hit under it would be out of sight.
#include <QPoint>
#include <QRect>
#include <optional>
#include <string>
#include <utility>

namespace htmlengine {
class TPageViewer;
}

namespace pagivox::search {

// The band of the page (document pixels, top and bottom edge) that shows the marked hit of
// anchor `anchor` ("Found" and its number): the line of its marker picture, else the whole block
// that holds the anchor; none when the page has no such anchor.
std::optional<std::pair<int, int>> HitBand(htmlengine::TPageViewer& viewer, const std::string& anchor);

// The top-left corner for a window of outer rectangle `window` that keeps it off `hit`, inside
// `screen`, at its size: where it stands when it covers nothing of the hit; else the nearest
// place above, below, left or right of the hit that covers none of it; where every place covers
// some, the one that covers least.
QPoint PlaceAwayFromHit(const QRect& window, const QRect& hit, const QRect& screen);

}  // namespace pagivox::search
