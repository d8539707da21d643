#pragma once
// Floating pictures (IMG ALIGN=LEFT|RIGHT) while a cell is laid out: where each one goes and how
// much room the lines beside it keep. One TFloatLayout lives for one layout of one cell (the
// document's base or a table cell), so floats never leave their cell.
//
// Coordinates: x from the cell's left edge, y in the document positions that layout is given.
#include <cstddef>
#include <vector>

namespace htmlengine {

class TImageObj;
class TSection;

enum TFloatSide : int { fsNone = 0, fsLeft = 1, fsRight = 2, fsBoth = 3 };

struct TFloatBox {
    int Side = fsNone;
    int Left = 0;
    int Top = 0;
    int Right = 0;   // exclusive
    int Bottom = 0;  // exclusive
    TSection* Section = nullptr;
    TImageObj* Image = nullptr;
};

class TFloatLayout {
public:
    explicit TFloatLayout(int Width) : width_(Width) {}

    bool Empty() const { return floats_.empty(); }
    int Width() const { return width_; }

    // The room that floats take from a line whose top is Y and whose height is about H: Left
    // from the cell's left edge, Right from its right edge. Y never goes up from one call to the
    // next (lines are laid out top down), which lets floats that have been passed be forgotten.
    void Margins(int Y, int H, int& Left, int& Right);
    // Places a float W wide and H high at Side, its top at Y or lower: beside the floats it meets
    // when there is room for it, else below them; never above a float placed earlier.
    const TFloatBox& Place(int Side, int Y, int W, int H, TSection* Section, TImageObj* Image);
    // The first Y at or below Y that is clear of the floats on Side (fsLeft, fsRight, fsBoth).
    int ClearY(int Side, int Y) const;
    // The lowest top below Y at which a float met by the line from Y ends (Y when none is met).
    int NextBottom(int Y, int H) const;
    // The lowest float bottom (the layout's Y when there is no float).
    int Bottom() const { return bottom_; }

    // Every float, in the order placed (their tops never go up).
    const std::vector<TFloatBox>& Floats() const { return floats_; }

private:
    // Left and Right taken at the rows Y … Y + H − 1 by the floats listed, and the first bottom
    // among those met (INT_MAX when none is).
    void RoomAt(const std::vector<std::size_t>& Among, int Y, int H, int& Left, int& Right, int& NextEnd) const;

    int width_ = 0;
    int bottom_ = 0;
    int sideBottom_[2] = {0, 0};  // the lowest bottom on the left and on the right
    int lastTop_ = 0;             // the top of the float placed last
    std::vector<TFloatBox> floats_;
    // Each float enters and leaves each list once, so the bookkeeping grows with the number of
    // floats, not with floats times lines: lines see the floats that began at or above the
    // last line asked about and end below it, and the first float not yet met by a line
    // (floats from next_ on start below it); placing sees the floats that end below the top of
    // the float placed last.
    std::vector<std::size_t> lineActive_;
    std::size_t next_ = 0;
    std::vector<std::size_t> placeActive_;
};

}  // namespace htmlengine
