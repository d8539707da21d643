// Picture sizes and floating pictures: IMG WIDTH, HEIGHT, HSPACE, VSPACE and ALIGN=LEFT|RIGHT,
// BR CLEAR, laid out, painted and hit-tested on the fixed-metrics canvas.
//
// Fixed metrics at 12 points: advance 8, line height 20, descent 4, so a full line of width 400
// holds 50 characters. A picture named "pWxH.bmp" is a W × H bitmap; its room is W + 2 × HSPACE
// wide and H + 2 + 2 × VSPACE high. "abcdefg " is 8 characters, 64 pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document_helpers.h"
#include "htmlengine/floats.h"
#include "htmlengine/htmlparser.h"
#include "htmlengine/selection.h"
#include "htmlengine/tables.h"
#include "platform/qt/qt_platform.h"
#include "support/text16.h"

using namespace doctest_helpers;
using platform::DrawRecord;

namespace {

// n words "abcdefg" with a space between them.
std::string Words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i == 0 ? "abcdefg" : " abcdefg";
    return s;
}

struct Page {
    TSectionList doc{nullptr};
    TNameList names;
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    int height = 0;

    explicit Page(const std::string& html, int width = 400, bool images = true) {
        platform::qt::InstallImageDecoder();
        doc.SetFonts("Times New Roman", 12, platform::clBlack, platform::clBlue, platform::clBtnFace);
        doc.ShowImages = images;
        doc.OnBitmapRequest = [](TDocumentOwner*, const std::string& name, std::optional<platform::Bitmap>& b) {
            int w = 0;
            int h = 0;
            if (std::sscanf(name.c_str(), "p%dx%d", &w, &h) == 2) b = SolidBitmap(w, h);
        };
        std::string title, base;
        ParseBuffer(doc, names, html.data(), html.size(), title, base);
        height = doc.DoLayOut(canvas, 0, width, maxWidth);
    }
    std::vector<TSection*> Sections() const {
        std::vector<TSection*> out;
        for (int i = 0; i < doc.Count(); ++i)
            if (auto* s = dynamic_cast<TSection*>(doc[i])) out.push_back(s);
        return out;
    }
    std::vector<TImageObj*> Images() const {
        std::vector<TImageObj*> out;
        for (TSection* s : Sections())
            for (auto& image : s->Images->Items) out.push_back(image.get());
        return out;
    }
    ThtmlTable* FirstTable() const {
        for (int i = 0; i < doc.Count(); ++i)
            if (auto* t = dynamic_cast<ThtmlTable*>(doc[i])) return t;
        return nullptr;
    }
    void Paint(int top = 0, int bottom = 100000) {
        canvas.Clear();
        doc.Paint(canvas, platform::Rect{10, top, 10000, bottom}, 1000, 10, 0);
    }
};

struct Line {
    int top;          // document y of the line's top
    int spaceBefore;  // room above its text (floats cleared, pictures)
    int indent;
    int len;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Line& l) {
    return o << "{" << l.top << ", " << l.spaceBefore << ", " << l.indent << ", " << l.len << "}";
}

std::vector<Line> LinesOf(const Page& p) {
    std::vector<Line> out;
    // Lines that hold only floats take no height and are left out.
    for (TSection* s : p.Sections())
        for (const LineRec& l : s->Lines)
            if (l.LineHt > 0) out.push_back({s->DrawY + l.Top, l.SpaceBefore, l.LineIndent, l.Ln});
    return out;
}

struct Place {
    int x;
    int y;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Place& p) { return o << "(" << p.x << ", " << p.y << ")"; }

std::vector<Place> FloatsOf(const Page& p) {
    std::vector<Place> out;
    for (TImageObj* image : p.Images())
        if (image->Floats()) out.push_back({image->FloatX, image->FloatY});
    return out;
}

TEST(PictureSize, WidthHeightAndSpaces) {
    struct Row {
        const char* img;  // the IMG tag's attributes
        bool images;
        int drawWidth, drawHeight;  // the size drawn
        int width, height;          // the room taken
    };
    const Row rows[] = {
        {"SRC=p40x20.bmp", true, 40, 20, 40, 22},
        {"SRC=p40x20.bmp WIDTH=80", true, 80, 40, 80, 42},             // 20 × 80 / 40
        {"SRC=p40x20.bmp WIDTH=25", true, 25, 13, 25, 15},             // 20 × 25 / 40 = 12.5, rounded up
        {"SRC=p40x20.bmp HEIGHT=10", true, 20, 10, 20, 12},            // 40 × 10 / 20
        {"SRC=p40x20.bmp WIDTH=30 HEIGHT=7", true, 30, 7, 30, 9},      // both given: no proportions kept
        {"SRC=p40x20.bmp HSPACE=3 VSPACE=4", true, 40, 20, 46, 30},    // 40 + 6, 20 + 2 + 8
        {"SRC=p40x20.bmp WIDTH=\"50%\"", true, 40, 20, 40, 22},        // a percentage is no size
        {"SRC=p40x20.bmp WIDTH=50% HEIGHT=10", true, 20, 10, 20, 12},  // written without quotes too
        {"SRC=p40x20.bmp WIDTH=0 HEIGHT=-5 HSPACE=-2", true, 40, 20, 40, 22},
        // Sizes beyond 16384 pixels are cut there: 20 × 16384 / 40.
        {"SRC=p40x20.bmp WIDTH=99999", true, 16384, 8192, 16384, 8194},
        // Images off, the 32 × 32 placeholder: the given side, its own size for the other.
        {"SRC=p40x20.bmp WIDTH=50", false, 50, 32, 50, 34},
        // A given size holds the ALT text; a side not given grows for it (32 + 3 × 8 + 4).
        {"SRC=p40x20.bmp WIDTH=50 HEIGHT=10 ALT=pic", false, 50, 10, 50, 12},
        {"SRC=p40x20.bmp HEIGHT=10 ALT=pic", false, 32, 10, 60, 12},
        // A picture that fails (the 27 × 30 crossed-out bulb) takes the given size too.
        {"SRC=gone.bmp WIDTH=60 HEIGHT=20 ALT=gone", true, 60, 20, 60, 22},
        {"SRC=gone.bmp HSPACE=1", true, 27, 30, 29, 32},
    };
    for (const Row& r : rows) {
        Page p(std::string("<IMG ") + r.img + ">", 400, r.images);
        ASSERT_EQ(p.Images().size(), 1u) << r.img;
        const TImageObj& image = *p.Images()[0];
        EXPECT_EQ(image.DrawWidth, r.drawWidth) << r.img;
        EXPECT_EQ(image.DrawHeight, r.drawHeight) << r.img;
        EXPECT_EQ(image.ImageWidth, r.width) << r.img;
        EXPECT_EQ(image.ImageHeight, r.height) << r.img;
    }
}

TEST(PictureSize, ScaledPicturesAreStretchedIntoTheirBox) {
    struct Row {
        const char* html;
        bool images;
        DrawRecord::Kind kind;
        platform::Rect drawn;    // Draw: left, top and the bitmap's own size
        platform::Rect outline;  // none when right is 0
    };
    const Row rows[] = {
        // Room 80 × 42 on the baseline: 26 above the text, baseline 26 + 16 = 42,
        // top 42 − 42 + 1 = 1, the picture a pixel lower, beside the 10-pixel margin.
        {"<IMG SRC=p40x20.bmp WIDTH=80>", true, DrawRecord::Kind::StretchDraw, {10, 2, 90, 42}, {}},
        // Room 46 × 30: top 1; the picture 3 in and 4 + 1 down, at its own size.
        {"<IMG SRC=p40x20.bmp HSPACE=3 VSPACE=4>", true, DrawRecord::Kind::Draw, {13, 6, 53, 26}, {}},
        // A linked picture's border goes round the picture, not its spaces.
        {"<A HREF=a.htm><IMG SRC=p40x20.bmp HSPACE=3 VSPACE=4></A>",
         true,
         DrawRecord::Kind::Draw,
         {13, 6, 53, 26},
         {13, 5, 53, 27}},
        // Images off, 40 × 20 given: the bulb made 20 × 20 to fit (32 × 20 / 32), the box drawn;
        // room 40 × 22, top 1.
        {"<IMG SRC=p40x20.bmp WIDTH=40 HEIGHT=20>",
         false,
         DrawRecord::Kind::StretchDraw,
         {10, 2, 30, 22},
         {10, 1, 50, 23}},
        // A float: drawn by its cell at its place, 2 in and 3 + 1 down.
        {"<IMG SRC=p40x20.bmp ALIGN=LEFT HSPACE=2 VSPACE=3>text", true, DrawRecord::Kind::Draw, {12, 4, 52, 24}, {}},
        // A linked float at the right: x 400 − 40, border around it.
        {"<A HREF=a.htm><IMG SRC=p40x20.bmp ALIGN=RIGHT></A>x",
         true,
         DrawRecord::Kind::Draw,
         {370, 1, 410, 21},
         {370, 0, 410, 22}},
    };
    for (const Row& r : rows) {
        Page p(r.html, 400, r.images);
        p.Paint();
        const auto draws = p.canvas.RecordsOf(r.kind);
        ASSERT_EQ(draws.size(), 1u) << r.html;
        const platform::Rect got = r.kind == DrawRecord::Kind::Draw
                                       ? platform::Rect{draws[0].x, draws[0].y, draws[0].x + draws[0].bitmapWidth,
                                                        draws[0].y + draws[0].bitmapHeight}
                                       : draws[0].rect;
        EXPECT_EQ(got, r.drawn) << r.html;
        const auto rects = p.canvas.RecordsOf(DrawRecord::Kind::Rectangle);
        if (r.outline.right == 0) {
            EXPECT_TRUE(rects.empty()) << r.html;
        } else {
            ASSERT_EQ(rects.size(), 1u) << r.html;
            EXPECT_EQ(rects[0].rect, r.outline) << r.html;
        }
    }
}

TEST(PictureSize, AltTextStaysInsideAGivenSize) {
    // Images off: room 40 × 22 (top 1), the bulb 20 × 20, the ALT text after it clipped to the box.
    Page p("<IMG SRC=x.bmp ALT=\"a long text\" WIDTH=40 HEIGHT=20>", 400, false);
    p.Paint();
    const auto texts = p.canvas.RecordsOf(DrawRecord::Kind::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].x, 10 + 20 + 2);
    ASSERT_TRUE(texts[0].clip.has_value());
    EXPECT_EQ(*texts[0].clip, (platform::Rect{10, 1, 50, 23}));
}

TEST(Floats, LinesFlowBesideThemUntilPassedOrCleared) {
    struct Row {
        const char* name;
        std::string html;
        std::vector<Line> lines;
        std::vector<Place> floats;
        int height;
    };
    const Row rows[] = {
        // Room 100 × 52 at the left: 300 pixels hold 37 characters, so 4 words (the float's
        // character takes none) while lines start above 52; the line at 60 has the whole width.
        {"left",
         "<IMG SRC=p100x50.bmp ALIGN=LEFT>" + Words(14),
         {{0, 0, 100, 33}, {20, 0, 100, 32}, {40, 0, 100, 32}, {60, 0, 0, 15}},
         {{0, 0}},
         80},
        // Right-aligned text ends at the float's left edge: 400 − 100 − 3 × 8.
        {"right", "<DIV ALIGN=RIGHT><IMG SRC=p100x50.bmp ALIGN=RIGHT>abc</DIV>", {{0, 0, 276, 4}}, {{300, 0}}, 52},
        // Centred between the float and the right edge: 100 + (300 − 24) / 2.
        {"centred", "<CENTER><IMG SRC=p100x30.bmp ALIGN=LEFT>abc</CENTER>", {{0, 0, 238, 4}}, {{0, 0}}, 32},
        // Met inside a line, the float goes below it: the first line holds "abcdefg ", the
        // float's character and 5 words; the float starts at 20 and the lines there narrow.
        // The float reaches 20 + 52 = 72, below the text's 60.
        {"inside a line",
         "abcdefg <IMG SRC=p100x50.bmp ALIGN=LEFT>" + Words(12),
         {{0, 0, 0, 49}, {20, 0, 100, 32}, {40, 0, 100, 23}},
         {{0, 20}},
         72},
        // Floats on one side stand side by side while there is room (150 + 150 ≤ 400); the
        // third goes below the first to end (y 32) at the margin.
        {"side by side",
         "<IMG SRC=p150x30.bmp ALIGN=LEFT><IMG SRC=p150x30.bmp ALIGN=LEFT><IMG SRC=p150x30.bmp ALIGN=LEFT>x",
         {{0, 0, 300, 4}},
         {{0, 0}, {150, 0}, {0, 32}},
         64},
        // Both sides: 250 pixels between them hold 31 characters, so 3 words.
        {"both sides",
         "<IMG SRC=p100x30.bmp ALIGN=LEFT><IMG SRC=p50x30.bmp ALIGN=RIGHT>" + Words(8),
         {{0, 0, 100, 26}, {20, 0, 100, 24}, {40, 0, 0, 15}},
         {{0, 0}, {350, 0}},
         60},
        // No room beside the float for the first word (10 < 56): the line goes below it.
        {"no room", "<IMG SRC=p390x30.bmp ALIGN=LEFT>abcdefg", {{0, 32, 0, 8}}, {{0, 0}}, 52},
        // A float wider than the page stands at its left edge, also on the right.
        {"too wide", "<IMG SRC=p500x10.bmp ALIGN=RIGHT>ab", {{0, 12, 0, 3}}, {{0, 0}}, 32},
        // BR CLEAR: left float 50 × 42 and right float 50 × 102. LEFT: "b" (at 20) starts at 42;
        // RIGHT: "c" (at 62) starts at 102; after a new left float at 122, ALL: "e" (at 142)
        // starts at 164.
        {"clear",
         "<IMG SRC=p50x40.bmp ALIGN=LEFT><IMG SRC=p50x100.bmp ALIGN=RIGHT>a<BR CLEAR=LEFT>b<BR CLEAR=RIGHT>c"
         "<BR><IMG SRC=p50x40.bmp ALIGN=LEFT>d<BR CLEAR=ALL>e",
         {{0, 0, 50, 3}, {20, 22, 0, 1}, {62, 40, 0, 1}, {122, 0, 50, 2}, {142, 22, 0, 1}},
         {{0, 0}, {350, 0}, {0, 122}},
         184},
        // BR CLEAR with nothing after it still moves what follows below the float.
        {"clear then paragraph",
         "<IMG SRC=p50x40.bmp ALIGN=LEFT>a<BR CLEAR=ALL><P>b",
         {{0, 0, 50, 2}, {56, 0, 0, 1}},  // 42 + the 14 of the paragraph
         {{0, 0}},
         76},
        // A CLEAR value that names no side clears nothing.
        {"clear none",
         "<IMG SRC=p50x40.bmp ALIGN=LEFT>a<BR CLEAR=NONE>b",
         {{0, 0, 50, 2}, {20, 0, 50, 1}},
         {{0, 0}},
         42},
        // A list item beside a float keeps its indent from the float's edge: 50 + 35.
        {"list item", "<IMG SRC=p50x40.bmp ALIGN=LEFT><UL><LI>item</UL>", {{0, 0, 85, 4}}, {{0, 0}}, 42},
        // An item that holds only an anchor keeps its marker's line beside the float too.
        {"empty list item",
         "<IMG SRC=p50x40.bmp ALIGN=LEFT><OL><LI><A NAME=x></A><LI>b</OL>",
         {{0, 0, 85, 0}, {20, 0, 85, 1}},
         {{0, 0}},
         42},
        // Preformatted lines move over too.
        {"pre", "<IMG SRC=p50x40.bmp ALIGN=LEFT><PRE>a\nb</PRE>", {{0, 0, 50, 1}, {16, 0, 50, 1}}, {{0, 0}}, 42},
    };
    for (const Row& r : rows) {
        Page p(r.html);
        EXPECT_EQ(LinesOf(p), r.lines) << r.name;
        EXPECT_EQ(FloatsOf(p), r.floats) << r.name;
        EXPECT_EQ(p.height, r.height) << r.name;
    }
}

TEST(Floats, ASpaceAfterAFloatThatStartsTextIsDropped) {
    struct Row {
        const char* html;
        const char* text;
    };
    const Row rows[] = {
        {"<IMG SRC=a ALIGN=LEFT> abc",
         "\xFF"
         "abc"},
        {"ab <IMG SRC=a ALIGN=RIGHT> cd",
         "ab \xFF"
         "cd"},
        {"ab<IMG SRC=a ALIGN=LEFT> cd", "ab\xFF cd"},  // the space is the only one between the words
        {"<IMG SRC=a> abc", "\xFF abc"},               // an inline picture keeps it
    };
    for (const Row& r : rows) {
        Page p(r.html);
        ASSERT_FALSE(p.Sections().empty()) << r.html;
        EXPECT_EQ(testsupport::A(p.Sections()[0]->Buff), r.text) << r.html;
    }
}

TEST(Floats, StayInTheirTableCell) {
    // The float belongs to the cell: its x counts from the cell's edge, the cell grows to hold
    // it (42 > 20), and the text after the table has the whole width again.
    Page p("<TABLE><TR><TD><IMG SRC=p20x40.bmp ALIGN=LEFT>in</TD></TR></TABLE>after");
    EXPECT_TRUE(p.doc.PlacedFloats().empty());
    ThtmlTable* table = p.FirstTable();
    ASSERT_NE(table, nullptr);
    const TCellObj& cell = *table->Rows[0]->Items[0];
    ASSERT_EQ(cell.Cell->PlacedFloats().size(), 1u);
    EXPECT_EQ(cell.Cell->PlacedFloats()[0].Left, 0);
    EXPECT_EQ(cell.VSize, 42);
    auto* inCell = dynamic_cast<TSection*>((*cell.Cell)[0]);
    ASSERT_NE(inCell, nullptr);
    EXPECT_EQ(inCell->Lines[0].LineIndent, 20);
    const TSection* after = p.Sections().back();
    EXPECT_EQ(testsupport::A(after->Buff), "after");
    EXPECT_EQ(after->Lines[0].LineIndent, 0);
    EXPECT_GE(after->DrawY, 42);
    // A cell is measured with its floats: the float's 20 pixels and the word beside it.
    int mn = 0;
    int mx = 0;
    table->MinMaxWidth(p.canvas, mn, mx);
    EXPECT_GE(mx, 20 + 24);
}

TEST(Floats, RulesAndTablesTakeTheRoomBesideThem) {
    // A rule beside a 100-pixel float: 400 − 100 − 2 × 10 = 280 long, from 100 + 10.
    Page rule("<IMG SRC=p100x50.bmp ALIGN=LEFT><HR><HR SIZE=4 WIDTH=\"50%\" ALIGN=RIGHT><HR><HR>");
    std::vector<THorzLine*> rules;
    for (int i = 0; i < rule.doc.Count(); ++i)
        if (auto* r = dynamic_cast<THorzLine*>(rule.doc[i])) rules.push_back(r);
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0]->RuleLeft, 110);
    EXPECT_EQ(rules[0]->RuleLength, 280);
    // 50 % of 280, at the right: 110 + 280 − 140.
    EXPECT_EQ(rules[1]->RuleLength, 140);
    EXPECT_EQ(rules[1]->RuleLeft, 250);
    // The rules are 20, 22 and 20 high: the third (42 … 62) still meets the float (… 52); the
    // fourth, at 62, has the whole width again.
    EXPECT_EQ(rules[2]->RuleLeft, 110);
    EXPECT_EQ(rules[3]->RuleLeft, 10);
    EXPECT_EQ(rules[3]->RuleLength, 380);
    EXPECT_FALSE(rules[3]->BesideFloats);

    // A table starts at the float's edge and is laid out in the room left (300).
    Page table("<IMG SRC=p100x50.bmp ALIGN=LEFT><TABLE WIDTH=\"100%\"><TR><TD>x</TABLE>");
    ThtmlTable* t = table.FirstTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Indent, 100);
    EXPECT_GE(t->BodyX, 100);
    EXPECT_LE(t->TableWidth, 300);
}

TEST(Floats, CountInTheWidthsOfTheirSection) {
    // The widest word or float, and the text with every float beside it.
    Page p("<IMG SRC=p100x30.bmp ALIGN=LEFT>abc def");
    int mn = 0;
    int mx = 0;
    p.doc.MinMaxWidth(p.canvas, mn, mx);
    EXPECT_EQ(mn, 100);
    EXPECT_EQ(mx, 7 * 8 + 100);  // the float's character takes no width in the text
}

TEST(Floats, ALinkedFloatIsAHotSpotWithoutItsSpaces) {
    // Room 50 × 22 at (0, 0), the picture from x 5 to 45; "text" beside it from x 50.
    Page p("<A HREF=go.htm><IMG SRC=p40x20.bmp ALIGN=LEFT HSPACE=5></A>text <A HREF=t.htm>link</A>");
    struct Row {
        int x, y;
        const char* url;  // nullptr: no link there
    };
    const Row rows[] = {
        {4, 10, nullptr},  {5, 10, "go.htm"}, {44, 0, "go.htm"}, {44, 21, "go.htm"},
        {45, 10, nullptr}, {30, 22, nullptr}, {60, 10, nullptr}, {50 + 5 * 8 + 4, 10, "t.htm"},
    };
    for (const Row& r : rows) {
        std::string url;
        const bool hit = p.doc.UrlAt(p.canvas, r.x, r.y, url);
        EXPECT_EQ(hit, r.url != nullptr) << r.x << ", " << r.y;
        if (hit && r.url) EXPECT_EQ(url, r.url) << r.x << ", " << r.y;
    }
    // Inside a table cell as well: 10 pixels into the cell's float.
    Page t("<TABLE><TR><TD><A HREF=in.htm><IMG SRC=p40x20.bmp ALIGN=LEFT></A>x</TD></TR></TABLE>");
    std::string url;
    ThtmlTable* table = t.FirstTable();
    ASSERT_NE(table, nullptr);
    const int inset = table->CellSpacing + table->CellPadding;
    EXPECT_TRUE(t.doc.UrlAt(t.canvas, table->BodyX + inset + 10, inset + 10, url));
    EXPECT_EQ(url, "in.htm");
}

TEST(Floats, SelectionWorksOnTheTextBesideThem) {
    Page p("<IMG SRC=p100x30.bmp ALIGN=LEFT>abc");
    const std::vector<TTextBox> boxes = TextBoxes(p.doc);
    ASSERT_EQ(boxes.size(), 1u);
    // x 113 is 13 into the line: past the middle of "b" (8 … 16), so after it.
    const TTextPos pos = TextPosAt(p.canvas, boxes, 113, 5);
    EXPECT_EQ(pos.Offset, 3);
    // "ab" selected: from the line's indent, 2 × 8 wide.
    const auto rects = SelectionRects(p.canvas, boxes, {0, 1}, {0, 3});
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (platform::Rect{100, 0, 116, 20}));
}

TEST(Floats, PageBreaksDoNotCutThem) {
    // "a" at 0 … 20, then a float 40 × 102 from 20 to 122 with lines beside it; "z" below.
    Page p("a<BR><IMG SRC=p40x100.bmp ALIGN=LEFT>" + Words(3) + "<BR>b<BR>c<BR>d<BR>e<BR>f<BR>g<BR>h");
    struct Row {
        int y;
        bool found;
        int top;
    };
    const Row rows[] = {
        {10, true, 0},     // above the float: the line's top
        {70, true, 20},    // the line at 60 lies beside the float: up to its top
        {121, true, 20},   // the line at 120 still does
        {130, true, 20},   // the line at 120 … 140 starts before the float ends at 122
        {150, true, 140},  // below the float
    };
    for (const Row& r : rows) {
        int top = 0;
        int index = 0;
        const bool found = p.doc.FindLineTop(r.y, top, index) != nullptr;
        EXPECT_EQ(found, r.found) << r.y;
        if (found) EXPECT_EQ(top, r.top) << r.y;
    }
}

TEST(Floats, AFloatBelowTheTextStillPrintsWhole) {
    // The float reaches 20 + 102 = 122, below the last line (0 … 20 and the float-only line).
    Page p("a<BR><IMG SRC=p40x100.bmp ALIGN=LEFT>");
    EXPECT_EQ(p.height, 122);
    int top = 0;
    int index = 0;
    EXPECT_NE(p.doc.FindLineTop(100, top, index), nullptr);  // beside the float, below the text
    EXPECT_EQ(top, 20);                                      // up to the float's top
    EXPECT_EQ(p.doc.FindLineTop(122, top, index), nullptr);  // the end

    // Printed with the page ending at 100: the float is left for the next page, which then
    // starts at its top and shows it whole.
    p.doc.Printing = true;
    p.doc.PrintClip = true;
    p.Paint(0, 100);
    EXPECT_TRUE(p.canvas.RecordsOf(DrawRecord::Kind::StretchDraw).empty());
    p.doc.PrintClip = false;
    p.Paint(20, 122);
    EXPECT_EQ(p.canvas.RecordsOf(DrawRecord::Kind::StretchDraw).size(), 1u);
    // A float that starts the page but is taller than it is printed cut rather than lost.
    p.doc.PrintClip = true;
    p.Paint(20, 100);
    EXPECT_EQ(p.canvas.RecordsOf(DrawRecord::Kind::StretchDraw).size(), 1u);
}

TEST(Floats, OnlyTheFloatsOfTheBandArePainted) {
    // 40 floats 10 × 18 (room 20 high), each with its own line: floats at 0, 20, 40 …; a band
    // from 400 to 440 paints the two that meet it.
    std::string html;
    for (int i = 0; i < 40; ++i) html += "<IMG SRC=p10x18.bmp ALIGN=LEFT>x<BR CLEAR=LEFT>";
    Page p(html);
    ASSERT_EQ(p.doc.PlacedFloats().size(), 40u);
    EXPECT_EQ(p.doc.PlacedFloats()[20].Top, 400);
    p.Paint(400, 440);
    const auto draws = p.canvas.RecordsOf(DrawRecord::Kind::Draw);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].y, 401);
    EXPECT_EQ(draws[1].y, 421);
}

TEST(FloatLayout, PlacesBesideOrBelowAndNeverAbove) {
    TFloatLayout f(100);
    // Left 60 wide at 0 … 30; a right 50 wide does not fit beside it (60 + 50 > 100): below, at 30.
    EXPECT_EQ(f.Place(fsLeft, 0, 60, 30, nullptr, nullptr).Left, 0);
    const TFloatBox& right = f.Place(fsRight, 0, 50, 10, nullptr, nullptr);
    EXPECT_EQ(right.Top, 30);
    EXPECT_EQ(right.Left, 50);
    // A later float asked for higher up still goes no higher than the one before it.
    EXPECT_EQ(f.Place(fsLeft, 0, 10, 10, nullptr, nullptr).Top, 30);
    int left = 0;
    int rightRoom = 0;
    f.Margins(30, 20, left, rightRoom);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(rightRoom, 50);
    EXPECT_EQ(f.ClearY(fsLeft, 0), 40);
    EXPECT_EQ(f.ClearY(fsRight, 0), 40);
    EXPECT_EQ(f.ClearY(fsBoth, 50), 50);
    EXPECT_EQ(f.Bottom(), 40);
}

}  // namespace
