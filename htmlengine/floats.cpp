#include "htmlengine/floats.h"

#include <algorithm>
#include <climits>

namespace htmlengine {

namespace {

bool Meets(const TFloatBox& f, int Y, int H) { return f.Top < Y + H && f.Bottom > Y; }

}  // namespace

void TFloatLayout::RoomAt(int Y, int H, int& Left, int& Right, int& NextEnd) const {
    Left = 0;
    Right = 0;
    NextEnd = INT_MAX;
    ForLive([&](const TFloatBox& f) {
        if (!Meets(f, Y, H)) return;
        if (f.Side == fsLeft)
            Left = std::max(Left, f.Right);
        else
            Right = std::max(Right, width_ - f.Left);
        NextEnd = std::min(NextEnd, f.Bottom);
    });
}

void TFloatLayout::Margins(int Y, int H, int& Left, int& Right) {
    // Floats that end at or above Y are passed for good: no later line starts higher.
    std::erase_if(active_, [&](std::size_t i) { return floats_[i].Bottom <= Y; });
    while (next_ < floats_.size() && floats_[next_].Top < Y + std::max(H, 1)) {
        if (floats_[next_].Bottom > Y) active_.push_back(next_);
        ++next_;
    }
    int nextEnd = 0;
    RoomAt(Y, std::max(H, 1), Left, Right, nextEnd);
}

const TFloatBox& TFloatLayout::Place(int Side, int Y, int W, int H, TSection* Section, TImageObj* Image) {
    int y = anyPlaced_ ? std::max(Y, lastTop_) : Y;
    int left = 0;
    int right = 0;
    for (;;) {
        int nextEnd = INT_MAX;
        RoomAt(y, std::max(H, 1), left, right, nextEnd);
        // Nothing met, or room beside what is met; else below the first of them to end.
        if (nextEnd == INT_MAX || W <= width_ - left - right) break;
        y = nextEnd;
    }
    TFloatBox box;
    box.Side = Side;
    box.Left = Side == fsLeft ? left : std::max(0, width_ - right - W);
    box.Right = box.Left + W;
    box.Top = y;
    box.Bottom = y + H;
    box.Section = Section;
    box.Image = Image;
    bottom_ = anyPlaced_ ? std::max(bottom_, box.Bottom) : box.Bottom;
    lastTop_ = y;
    anyPlaced_ = true;
    floats_.push_back(box);
    return floats_.back();
}

int TFloatLayout::ClearY(int Side, int Y) const {
    int y = Y;
    ForLive([&](const TFloatBox& f) {
        if ((f.Side & Side) != 0) y = std::max(y, f.Bottom);
    });
    return y;
}

int TFloatLayout::NextBottom(int Y, int H) const {
    int left = 0;
    int right = 0;
    int nextEnd = INT_MAX;
    RoomAt(Y, std::max(H, 1), left, right, nextEnd);
    return nextEnd == INT_MAX ? Y : nextEnd;
}

}  // namespace htmlengine
