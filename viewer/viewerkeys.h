#pragma once
// The keys the page viewer scrolls with, as a plain function of the scroll state.

namespace htmlengine {

enum class TViewerKey { PageUp, PageDown, End, Home, Up, Down, Left, Right };

struct TScrollState {
    int Vertical = 0;      // position
    int VRange = 0;        // the largest vertical position
    int VStep = 0;         // one line
    int ClientHeight = 0;  // one screen
    int Horizontal = 0;
    int HRange = 0;
    int HStep = 0;
};

// The state after the key: only the position the key moves changes, and it stays within 0 and
// its range.
TScrollState ScrollForKey(TViewerKey key, TScrollState s);

}  // namespace htmlengine
