/*
 * Finds the room that floating pictures leave in a cell and picks the spot for each new one. Place
 * appends boxes to floats_ with tops that never decrease, an order Margins relies on when it stops
 * at the first float below the line. Lines and placing keep separate lists of active floats, and
 * RoomAt does the overlap test for both.
 */
#include "htmlengine/floats.h"

#include <algorithm>
#include <climits>

namespace htmlengine {

void TFloatLayout::RoomAt(const std::vector<std::size_t>& Among, int Y, int H, int& Left, int& Right,
                          int& NextEnd) const {
    Left = 0;
    Right = 0;
    NextEnd = INT_MAX;
    for (std::size_t i : Among) {
        const TFloatBox& f = floats_[i];
        if (f.Top >= Y + H || f.Bottom <= Y) continue;
        if (f.Side == fsLeft)
            Left = std::max(Left, f.Right);
        else
            Right = std::max(Right, width_ - f.Left);
        NextEnd = std::min(NextEnd, f.Bottom);
    }
}

void TFloatLayout::Margins(int Y, int H, int& Left, int& Right) {
    // With height 0 a line would miss a float whose top is exactly Y.
    H = std::max(H, 1);
    // Floats that end at or above Y are passed for good: no later line starts higher.
    std::erase_if(lineActive_, [&](std::size_t i) { return floats_[i].Bottom <= Y; });
    for (; next_ < floats_.size() && floats_[next_].Top < Y + H; ++next_)
        if (floats_[next_].Bottom > Y) lineActive_.push_back(next_);
    int nextEnd = 0;
    RoomAt(lineActive_, Y, H, Left, Right, nextEnd);
}

// Sees just the floats that Margins has already taken into lineActive_, so Margins comes first for
// the same line.
int TFloatLayout::NextBottom(int Y, int H) const {
    int left = 0;
    int right = 0;
    int nextEnd = INT_MAX;
    RoomAt(lineActive_, Y, std::max(H, 1), left, right, nextEnd);
    return nextEnd == INT_MAX ? Y : nextEnd;
}

const TFloatBox& TFloatLayout::Place(int Side, int Y, int W, int H, TSection* Section, TImageObj* Image) {
    int y = floats_.empty() ? Y : std::max(Y, lastTop_);
    int left = 0;
    int right = 0;
    // Each retry moves y down to a later bottom, so the loop ends at the latest when no float is
    // met, even for a W beyond the cell's width. In a cell 300 wide, a float of 250 meeting one
    // 100 wide that ends at 50 goes to y = 50.
    for (;;) {
        std::erase_if(placeActive_, [&](std::size_t i) { return floats_[i].Bottom <= y; });
        int nextEnd = INT_MAX;
        RoomAt(placeActive_, y, std::max(H, 1), left, right, nextEnd);
        // Nothing met, or room beside what is met; else below the first of them to end.
        if (nextEnd == INT_MAX || W <= width_ - left - right) break;
        y = nextEnd;
    }
    TFloatBox box;
    box.Side = Side == fsRight ? fsRight : fsLeft;
    box.Left = box.Side == fsLeft ? left : std::max(0, width_ - right - W);
    box.Right = box.Left + W;
    box.Top = y;
    box.Bottom = y + std::max(H, 0);
    box.Section = Section;
    box.Image = Image;
    bottom_ = floats_.empty() ? box.Bottom : std::max(bottom_, box.Bottom);
    int& sideBottom = sideBottom_[box.Side == fsLeft ? 0 : 1];
    sideBottom = std::max(sideBottom, box.Bottom);
    lastTop_ = y;
    floats_.push_back(box);
    placeActive_.push_back(floats_.size() - 1);
    // The reference holds until the next Place, whose push_back may move the boxes.
    return floats_.back();
}

int TFloatLayout::ClearY(int Side, int Y) const {
    int y = Y;
    if ((Side & fsLeft) != 0 && sideBottom_[0] > y) y = sideBottom_[0];
    if ((Side & fsRight) != 0 && sideBottom_[1] > y) y = sideBottom_[1];
    return y;
}

}  // namespace htmlengine
