// Tables: placeholders for spans, column measuring with percentages, column widths, row heights
// in passes, placement with vertical alignment, captions, 3D borders, painting of the visible
// band and hit testing.
#include "htmlengine/tables.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "htmlengine/floats.h"
#include "htmlengine/tokenizer.h"
#include "platform/errors.h"
#include "platform/text1252.h"

namespace htmlengine {

namespace {

const char* const TooManyColumns = "Table has too many Columns";

// a × b / c rounded to the nearest integer, halves away from zero, with a wide product.
int Scaled(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return 0;
    const std::int64_t p = a * b;
    const std::int64_t q = (p < 0) != (c < 0) ? -((std::llabs(p) + std::llabs(c) / 2) / std::llabs(c))
                                              : (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
    return static_cast<int>(q);
}

// a × b / c truncated toward zero, with a wide product.
int Truncated(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return 0;
    return static_cast<int>(a * b / c);
}

int Sum(const std::vector<int>& v, std::size_t from, std::size_t to) {
    std::int64_t s = 0;
    for (std::size_t i = from; i < to; ++i) s += v[i];
    return static_cast<int>(s);
}

int Sum(const std::vector<int>& v) { return Sum(v, 0, v.size()); }

// Measurements cached by cells and tables are valid through one outermost table layout (or
// one MinMaxWidth asked from outside a table): nothing they depend on — canvas, fonts, widths
// of pictures — changes inside it. Without the cache every nesting level would lay its cells
// out again for each layout of the level above, which grows exponentially with the depth.
std::atomic<unsigned> generationCounter{0};
thread_local unsigned currentGeneration = 0;
thread_local int tableDepth = 0;

class MeasureScope {
public:
    MeasureScope() {
        if (tableDepth++ == 0) {
            currentGeneration = ++generationCounter;
            if (currentGeneration == 0) currentGeneration = ++generationCounter;
        }
    }
    ~MeasureScope() { --tableDepth; }
    MeasureScope(const MeasureScope&) = delete;
    MeasureScope& operator=(const MeasureScope&) = delete;
};

bool CachedNow(unsigned generation) { return tableDepth > 0 && generation == currentGeneration; }

// BGCOLOR read as BODY's colours are: #RRGGBB or RRGGBB; names and unquoted numbers give none.
std::optional<platform::TColor> BackgroundAttribute(const TAttribute& a) {
    TAttribute copy = a;  // ParseColor takes the "#" out of the text it reads
    platform::TColor color{};
    if (ParseColor(copy, color)) return color;
    return std::nullopt;
}

// A WIDTH: a percentage from 1 to MaxPercent when a "%" follows the number, else pixels (at
// most MaxPixelWidth). The one read takes the place of the other; a value out of range is no
// width and leaves both as they were.
void ReadWidth(const TAttribute& a, int MaxPercent, int& Percent, int& Pixels) {
    if (a.Percent) {
        if (a.Value >= 1 && a.Value <= MaxPercent) {
            Percent = a.Value;
            Pixels = 0;
        }
    } else if (a.Value >= 1) {
        Pixels = std::min<std::int32_t>(a.Value, MaxPixelWidth);
        Percent = 0;
    }
}

// Fills the part of Box that lies in ClipRect, leaving the brush as it was.
void FillBackground(platform::Canvas& Canvas, const platform::Rect& ClipRect, platform::Rect Box,
                    platform::TColor Color) {
    Box.left = std::max(Box.left, ClipRect.left);
    Box.top = std::max(Box.top, ClipRect.top);
    Box.right = std::min(Box.right, ClipRect.right);
    Box.bottom = std::min(Box.bottom, ClipRect.bottom);
    if (Box.left >= Box.right || Box.top >= Box.bottom) return;
    const platform::TColor brush = Canvas.BrushColor();
    const platform::BrushStyle style = Canvas.CurrentBrushStyle();
    Canvas.SetBrush(Color, platform::BrushStyle::Solid);
    Canvas.FillRect(Box);
    Canvas.SetBrush(brush, style);
}

// A cell measured for its height is laid out again at its place once the row heights are known,
// so a table laid out inside such a measurement only needs its height: it leaves placing its
// own cells to that final layout. Without this every level of nesting would place everything
// inside it once for the measurement and once more for real, which grows with the square of the
// depth. The height does not depend on the placement: the content of a cell is laid out in the
// same width either way, and a section's Y only moves it.
thread_local bool measuringOnly = false;

class MeasureMode {
public:
    explicit MeasureMode(bool measuring) : saved_(measuringOnly) { measuringOnly = measuring; }
    ~MeasureMode() { measuringOnly = saved_; }
    MeasureMode(const MeasureMode&) = delete;
    MeasureMode& operator=(const MeasureMode&) = delete;

private:
    bool saved_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCellObj

TCellObj::TCellObj(TSectionList* AMasterList, int AVAlign, const TAttributeList* Attributes)
    : VAlign(AVAlign), Cell(std::make_unique<TCell>(AMasterList)) {
    if (!Attributes) return;
    for (const TAttribute& a : *Attributes) {
        switch (a.Which) {
            case ColSpanSy:
                if (a.Value > 1) ColSpan = std::min<std::int32_t>(a.Value, MaxColSpan);
                break;
            case RowSpanSy:
                if (a.Value > 1) RowSpan = a.Value;
                break;
            case WidthSy: ReadWidth(a, 99, WidthPercent, WidthPx); break;
            case NoWrapSy: NoWrap = true; break;
            case BgColorSy:
                if (auto color = BackgroundAttribute(a)) BgColor = color;
                break;
            default: break;
        }
    }
}

TCellObj::~TCellObj() = default;

std::unique_ptr<TCellObj> TCellObj::CreatePlaceholder(int ARowSpan) {
    std::unique_ptr<TCellObj> p(new TCellObj());
    p->ColSpan = 0;
    p->RowSpan = ARowSpan;
    p->VAlign = 0;
    p->Cell = std::make_unique<TCell>(nullptr);
    return p;
}

std::unique_ptr<TCellObj> TCellObj::CreateCopy(TSectionList* AMasterList) const {
    std::unique_ptr<TCellObj> copy(new TCellObj());
    copy->ColSpan = ColSpan;
    copy->RowSpan = RowSpan;
    copy->Ht = Ht;
    copy->Wd = Wd;
    copy->VSize = VSize;
    copy->YIndent = YIndent;
    copy->VAlign = VAlign;
    copy->WidthPercent = WidthPercent;
    copy->WidthPx = WidthPx;
    copy->NoWrap = NoWrap;
    copy->BgColor = BgColor;
    copy->Cell = std::make_unique<TCell>(IsPlaceholder() ? nullptr : AMasterList);
    copy->Cell->CreateCopy(AMasterList, *Cell);
    return copy;
}

void TCellObj::ContentMinMax(platform::Canvas& Canvas, int& Min, int& Max) {
    if (!CachedNow(minMaxGeneration_)) {
        Cell->MinMaxWidth(Canvas, cachedMin_, cachedMax_);
        if (NoWrap) cachedMin_ = cachedMax_;
        minMaxGeneration_ = tableDepth > 0 ? currentGeneration : 0;
    }
    Min = cachedMin_;
    Max = cachedMax_;
}

int TCellObj::MeasureContent(platform::Canvas& Canvas, int Width) {
    // Rounding where a spanning cell's widths are shared out may leave its box a pixel short of
    // the unwrapped content; a NOWRAP cell's content keeps its lines all the same.
    if (NoWrap) Width = std::max(Width, cachedMax_);
    if (!CachedNow(layoutGeneration_) || layoutWidth_ != Width) {
        MeasureMode mode(true);
        int maxWidth = 0;
        layoutHeight_ = Cell->DoLayOut(Canvas, 0, Width, maxWidth);
        layoutY_ = 0;
        layoutWidth_ = Width;
        layoutGeneration_ = tableDepth > 0 ? currentGeneration : 0;
    }
    return layoutHeight_;
}

void TCellObj::LayOutContent(platform::Canvas& Canvas, int Y, int Width) {
    if (NoWrap) Width = std::max(Width, cachedMax_);
    if (CachedNow(layoutGeneration_) && layoutWidth_ == Width && Cell->MoveBy(Y - layoutY_)) {
        layoutY_ = Y;
        return;
    }
    MeasureMode mode(false);
    int maxWidth = 0;
    layoutHeight_ = Cell->DoLayOut(Canvas, Y, Width, maxWidth);
    layoutY_ = Y;
    layoutWidth_ = Width;
    layoutGeneration_ = tableDepth > 0 ? currentGeneration : 0;
}

void TCellObj::Invalidate() {
    minMaxGeneration_ = 0;
    layoutGeneration_ = 0;
}

// ---------------------------------------------------------------------------------------------
// TCellList

void TCellList::PlaceCells(platform::Canvas& Canvas, int Y, int CellPadding, int CellSpacing) {
    const int frame = 2 * CellPadding + CellSpacing;
    for (TCellObj* cell : Items) {
        if (cell->IsPlaceholder() || !cell->HasContent()) continue;
        const int extra = cell->Ht - cell->VSize - frame;
        switch (cell->VAlign) {
            case vaMiddle: cell->YIndent = extra / 2; break;
            case vaBottom: cell->YIndent = extra; break;
            default: cell->YIndent = 0; break;
        }
        cell->LayOutContent(Canvas, Y + CellPadding + CellSpacing + cell->YIndent, std::max(0, cell->Wd - frame));
    }
}

int TCellList::PaintRow(const TSectionList& List, platform::Canvas& Canvas, const platform::Rect& ClipRect,
                        const std::vector<int>& ColWidths, int X, int Y, int CellPadding, int CellSpacing,
                        bool Border) {
    const int frame = 2 * CellPadding + CellSpacing;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        TCellObj& cell = *Items[i];
        // A cell box that spans rows reaches below the row; only boxes that meet the band are
        // painted.
        if (!cell.IsPlaceholder() && cell.HasContent() && Y + cell.Ht >= ClipRect.top && Y < ClipRect.bottom) {
            // The background fills the box the border frames, the frame's own lines included, so
            // cells without spacing between them touch.
            if (const auto& color = cell.BgColor ? cell.BgColor : BgColor)
                FillBackground(Canvas, ClipRect, {X + CellSpacing, Y + CellSpacing, X + cell.Wd + 1, Y + cell.Ht + 1},
                               *color);
            cell.Cell->Paint(Canvas, ClipRect, cell.Wd - frame, X + CellSpacing + CellPadding,
                             Y + CellSpacing + CellPadding + cell.YIndent);
            if (Border) Draw3DBorder(List, Canvas, X + CellSpacing, Y + CellSpacing, X + cell.Wd, Y + cell.Ht, false);
        }
        if (i < ColWidths.size()) X += ColWidths[i];
    }
    return Y + RowHeight;
}

// ---------------------------------------------------------------------------------------------
// ThtmlTable: construction and copies

ThtmlTable::ThtmlTable(TSectionList* AMasterList, const TAttributeList& Attributes, int AJustify)
    : Caption(std::make_unique<TCellObj>(AMasterList, vaTop, nullptr)), Justify(AJustify), masterList_(AMasterList) {
    // An empty caption still has the small height of a level-6 heading gap.
    Caption->Cell->AddSection(std::make_unique<THeadingSpace>(6));
    for (const TAttribute& a : Attributes) {
        switch (a.Which) {
            case BorderSy:
                Border = true;  // BORDER=0 too
                break;
            case AlignSy: {
                const std::string align = platform::AsciiUpperCase(a.Text);
                if (align == "CENTER")
                    Justify = jCenter;
                else if (align == "RIGHT")
                    Justify = jRight;
                break;
            }
            case CellPaddingSy:
                if (a.Value >= 0) CellPadding = std::min<std::int32_t>(a.Value, 49) + 1;
                break;
            case CellSpacingSy:
                if (a.Value >= 0) CellSpacing = std::min<std::int32_t>(a.Value, 39) + 1;
                break;
            case WidthSy: ReadWidth(a, 100, WidthPercent, WidthPx); break;
            case BgColorSy:
                if (auto color = BackgroundAttribute(a)) BgColor = color;
                break;
            default: break;
        }
    }
}

ThtmlTable::~ThtmlTable() = default;

std::unique_ptr<TSectionBase> ThtmlTable::CreateCopy(TSectionList* AMasterList) const {
    std::unique_ptr<ThtmlTable> copy(new ThtmlTable());
    copy->CopyBaseFrom(*this);
    copy->masterList_ = AMasterList;
    copy->Rows.reserve(Rows.size());
    for (const auto& row : Rows) {
        auto rowCopy = std::make_unique<TCellList>();
        rowCopy->Items.reserve(row->Items.size());
        for (const TCellObj* cell : row->Items) {
            if (cell->IsPlaceholder())
                rowCopy->Items.push_back(copy->Placeholder(cell->RowSpan));
            else
                rowCopy->Add(cell->CreateCopy(AMasterList));
        }
        rowCopy->RowHeight = row->RowHeight;
        rowCopy->BgColor = row->BgColor;
        copy->Rows.push_back(std::move(rowCopy));
    }
    copy->Caption = Caption->CreateCopy(AMasterList);
    copy->Initialized = Initialized;
    copy->Border = Border;
    copy->CaptionOnTop = CaptionOnTop;
    copy->BodyX = BodyX;
    copy->Indent = Indent;
    copy->Justify = Justify;
    copy->NumCols = NumCols;
    copy->TotalWidth = TotalWidth;
    copy->TableWidth = TableWidth;
    copy->WidthPercent = WidthPercent;
    copy->WidthPx = WidthPx;
    copy->BgColor = BgColor;
    copy->CaptionHeight = CaptionHeight;
    copy->TableHeight = TableHeight;
    copy->CellPadding = CellPadding;
    copy->CellSpacing = CellSpacing;
    copy->CaptionMinWidth = CaptionMinWidth;
    copy->ColWidths = ColWidths;
    copy->ColPercent = ColPercent;
    copy->ColPixels = ColPixels;
    copy->initFailed_ = initFailed_;
    copy->colSpans_ = colSpans_;
    copy->rowSpans_ = rowSpans_;
    return copy;
}

std::optional<ThtmlTable::FontSettings> ThtmlTable::DocumentFonts() const {
    const TSectionList* list = Document();
    if (!list) return std::nullopt;
    return FontSettings{list, list->FontName, list->FontSize, list->FontColor, list->HotSpotColor};
}

void ThtmlTable::FontsApplied() { fontsApplied_ = DocumentFonts(); }

void ThtmlTable::UpdateFonts() {
    // Every block below is brought up to the settings it was last given by this call or when it
    // was added to its cell, so with the same settings a second pass would change nothing.
    const std::optional<FontSettings> now = DocumentFonts();
    if (now && now == fontsApplied_) return;
    for (auto& row : Rows)
        for (auto& cell : row->owned_) {
            cell->Cell->UpdateFonts();
            cell->Invalidate();
        }
    Caption->Cell->UpdateFonts();
    Caption->Invalidate();
    minMaxGeneration_ = 0;
    fontsApplied_ = now;
}

// ---------------------------------------------------------------------------------------------
// Placeholders

TCellObj* ThtmlTable::Placeholder(int RowSpan) {
    auto& p = placeholders_[RowSpan];
    if (!p) p = TCellObj::CreatePlaceholder(RowSpan);
    return p.get();
}

void ThtmlTable::Initialize() {
    if (Initialized) return;
    // A failed initialization leaves the rows half expanded; it must not expand them again.
    if (initFailed_) throw platform::EProcessError(TooManyColumns);
    auto fail = [this] {
        initFailed_ = true;
        throw platform::EProcessError(TooManyColumns);
    };

    // Column spans: n − 1 placeholders right after a cell spanning n columns; they carry the
    // cell's RowSpan so the rows below get placeholders under every spanned column.
    colSpans_ = false;
    rowSpans_ = false;
    for (auto& row : Rows) {
        bool wide = false;
        for (const TCellObj* cell : row->Items) {
            wide = wide || cell->ColSpan > 1;
            rowSpans_ = rowSpans_ || cell->RowSpan > 1;
        }
        if (!wide) continue;
        colSpans_ = true;
        std::pmr::vector<TCellObj*> expanded(row->Items.get_allocator());
        expanded.reserve(row->Items.size());
        for (TCellObj* cell : row->Items) {
            expanded.push_back(cell);
            for (int k = 1; k < cell->ColSpan; ++k) {
                if (expanded.size() >= static_cast<std::size_t>(MaxTableColumns)) fail();
                expanded.push_back(Placeholder(cell->RowSpan));
            }
        }
        if (expanded.size() > static_cast<std::size_t>(MaxTableColumns)) fail();
        row->Items = std::move(expanded);
    }

    // Row spans, cut to the rows that exist: a placeholder at the cell's column in every row it
    // covers below, after padding a shorter row with placeholders up to that column.
    const int rowCount = static_cast<int>(Rows.size());
    TCellObj* const rowSpanPlaceholder = rowSpans_ ? Placeholder(0) : nullptr;
    for (int i = 0; i < rowCount && rowSpans_; ++i) {
        auto& items = Rows[static_cast<std::size_t>(i)]->Items;
        for (std::size_t j = 0; j < items.size(); ++j) {
            const int span = std::min(items[j]->RowSpan, rowCount - i);
            if (items[j]->IsPlaceholder()) {
                if (span != items[j]->RowSpan) items[j] = Placeholder(span);
            } else {
                items[j]->RowSpan = span;
            }
            if (span <= 1) continue;
            for (int r = i + 1; r <= i + span - 1; ++r) {
                auto& below = Rows[static_cast<std::size_t>(r)]->Items;
                if (std::max(below.size(), j) + 1 > static_cast<std::size_t>(MaxTableColumns)) fail();
                if (below.size() < j) below.resize(j, rowSpanPlaceholder);
                below.insert(below.begin() + static_cast<std::ptrdiff_t>(j), rowSpanPlaceholder);
            }
        }
    }

    NumCols = 0;
    for (const auto& row : Rows) NumCols = std::max(NumCols, row->Count());
    if (NumCols > MaxTableColumns) fail();
    ColWidths.assign(static_cast<std::size_t>(NumCols), 0);
    ColPercent.assign(static_cast<std::size_t>(NumCols), 0);
    ColPixels.assign(static_cast<std::size_t>(NumCols), 0);
    Initialized = true;
}

// ---------------------------------------------------------------------------------------------
// Column measuring

void ThtmlTable::GetMinMax(platform::Canvas& Canvas, int& TotalMin, int& TotalMax, std::vector<int>& MinW,
                           std::vector<int>& MaxW) {
    Initialize();
    if (CachedNow(minMaxGeneration_)) {
        TotalMin = cachedTotalMin_;
        TotalMax = cachedTotalMax_;
        MinW = cachedMinW_;
        MaxW = cachedMaxW_;
        return;
    }
    const auto cols = static_cast<std::size_t>(NumCols);
    MinW.assign(cols, 0);
    MaxW.assign(cols, 0);
    ColPercent.assign(cols, 0);
    ColPixels.assign(cols, 0);
    const int pad = 2 * CellPadding + CellSpacing;

    // Cells by column span, row by row within a span: the passes k = 1, 2, … measure the cells
    // spanning k columns (spans that no cell has make empty passes and are left out).
    struct Entry {
        int span;
        TCellObj* cell;
        std::size_t col;
    };

    // A column that a cell alone in it gives a WIDTH in pixels is as wide as the widest of its
    // cells' minimums (which such a cell raises to its width): the text of its other cells wraps
    // in it rather than widening it. Spanning cells are shared out over the columns as they are.
    bool pixelColumnsFixed = false;
    auto fixPixelColumns = [&] {
        for (std::size_t c = 0; c < cols; ++c)
            if (ColPixels[c] > 0) MaxW[c] = MinW[c];
        pixelColumnsFixed = true;
    };
    auto measure = [&](const Entry& e) {
        if (e.span > 1 && !pixelColumnsFixed) fixPixelColumns();
        int mn = 0;
        int mx = 0;
        e.cell->ContentMinMax(Canvas, mn, mx);
        mn += pad;
        mx += pad;
        const std::size_t c = e.col;
        if (e.cell->WidthPx > 0) {
            // The width is the cell's box inside the spacing, as a TABLE's is its body's.
            const int w = e.cell->WidthPx + CellSpacing;
            mn = std::max(mn, w);
            mx = mn;
            if (e.span == 1) ColPixels[c] = std::max(ColPixels[c], w);
        }
        if (e.span == 1) {
            MaxW[c] = std::max(MaxW[c], mx);
            MinW[c] = std::max(MinW[c], mn);
            ColPercent[c] = std::max(ColPercent[c], e.cell->WidthPercent);
            return;
        }
        const std::size_t end = c + static_cast<std::size_t>(e.span);
        const int sumMax = Sum(MaxW, c, end);
        const int sumMin = Sum(MinW, c, end);
        const int pctSum = Sum(ColPercent, c, end);
        int free = 0;
        for (std::size_t i = c; i < end; ++i)
            if (ColPercent[i] == 0) ++free;
        const int wp = e.cell->WidthPercent;
        if (wp > 0 || pctSum > 0) {
            const int each = free > 0 ? std::max(0, (wp - pctSum) / free) : 0;
            const int tot = std::max(wp, pctSum);
            if (free == 0 && wp > pctSum)
                for (std::size_t i = c; i < end; ++i) ColPercent[i] = Scaled(ColPercent[i], wp, pctSum);
            for (std::size_t i = c; i < end; ++i) {
                if (ColPercent[i] == 0) ColPercent[i] = each;
                MaxW[i] = std::max(MaxW[i], Scaled(mx, ColPercent[i], tot));
                MinW[i] = std::max(MinW[i], Scaled(mn, ColPercent[i], tot));
            }
        } else if (sumMax == 0 || sumMin == 0) {
            for (std::size_t i = c; i < end; ++i) {
                MaxW[i] = mx / e.span;
                MinW[i] = mn / e.span;
            }
        } else {
            for (std::size_t i = c; i < end; ++i) {
                MaxW[i] = std::max(MaxW[i], Scaled(mx, MaxW[i], sumMax));
                MinW[i] = std::max(MinW[i], Scaled(mn, MinW[i], sumMin));
            }
        }
    };
    if (!colSpans_) {
        // Every cell spans one column: row order is the order of the passes.
        for (auto& row : Rows)
            for (std::size_t c = 0; c < row->Items.size(); ++c)
                if (TCellObj* cell = row->Items[c]; cell->ColSpan >= 1) measure({cell->ColSpan, cell, c});
    } else {
        std::vector<Entry> entries;
        for (auto& row : Rows)
            for (std::size_t c = 0; c < row->Items.size(); ++c) {
                TCellObj* cell = row->Items[c];
                if (cell->ColSpan >= 1) entries.push_back({cell->ColSpan, cell, c});
            }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.span < b.span; });
        for (const Entry& e : entries) measure(e);
    }
    if (!pixelColumnsFixed) fixPixelColumns();
    TotalMax = Sum(MaxW);
    TotalMin = Sum(MinW);
    int captionMax = 0;
    Caption->ContentMinMax(Canvas, CaptionMinWidth, captionMax);

    if (tableDepth > 0) {
        minMaxGeneration_ = currentGeneration;
        cachedTotalMin_ = TotalMin;
        cachedTotalMax_ = TotalMax;
        cachedMinW_ = MinW;
        cachedMaxW_ = MaxW;
    }
}

void ThtmlTable::MinMaxWidth(platform::Canvas& Canvas, int& Min, int& Max) {
    MeasureScope scope;
    int totalMin = 0;
    int totalMax = 0;
    std::vector<int> minW;
    std::vector<int> maxW;
    GetMinMax(Canvas, totalMin, totalMax, minW, maxW);
    Min = std::max(CaptionMinWidth, totalMin + CellSpacing + CellPadding);
    Max = std::max(CaptionMinWidth, totalMax + CellSpacing + CellPadding);
    // A table WIDTH in pixels is the width it takes wherever it stands, unless its content needs more.
    if (WidthPx > 0) Min = Max = std::max(Min, WidthPx);
}

// ---------------------------------------------------------------------------------------------
// Column widths

void ThtmlTable::ColumnWidths(int Avail, std::vector<int> MinW, std::vector<int> MaxW, int TotalMin, int TotalMax) {
    if (TotalMin >= Avail) {
        ColWidths = MinW;
        return;
    }
    const int pctTotal = Sum(ColPercent);
    if ((pctTotal > 0 && pctTotal <= 100) || HasWidth())
        PercentageWidths(MinW, MaxW, Avail);
    else
        ProportionalWidths(MinW, MaxW, TotalMin, TotalMax, Avail);
}

// Every column gets its maximum when all fit; otherwise its minimum plus a share of the room
// left, in proportion to how much more than its minimum it could use.
void ThtmlTable::ProportionalWidths(const std::vector<int>& MinW, const std::vector<int>& MaxW, int TotalMin,
                                    int TotalMax, int Avail) {
    if (TotalMax <= Avail || TotalMax == TotalMin) {
        ColWidths = MaxW;
        return;
    }
    ColWidths.resize(MinW.size());
    for (std::size_t c = 0; c < MinW.size(); ++c)
        ColWidths[c] = MinW[c] + Scaled(MaxW[c] - MinW[c], Avail - TotalMin, TotalMax - TotalMin);
}

void ThtmlTable::PercentageWidths(std::vector<int>& MinW, std::vector<int>& MaxW, int Avail) {
    const std::size_t cols = MinW.size();
    const int pctTotal = Sum(ColPercent);
    int need1 = 0;
    std::int64_t rest = 0;
    for (std::size_t c = 0; c < cols; ++c) {
        if (ColPercent[c] > 0) {
            need1 = std::max(need1, Truncated(MaxW[c], 100, ColPercent[c]));
        } else {
            rest += MaxW[c];
        }
    }
    int need2 = 0;
    if (pctTotal < 100)
        need2 = Truncated(rest, 100, 100 - pctTotal);
    else if (rest > 0)
        need2 = 30000;
    int need = std::max(need1, need2);

    if (need <= Avail) {
        if (HasWidth()) need = Avail;
        // Percentages above 100 in all (possible only with a table WIDTH) leave the others no
        // room rather than a negative width.
        const int share = std::max(0, Truncated(need, 100 - pctTotal, 100));
        ColWidths.assign(cols, 0);
        for (std::size_t c = 0; c < cols; ++c)
            if (ColPercent[c] > 0) ColWidths[c] = Truncated(need, ColPercent[c], 100);
        ShareOut(share, MaxW);
        return;
    }

    // The percentages do not fit: columns whose percentage of the width would be below their
    // minimum drop it; the rest shrink until they and the others' minimums fit.
    std::vector<int> pct = ColPercent;
    while (true) {
        std::int64_t sumW = 0;
        std::int64_t sumMinOthers = 0;
        bool anyKept = false;
        for (std::size_t c = 0; c < cols; ++c) {
            if (pct[c] > 0) {
                const int w = Truncated(Avail, pct[c], 100) - 1;
                if (w < MinW[c]) {
                    pct[c] = 0;
                    sumMinOthers += MinW[c];
                } else {
                    sumW += w;
                    anyKept = true;
                }
            } else {
                sumMinOthers += MinW[c];
            }
        }
        if (!anyKept) break;
        if (sumW + sumMinOthers <= Avail) {
            for (std::size_t c = 0; c < cols; ++c)
                if (pct[c] > 0) MinW[c] = MaxW[c] = Truncated(Avail, pct[c], 100);
            break;
        }
        // Avail exceeds every minimum here (else the minimums were taken), so the factor is
        // below 1 and positive: each round lowers every kept percentage, and the loop ends.
        for (std::size_t c = 0; c < cols; ++c)
            if (pct[c] > 0)
                pct[c] = static_cast<int>(static_cast<std::int64_t>(pct[c]) * (Avail - sumMinOthers) / sumW);
    }
    ProportionalWidths(MinW, MaxW, Sum(MinW), Sum(MaxW), Avail);
}

// The columns without a percentage share Share in proportion to their maxima (equal parts when
// all of them have maximum 0). Columns with a width in pixels keep theirs while columns without
// any width are there to take the rest.
void ThtmlTable::ShareOut(int Share, const std::vector<int>& MaxW) {
    const std::size_t cols = MaxW.size();
    std::int64_t fixedSum = 0;
    std::int64_t freeRest = 0;
    int fixedCount = 0;
    int freeCount = 0;
    for (std::size_t c = 0; c < cols; ++c) {
        if (ColPercent[c] > 0) continue;
        if (ColPixels[c] > 0) {
            fixedSum += MaxW[c];
            ++fixedCount;
        } else {
            freeRest += MaxW[c];
            ++freeCount;
        }
    }
    const bool keepFixed = fixedCount > 0 && freeCount > 0 && fixedSum <= Share;
    const std::int64_t rest = keepFixed ? freeRest : fixedSum + freeRest;
    const int count = keepFixed ? freeCount : fixedCount + freeCount;
    const int room = keepFixed ? Share - static_cast<int>(fixedSum) : Share;
    for (std::size_t c = 0; c < cols; ++c) {
        if (ColPercent[c] > 0) continue;
        if (keepFixed && ColPixels[c] > 0)
            ColWidths[c] = MaxW[c];
        else if (rest > 0)
            ColWidths[c] = Truncated(MaxW[c], room, rest);
        else
            ColWidths[c] = room / count;
    }
}

// A table WIDTH in pixels is the width of its body: what the column rules leave short of it
// (rounding, or percentages given up) goes to the columns without a width of their own, else to
// the columns without a percentage, else to all, in proportion to their widths; the last of them
// takes what rounding leaves.
void ThtmlTable::WidenTo(int Avail) {
    const int extra = Avail - Sum(ColWidths);
    if (extra <= 0 || ColWidths.empty()) return;
    const std::size_t cols = ColWidths.size();
    auto columnsWhere = [&](auto takes) {
        std::vector<std::size_t> picked;
        for (std::size_t c = 0; c < cols; ++c)
            if (takes(c)) picked.push_back(c);
        return picked;
    };
    std::vector<std::size_t> grow =
        columnsWhere([&](std::size_t c) { return ColPercent[c] == 0 && ColPixels[c] == 0; });
    if (grow.empty()) grow = columnsWhere([&](std::size_t c) { return ColPercent[c] == 0; });
    if (grow.empty()) grow = columnsWhere([](std::size_t) { return true; });
    std::int64_t sum = 0;
    for (std::size_t c : grow) sum += ColWidths[c];
    int given = 0;
    for (std::size_t i = 0; i < grow.size(); ++i) {
        int add = extra - given;
        if (i + 1 < grow.size())
            add = sum > 0 ? Truncated(ColWidths[grow[i]], extra, sum) : extra / static_cast<int>(grow.size());
        ColWidths[grow[i]] += add;
        given += add;
    }
}

// ---------------------------------------------------------------------------------------------
// Row heights and placement

std::vector<int> ThtmlTable::RowHeights(platform::Canvas& Canvas) {
    const int frame = 2 * CellPadding + CellSpacing;
    const std::size_t rowCount = Rows.size();
    std::vector<int> prefix(ColWidths.size() + 1, 0);
    for (std::size_t c = 0; c < ColWidths.size(); ++c) prefix[c + 1] = prefix[c] + ColWidths[c];

    // The width of the box of the cell starting at column c: the columns it spans.
    auto setWidth = [&](TCellObj& cell, std::size_t c) {
        const std::size_t end = std::min(c + static_cast<std::size_t>(cell.ColSpan), ColWidths.size());
        cell.Wd = prefix[end] - prefix[c];
    };
    std::vector<int> rowH(rowCount, frame);
    if (!rowSpans_) {
        // Every cell spans one row: each row's height comes from its own cells, in one pass.
        for (std::size_t r = 0; r < rowCount; ++r) {
            int vsize = -1;
            for (std::size_t c = 0; c < Rows[r]->Items.size(); ++c) {
                TCellObj& cell = *Rows[r]->Items[c];
                if (cell.IsPlaceholder()) continue;
                setWidth(cell, c);
                cell.VSize = cell.MeasureContent(Canvas, std::max(0, cell.Wd - frame));
                vsize = std::max(vsize, cell.VSize);
            }
            if (vsize >= 0) rowH[r] = vsize + frame;
        }
        return rowH;
    }

    // Pass j lays out the cells spanning j rows; cells spanning more rows wait for their pass.
    struct Entry {
        int span;
        std::size_t row;
        TCellObj* cell;
    };
    std::vector<Entry> entries;
    for (std::size_t r = 0; r < rowCount; ++r)
        for (std::size_t c = 0; c < Rows[r]->Items.size(); ++c) {
            TCellObj* cell = Rows[r]->Items[c];
            if (cell->IsPlaceholder()) continue;
            setWidth(*cell, c);
            entries.push_back({cell->RowSpan, r, cell});
        }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.span < b.span; });

    // Pass 1 gives every row its height, also a row whose cells all span further.
    std::size_t i = 0;
    while (i < entries.size()) {
        const int j = entries[i].span;
        while (i < entries.size() && entries[i].span == j) {
            const std::size_t r = entries[i].row;
            int vsize = 0;
            for (; i < entries.size() && entries[i].span == j && entries[i].row == r; ++i) {
                TCellObj& cell = *entries[i].cell;
                cell.VSize = cell.MeasureContent(Canvas, std::max(0, cell.Wd - frame));
                vsize = std::max(vsize, cell.VSize);
            }
            const int h = vsize + frame;
            if (j == 1) {
                rowH[r] = h;
                continue;
            }
            const std::size_t last = std::min(r + static_cast<std::size_t>(j), rowCount);
            const int sum = Sum(rowH, r, last);
            if (h > sum) {
                const int grow = (h - sum) / j + 1;
                for (std::size_t k = r; k < last; ++k) rowH[k] += grow;
            }
        }
    }
    return rowH;
}

int ThtmlTable::LayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth) {
    MeasureScope scope;
    DrawY = Y;
    // Beside floating pictures the table takes the room between them at its top.
    int floatLeft = 0;
    int floatRight = 0;
    if (TFloatLayout* floats = ParentSectionList ? ParentSectionList->LayoutFloats : nullptr;
        floats != nullptr && !floats->Empty()) {
        floats->Margins(Y, 1, floatLeft, floatRight);
        Width = std::max(0, Width - floatLeft - floatRight);
    }
    int avail = Width;
    if (WidthPx > 0)
        avail = WidthPx;
    else if (WidthPercent > 0)
        avail = Scaled(Width, WidthPercent, 100);
    avail -= CellSpacing;

    int totalMin = 0;
    int totalMax = 0;
    std::vector<int> minW;
    std::vector<int> maxW;
    GetMinMax(Canvas, totalMin, totalMax, minW, maxW);
    ColumnWidths(avail, std::move(minW), std::move(maxW), totalMin, totalMax);
    if (WidthPx > 0) WidenTo(avail);
    TotalWidth = CellSpacing + Sum(ColWidths);
    TableWidth = std::max(TotalWidth, CaptionMinWidth);

    const std::vector<int> rowH = RowHeights(Canvas);
    std::vector<int> rowPrefix(rowH.size() + 1, 0);
    for (std::size_t r = 0; r < rowH.size(); ++r) rowPrefix[r + 1] = rowPrefix[r] + rowH[r];

    int captionMax = 0;
    int y = Y;
    SectionHeight = 0;
    if (CaptionOnTop) {
        CaptionHeight = Caption->Cell->DoLayOut(Canvas, y, TableWidth, captionMax);
        SectionHeight = CaptionHeight;
        y += CaptionHeight;
    }
    SectionHeight += CellSpacing;
    // The row bands are worked out on the way, while each row's cells are at hand.
    StartRowBands();
    int reach = 0;
    for (std::size_t r = 0; r < Rows.size(); ++r) {
        TCellList& row = *Rows[r];
        row.RowHeight = rowH[r];
        SectionHeight += row.RowHeight;
        for (TCellObj* cell : row.Items) {
            if (cell->IsPlaceholder()) continue;  // shared; its Ht stays 0
            const std::size_t last = std::min(r + static_cast<std::size_t>(cell->RowSpan), rowH.size());
            cell->Ht = rowPrefix[last] - rowPrefix[r];
        }
        BandRow(r, reach);
        if (!measuringOnly) row.PlaceCells(Canvas, y, CellPadding, CellSpacing);
        y += row.RowHeight;
    }
    SectionHeight += CellSpacing;
    TableHeight = SectionHeight - (CaptionOnTop ? CaptionHeight : 0);
    if (!CaptionOnTop) {
        CaptionHeight = Caption->Cell->DoLayOut(Canvas, DrawY + TableHeight, TableWidth, captionMax);
        SectionHeight += CaptionHeight;
    }

    Indent = floatLeft;
    if (TableWidth < Width) {
        if (Justify == jCenter)
            Indent += (Width - TableWidth) / 2;
        else if (Justify == jRight)
            Indent += Width - TableWidth;
    }
    BodyX = (TableWidth - TotalWidth) / 2 + Indent;
    MaxWidth = TableWidth;
    return SectionHeight;
}

void ThtmlTable::StartRowBands() {
    rowTops_.assign(Rows.size() + 1, 0);
    rowBottoms_.assign(Rows.size(), 0);
    reachBelow_.assign(Rows.size(), 0);
}

void ThtmlTable::BandRow(std::size_t r, int& reach) {
    rowTops_[r + 1] = rowTops_[r] + Rows[r]->RowHeight;
    int bottom = rowTops_[r + 1];
    for (const TCellObj* cell : Rows[r]->Items) bottom = std::max(bottom, rowTops_[r] + cell->Ht);
    rowBottoms_[r] = bottom;
    reach = std::max(reach, bottom);
    reachBelow_[r] = reach;
}

void ThtmlTable::RefreshRowBands() {
    StartRowBands();
    int reach = 0;
    for (std::size_t r = 0; r < Rows.size(); ++r) BandRow(r, reach);
}

// The first row that some cell box of it or of a row above reaches to RelY or below; every
// row before it ends above RelY.
int ThtmlTable::FirstRowReaching(int RelY) const {
    if (reachBelow_.size() != Rows.size()) return 0;
    const auto it = std::lower_bound(reachBelow_.begin(), reachBelow_.end(), RelY);
    return static_cast<int>(it - reachBelow_.begin());
}

// ---------------------------------------------------------------------------------------------
// Painting and hit testing

int ThtmlTable::Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int, int X, int Y) {
    const int result = Y + SectionHeight;
    if (Y + SectionHeight < ClipRect.top || Y >= ClipRect.bottom) return result;
    const TSectionList* list = Document();
    if (!list) return result;
    if (rowTops_.size() != Rows.size() + 1) RefreshRowBands();

    int topY = Y;
    if (CaptionOnTop) {
        Caption->Cell->Paint(Canvas, ClipRect, TableWidth, X + Indent, Y);
        topY = Y + CaptionHeight;
    }
    // The body's background, behind the cells' own; like theirs it covers the frame's lines.
    if (BgColor)
        FillBackground(Canvas, ClipRect,
                       {X + BodyX, topY, X + BodyX + TotalWidth + 1, topY + rowTops_.back() + CellSpacing + 1},
                       *BgColor);
    // Rows wholly above the band are skipped, painting stops at the first row below it.
    for (std::size_t r = static_cast<std::size_t>(FirstRowReaching(ClipRect.top - topY)); r < Rows.size(); ++r) {
        const int rowY = topY + rowTops_[r];
        if (rowY >= ClipRect.bottom) break;
        // Below a cell spanning many rows, the rows between it and the band are passed over
        // without visiting their cells.
        if (topY + rowBottoms_[r] < ClipRect.top) continue;
        Rows[r]->PaintRow(*list, Canvas, ClipRect, ColWidths, X + BodyX, rowY, CellPadding, CellSpacing, Border);
    }
    if (Border)
        Draw3DBorder(*list, Canvas, X + BodyX, topY, X + BodyX + TotalWidth, topY + rowTops_.back() + CellSpacing,
                     true);
    if (!CaptionOnTop) Caption->Cell->Paint(Canvas, ClipRect, TableWidth, X + Indent, topY + TableHeight);
    return result;
}

bool ThtmlTable::UrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url) {
    if (Y > SectionHeight) return false;
    const bool inBody = BodyX <= X && X <= BodyX + TotalWidth;
    const bool inCaption = Indent <= X && X <= Indent + TableWidth;
    if (CaptionOnTop) {
        if (Y < CaptionHeight) return inCaption && Caption->Cell->UrlAt(Canvas, X - Indent, Y, Url);
        return inBody && BodyUrlAt(Canvas, X - BodyX, Y - CaptionHeight, Url);
    }
    if (Y < TableHeight) return inBody && BodyUrlAt(Canvas, X - BodyX, Y, Url);
    return inCaption && Caption->Cell->UrlAt(Canvas, X - Indent, Y - TableHeight, Url);
}

// The first cell (rows top down, entries left to right) whose box holds the point answers.
bool ThtmlTable::BodyUrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url) {
    if (rowTops_.size() != Rows.size() + 1) RefreshRowBands();
    const int inset = CellSpacing + CellPadding;
    for (std::size_t r = static_cast<std::size_t>(FirstRowReaching(Y + 1)); r < Rows.size(); ++r) {
        const int rowTop = rowTops_[r];
        if (rowTop > Y) break;
        if (rowBottoms_[r] <= Y) continue;
        int colX = 0;
        const auto& items = Rows[r]->Items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const TCellObj& cell = *items[i];
            if (colX <= X && X < colX + cell.Wd && rowTop <= Y && Y < rowTop + cell.Ht)
                return cell.Cell->UrlAt(Canvas, X - colX - inset, Y - rowTop - inset - cell.YIndent, Url);
            if (i < ColWidths.size()) colX += ColWidths[i];
        }
    }
    return false;
}

void Draw3DBorder(const TSectionList& List, platform::Canvas& Canvas, int Left, int Top, int Right, int Bottom,
                  bool Raised) {
    const bool engraved = List.Background == platform::clBtnFace || (List.ShowImages && List.BackgroundBitmap);
    platform::TColor topLeft = List.FontColor;
    platform::TColor bottomRight = List.FontColor;
    if (engraved) {
        topLeft = Raised ? platform::clBtnHighlight : platform::clBtnShadow;
        bottomRight = Raised ? platform::clBtnShadow : platform::clBtnHighlight;
    }
    Canvas.SetPen(topLeft);
    Canvas.MoveTo(Left, Bottom);
    Canvas.LineTo(Left, Top);
    Canvas.LineTo(Right, Top);
    Canvas.SetPen(bottomRight);
    Canvas.LineTo(Right, Bottom);
    Canvas.LineTo(Left, Bottom);
}

}  // namespace htmlengine
