// The fixed-height blocks: paragraph and heading gaps and the horizontal rule.
#include <algorithm>
#include <array>

#include "htmlengine/document.h"
#include "htmlengine/floats.h"
#include "htmlengine/sections.h"
#include "htmlengine/tokenizer.h"

namespace htmlengine {

namespace {

// Gap of a heading in twelfths of the base font size, by level 1 … 6.
constexpr std::array<int, 6> HeadingGapTwelfths = {16, 12, 10, 8, 6, 4};
// A level outside 1 to 6 gets the same gap as level 4.
constexpr int OtherHeadingGapTwelfths = 8;
constexpr int ParagraphGapTwelfths = 14;
constexpr int RuleHeightTwelfths = 20;
// The plain rule: 10 pixels in from either side, 2 pixels thick.
constexpr int RuleMargin = 10;
constexpr int PlainRuleSize = 2;

// A block has no parent until TCell::AddSection sets one; the fallback of 12 makes a twelfth equal
// one pixel until then.
int BaseFontSize(const TSectionBase& block) { return block.ParentSectionList ? block.ParentSectionList->FontSize : 12; }

}  // namespace

// The target list goes unused because TCell::AddSection sets the parent and updates the fonts when
// it takes the copy.
std::unique_ptr<TSectionBase> TParagraphSpace::CreateCopy(TSectionList*) const {
    auto copy = std::make_unique<TParagraphSpace>();
    copy->CopyBaseFrom(*this);
    return copy;
}

// A base size of 12 gives 14 pixels, a base size of 18 gives 21.
void TParagraphSpace::UpdateHeight() { SectionHeight = MulDiv(ParagraphGapTwelfths, BaseFontSize(*this), 12); }

std::unique_ptr<TSectionBase> THeadingSpace::CreateCopy(TSectionList*) const {
    auto copy = std::make_unique<THeadingSpace>(HeadingLevel);
    copy->CopyBaseFrom(*this);
    return copy;
}

void THeadingSpace::UpdateHeight() {
    // The range check keeps the array index within 0 to 5. Level 2 at base size 18 gives 12 * 18 /
    // 12 = 18 pixels.
    const int twelfths = (HeadingLevel >= 1 && HeadingLevel <= 6)
                             ? HeadingGapTwelfths[static_cast<std::size_t>(HeadingLevel - 1)]
                             : OtherHeadingGapTwelfths;
    SectionHeight = MulDiv(twelfths, BaseFontSize(*this), 12);
}

THorzLine::THorzLine(const TAttributeList& Attributes) {
    for (const TAttribute& a : Attributes) {
        switch (a.Which) {
            // A negative size becomes 0, which Paint treats as no size given.
            case SizeSy: Size = std::max(0, a.Value); break;
            case WidthSy:
                // "50%" is a percentage (of at most 100), "300" pixels.
                if (a.Value > 0) {
                    if (a.Percent)
                        WidthPercent = std::min(100, a.Value);
                    else
                        WidthPx = a.Value;
                }
                break;
            case NoShadeSy: NoShade = true; break;
            default: break;
        }
    }
    Align = AlignAttribute(Attributes);
}

std::unique_ptr<TSectionBase> THorzLine::CreateCopy(TSectionList*) const {
    auto copy = std::make_unique<THorzLine>();
    copy->CopyBaseFrom(*this);
    copy->LineWidth = LineWidth;
    copy->Size = Size;
    copy->WidthPx = WidthPx;
    copy->WidthPercent = WidthPercent;
    copy->Align = Align;
    copy->NoShade = NoShade;
    copy->RuleLeft = RuleLeft;
    copy->RuleLength = RuleLength;
    return copy;
}

// A rule thicker than the plain one makes its block taller by the difference.
void THorzLine::UpdateHeight() {
    // At base size 12 a rule of size 6 gives 20 + 4 = 24 pixels; sizes 0 to 2 add nothing.
    SectionHeight = MulDiv(RuleHeightTwelfths, BaseFontSize(*this), 12) + std::max(0, Size - PlainRuleSize);
}

int THorzLine::LayOut(platform::Canvas&, int Y, int Width, int& MaxWidth) {
    LineWidth = Width;
    MaxWidth = Width;
    // Beside floating pictures the rule is drawn in the room between them.
    int floatLeft = 0;
    int floatRight = 0;
    // LayoutFloats is set by TCell::DoLayOut for the cell being laid out. SectionHeight must
    // already be current, since it decides which floats count as beside the rule.
    if (TFloatLayout* floats = ParentSectionList ? ParentSectionList->LayoutFloats : nullptr;
        floats != nullptr && !floats->Empty())
        floats->Margins(Y, SectionHeight, floatLeft, floatRight);
    BesideFloats = floatLeft > 0 || floatRight > 0;
    const int room = Width - floatLeft - floatRight - 2 * RuleMargin;
    RuleLength = room;
    // A pixel width is cut to the room, so the rule does not run under a float.
    if (WidthPx > 0) RuleLength = std::min(WidthPx, std::max(room, 0));
    // The percentage is of the room, not of Width, and replaces a pixel width if both are set.
    // With Width 400 and no floats, room is 380 and 50% gives 190.
    if (WidthPercent > 0) RuleLength = std::max(room, 0) * WidthPercent / 100;
    RuleLeft = RuleMargin + floatLeft;
    if (Align == jLeft) {
    } else if (Align == jRight) {
        RuleLeft += room - RuleLength;
    } else {
        // Any alignment other than jLeft and jRight centres the rule: room 380 and length 190 put
        // RuleLeft at 10 + 95 = 105.
        RuleLeft += (room - RuleLength) / 2;
    }
    return SectionHeight;
}

int THorzLine::Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int, int X, int Y) {
    // Stored before the clip test, so the position is updated even when nothing is drawn.
    DrawY = Y;
    const int result = Y + SectionHeight;
    if (result < ClipRect.top || Y >= ClipRect.bottom || !ParentSectionList) return result;
    const TSectionList& doc = *ParentSectionList;
    const int X1 = X + RuleLeft;
    const int X2 = X1 + RuleLength;
    // With size 6 in a block of 24 pixels, Ym is Y + 12 - 2 = Y + 10.
    const int thickness = Size > 0 ? Size : PlainRuleSize;
    // A thicker rule grows up and down from the middle of its block.
    const int Ym = Y + SectionHeight / 2 - (thickness - PlainRuleSize) / 2;
    const bool engraved = doc.Background == platform::clBtnFace || (doc.ShowImages && doc.BackgroundBitmap);
    // NoShade is tested first, so it wins over the engraved look.
    if (NoShade) {
        Canvas.SetBrush(doc.FontColor);
        Canvas.FillRect(platform::Rect{X1, Ym, X2, Ym + thickness});
        // Leaves the brush in the background colour for whatever is drawn next.
        Canvas.SetBrush(doc.Background);
    } else if (engraved) {
        // Shadow runs up the left side and along the top. The highlight then continues from the
        // point reached, (X2, Ym), so no drawing may come between the two.
        Canvas.SetPen(platform::clBtnShadow);
        Canvas.MoveTo(X1, Ym + thickness);
        Canvas.LineTo(X1, Ym);
        Canvas.LineTo(X2, Ym);
        Canvas.SetPen(platform::clBtnHighlight);
        Canvas.LineTo(X2, Ym + thickness);
        Canvas.LineTo(X1, Ym + thickness);
    } else if (Size > 0) {
        // A sized rule on a plain background is a closed outline, not a filled bar.
        Canvas.SetPen(doc.FontColor);
        Canvas.MoveTo(X1, Ym + thickness);
        Canvas.LineTo(X1, Ym);
        Canvas.LineTo(X2, Ym);
        Canvas.LineTo(X2, Ym + thickness);
        Canvas.LineTo(X1, Ym + thickness);
    } else {
        // With no size, one stroke at the middle of the block is enough.
        Canvas.SetPen(doc.FontColor);
        Canvas.MoveTo(X1, Ym);
        Canvas.LineTo(X2, Ym);
    }
    return result;
}

}  // namespace htmlengine
