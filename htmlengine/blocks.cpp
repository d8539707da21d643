// The fixed-height blocks: paragraph and heading gaps and the horizontal rule.
#include <array>

#include "htmlengine/document.h"
#include "htmlengine/sections.h"

namespace htmlengine {

namespace {

// Gap of a heading in twelfths of the base font size, by level 1 … 6.
constexpr std::array<int, 6> HeadingGapTwelfths = {16, 12, 10, 8, 6, 4};
constexpr int OtherHeadingGapTwelfths = 8;
constexpr int ParagraphGapTwelfths = 14;
constexpr int RuleHeightTwelfths = 20;

int BaseFontSize(const TSectionBase& block) { return block.ParentSectionList ? block.ParentSectionList->FontSize : 12; }

}  // namespace

std::unique_ptr<TSectionBase> TParagraphSpace::CreateCopy(TSectionList*) const {
    auto copy = std::make_unique<TParagraphSpace>();
    copy->CopyBaseFrom(*this);
    return copy;
}

void TParagraphSpace::UpdateHeight() { SectionHeight = MulDiv(ParagraphGapTwelfths, BaseFontSize(*this), 12); }

std::unique_ptr<TSectionBase> THeadingSpace::CreateCopy(TSectionList*) const {
    auto copy = std::make_unique<THeadingSpace>(HeadingLevel);
    copy->CopyBaseFrom(*this);
    return copy;
}

void THeadingSpace::UpdateHeight() {
    const int twelfths = (HeadingLevel >= 1 && HeadingLevel <= 6)
                             ? HeadingGapTwelfths[static_cast<std::size_t>(HeadingLevel - 1)]
                             : OtherHeadingGapTwelfths;
    SectionHeight = MulDiv(twelfths, BaseFontSize(*this), 12);
}

std::unique_ptr<TSectionBase> THorzLine::CreateCopy(TSectionList*) const {
    auto copy = std::make_unique<THorzLine>();
    copy->CopyBaseFrom(*this);
    copy->LineWidth = LineWidth;
    return copy;
}

void THorzLine::UpdateHeight() { SectionHeight = MulDiv(RuleHeightTwelfths, BaseFontSize(*this), 12); }

int THorzLine::LayOut(platform::Canvas&, int, int Width, int& MaxWidth) {
    LineWidth = Width;
    MaxWidth = Width;
    return SectionHeight;
}

int THorzLine::Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int, int X, int Y) {
    DrawY = Y;
    const int result = Y + SectionHeight;
    if (result < ClipRect.top || Y >= ClipRect.bottom || !ParentSectionList) return result;
    const TSectionList& doc = *ParentSectionList;
    const int X1 = X + 10;
    const int X2 = X + LineWidth - 10;
    const int Ym = Y + SectionHeight / 2;
    const bool engraved = doc.Background == platform::clBtnFace || (doc.ShowImages && doc.BackgroundBitmap);
    if (engraved) {
        Canvas.SetPen(platform::clBtnShadow);
        Canvas.MoveTo(X1, Ym + 2);
        Canvas.LineTo(X1, Ym);
        Canvas.LineTo(X2, Ym);
        Canvas.SetPen(platform::clBtnHighlight);
        Canvas.LineTo(X2, Ym + 2);
        Canvas.LineTo(X1, Ym + 2);
    } else {
        Canvas.SetPen(doc.FontColor);
        Canvas.MoveTo(X1, Ym);
        Canvas.LineTo(X2, Ym);
    }
    return result;
}

}  // namespace htmlengine
