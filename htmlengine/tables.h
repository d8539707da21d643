#pragma once
// Tables: ThtmlTable (a block made of rows), TCellList (one row) and TCellObj (one cell whose
// content is a TCell, laid out like a small document, so tables nest). An optional caption is one
// more cell above or below the body.
//
// The parser builds a table like this:
//   auto table = std::make_unique<ThtmlTable>(MasterList, Attributes, CurrentJustify);
//   auto row = std::make_unique<TCellList>();
//   auto cell = std::make_unique<TCellObj>(MasterList, VAlign, &Attributes);
//   cell->Cell->AddSection(...);            // the cell's blocks
//   row->Add(std::move(cell));
//   table->AddRow(std::move(row));          // or table->Rows.push_back(...)
//   table->Caption->Cell->AddSection(...);  // the caption's blocks; CaptionOnTop for ALIGN=bottom
//   SectionList->AddSection(std::move(table));
//
// Placeholders: the first measuring inserts, after a cell spanning n columns, n − 1 placeholder
// entries, and into each row a cell spans down to, one placeholder at the cell's column. After
// that the entry at index j of a row starts at column j. A placeholder has ColSpan 0 (and
// RowSpan: the spanning cell's for a column-span placeholder, 0 for a row-span one), an empty
// Cell without document, and is never laid out, painted or hit.
//
// Coordinates and sizes are document pixels in plain ints. A table has any number of rows and at
// most MaxTableColumns columns; more raise platform::EProcessError "Table has too many Columns".
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "htmlengine/document.h"
#include "htmlengine/sections.h"
#include "platform/canvas.h"

namespace htmlengine {

class TAttributeList;

constexpr int MaxTableColumns = 1000;
// A WIDTH in pixels on a table or a cell counts at most this much.
constexpr int MaxPixelWidth = 30000;
// A COLSPAN above the column limit counts as the limit, so one cell cannot make more
// placeholders than a table may have columns.
constexpr int MaxColSpan = MaxTableColumns;

enum TVAlign : int { vaTop = 0, vaMiddle = 1, vaBottom = 2 };

// One cell of a table.
class TCellObj : public TBlockAllocated {
public:
    // Cell := a new TCell of the document; ColSpan, RowSpan 1; then from the TD or TH attributes
    // (none: nullptr) COLSPAN n > 1, ROWSPAN n > 1, WIDTH n% with n 1 … 99 (a percentage) or n ≥ 1
    // without "%" (pixels), NOWRAP, and BGCOLOR as BODY's colours are read.
    TCellObj(TSectionList* AMasterList, int VAlign, const TAttributeList* Attributes);
    ~TCellObj();
    TCellObj(const TCellObj&) = delete;
    TCellObj& operator=(const TCellObj&) = delete;

    // ColSpan 0, the RowSpan given; every other field 0 and an empty Cell without document.
    static std::unique_ptr<TCellObj> CreatePlaceholder(int RowSpan);
    // A deep copy for the document AMasterList (content copied block by block).
    std::unique_ptr<TCellObj> CreateCopy(TSectionList* AMasterList) const;

    bool IsPlaceholder() const { return ColSpan == 0; }
    // A cell whose content holds no block (a placeholder, an empty TD) is skipped by placement
    // and painting, so it has no border either.
    bool HasContent() const { return Cell->Count() > 0; }

    int ColSpan = 1;  // columns covered; 0 marks a placeholder
    int RowSpan = 1;  // rows covered; 0 in row-span placeholders
    int Ht = 0;       // height of the cell's box: the rows it covers
    int Wd = 0;       // width of the cell's box: the columns it covers
    int VSize = 0;    // content height from the last layout
    int YIndent = 0;  // content offset inside the box for vertical alignment
    int VAlign = vaTop;
    int WidthPercent = 0;  // WIDTH percentage, 0 when absent
    int WidthPx = 0;       // WIDTH in pixels (the box inside the cell spacing), 0 when absent
    // NOWRAP: the content is not wrapped; its minimum width is its widest line.
    bool NoWrap = false;
    std::optional<platform::TColor> BgColor;  // the cell's own BGCOLOR
    std::unique_ptr<TCell> Cell;

    // The content's MinMaxWidth, measured once per table layout; for a NOWRAP cell Min is Max.
    void ContentMinMax(platform::Canvas& Canvas, int& Min, int& Max);
    // The content laid out at Y 0 in Width for its height (VSize); not laid out again when it
    // was already laid out in that width during the current table layout. Tables inside it
    // work out their heights but leave their cells unplaced: LayOutContent places them.
    int MeasureContent(platform::Canvas& Canvas, int Width);
    // The content laid out at its document position. Content measured in that width during the
    // current table layout only moves there when it holds no table and no floating picture.
    void LayOutContent(platform::Canvas& Canvas, int Y, int Width);
    // Forgets the cached measurements (fonts changed).
    void Invalidate();

private:
    TCellObj() = default;

    unsigned minMaxGeneration_ = 0;
    int cachedMin_ = 0;
    int cachedMax_ = 0;
    unsigned layoutGeneration_ = 0;
    int layoutWidth_ = 0;
    int layoutHeight_ = 0;
    int layoutY_ = 0;  // where the last layout or move put the content
};

// One row of a table.
class TCellList : public TBlockAllocated {
public:
    TCellList() = default;
    TCellList(const TCellList&) = delete;
    TCellList& operator=(const TCellList&) = delete;

    int Count() const { return static_cast<int>(Items.size()); }
    TCellObj* operator[](int i) const { return Items[static_cast<std::size_t>(i)]; }
    // Appends a cell; the row owns it.
    void Add(std::unique_ptr<TCellObj> Cell) {
        Items.push_back(Cell.get());
        owned_.push_back(std::move(Cell));
    }

    // Vertical alignment and the final layout of each cell with content, the row's top at Y
    // (a document position, so anchors inside cells get their DrawY).
    void PlaceCells(platform::Canvas& Canvas, int Y, int CellPadding, int CellSpacing);
    // Paints the cells that meet ClipRect, the row's top-left at (X, Y): each cell with content
    // gets its background (its own BGCOLOR, else the row's) behind the content and, with Border,
    // a sunken 3D border. Returns Y + RowHeight.
    int PaintRow(const TSectionList& List, platform::Canvas& Canvas, const platform::Rect& ClipRect,
                 const std::vector<int>& ColWidths, int X, int Y, int CellPadding, int CellSpacing, bool Border);

    // The entries in column order: the row's own cells and, after the table's first measuring,
    // placeholders. Placeholders are shared by all rows of their table (one object per RowSpan
    // value) and never change, so a page of long row spans costs a pointer per entry.
    std::pmr::vector<TCellObj*> Items{BlockMemory()};
    int RowHeight = 0;
    std::optional<platform::TColor> BgColor;  // TR BGCOLOR, for the cells of the row without one

private:
    friend class ThtmlTable;
    std::pmr::vector<std::unique_ptr<TCellObj>> owned_{BlockMemory()};  // the row's own cells
};

class ThtmlTable : public TSectionBase {
public:
    // The TABLE tag's attributes: BORDER (any value), ALIGN center/right, CELLPADDING n ≥ 0 →
    // min(n + 1, 50), CELLSPACING n ≥ 0 → min(n + 1, 40), WIDTH n% with n 1 … 100 (a
    // percentage) or n ≥ 1 without "%" (pixels), BGCOLOR as BODY's colours are read.
    // Justify is the parser's current alignment (1 left, 2 centre, 3 right).
    ThtmlTable(TSectionList* AMasterList, const TAttributeList& Attributes, int Justify);
    ~ThtmlTable() override;

    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const override;
    int LayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth) override;
    int Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int ClipWidth, int X, int Y) override;
    bool UrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url) override;
    void UpdateFonts() override;
    void MinMaxWidth(platform::Canvas& Canvas, int& Min, int& Max) override;
    bool MovesWithDrawY() const override { return false; }

    void AddRow(std::unique_ptr<TCellList> Row) { Rows.push_back(std::move(Row)); }
    // Tells the table that every block in it has the document's present font settings (each
    // was brought up to them when it was added to its cell, and they have not changed since), so
    // UpdateFonts leaves the cells alone until the settings change.
    void FontsApplied();

    // Column minimum and maximum widths (NumCols entries each), with ColPercent and
    // CaptionMinWidth. Inserts the placeholders first if that was not done yet.
    void GetMinMax(platform::Canvas& Canvas, int& TotalMin, int& TotalMax, std::vector<int>& MinW,
                   std::vector<int>& MaxW);
    // Inserts the placeholders of column and row spans (once) and sets NumCols; ROWSPAN is cut to
    // the rows that exist.
    void Initialize();

    std::pmr::vector<std::unique_ptr<TCellList>> Rows{BlockMemory()};
    std::unique_ptr<TCellObj> Caption;  // always present; starts with a level-6 heading space
    bool Initialized = false;
    bool Border = false;
    bool CaptionOnTop = true;
    int BodyX = 0;   // x of the body from the block's left edge
    int Indent = 0;  // x of the whole table (caption box) for centring or right alignment
    int Justify = jLeft;
    int NumCols = 0;
    int TotalWidth = 0;  // CellSpacing + the column widths
    int TableWidth = 0;  // max(TotalWidth, CaptionMinWidth)
    int WidthPercent = 0;
    int WidthPx = 0;                          // WIDTH in pixels: the body's width, 0 when absent
    std::optional<platform::TColor> BgColor;  // painted behind the body, cell spacing included
    int CaptionHeight = 0;
    int TableHeight = 0;  // the row heights + 2 × CellSpacing
    int CellPadding = 2;
    int CellSpacing = 3;
    int CaptionMinWidth = 0;
    std::vector<int> ColWidths;   // NumCols entries
    std::vector<int> ColPercent;  // NumCols entries, 0 where a column has no percentage
    // NumCols entries: the widest WIDTH in pixels of a cell alone in its column (cell spacing
    // included), 0 where none has one.
    std::vector<int> ColPixels;

    // A WIDTH of either kind.
    bool HasWidth() const { return WidthPercent > 0 || WidthPx > 0; }

private:
    ThtmlTable() = default;

    // The shared placeholder with that RowSpan.
    TCellObj* Placeholder(int RowSpan);
    TSectionList* Document() const { return ParentSectionList ? ParentSectionList : masterList_; }
    void ColumnWidths(int Avail, std::vector<int> MinW, std::vector<int> MaxW, int TotalMin, int TotalMax);
    void ProportionalWidths(const std::vector<int>& MinW, const std::vector<int>& MaxW, int TotalMin, int TotalMax,
                            int Avail);
    void PercentageWidths(std::vector<int>& MinW, std::vector<int>& MaxW, int Avail);
    void ShareOut(int Share, const std::vector<int>& MaxW);
    void WidenTo(int Avail);
    std::vector<int> RowHeights(platform::Canvas& Canvas);
    void RefreshRowBands();
    // RefreshRowBands in steps: the bands emptied, then row r's band from its height and its
    // cells' boxes, rows in order (reach: the lowest bottom so far).
    void StartRowBands();
    void BandRow(std::size_t r, int& reach);
    int FirstRowReaching(int RelY) const;
    bool BodyUrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url);

    TSectionList* masterList_ = nullptr;
    bool initFailed_ = false;
    // Whether some cell spans more than one column, or more than one row; found by Initialize
    // (until then, as for a table whose rows were filled in already initialized, assumed), so
    // that tables without spans measure their cells row by row in one pass each.
    bool colSpans_ = true;
    bool rowSpans_ = true;
    // The document's font settings that UpdateFonts last brought every cell up to. A table is
    // updated when it is added to a cell and again with every table around it; while the
    // settings are the same its cells are left as they are, so the cost does not grow with the
    // depth of nesting.
    struct FontSettings {
        const TSectionList* document = nullptr;
        std::string fontName;
        int fontSize = 0;
        platform::TColor fontColor = 0;
        platform::TColor hotSpotColor = 0;
        bool operator==(const FontSettings&) const = default;
    };
    std::optional<FontSettings> fontsApplied_;
    std::optional<FontSettings> DocumentFonts() const;
    std::map<int, std::unique_ptr<TCellObj>> placeholders_;
    // GetMinMax's result, valid through one outermost table layout.
    unsigned minMaxGeneration_ = 0;
    int cachedTotalMin_ = 0;
    int cachedTotalMax_ = 0;
    std::vector<int> cachedMinW_;
    std::vector<int> cachedMaxW_;
    // Row tops relative to the body top, per row the lowest bottom of its cell boxes, and the
    // running maximum of those, so painting and hit testing start at the first row of a band by
    // binary search and pass over rows that end above it.
    std::vector<int> rowTops_;
    std::vector<int> rowBottoms_;
    std::vector<int> reachBelow_;
};

// The 3D frame of a table (Raised) or a cell (sunken): on a button-face background or a shown
// background picture the top and left edges are highlight (raised) or shadow (sunken) and the
// other two the opposite; otherwise all four in the document's text colour.
void Draw3DBorder(const TSectionList& List, platform::Canvas& Canvas, int Left, int Top, int Right, int Bottom,
                  bool Raised);

}  // namespace htmlengine
