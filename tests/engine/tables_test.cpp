// Tables on the fixed-metrics canvas: span placeholders, measuring, column widths with and
// without percentages, row heights, placement, captions, alignment, borders, hit testing,
// painting of a band, copies and nesting.
//
// Metrics (Times New Roman 12): advance 8 per character, line height 20. Defaults: CellPadding
// 2, CellSpacing 3, so every cell adds Pad = 2 × 2 + 3 = 7 to its content's widths and height;
// an empty caption is a level-6 heading gap of 4 pixels. The parser puts an empty text section
// (height 0) before a table, so a table that opens a page starts at document Y 0.
#include <gtest/gtest.h>

#include "support/text16.h"

#include <array>
#include <chrono>
#include <random>
#include <sstream>

#include "document_helpers.h"
#include "htmlengine/htmlparser.h"
#include "htmlengine/tables.h"
#include "platform/errors.h"

using namespace doctest_helpers;
using platform::DrawRecord;

namespace {

// A page parsed from HTML on the fixed-metrics canvas.
struct Page {
    Doc d;
    TNameList names;

    explicit Page(const std::string& html) {
        std::string title;
        std::string base;
        ParseBuffer(d.list, names, html.data(), html.size(), title, base);
    }
    int LayOut(int width) { return d.LayOut(width); }
    // The n-th table among the page's top-level blocks.
    ThtmlTable* Table(int n = 0) const {
        for (const auto& block : d.list.Items)
            if (auto* t = dynamic_cast<ThtmlTable*>(block.get()); t && n-- == 0) return t;
        return nullptr;
    }
    int TableCount() const {
        int n = 0;
        for (const auto& block : d.list.Items) n += dynamic_cast<ThtmlTable*>(block.get()) != nullptr;
        return n;
    }
};

// The text of the first text section of a cell ("" when it has none).
TSection* FirstSection(const TCell& cell) {
    for (const auto& block : cell.Items)
        if (auto* s = dynamic_cast<TSection*>(block.get())) return s;
    return nullptr;
}
std::string CellText(const TCellObj& cell) {
    const TSection* s = FirstSection(*cell.Cell);
    return s ? testsupport::A(s->Buff) : "";
}

// The rows as "colSpan/rowSpan" per entry, rows separated by " | ".
std::string Shape(const ThtmlTable& t) {
    std::ostringstream out;
    for (std::size_t r = 0; r < t.Rows.size(); ++r) {
        if (r) out << " | ";
        for (int i = 0; i < t.Rows[r]->Count(); ++i)
            out << (i ? " " : "") << (*t.Rows[r])[i]->ColSpan << "/" << (*t.Rows[r])[i]->RowSpan;
    }
    return out.str();
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Spans and placeholders

struct ShapeCase {
    const char* name;
    std::string html;
    std::string shape;
    int numCols;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class SpanPlaceholders : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SpanPlaceholders, GiveOneEntryPerColumnTouched) {
    const ShapeCase& c = GetParam();
    Page p(c.html);
    ThtmlTable* t = p.Table();
    ASSERT_NE(t, nullptr);
    t->Initialize();
    EXPECT_EQ(Shape(*t), c.shape);
    EXPECT_EQ(t->NumCols, c.numCols);
    EXPECT_TRUE(t->Initialized);
    // A second initialization changes nothing.
    t->Initialize();
    EXPECT_EQ(Shape(*t), c.shape);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SpanPlaceholders,
    ::testing::Values(
        // COLSPAN=3 adds two placeholders after the cell; the next row keeps its one entry.
        ShapeCase{"ColSpanThenShorterRow", "<table><tr><td colspan=3>a<td>b<tr><td>c</table>", "3/1 0/1 0/1 1/1 | 1/1",
                  4},
        // Column-span placeholders carry the RowSpan 2, so the row below gets a row-span
        // placeholder under each of the two columns.
        ShapeCase{"ColAndRowSpan", "<table><tr><td colspan=2 rowspan=2>a<td>b<tr><td>c</table>",
                  "2/2 0/2 1/1 | 0/0 0/0 1/1", 3},
        // The cut applies to the column-span placeholders as well.
        ShapeCase{"ColSpanPlaceholdersCut", "<table><tr><td colspan=2 rowspan=9>a<tr><td>c</table>",
                  "2/2 0/2 | 0/0 0/0 1/1", 3},
        // ROWSPAN=5 with two rows is cut to 2.
        ShapeCase{"RowSpanCut", "<table><tr><td rowspan=5>a<td>b<tr><td>c</table>", "1/2 1/1 | 0/0 1/1", 2},
        // Row 2 has one entry, the spanned-down cell stands at column 2: one placeholder is
        // appended (index 1), then the one for the span is inserted at index 2.
        ShapeCase{"ShortRowPadded", "<table><tr><td>a<td>b<td rowspan=2>c<tr><td>d</table>",
                  "1/1 1/1 1/2 | 1/1 0/0 0/0", 3},
        // The row-span placeholder goes before the cells already in that row.
        ShapeCase{"InsertedBeforeLaterCells", "<table><tr><td rowspan=3>a<td>b<tr><td>c<tr><td>d</table>",
                  "1/3 1/1 | 0/0 1/1 | 0/0 1/1", 2},
        // COLSPAN=1, 0 and negative values leave 1; ROWSPAN=1 leaves 1.
        ShapeCase{"SpansBelowTwoIgnored", "<table><tr><td colspan=1 rowspan=1>a<td colspan=0>b<td colspan=-2>c</table>",
                  "1/1 1/1 1/1", 3},
        // Quoted numbers count as numbers.
        ShapeCase{"QuotedSpan", "<table><tr><td colspan=\"2\">a</table>", "2/1 0/1", 2},
        // A COLSPAN above the column limit counts as 1000.
        ShapeCase{"HugeColSpanClamped", "<table><tr><td colspan=5000>a</table>", "1000/1" + Repeat(" 0/1", 999), 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TablePlaceholders, HaveEveryOtherFieldZeroAndNoDocument) {
    Page p("<table><tr><td colspan=2 rowspan=2 valign=bottom width=50%>a<td>b<tr><td>c</table>");
    ThtmlTable* t = p.Table();
    ASSERT_NE(t, nullptr);
    p.LayOut(600);
    for (const TCellObj* ph : {(*t->Rows[0])[1], (*t->Rows[1])[0], (*t->Rows[1])[1]}) {
        EXPECT_EQ(ph->ColSpan, 0);
        EXPECT_EQ(ph->VAlign, 0);
        EXPECT_EQ(ph->WidthPercent, 0);
        EXPECT_EQ(ph->Ht, 0);
        EXPECT_EQ(ph->Wd, 0);
        EXPECT_EQ(ph->VSize, 0);
        EXPECT_EQ(ph->YIndent, 0);
        EXPECT_EQ(ph->Cell->Count(), 0);
        EXPECT_EQ(ph->Cell->MasterList, nullptr);
    }
    EXPECT_EQ((*t->Rows[0])[1]->RowSpan, 2);
    EXPECT_EQ((*t->Rows[1])[0]->RowSpan, 0);
    // The spanning cell keeps its own values.
    EXPECT_EQ((*t->Rows[0])[0]->VAlign, vaBottom);
    EXPECT_EQ((*t->Rows[0])[0]->WidthPercent, 50);
}

TEST(TablePlaceholders, LongRowSpansShareTheirPlaceholders) {
    // 500 cells spanning 2000 rows make a million placeholder entries; they all point at one
    // shared object, so such a page costs a pointer per entry. Row 0 has no single-row cell:
    // 0 + 7; rows 1 … 1999: 27 each. 4 + 3 + 7 + 1999 × 27 + 3 = 53990.
    Page p("<table><tr>" + Repeat("<td rowspan=2000>a", 500) + Repeat("<tr><td>x", 1999) + "</table>");
    ThtmlTable* t = p.Table();
    EXPECT_EQ(p.LayOut(600), 53990);
    EXPECT_EQ(t->NumCols, 501);
    EXPECT_EQ(t->Rows[1999]->Count(), 501);
    EXPECT_EQ((*t->Rows[1])[0], (*t->Rows[1999])[499]);
    EXPECT_EQ((*t->Rows[1])[0]->RowSpan, 0);
    EXPECT_EQ(CellText(*(*t->Rows[1999])[500]), "x");
}

TEST(TablePlaceholders, BuiltThroughTheConstructorsAsTheParserDoes) {
    Doc d;
    TAttributeList none;
    auto table = std::make_unique<ThtmlTable>(&d.list, none, jLeft);
    for (int r = 0; r < 2; ++r) {
        auto row = std::make_unique<TCellList>();
        TAttributeList attrs;
        if (r == 0) attrs.Add(ColSpanSy, 2, "");
        auto cell = std::make_unique<TCellObj>(&d.list, vaTop, &attrs);
        auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
        s->AddText(r == 0 ? "aaaa" : "b");
        cell->Cell->AddSection(std::move(s));
        row->Add(std::move(cell));
        row->Add(std::make_unique<TCellObj>(&d.list, vaTop, nullptr));  // an empty cell
        table->AddRow(std::move(row));
    }
    ThtmlTable* t = d.Add(std::move(table));
    d.LayOut(600);
    EXPECT_EQ(Shape(*t), "2/1 0/1 1/1 | 1/1 1/1");
    // Columns: pass 1 gives [b 15, empty 7, empty 7]; pass 2 spreads "aaaa" (32 + 7 = 39)
    // over [15, 7] by their maxima: 39 × 15 / 22 = 26.6 → 27, 39 × 7 / 22 = 12.4 → 12.
    EXPECT_EQ(t->ColWidths, (std::vector<int>{27, 12, 7}));
}

// ---------------------------------------------------------------------------------------------
// Too many columns

TEST(TableColumnLimit, ThousandColumnsLayOutAndOneMoreIsAnError) {
    struct Case {
        const char* name;
        std::string html;
        bool fails;
    };
    const Case cases[] = {
        {"1000 cells", "<table><tr>" + Repeat("<td>a", 1000) + "</table>", false},
        {"1001 cells", "<table><tr>" + Repeat("<td>a", 1001) + "</table>", true},
        {"COLSPAN 1000 and one cell", "<table><tr><td colspan=1000>a<td>b</table>", true},
        // Row spans push the second row to 1001 entries.
        {"row spans", "<table><tr>" + Repeat("<td rowspan=2>a", 500) + "<tr>" + Repeat("<td>b", 501) + "</table>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p(c.html + "<p>after");
        ASSERT_EQ(p.TableCount(), 1);
        p.LayOut(600);
        if (c.fails) {
            EXPECT_EQ(p.d.list.LayoutErrors, std::vector<std::string>{"Table has too many Columns"});
            EXPECT_EQ(p.TableCount(), 0);  // the table is dropped, the rest of the page stays
        } else {
            EXPECT_TRUE(p.d.list.LayoutErrors.empty());
            ASSERT_EQ(p.TableCount(), 1);
            EXPECT_EQ(p.Table()->NumCols, 1000);
        }
    }
}

TEST(TableColumnLimit, NestedTableWithTooManyColumnsDropsTheOuterTable) {
    Page p("<table><tr><td>outer<td><table><tr>" + Repeat("<td>x", 1001) + "</table></table><p>after");
    ASSERT_EQ(p.TableCount(), 1);
    p.LayOut(600);
    // One message: the outer table is dropped whole, the inner one with it.
    EXPECT_EQ(p.d.list.LayoutErrors, std::vector<std::string>{"Table has too many Columns"});
    EXPECT_EQ(p.TableCount(), 0);
}

TEST(TableColumnLimit, MeasuringAgainRaisesAgainWithoutGrowingTheRows) {
    Page p("<table><tr>" + Repeat("<td>a", 1001) + "</table>");
    ThtmlTable* t = p.Table();
    int mn = 0;
    int mx = 0;
    EXPECT_THROW(t->MinMaxWidth(p.d.canvas, mn, mx), platform::EProcessError);
    const std::string shape = Shape(*t);
    EXPECT_THROW(t->MinMaxWidth(p.d.canvas, mn, mx), platform::EProcessError);
    EXPECT_EQ(Shape(*t), shape);
}

// ---------------------------------------------------------------------------------------------
// Attributes

TEST(TableAttributes, AreClampedAsTheyAreRead) {
    struct Case {
        const char* tag;
        bool border;
        int padding;
        int spacing;
        int widthPercent;
        int justify;
        int widthPx = 0;
    };
    const Case cases[] = {
        {"<table>", false, 2, 3, 0, jLeft},
        {"<table border=0>", true, 2, 3, 0, jLeft},  // BORDER=0 still draws borders
        {"<table border>", true, 2, 3, 0, jLeft},
        {"<table cellpadding=0 cellspacing=0>", false, 1, 1, 0, jLeft},      // n + 1
        {"<table cellpadding=80 cellspacing=80>", false, 50, 40, 0, jLeft},  // capped
        {"<table cellpadding=49 cellspacing=39>", false, 50, 40, 0, jLeft},
        {"<table cellpadding=-1 cellspacing=-5>", false, 2, 3, 0, jLeft},  // negatives leave the defaults
        {"<table cellpadding=\"5\">", false, 6, 3, 0, jLeft},
        {"<table width=100%>", false, 2, 3, 100, jLeft},  // 100 is accepted on a table
        {"<table width=101%>", false, 2, 3, 0, jLeft},    // more than 100 % is no width
        {"<table width=0>", false, 2, 3, 0, jLeft},
        {"<table width=0%>", false, 2, 3, 0, jLeft},
        {"<table width=-5>", false, 2, 3, 0, jLeft},
        {"<table width=\"50%\">", false, 2, 3, 50, jLeft},
        {"<table width=101>", false, 2, 3, 0, jLeft, 101},  // without "%" a width is pixels
        {"<table width=\"640\">", false, 2, 3, 0, jLeft, 640},
        {"<table width=99999>", false, 2, 3, 0, jLeft, MaxPixelWidth},
        {"<table width=50% width=300>", false, 2, 3, 0, jLeft, 300},  // the last WIDTH counts
        {"<table width=300 width=50%>", false, 2, 3, 50, jLeft, 0},
        {"<table align=center>", false, 2, 3, 0, jCenter},
        {"<table align=Right>", false, 2, 3, 0, jRight},
        {"<center><table align=left>", false, 2, 3, 0, jCenter},  // other values keep the parser's
        {"<center><table>", false, 2, 3, 0, jCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Page p(std::string(c.tag) + "<tr><td>a</table>");
        ThtmlTable* t = p.Table();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Border, c.border);
        EXPECT_EQ(t->CellPadding, c.padding);
        EXPECT_EQ(t->CellSpacing, c.spacing);
        EXPECT_EQ(t->WidthPercent, c.widthPercent);
        EXPECT_EQ(t->WidthPx, c.widthPx);
        EXPECT_EQ(t->Justify, c.justify);
        EXPECT_TRUE(t->CaptionOnTop);
    }
}

TEST(TableAttributes, CellWidthIsOneToNinetyNinePercentOrPixels) {
    struct Case {
        const char* attr;
        int percent;
        int px;
        bool noWrap;
    };
    const Case cases[] = {
        {"width=99%", 99, 0, false},
        {"width=1%", 1, 0, false},
        {"width=100%", 0, 0, false},  // a cell accepts 1 … 99 %
        {"width=0%", 0, 0, false},
        {"width=\"50%\"", 50, 0, false},
        {"width=99", 0, 99, false},  // without "%": pixels
        {"width=\"120\"", 0, 120, false},
        {"width=0", 0, 0, false},
        {"width=-3", 0, 0, false},
        {"width=\"40px\"", 0, 0, false},  // not a number
        {"width=99999", 0, MaxPixelWidth, false},
        {"nowrap", 0, 0, true},
        {"NOWRAP=nowrap width=30", 0, 30, true},
        {"", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attr);
        Page p(std::string("<table><tr><td ") + c.attr + ">a<th " + c.attr + ">b</table>");
        for (int i = 0; i < 2; ++i) {
            const TCellObj& cell = *(*p.Table()->Rows[0])[i];
            EXPECT_EQ(cell.WidthPercent, c.percent);
            EXPECT_EQ(cell.WidthPx, c.px);
            EXPECT_EQ(cell.NoWrap, c.noWrap);
        }
    }
}

// BGCOLOR on TABLE, TR, TD and TH is read as BODY's colours are: #RRGGBB or RRGGBB written as
// text; a colour name or an unquoted number gives none.
TEST(TableAttributes, BackgroundColoursAreReadAsTheBodyReadsItsColours) {
    struct Case {
        const char* value;
        std::optional<platform::TColor> color;
    };
    const Case cases[] = {
        {"#FFFFCC", 0xCCFFFF},  // 00BBGGRR
        {"\"#800000\"", 0x000080}, {"\"008000\"", 0x008000}, {"#c0c0c0", 0xC0C0C0},
        {"red", std::nullopt},     {"000080", std::nullopt},  // an unquoted number
        {"#GG0000", std::nullopt}, {"\"\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string a = std::string(" bgcolor=") + c.value;
        Page p("<table" + a + "><tr" + a + "><td" + a + ">x<th" + a + ">y<tr><td>z</table>");
        const ThtmlTable& t = *p.Table();
        EXPECT_EQ(t.BgColor, c.color);
        EXPECT_EQ(t.Rows[0]->BgColor, c.color);
        EXPECT_EQ((*t.Rows[0])[0]->BgColor, c.color);
        EXPECT_EQ((*t.Rows[0])[1]->BgColor, c.color);
        // A row or cell without BGCOLOR has none of its own.
        EXPECT_EQ(t.Rows[1]->BgColor, std::nullopt);
        EXPECT_EQ((*t.Rows[1])[0]->BgColor, std::nullopt);
    }
}

// ---------------------------------------------------------------------------------------------
// Column widths

struct WidthCase {
    const char* name;
    std::string html;
    int width;
    std::vector<int> colWidths;
    int totalWidth;
    int tableWidth;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class ColumnWidths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ColumnWidths, FollowTheRules) {
    const WidthCase& c = GetParam();
    Page p(c.html);
    ThtmlTable* t = p.Table();
    ASSERT_NE(t, nullptr);
    p.LayOut(c.width);
    EXPECT_EQ(t->ColWidths, c.colWidths);
    EXPECT_EQ(t->TotalWidth, c.totalWidth);
    EXPECT_EQ(t->TableWidth, c.tableWidth);
    EXPECT_EQ(p.d.maxWidth, c.tableWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ColumnWidths,
    ::testing::Values(
        // Proportional rule. "aaaa" 32 + 7 = 39, "bb" 16 + 7 = 23; all fit (62 ≤ 597).
        WidthCase{"AllFit", "<table><tr><td>aaaa<td>bb</table>", 600, {39, 23}, 65, 65},
        // "aa aa aa aa aa" min 16 + 7 = 23, max 112 + 7 = 119; "b b b b b b" min 15, max 95.
        // Avail 103 − 3 = 100: 23 + (96 × 62 / 176 = 33.8 → 34) = 57; 15 + (80 × 62 / 176 =
        // 28.2 → 28) = 43.
        WidthCase{"Proportional", "<table><tr><td>aa aa aa aa aa<td>b b b b b b</table>", 103, {57, 43}, 103, 103},
        // Minimum widths 38 ≥ Avail 27: the minimums, and the table overflows its width.
        WidthCase{"MinimumOverflow", "<table><tr><td>aa aa aa aa aa<td>b b b b b b</table>", 30, {23, 15}, 41, 41},
        // Spanning cell without percentages over [23, 55]: 167 × 23 / 78 = 49.2 → 49 and
        // 167 × 55 / 78 = 117.8 → 118 (both above the single cells).
        WidthCase{"SpanSpreadByMaxima",
                  "<table><tr><td>aa<td>aaaaaa<tr><td colspan=2>" + Repeat("c", 20) + "</table>",
                  600,
                  {49, 118},
                  170,
                  170},
        // Only a spanning cell: its 40 + 7 = 47 is split 47 div 2 = 23 per column.
        WidthCase{"SpanOverEmptyColumns", "<table><tr><td colspan=2>ccccc</table>", 600, {23, 23}, 49, 49},

        // Percentage rule, fitting. Both cells 23; ColPercent [25, 0]; Avail 400.
        // Need1 = 23 × 100 / 25 = 92, Need2 = 23 × 100 / 75 = 30; Need 92 ≤ 400.
        // 92 × 25 / 100 = 23; others share 92 × 75 / 100 = 69 → 23 × 69 / 23 = 69.
        WidthCase{"CellPercentFits", "<table><tr><td width=25%>aa<td>bb</table>", 403, {23, 69}, 95, 95},
        // Table WIDTH=50%: Avail = 403 × 50 / 100 = 201.5 → 202, − 3 = 199; Need := 199.
        // 199 × 25 / 100 = 49.75 → 49; share 199 × 75 / 100 = 149.
        WidthCase{
            "TableAndCellPercent", "<table width=50%><tr><td width=25%>aa<td>bb</table>", 403, {49, 149}, 201, 201},
        // Table WIDTH=100% alone: Need = Rest = 62 ≤ 400 → Need 400, shared by maxima:
        // 23 × 400 / 62 = 148.4 → 148, 39 × 400 / 62 = 251.6 → 251.
        WidthCase{"TablePercentOnly", "<table width=100%><tr><td>aa<td>aaaa</table>", 403, {148, 251}, 402, 402},
        // Column 1 is reached only by the spanning cell, which gives it percentage 0 and maximum
        // 0 (Each = max(0, (0 − 40) div 1) = 0). Column 0: max(15, 39 × 40 / 40) = 39.
        // Need1 = 39 × 100 / 40 = 97; Rest 0 → Need2 0. 97 × 40 / 100 = 38; the share
        // 97 × 60 / 100 = 58 goes to the one zero-width column whole.
        WidthCase{"ZeroMaximumColumnGetsTheShare",
                  "<table><tr><td width=40%>y<tr><td colspan=2>zzzz</table>",
                  403,
                  {38, 58},
                  99,
                  99},
        // The same with two such columns: 58 div 2 = 29 each.
        WidthCase{"ZeroMaximumColumnsShareEqually",
                  "<table><tr><td width=40%>y<tr><td colspan=3>zzzz</table>",
                  403,
                  {38, 29, 29},
                  99,
                  99},
        // Spanning cell WIDTH=60% over [20%, 20%]: no free column, so both become
        // 20 × 60 / 40 = 30; "cccccccccc" 87 × 30 / 60 = 43.5 → 44 per column.
        // Need1 = 44 × 100 / 30 = 146; 146 × 30 / 100 = 43.8 → 43 each.
        // Spanning cell WIDTH=60% over [20%, none]: the free column gets
        // Each = (60 − 20) div 1 = 40, Tot = 60; "cccccccccc" 87 gives 87 × 20 / 60 = 29 and
        // 87 × 40 / 60 = 58. Need1 = 29 × 100 / 20 = 145 (58 × 100 / 40 too), Rest 0:
        // 145 × 20 / 100 = 29, 145 × 40 / 100 = 58.
        WidthCase{"SpanPercentFillsTheFreeColumn",
                  "<table><tr><td width=20%>a<td>b<tr><td colspan=2 width=60%>cccccccccc</table>",
                  403,
                  {29, 58},
                  90,
                  90},
        WidthCase{"SpanPercentScaled",
                  "<table><tr><td width=20%>a<td width=20%>b<tr><td colspan=2 width=60%>cccccccccc</table>",
                  403,
                  {43, 43},
                  89,
                  89},

        // Percentage rule, not fitting. "aa aa aa aa" min 23 max 95 at 60%, same text free.
        // Need2 = 95 × 100 / 40 = 237 > Avail 200. W = 200 × 60 / 100 − 1 = 119 ≥ 23 and
        // 119 + 23 ≤ 200: column 0 fixed at 120; TotalMin 143, TotalMax 215;
        // column 1: 23 + 72 × 57 / 72 = 80.
        WidthCase{"PercentKeptThenProportional",
                  "<table><tr><td width=60%>aa aa aa aa<td>aa aa aa aa</table>",
                  203,
                  {120, 80},
                  203,
                  203},
        // 80% next to a 12-letter word (103): W = 159, 159 + 103 > 200, so the percentage
        // shrinks to 80 × (200 − 103) / 159 = 48.8 → 48; then W = 95, 95 + 103 ≤ 200: column 0
        // is fixed at 96; the maxima [96, 103] fit.
        WidthCase{"PercentScaledDown",
                  "<table><tr><td width=80%>aa aa aa aa<td>bbbbbbbbbbbb</table>",
                  203,
                  {96, 103},
                  202,
                  202},
        // 10% of 300 is 29 < minimum 87: the column loses its percentage; no percentage is
        // left, so the proportional rule gives the maxima [87, 71].
        WidthCase{"PercentBelowMinimumDropped",
                  "<table><tr><td width=10%>aaaaaaaaaa<td>bb bb bb</table>",
                  303,
                  {87, 71},
                  161,
                  161},

        // Table WIDTH in pixels. Avail = 200 − 3 = 197, shared by maxima [23, 39] as for a
        // table percentage: 23 × 197 / 62 = 73.1 → 73, 39 × 197 / 62 = 123.9 → 123; the pixel
        // left over goes to the last column: the body is 200 wide.
        WidthCase{"TablePixels", "<table width=200><tr><td>aa<td>aaaa</table>", 403, {73, 124}, 200, 200},
        // Wider than the page: the table keeps its width and overflows.
        WidthCase{"TablePixelsWiderThanThePage", "<table width=500><tr><td>aa</table>", 303, {497}, 500, 500},
        // Narrower than its minimums [39, 23]: the minimums.
        WidthCase{"TablePixelsBelowTheMinimum", "<table width=20><tr><td>aaaa<td>bb</table>", 603, {39, 23}, 65, 65},
        // A percentage table is not widened to the pixel: 403 × 50 % → 202 − 3 = 199; the
        // pixel column keeps 100 + 3 = 103, the other takes 199 − 103 = 96.
        WidthCase{"TablePercentWithPixelColumn",
                  "<table width=50%><tr><td width=100>aa<td>bb</table>",
                  403,
                  {103, 96},
                  202,
                  202},
        // 10 % of 197 is 18 < minimum 87: the percentage is given up and the proportional rule
        // leaves [87, 23]; the 87 pixels short of 197 go to the column without a width.
        WidthCase{"TablePixelsAfterAPercentageGivenUp",
                  "<table width=200><tr><td width=10%>aaaaaaaaaa<td>bb</table>",
                  603,
                  {87, 110},
                  200,
                  200},

        // Cell WIDTH in pixels: the box inside the spacing, so the column is 100 + 3 = 103.
        WidthCase{"CellPixels", "<table><tr><td width=100>aa<td>bb</table>", 603, {103, 23}, 129, 129},
        // Content wider than the width ("aaaa" 39 > 10 + 3): the content's minimum.
        WidthCase{"CellPixelsBelowItsContent", "<table><tr><td width=10>aaaa</table>", 603, {39}, 42, 42},
        // The column keeps 40 + 3 = 43 although the other cell's text is 95 wide unwrapped.
        WidthCase{"CellPixelsWrapTheColumnsOtherCells",
                  "<table><tr><td width=40>aa<tr><td>aa aa aa aa</table>",
                  603,
                  {43},
                  46,
                  46},
        // In a table with a width the pixel column keeps 103 and the free one takes the rest of
        // Avail 397: 294.
        WidthCase{"PixelColumnKeepsItsWidth",
                  "<table width=400><tr><td width=100>aa<td>bb</table>",
                  603,
                  {103, 294},
                  400,
                  400},
        // With no free column the pixel columns [103, 53] share 397 by their widths:
        // 103 × 397 / 156 = 262.1 → 262, 53 × 397 / 156 = 134.9 → 134, and the last one the
        // pixel left.
        WidthCase{"OnlyPixelColumnsShareTheTableWidth",
                  "<table width=400><tr><td width=100>aa<td width=50>bb</table>",
                  603,
                  {262, 135},
                  400,
                  400},
        // Maxima [23, 103, 23], 25 % in column 0: Need2 = 126 × 100 / 75 = 168 ≤ 397, so
        // column 0 gets 397 × 25 / 100 = 99; the share 397 × 75 / 100 = 297 leaves the pixel
        // column 103 and column 2 194, plus the pixel the rounding lost.
        WidthCase{"PixelAndPercentColumns",
                  "<table width=400><tr><td width=25%>aa<td width=100>bb<td>cc</table>",
                  603,
                  {99, 103, 195},
                  400,
                  400},
        // A spanning cell of 100 + 3 = 103 over [15, 15]: 103 × 15 / 30 = 51.5 → 52 each.
        WidthCase{"SpanningPixelCellWidensItsColumns",
                  "<table><tr><td>a<td>b<tr><td colspan=2 width=100>c</table>",
                  603,
                  {52, 52},
                  107,
                  107},
        // A nested table of WIDTH=200 is 200 wide at least and at most: its cell 200 + 7.
        WidthCase{"NestedPixelTableWidensItsCell",
                  "<table><tr><td><table width=200><tr><td>a</table></table>",
                  603,
                  {207},
                  210,
                  210},

        // NOWRAP: the minimum is the unwrapped text, 11 × 8 + 7 = 95, so at Avail 50 the
        // minimums [95, 15] overflow.
        WidthCase{"NoWrapMinimumIsTheUnwrappedWidth",
                  "<table><tr><td nowrap>aa aa aa aa<td>b b b b</table>",
                  53,
                  {95, 15},
                  113,
                  113},
        // NOWRAP and a narrower WIDTH: the unwrapped 40 + 7 = 47 wins over 20 + 3.
        WidthCase{"NoWrapOverAPixelWidth", "<table><tr><td nowrap width=20>aa aa</table>", 603, {47}, 50, 50}),
    [](const auto& info) { return std::string(info.param.name); });

// Three columns of 15 under a bold spanning cell "xxxx xxx": 8 × 9 + 7 = 79 shared out as
// 79 × 15 / 45 = 26.3 → 26 each, so its box leaves 78 − 7 = 71 for 72 pixels of text. A
// NOWRAP cell still keeps its one line; without NOWRAP the text wraps.
TEST(TableNoWrap, KeepsItsLineWhereSharedWidthsRoundDown) {
    for (const bool noWrap : {true, false}) {
        SCOPED_TRACE(noWrap);
        Page p(std::string("<table><tr><td>a<td>b<td>c<tr><th colspan=3") + (noWrap ? " nowrap" : "") +
               ">xxxx xxx</table>");
        p.LayOut(600);
        const ThtmlTable& t = *p.Table();
        EXPECT_EQ(t.ColWidths, (std::vector<int>{26, 26, 26}));
        const TSection* s = FirstSection(*(*t.Rows[1])[0]->Cell);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Lines.size(), noWrap ? 1u : 2u);
    }
}

// ---------------------------------------------------------------------------------------------
// Row heights, placement and vertical alignment

TEST(TableRows, RowSpanGrowsTheRowsItCovers) {
    // Pass 1: both rows 20 + 7 = 27. Pass 2: the four-line cell needs 80 + 7 = 87 > 54, so
    // each row grows by (87 − 54) div 2 + 1 = 17 → 44. The cell's box is 88 high.
    Page p("<table><tr><td rowspan=2>a<br>b<br>c<br>d<td>x<tr><td>y</table>");
    ThtmlTable* t = p.Table();
    p.LayOut(600);
    EXPECT_EQ(t->Rows[0]->RowHeight, 44);
    EXPECT_EQ(t->Rows[1]->RowHeight, 44);
    EXPECT_EQ((*t->Rows[0])[0]->Ht, 88);
    EXPECT_EQ((*t->Rows[0])[0]->VSize, 80);
    EXPECT_EQ((*t->Rows[0])[1]->Ht, 44);
    // 4 (caption) + 3 + 88 + 3
    EXPECT_EQ(t->SectionHeight, 98);
    EXPECT_EQ(t->TableHeight, 94);
}

TEST(TableRows, AnEmptyRowKeepsItsFrameHeight) {
    // A TR right before </TABLE> makes an empty last row: 0 + 2 × 2 + 3 = 7.
    // 4 + 3 + 27 + 7 + 3 = 44.
    Page p("<table><tr><td>a<tr></table>");
    ThtmlTable* t = p.Table();
    p.LayOut(600);
    ASSERT_EQ(t->Rows.size(), 2u);
    EXPECT_EQ(t->Rows[1]->RowHeight, 7);
    EXPECT_EQ(t->SectionHeight, 44);
}

TEST(TableRows, AnyNumberOfRowsAndHeightsBeyondSixteenBits) {
    // 1300 rows of 27: 4 + 3 + 1300 × 27 + 3 = 35110. The last cell's text lies at
    // 4 + 1299 × 27 + 2 + 3 = 35082.
    Page p("<table>" + Repeat("<tr><td>x", 1300) + "</table>");
    ThtmlTable* t = p.Table();
    EXPECT_EQ(p.LayOut(600), 35110);
    EXPECT_EQ(t->SectionHeight, 35110);
    EXPECT_EQ(FirstSection(*(*t->Rows.back())[0]->Cell)->DrawY, 35082);
}

TEST(TableRows, VerticalAlignmentPlacesTheContent) {
    // The three-line cell makes the row 60 + 7 = 67; "x" has Extra = 67 − 20 − 7 = 40.
    // Content Y = row top 4 + padding 2 + spacing 3 + YIndent.
    const std::pair<const char*, int> cases[] = {{"valign=top", 0},
                                                 {"valign=middle", 20},
                                                 {"valign=bottom", 40},
                                                 {"", 20},  // TD default: middle
                                                 {"valign=BOTTOM", 40}};
    for (const auto& [attr, indent] : cases) {
        SCOPED_TRACE(attr);
        Page p(std::string("<table><tr><td>a<br>b<br>c<td ") + attr + ">x</table>");
        ThtmlTable* t = p.Table();
        p.LayOut(600);
        const TCellObj& cell = *(*t->Rows[0])[1];
        EXPECT_EQ(cell.YIndent, indent);
        EXPECT_EQ(FirstSection(*cell.Cell)->DrawY, 9 + indent);
    }
}

TEST(TableRows, RowValignIsTheCellsDefault) {
    Page p("<table><tr valign=bottom><td>a<br>b<br>c<td>x</table>");
    p.LayOut(600);
    EXPECT_EQ((*p.Table()->Rows[0])[1]->YIndent, 40);
}

// ---------------------------------------------------------------------------------------------
// Captions and horizontal position

struct PlaceCase {
    const char* name;
    std::string html;
    int width;
    int tableWidth;
    int totalWidth;
    int indent;
    int bodyX;
    int captionHeight;
    int tableHeight;
    int sectionHeight;
    int firstCellY;  // DrawY of the first cell's text
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class TablePlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(TablePlacement, PutsCaptionAndBodyInPlace) {
    const PlaceCase& c = GetParam();
    Page p(c.html);
    ThtmlTable* t = p.Table();
    ASSERT_NE(t, nullptr);
    p.LayOut(c.width);
    EXPECT_EQ(t->TableWidth, c.tableWidth);
    EXPECT_EQ(t->TotalWidth, c.totalWidth);
    EXPECT_EQ(t->Indent, c.indent);
    EXPECT_EQ(t->BodyX, c.bodyX);
    EXPECT_EQ(t->CaptionHeight, c.captionHeight);
    EXPECT_EQ(t->TableHeight, c.tableHeight);
    EXPECT_EQ(t->SectionHeight, c.sectionHeight);
    EXPECT_EQ(FirstSection(*(*t->Rows[0])[0]->Cell)->DrawY, c.firstCellY);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TablePlacement,
    ::testing::Values(
        // One cell "a": column 15, body 18 wide, row 27; empty caption 4.
        // 4 + 3 + 27 + 3 = 37; body 33; text at 4 + 5.
        PlaceCase{"Plain", "<table><tr><td>a</table>", 600, 18, 18, 0, 0, 4, 33, 37, 9},
        // A 20-letter caption (160) is wider than the body: the body is centred under it at
        // (160 − 18) div 2 = 71; caption 4 + 20 = 24.
        PlaceCase{"WideCaption", "<table><caption>" + Repeat("c", 20) + "</caption><tr><td>a</table>", 600, 160, 18, 0,
                  71, 24, 33, 57, 29},
        // The same caption below: the body starts at the top, the caption at 33.
        PlaceCase{"CaptionBelow", "<table><caption align=bottom>" + Repeat("c", 20) + "</caption><tr><td>a</table>",
                  600, 160, 18, 0, 71, 24, 33, 57, 5},
        // Right-aligned: 600 − 18 = 582.
        PlaceCase{"Right", "<table align=right><tr><td>a</table>", 600, 18, 18, 582, 582, 4, 33, 37, 9},
        // Centred: (600 − 18) div 2 = 291.
        PlaceCase{"Centre", "<table align=center><tr><td>a</table>", 600, 18, 18, 291, 291, 4, 33, 37, 9},
        // A right-aligned caption table: Indent 600 − 160 = 440, body 440 + 71 = 511.
        PlaceCase{"RightWithWideCaption",
                  "<table align=right><caption>" + Repeat("c", 20) + "</caption><tr><td>a</table>", 600, 160, 18, 440,
                  511, 24, 33, 57, 29},
        // Right-aligned but wider than the width: no indent, the table overflows.
        PlaceCase{"RightOverflowing", "<table align=right><tr><td>" + Repeat("w", 10) + "</table>", 50, 90, 90, 0, 0, 4,
                  33, 37, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TablePlacement, CaptionTextIsCentredInTheTableWidth) {
    // Body "aaaaaaaaaa" 87 + 3 = 90 wide; caption "cc" 16: centred (90 − 16) div 2 = 37.
    Page p("<table><caption>cc</caption><tr><td>aaaaaaaaaa</table>");
    ThtmlTable* t = p.Table();
    p.LayOut(600);
    const TSection* caption = FirstSection(*t->Caption->Cell);
    ASSERT_NE(caption, nullptr);
    ASSERT_EQ(caption->Lines.size(), 1u);
    EXPECT_EQ(caption->Lines[0].LineIndent, 37);
}

// ---------------------------------------------------------------------------------------------
// Measuring a table

TEST(TableMinMax, AddsSpacingAndPaddingAndHonoursTheCaption) {
    struct Case {
        const char* name;
        std::string html;
        int min;
        int max;
    };
    const Case cases[] = {
        // Cell "aa bb": min 16 + 7 = 23, max 40 + 7 = 47; + spacing 3 + padding 2.
        {"plain", "<table><tr><td>aa bb</table>", 28, 52},
        // A 10-letter caption (80) is wider than both.
        {"caption", "<table><caption>cccccccccc</caption><tr><td>aa bb</table>", 80, 80},
        // Nested: the inner table measures 28/52, the outer cell adds 7, the outer table 5.
        {"nested", "<table><tr><td><table><tr><td>aa bb</table></table>", 40, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p(c.html);
        int mn = 0;
        int mx = 0;
        p.Table()->MinMaxWidth(p.d.canvas, mn, mx);
        EXPECT_EQ(mn, c.min);
        EXPECT_EQ(mx, c.max);
    }
}

// ---------------------------------------------------------------------------------------------
// Borders and painting

struct LineSeg {
    int fromX, fromY, toX, toY;
    platform::TColor color;
    bool operator==(const LineSeg&) const = default;
};

std::vector<LineSeg> Lines(const platform::FixedMetricsCanvas& canvas) {
    std::vector<LineSeg> out;
    for (const auto& r : canvas.RecordsOf(DrawRecord::Kind::LineTo))
        out.push_back({r.fromX, r.fromY, r.x, r.y, r.penColor});
    return out;
}

TEST(TableBorders, CellsWithContentAndTheTableGetFrames) {
    // Columns: "a" 15, the empty cell 7; body 3 + 22 = 25 wide; row 27. Painted at X 10,
    // Y 0: rows start under the caption at 4. The cell's sunken frame runs from (13, 7) to
    // (10 + 15, 4 + 27); the empty cell has none; the raised table frame from (10, 4) to
    // (35, 4 + 27 + 3).
    Page p("<table border=0><tr><td>a<td></table>");
    p.LayOut(600);
    p.d.PaintAll();
    using platform::clBtnHighlight;
    using platform::clBtnShadow;
    const std::vector<LineSeg> expected = {
        {13, 31, 13, 7, clBtnShadow},    {13, 7, 25, 7, clBtnShadow},       // cell: top and left dark
        {25, 7, 25, 31, clBtnHighlight}, {25, 31, 13, 31, clBtnHighlight},  // right and bottom light
        {10, 34, 10, 4, clBtnHighlight}, {10, 4, 35, 4, clBtnHighlight},    // table: raised
        {35, 4, 35, 34, clBtnShadow},    {35, 34, 10, 34, clBtnShadow},
    };
    EXPECT_EQ(Lines(p.d.canvas), expected);
}

TEST(TableBorders, ColoursFollowTheBackground) {
    struct Case {
        const char* name;
        platform::TColor background;
        bool showImages;
        bool picture;
        bool engraved;
    };
    const Case cases[] = {
        {"button face", platform::clBtnFace, false, false, true},
        {"white", platform::clWhite, false, false, false},
        {"white with a shown picture", platform::clWhite, true, true, true},
        {"white with a picture not shown", platform::clWhite, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        d.list.Background = c.background;
        d.list.ShowImages = c.showImages;
        d.list.FontColor = platform::clNavy;
        if (c.picture) d.list.BackgroundBitmap = SolidBitmap(4, 4);
        for (bool raised : {true, false}) {
            d.canvas.Clear();
            Draw3DBorder(d.list, d.canvas, 1, 2, 30, 40, raised);
            const auto lines = Lines(d.canvas);
            ASSERT_EQ(lines.size(), 4u);
            const auto light = c.engraved ? platform::clBtnHighlight : platform::clNavy;
            const auto dark = c.engraved ? platform::clBtnShadow : platform::clNavy;
            const auto first = raised ? light : dark;
            const auto second = raised ? dark : light;
            const std::vector<LineSeg> expected = {
                {1, 40, 1, 2, first}, {1, 2, 30, 2, first}, {30, 2, 30, 40, second}, {30, 40, 1, 40, second}};
            EXPECT_EQ(lines, expected);
        }
    }
}

TEST(TablePaint, OnlyTheVisibleBandIsPainted) {
    // 100 rows "r0" … "r99" of 27 under a 4-pixel caption, and a first column spanning all
    // rows. Row 50 starts at 4 + 50 × 27 = 1354; the band [1354, 1381) holds its text only.
    std::string html = "<table border><tr><td rowspan=100 valign=top>big<td>r0";
    for (int r = 1; r < 100; ++r) html += "<tr><td>r" + std::to_string(r);
    Page p(html + "</table>");
    p.LayOut(600);
    p.d.PaintAll(1354, 1381);
    EXPECT_EQ(p.d.canvas.Texts(), (std::vector<std::string>{"r50"}));
    // Frames: the spanning cell (it reaches into the band), row 49 (its bottom edge lies on
    // 1354), row 50 and the table: one MoveTo each.
    const auto moves = p.d.canvas.RecordsOf(DrawRecord::Kind::MoveTo);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0].y, 4 + 2700);  // the spanning cell's bottom-left corner
    EXPECT_EQ(moves[1].y, 4 + 50 * 27);
    EXPECT_EQ(moves[2].y, 4 + 51 * 27);
    EXPECT_EQ(moves[3].y, 4 + 2700 + 3);

    // Outside the table nothing is painted; the result is still the table's bottom.
    p.d.canvas.Clear();
    ThtmlTable* t = p.Table();
    EXPECT_EQ(t->Paint(p.d.canvas, platform::Rect{0, 5000, 600, 6000}, 600, 0, 0), t->SectionHeight);
    EXPECT_TRUE(p.d.canvas.records.empty());
}

// CELLSPACING=0 (spacing 1), padding 2: columns "a" 13 and "b" 13, rows 25, the body 1 + 26 =
// 27 wide, under the 4-pixel caption, painted at X 10. A background fills the box its frame
// draws, the frame's lines included: the body from (10, 4) to (10 + 27, 4 + 50 + 1); a cell
// from (X + 1, Y + 1) to (X + 13, Y + 25). The row's colour shows in its cell without one,
// the cell's own over it; the second row has none, and its empty cell is not painted at all.
TEST(TablePaint, BackgroundsGoBehindTheirContent) {
    Page p(
        "<table border bgcolor=#0000FF cellspacing=0><tr bgcolor=#00FF00><td>a<td bgcolor=#FF0000>b"
        "<tr><td>c<td bgcolor=#FFFFFF></table>");
    p.LayOut(600);
    const platform::TColor brush = p.d.canvas.BrushColor();
    p.d.PaintAll();
    // Fills and texts in the order they were drawn.
    std::vector<std::string> order;
    for (const auto& r : p.d.canvas.records) {
        if (r.kind == DrawRecord::Kind::FillRect)
            order.push_back(platform::ColorToString(r.brushColor) + " " + std::to_string(r.rect.left) + "," +
                            std::to_string(r.rect.top) + "," + std::to_string(r.rect.right) + "," +
                            std::to_string(r.rect.bottom));
        else if (r.kind == DrawRecord::Kind::TextOut)
            order.push_back(r.text);
    }
    const std::vector<std::string> expected{
        "clBlue 10,4,38,56",  // #0000FF is 00FF0000
        "clLime 11,5,24,30", "a", "clRed 24,5,37,30", "b", "c",
    };
    EXPECT_EQ(order, expected);
    // Each frame is drawn over its cell's background.
    const auto& recs = p.d.canvas.records;
    const auto red = std::find_if(recs.begin(), recs.end(), [](const DrawRecord& r) {
        return r.kind == DrawRecord::Kind::FillRect && r.brushColor == platform::clRed;
    });
    const auto frame =
        std::find_if(red, recs.end(), [](const DrawRecord& r) { return r.kind == DrawRecord::Kind::LineTo; });
    ASSERT_NE(frame, recs.end());
    EXPECT_EQ(frame->fromX, 24);  // the red cell's left edge
    EXPECT_EQ(p.d.canvas.BrushColor(), brush);

    // A band paints only its part of each background.
    p.d.PaintAll(10, 20);
    std::vector<platform::Rect> fills;
    for (const auto& r : p.d.canvas.RecordsOf(DrawRecord::Kind::FillRect)) fills.push_back(r.rect);
    const std::vector<platform::Rect> band{{10, 10, 38, 20}, {11, 10, 24, 20}, {24, 10, 37, 20}};
    EXPECT_EQ(fills, band);
}

// A search hit's marker is a picture in the text: it is drawn over the cell's background.
TEST(TablePaint, PicturesInACellAreDrawnOverItsBackground) {
    Page p("<table><tr><td bgcolor=#FF0000><img src=wf_.bmp>hit</table>");
    p.d.list.OnBitmapRequest = [](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& bitmap) {
        bitmap = SolidBitmap(6, 4);
    };
    p.LayOut(600);
    p.d.PaintAll();
    std::vector<DrawRecord::Kind> kinds;
    for (const auto& r : p.d.canvas.records)
        if (r.kind == DrawRecord::Kind::FillRect || r.kind == DrawRecord::Kind::Draw ||
            r.kind == DrawRecord::Kind::StretchDraw || r.kind == DrawRecord::Kind::TextOut)
            kinds.push_back(r.kind);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), DrawRecord::Kind::FillRect);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), DrawRecord::Kind::FillRect), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), DrawRecord::Kind::Draw) +
                  std::count(kinds.begin(), kinds.end(), DrawRecord::Kind::StretchDraw),
              1);
}

TEST(TablePaint, CellTextGoesInsideItsBox) {
    // Caption on top (4); cell "a" at X 10 + 3 + 2 = 15, baseline 4 + 5 + 16 = 25; the caption
    // text below the body (33): "cc" centred in 18: (18 − 16) div 2 = 1 → x 11, baseline
    // 33 + 4 + 16.
    Page p("<table><caption align=bottom>cc</caption><tr><td>a</table>");
    p.LayOut(600);
    p.d.PaintAll();
    const auto texts = p.d.canvas.RecordsOf(DrawRecord::Kind::TextOut);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "a");
    EXPECT_EQ(texts[0].x, 15);
    EXPECT_EQ(texts[0].y, 5 + 16);
    EXPECT_EQ(texts[1].text, "cc");
    EXPECT_EQ(texts[1].x, 11);
    EXPECT_EQ(texts[1].y, 33 + 4 + 16);
}

// ---------------------------------------------------------------------------------------------
// Hit testing

TEST(TableUrlAt, FindsTheLinkInTheCellUnderThePoint) {
    // Columns "aa" 23 and "link" 39; caption 4; the second cell's text starts at
    // x 23 + 5 = 28, y 4 + 5 = 9 (relative to the table).
    Page p("<table><caption><a href=\"cap.htm\">cap</a></caption><tr><td>aa<td><a href=\"x.htm\">link</a></table>");
    ThtmlTable* t = p.Table();
    p.LayOut(600);
    ASSERT_EQ(t->ColWidths, (std::vector<int>{23, 39}));
    ASSERT_EQ(t->CaptionHeight, 24);
    struct Case {
        int x, y;
        bool hit;
        const char* url;
    };
    // Caption: heading gap 4, then "cap" centred in 65: (65 − 24) div 2 = 20. Body under 24.
    const Case cases[] = {
        {30, 24 + 9 + 10, true, "x.htm"},  // on "link"
        {10, 24 + 9 + 10, false, ""},      // on "aa"
        {60, 24 + 9 + 10, false, ""},      // right of "link"
        {25, 10, true, "cap.htm"},         // on the caption text
        {5, 10, false, ""},                // left of the caption text
        {30, 24 + 40, false, ""},          // below the row, inside the table's spacing
        {30, 200, false, ""},              // below the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        std::string url;
        EXPECT_EQ(t->UrlAt(p.d.canvas, c.x, c.y, url), c.hit);
        if (c.hit) {
            EXPECT_EQ(url, c.url);
        }
    }
}

TEST(TableUrlAt, ReachesACellSpanningRowsBelowItsFirstRow) {
    // Rows of 27 under the caption (4): row 1 starts at 31. The spanning cell covers both
    // rows; its link text is vertically centred: Ht 54, Extra 54 − 20 − 7 = 27, YIndent 13.
    Page p("<table><tr><td rowspan=2><a href=\"s.htm\">span</a><td>a<tr><td>b</table>");
    ThtmlTable* t = p.Table();
    p.LayOut(600);
    std::string url;
    EXPECT_TRUE(t->UrlAt(p.d.canvas, 8, 4 + 5 + 13 + 5, url));
    EXPECT_EQ(url, "s.htm");
    // In row 1, left column: the point lies in the spanning cell's box but below its text.
    url.clear();
    EXPECT_FALSE(t->UrlAt(p.d.canvas, 8, 4 + 27 + 20, url));
}

// ---------------------------------------------------------------------------------------------
// Copies and fonts

TEST(TableCopy, CopiesStructureFieldsAndContent) {
    Page p(
        "<table border cellpadding=4 width=80% align=center><caption align=bottom>cap</caption>"
        "<tr><td colspan=2>a<td rowspan=2>b<tr><td>c<td width=30%>d</table>");
    ThtmlTable* t = p.Table();
    p.LayOut(500);
    const auto copy = p.d.list.CreateCopy();
    ThtmlTable* c = nullptr;
    for (const auto& block : copy->Items)
        if ((c = dynamic_cast<ThtmlTable*>(block.get()))) break;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Shape(*c), Shape(*t));
    EXPECT_TRUE(c->Initialized);
    EXPECT_EQ(c->Border, t->Border);
    EXPECT_EQ(c->CaptionOnTop, false);
    EXPECT_EQ(c->CellPadding, 5);
    EXPECT_EQ(c->WidthPercent, 80);
    EXPECT_EQ(c->Justify, jCenter);
    EXPECT_EQ(c->NumCols, t->NumCols);
    EXPECT_EQ(c->ColWidths, t->ColWidths);
    EXPECT_EQ(c->ColPercent, t->ColPercent);
    EXPECT_EQ(c->TableWidth, t->TableWidth);
    EXPECT_EQ(c->SectionHeight, t->SectionHeight);
    EXPECT_EQ(CellText(*(*c->Rows[1])[1]), "d");
    EXPECT_EQ((*c->Rows[1])[1]->WidthPercent, 30);
    EXPECT_EQ((*c->Rows[1])[1]->Cell->MasterList, copy.get());
    EXPECT_EQ(CellText(*c->Caption), "cap");
    // The copy lays out to the same geometry.
    int maxWidth = 0;
    copy->DoLayOut(p.d.canvas, 0, 500, maxWidth);
    EXPECT_EQ(c->SectionHeight, t->SectionHeight);
    EXPECT_EQ(c->Indent, t->Indent);
    EXPECT_EQ(c->BodyX, t->BodyX);
}

// What a printed copy needs to look the same: widths in pixels, NOWRAP and every background.
TEST(TableCopy, CopiesWidthsInPixelsNoWrapAndBackgrounds) {
    Page p(
        "<table width=300 bgcolor=#0000FF><tr bgcolor=#00FF00><td width=100 nowrap>a a<td bgcolor=#FF0000>b</table>");
    ThtmlTable* t = p.Table();
    p.LayOut(500);
    const auto copy = p.d.list.CreateCopy();
    ThtmlTable* c = nullptr;
    for (const auto& block : copy->Items)
        if ((c = dynamic_cast<ThtmlTable*>(block.get()))) break;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->WidthPx, 300);
    EXPECT_EQ(c->BgColor, platform::clBlue);
    EXPECT_EQ(c->Rows[0]->BgColor, platform::clLime);
    const TCellObj& first = *(*c->Rows[0])[0];
    EXPECT_EQ(first.WidthPx, 100);
    EXPECT_TRUE(first.NoWrap);
    EXPECT_EQ((*c->Rows[0])[1]->BgColor, platform::clRed);
    int maxWidth = 0;
    copy->DoLayOut(p.d.canvas, 0, 500, maxWidth);
    EXPECT_EQ(c->ColWidths, t->ColWidths);
    EXPECT_EQ(c->TotalWidth, 300);
}

TEST(TableFonts, ANewBaseSizeIsPickedUpByTheNextLayout) {
    // At 12 points "aaaa" is 32 + 7 = 39; at 24 points (pixel size 32, advance 16) 64 + 7 = 71.
    Page p("<table><tr><td>aaaa</table>");
    ThtmlTable* t = p.Table();
    p.LayOut(600);
    ASSERT_EQ(t->ColWidths, (std::vector<int>{39}));
    p.d.list.SetFonts("Times New Roman", 24, platform::clBlack, platform::clBlue, platform::clBtnFace);
    p.LayOut(600);
    EXPECT_EQ(t->ColWidths, (std::vector<int>{71}));
}

TEST(TableFonts, NestedTablesFollowEveryChangeOfTheDocumentFonts) {
    // The innermost "aaaa" is 32 + 7 = 39 at 12 points and 64 + 7 = 71 at 24; the outer column
    // adds the inner table's spacing and padding (5) and its own 7: 51 and 83. A change back to
    // an earlier setting and a change of colour alone must reach the inner cell as well.
    Page p("<table><tr><td><table><tr><td>aaaa</table></table>");
    ThtmlTable* outer = p.Table();
    struct Step {
        int size;
        platform::TColor color;
        int innerWidth;
        int outerWidth;
    };
    const Step steps[] = {{12, platform::clBlack, 39, 51},
                          {24, platform::clNavy, 71, 83},
                          {12, platform::clMaroon, 39, 51},
                          {12, platform::clGreen, 39, 51}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.size);
        p.d.list.SetFonts("Times New Roman", step.size, step.color, platform::clBlue, platform::clBtnFace);
        p.LayOut(600);
        auto* inner =
            dynamic_cast<ThtmlTable*>((*(*outer->Rows[0])[0]->Cell)[(*(*outer->Rows[0])[0]->Cell).Count() - 1]);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(outer->ColWidths, (std::vector<int>{step.outerWidth}));
        EXPECT_EQ(inner->ColWidths, (std::vector<int>{step.innerWidth}));
        const TSection* text = FirstSection(*(*inner->Rows[0])[0]->Cell);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Fonts->Items[0]->TheFont.color, step.color);
    }
}

// A BODY tag read inside a table, in a cell that is still empty, gives the page its colours:
// the cells read before it take them too, as the rest of the page does.
TEST(TableFonts, BodyColoursReadInsideATableReachItsEarlierCells) {
    Page p("<table><tr><td>one<td><body text=\"#800000\">two</table>");
    const platform::TColor before = platform::clBtnText;
    ASSERT_NE(p.d.list.FontColor, before);
    const ThtmlTable* t = p.Table();
    ASSERT_NE(t, nullptr);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const TSection* text = FirstSection(*(*t->Rows[0])[c]->Cell);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Fonts->Items[0]->TheFont.color, p.d.list.FontColor);
    }
}

// ---------------------------------------------------------------------------------------------
// Nesting

TEST(TableNesting, ThirtyNestedTablesLayOutQuickly) {
    const int depth = 30;
    const std::string html = Repeat("<table><tr><td>", depth) + "inner" + Repeat("</td></tr></table>", depth);
    Page p(html);
    const auto start = std::chrono::steady_clock::now();
    const int height = p.LayOut(600);
    p.LayOut(400);  // and again at another width
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(ms.count(), 100);
    // Each level adds a caption gap of 4, spacing 3 above and below the row and 7 in the row:
    // 20 + 30 × 17 = 530. Widths: the innermost body is 3 + 40 + 7 = 50; each level around it
    // measures the table inside as its maximum + spacing + padding (5) and adds 7 for its cell:
    // 50 + 29 × 12 = 398.
    EXPECT_EQ(height, 20 + depth * 17);
    EXPECT_EQ(p.Table()->TableWidth, 50 + (depth - 1) * 12);
    // The innermost text sits 30 × (4 + 5) below the top.
    ThtmlTable* t = p.Table();
    for (int level = 1; level < depth; ++level) {
        t = dynamic_cast<ThtmlTable*>((*(*t->Rows[0])[0]->Cell)[(*(*t->Rows[0])[0]->Cell).Count() - 1]);
        ASSERT_NE(t, nullptr);
    }
    EXPECT_EQ(FirstSection(*(*t->Rows[0])[0]->Cell)->DrawY, depth * 9);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Random tables: spans, percentages, captions and nesting mixed at random must keep the
// geometry consistent — every real cell's box is the sum of its columns and rows, placeholders
// stay empty, the body height is the rows plus spacing — and painting and hit testing stay
// inside the table.

std::string RandomTable(std::mt19937& rng, int depth) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string html = "<table";
    if (pick(2)) html += " border";
    if (pick(3) == 0) html += " width=" + std::to_string(1 + pick(100)) + "%";
    if (pick(3) == 0) html += " cellpadding=" + std::to_string(pick(8));
    if (pick(3) == 0) html += " cellspacing=" + std::to_string(pick(8));
    html += std::array<const char*, 3>{"", " align=center", " align=right"}[static_cast<std::size_t>(pick(3))];
    html += ">";
    if (pick(3) == 0)
        html +=
            std::string("<caption") + (pick(2) ? " align=bottom" : "") + ">" + Repeat("c", 1 + pick(30)) + "</caption>";
    const int rows = 1 + pick(6);
    for (int r = 0; r < rows; ++r) {
        html += "<tr>";
        const int cells = pick(5);
        for (int c = 0; c < cells; ++c) {
            html += "<td";
            if (pick(3) == 0) html += " colspan=" + std::to_string(pick(5));
            if (pick(3) == 0) html += " rowspan=" + std::to_string(pick(6));
            if (pick(3) == 0) html += " width=" + std::to_string(pick(120)) + "%";
            html += std::array<const char*, 4>{"", " valign=top", " valign=middle",
                                               " valign=bottom"}[static_cast<std::size_t>(pick(4))];
            html += ">";
            if (depth > 0 && pick(5) == 0) {
                html += RandomTable(rng, depth - 1);
            } else {
                const int words = pick(4);
                for (int w = 0; w < words; ++w) html += (w ? " " : "") + Repeat("w", 1 + pick(12));
                if (pick(4) == 0) html += "<br><a href=\"u.htm\">link</a>";
            }
        }
    }
    return html + "</table>";
}

void CheckGeometry(const ThtmlTable& t) {
    ASSERT_EQ(static_cast<int>(t.ColWidths.size()), t.NumCols);
    int sumRows = 0;
    std::vector<int> rowTops;
    for (const auto& row : t.Rows) {
        rowTops.push_back(sumRows);
        sumRows += row->RowHeight;
    }
    EXPECT_EQ(t.TableHeight, sumRows + 2 * t.CellSpacing);
    EXPECT_EQ(t.SectionHeight, t.TableHeight + t.CaptionHeight);
    for (std::size_t r = 0; r < t.Rows.size(); ++r) {
        const TCellList& row = *t.Rows[r];
        ASSERT_LE(row.Count(), t.NumCols);
        for (int j = 0; j < row.Count(); ++j) {
            const TCellObj& cell = *row[j];
            if (cell.IsPlaceholder()) {
                EXPECT_EQ(cell.Cell->Count(), 0);
                EXPECT_EQ(cell.Ht, 0);
                continue;
            }
            ASSERT_LE(j + cell.ColSpan, t.NumCols);
            ASSERT_LE(r + static_cast<std::size_t>(cell.RowSpan), t.Rows.size());
            int wd = 0;
            for (int c = j; c < j + cell.ColSpan; ++c) wd += t.ColWidths[static_cast<std::size_t>(c)];
            EXPECT_EQ(cell.Wd, wd);
            int ht = 0;
            for (std::size_t k = r; k < r + static_cast<std::size_t>(cell.RowSpan); ++k) ht += t.Rows[k]->RowHeight;
            EXPECT_EQ(cell.Ht, ht);
            // The box holds the content.
            EXPECT_GE(cell.Ht, cell.VSize + 2 * t.CellPadding + t.CellSpacing);
            EXPECT_GE(cell.YIndent, 0);
            for (const auto& block : cell.Cell->Items)
                if (const auto* inner = dynamic_cast<const ThtmlTable*>(block.get())) CheckGeometry(*inner);
        }
    }
}

TEST(TableRandom, GeometryStaysConsistent) {
    std::mt19937 rng(20261222);
    for (int n = 0; n < 150; ++n) {
        const std::string html = RandomTable(rng, 2);
        SCOPED_TRACE(html);
        Page p(html);
        const int width = 100 + static_cast<int>(rng() % 700);
        const int height = p.LayOut(width);
        ThtmlTable* t = p.Table();
        ASSERT_NE(t, nullptr);
        CheckGeometry(*t);
        EXPECT_EQ(height, t->SectionHeight);
        EXPECT_EQ(p.d.maxWidth, t->TableWidth);
        EXPECT_GE(t->Indent, 0);
        p.d.PaintAll();
        for (const auto& rec : p.d.canvas.RecordsOf(DrawRecord::Kind::LineTo)) {
            EXPECT_GE(rec.y, 0);
            EXPECT_LE(rec.y, height);
        }
        std::string url;
        for (int y = -1; y <= height + 1; y += 7)
            for (int x = -1; x <= t->Indent + t->TableWidth + 1; x += 13)
                if (t->UrlAt(p.d.canvas, x, y, url)) {
                    EXPECT_EQ(url, "u.htm");
                }
    }
}

}  // namespace
