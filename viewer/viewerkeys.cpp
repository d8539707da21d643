/*
 * Computes the new scroll position on a copy of the state, so the caller has to take over the
 * returned value.
 */
#include "viewer/viewerkeys.h"

#include <algorithm>

namespace htmlengine {

TScrollState ScrollForKey(TViewerKey key, TScrollState s) {
    switch (key) {
        // Each step is clamped only at the end it moves towards, so the position must already be
        // in range: 30 less a screen of 100 gives 0.
        case TViewerKey::PageUp: s.Vertical = std::max(0, s.Vertical - s.ClientHeight); break;
        case TViewerKey::PageDown: s.Vertical = std::min(s.VRange, s.Vertical + s.ClientHeight); break;
        case TViewerKey::End: s.Vertical = s.VRange; break;
        case TViewerKey::Home: s.Vertical = 0; break;
        case TViewerKey::Up: s.Vertical = std::max(0, s.Vertical - s.VStep); break;
        case TViewerKey::Down: s.Vertical = std::min(s.VRange, s.Vertical + s.VStep); break;
        case TViewerKey::Left: s.Horizontal = std::max(0, s.Horizontal - s.HStep); break;
        case TViewerKey::Right: s.Horizontal = std::min(s.HRange, s.Horizontal + s.HStep); break;
    }
    return s;
}

}  // namespace htmlengine
