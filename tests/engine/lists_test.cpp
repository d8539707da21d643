// List markers, definition items, paragraph and heading gaps and horizontal rules on the
// fixed-metrics canvas (Times New Roman 12: advance 8, height 20, descent 4).
#include <gtest/gtest.h>

#include "document_helpers.h"

using namespace doctest_helpers;
using platform::DrawRecord;

namespace {

// Checks what is painted beside and between blocks of text: list markers, the gaps around
// paragraphs and headings, and horizontal rules. Apart from the table of marker texts and the one
// of gap heights, a test builds a document, lays it out at a width, paints it and compares the
// canvas records, so the expected values are exact pixels. Backgrounds, fonts, marker styles and
// the kept marker line are set before layout, because layout and painting read them. AddItem
// passes its extra arguments to the item's constructor and hands the item to the document; the
// pointer it returns lets a test still adjust the item before layout.
template <class Item, class... Args>
TSection* AddItem(Doc& d, const std::string& text, Args... args) {
    // The extra arguments come before the font, so AddItem<TOListItem>(d, "item", 1, 5) builds
    // level 1, number 5. A constructor with another argument order cannot go through this helper.
    auto item = std::make_unique<Item>(args..., BaseFont(), "");
    item->AddText(text);
    return d.Add(std::move(item));
}

// One row of the bullet table. The colour is compared with the pen in every row, but with the
// brush only when the bullet is filled.
struct BulletCase {
    platform::TColor background;
    int level;
    platform::TColor color;  // pen and brush of a filled bullet; none: an outline
    bool filled;
};

TEST(ListMarkers, BulletColourByLevelAndBackground) {
    // On the button face and window colours the levels repeat in threes: 0 and 3 red, 1 and 4
    // navy, 2 and 5 maroon. On white the level no longer matters: levels 1 and 3 both give a black
    // outline.
    const BulletCase rows[] = {
        {platform::clBtnFace, 0, platform::clRed, true},    {platform::clBtnFace, 1, platform::clNavy, true},
        {platform::clBtnFace, 2, platform::clMaroon, true}, {platform::clBtnFace, 3, platform::clRed, true},
        {platform::clWindow, 4, platform::clNavy, true},    {platform::clWindow, 5, platform::clMaroon, true},
        {platform::clWhite, 1, platform::clBlack, false},  // outline in the text colour
        {platform::clWhite, 3, platform::clBlack, false},
    };
    for (const BulletCase& row : rows) {
        Doc d;
        d.list.Background = row.background;
        // The text colour is fixed because it is expected twice: as the pen of an outline bullet,
        // and as the pen left on the canvas after painting.
        d.list.FontColor = platform::clBlack;
        AddItem<TUListItem>(d, "item", row.level);
        d.LayOut(600);
        d.PaintAll();
        auto ellipses = d.canvas.RecordsOf(DrawRecord::Kind::Ellipse);
        // ASSERT leaves the test at once, so the index 0 below never reads an empty vector. The
        // remaining rows are then not run either.
        ASSERT_EQ(ellipses.size(), 1u);
        // XX = 10 + 35 × level; text bottom 20, LineHt div 2 = 10: (XX − 10, 8)–(XX − 5, 13).
        const int XX = 10 + 35 * row.level;
        // At level 2, XX is 10 + 70 = 80 and the box runs from 70 to 75: five pixels wide, ending
        // five pixels before the text.
        EXPECT_EQ(ellipses[0].rect, (platform::Rect{XX - 10, 8, XX - 5, 13})) << row.level;
        EXPECT_EQ(ellipses[0].penColor, row.color) << row.level;
        if (row.filled) {
            EXPECT_EQ(ellipses[0].brushColor, row.color);
            EXPECT_EQ(ellipses[0].brushStyle, platform::BrushStyle::Solid);
        } else {
            EXPECT_EQ(ellipses[0].brushStyle, platform::BrushStyle::Clear);
        }
        // Afterwards: solid brush in the background colour, pen in the text colour.
        EXPECT_EQ(d.canvas.BrushColor(), row.background);
        // An outline bullet is drawn with a hollow brush, so finding a solid one here shows that
        // the marker put the brush back for whatever is painted next.
        EXPECT_EQ(d.canvas.CurrentBrushStyle(), platform::BrushStyle::Solid);
        EXPECT_EQ(d.canvas.PenColor(), platform::clBlack);
    }
}

// Three levels in one document show that the colour is chosen anew for every item and not carried
// over from the marker before it.
TEST(ListMarkers, NestedBulletsOnButtonFace) {
    Doc d;
    AddItem<TUListItem>(d, "one", 1);
    AddItem<TUListItem>(d, "two", 2);
    AddItem<TUListItem>(d, "three", 3);
    d.LayOut(600);
    d.PaintAll();
    auto ellipses = d.canvas.RecordsOf(DrawRecord::Kind::Ellipse);
    ASSERT_EQ(ellipses.size(), 3u);
    EXPECT_EQ(ellipses[0].brushColor, platform::clNavy);
    EXPECT_EQ(ellipses[1].brushColor, platform::clMaroon);
    EXPECT_EQ(ellipses[2].brushColor, platform::clRed);
    // Each on its own line: box tops 8, 28, 48.
    EXPECT_EQ(ellipses[1].rect.top, 28);
    EXPECT_EQ(ellipses[2].rect.top, 48);
}

TEST(ListMarkers, DeepLevelKeepsTheCanvasColoursButIsFilled) {
    // Below level 5 the bullet takes whatever pen and brush colour the canvas has; on a button
    // face it is still a filled dot, also when the brush was left hollow (a picture drawn before
    // leaves it so).
    const platform::BrushStyle before[] = {platform::BrushStyle::Solid, platform::BrushStyle::Clear};
    for (platform::BrushStyle style : before) {
        Doc d;
        // At level 6 the canvas is the only source of the colours. Green and yellow belong to no
        // level, so they can't appear by way of the level table.
        d.canvas.SetPen(platform::clGreen);
        d.canvas.SetBrush(platform::clYellow, style);
        AddItem<TUListItem>(d, "deep", 6);
        d.LayOut(600);
        d.PaintAll();
        auto ellipses = d.canvas.RecordsOf(DrawRecord::Kind::Ellipse);
        ASSERT_EQ(ellipses.size(), 1u);
        EXPECT_EQ(ellipses[0].penColor, platform::clGreen);
        EXPECT_EQ(ellipses[0].brushColor, platform::clYellow);
        EXPECT_EQ(ellipses[0].brushStyle, platform::BrushStyle::Solid);
    }
}

TEST(ListMarkers, NumbersEndFivePixelsLeftOfTheText) {
    struct Row {
        int number;
        std::string text;
        int x;
    };
    // The right end stays at 40 while the start moves left with the length: "5." starts at 24,
    // "12." at 16. The cut number loses its dot as well and starts at −16, left of the canvas
    // edge.
    const Row rows[] = {
        {5, "5.", 45 - 5 - 16},  // XX = 10 + 35; "5." is 2 × 8
        {12, "12.", 45 - 5 - 24},
        {0, "0.", 45 - 5 - 16},
        {123456789, "1234567", 45 - 5 - 56},  // cut to 7 characters
    };
    for (const Row& r : rows) {
        Doc d;
        AddItem<TOListItem>(d, "item", 1, r.number);
        d.LayOut(600);
        d.PaintAll();
        auto texts = d.canvas.RecordsOf(DrawRecord::Kind::TextOut);
        // The marker is recorded before the text of its line, so index 0 is the number and index 1
        // the item's text.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, r.text);
        EXPECT_EQ(texts[0].x, r.x);
        EXPECT_EQ(texts[0].y, 16);  // the line's baseline: 20 − 4
        EXPECT_EQ(texts[1].text, "item");
        EXPECT_EQ(texts[1].x, 45);
    }
}

TEST(ListMarkers, NumberUsesTheItemsFirstFont) {
    Doc d;
    auto item = std::make_unique<TOListItem>(1, 7, BaseFont(), "", fsBold);
    TMyFont big = BaseFont();
    big.NormalSize = 24;
    // The font changes while the item has no text yet, so no character ever uses the first font.
    // The number must still be drawn in it.
    item->ChangeFont(big);  // the text's font changes; the number keeps the first one
    item->AddText("big");
    d.Add(std::move(item));
    d.LayOut(600);
    d.PaintAll();
    auto texts = d.canvas.RecordsOf(DrawRecord::Kind::TextOut);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].font.size, 12);
    EXPECT_TRUE(texts[0].font.bold);
    // "7." in bold 12 is 2 × 9; the line is 40 high with descent 8: baseline 40 − 8.
    EXPECT_EQ(texts[0].x, 45 - 5 - 18);
    // Number and text share the baseline of the tall line. Placed by its own 20-pixel height, the
    // number would sit at 16.
    EXPECT_EQ(texts[0].y, 32);
}

TEST(ListMarkers, OnlyTheFirstLineAndOnlyListItems) {
    Doc d;
    // The indent leaves 80 − 35 = 45 px, which is five characters, so "aaaa " and "bbbb " fill a
    // line each and "cccc" takes the third. Only the first may carry a bullet.
    AddItem<TUListItem>(d, "aaaa bbbb cccc", 1);  // three lines at width 80 (45 px of text)
    AddItem<TDListItem>(d, "term", 0);
    AddItem<TDListItem>(d, "definition", 1);
    d.Section("plain");
    d.LayOut(80);
    d.PaintAll();
    EXPECT_EQ(d.canvas.RecordsOf(DrawRecord::Kind::Ellipse).size(), 1u);
    EXPECT_EQ(d.canvas.Texts(), (std::vector<std::string>{"aaaa ", "bbbb ", "cccc", "term", "definition", "plain"}));
    // The list hands out the base type, while ListType and Lines belong to TSection. Index 0 is
    // the bulleted item, so the term is 1 and the definition 2.
    auto* term = dynamic_cast<TSection*>(d.list[1]);
    auto* def = dynamic_cast<TSection*>(d.list[2]);
    EXPECT_EQ(term->ListType, ltDefinition);
    EXPECT_EQ(term->Lines[0].LineIndent, 0);  // the term 35 less than its definitions
    EXPECT_EQ(def->Lines[0].LineIndent, 35);
}

// The box is measured up from the text bottom, not down from the top of the line: without the
// picture its top would be 8, and the 16 px of room above move it to 24.
TEST(ListMarkers, BulletFollowsTheTextBottomBelowAPicture) {
    Doc d;
    d.list.ShowImages = true;
    // The picture's height comes from the bitmap handed over here: 30 rows count as 32 in the
    // line.
    d.list.OnBitmapRequest = [](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& b) {
        b = SolidBitmap(10, 30);
    };
    auto item = std::make_unique<TUListItem>(1, BaseFont(), "");
    item->AddImage(std::make_unique<TImageObj>(0, std::string("p.bmp"), std::nullopt, iaBottom, false));
    d.Add(std::move(item));
    d.LayOut(600);
    d.PaintAll();
    // Room above: 32 − (20 − 4) = 16, so the text bottom is 36 and the box top 36 − 10 − 2.
    auto ellipses = d.canvas.RecordsOf(DrawRecord::Kind::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].rect, (platform::Rect{35, 24, 40, 29}));
}

// The text depends on number and style alone, so no document is needed. The limit of 7 characters
// holds for digits only: "MCMXCIV." keeps its 8 characters and "mmmcmxcix." its 10.
TEST(ListMarkers, NumberTextsOfEveryStyle) {
    struct Row {
        int number;
        int style;
        const char* text;
    };
    // For letters, 52 = 1 × 26 + 26 gives A then Z, and 27 = 1 × 26 + 1 gives a then a. There is
    // no letter for zero, so a multiple of 26 ends in z instead of carrying over.
    const Row rows[] = {
        {3, lsDefault, "3."},
        {3, lsDecimal, "3."},
        {1, lsLowerAlpha, "a."},
        {26, lsLowerAlpha, "z."},
        {27, lsLowerAlpha, "aa."},  // letters count on like digits without a zero
        {52, lsUpperAlpha, "AZ."},
        {703, lsUpperAlpha, "AAA."},  // 26 + 26 × 26 + 1
        {1, lsLowerRoman, "i."},
        {4, lsLowerRoman, "iv."},
        {9, lsUpperRoman, "IX."},
        {14, lsUpperRoman, "XIV."},
        {1994, lsUpperRoman, "MCMXCIV."},
        {3999, lsLowerRoman, "mmmcmxcix."},
        {4000, lsUpperRoman, "4000."},  // past what the numerals write: digits
        {0, lsLowerAlpha, "0."},        // no letter and no numeral for 0
        {0, lsUpperRoman, "0."},
        {123456789, lsLowerRoman, "1234567"},  // digits cut to 7 characters, as always
    };
    for (const Row& r : rows) EXPECT_EQ(ListMarkerText(r.number, r.style), r.text) << r.number << " " << r.style;
}

// An explicit style fixes the shape, while the colour still follows level and background. On white
// this differs from a bullet without a style: a disc is filled there, the default bullet is an
// outline.
TEST(ListMarkers, DiscCircleAndSquareInTheLevelsColour) {
    struct Row {
        int style;
        platform::TColor background;
        DrawRecord::Kind kind;
        platform::BrushStyle brush;
        platform::TColor color;
    };
    const Row rows[] = {
        {lsDisc, platform::clBtnFace, DrawRecord::Kind::Ellipse, platform::BrushStyle::Solid, platform::clNavy},
        {lsCircle, platform::clBtnFace, DrawRecord::Kind::Ellipse, platform::BrushStyle::Clear, platform::clNavy},
        {lsSquare, platform::clBtnFace, DrawRecord::Kind::Rectangle, platform::BrushStyle::Solid, platform::clNavy},
        // On any other background a TYPE's marker is in the text colour, the disc filled too.
        {lsDisc, platform::clWhite, DrawRecord::Kind::Ellipse, platform::BrushStyle::Solid, platform::clBlack},
        {lsSquare, platform::clWhite, DrawRecord::Kind::Rectangle, platform::BrushStyle::Solid, platform::clBlack},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ListStyleName(row.style));
        Doc d;
        d.list.Background = row.background;
        d.list.FontColor = platform::clBlack;
        // The style is set on the item after it has joined the document but before layout. Left
        // alone, the item gets the bullet that depends on level and background.
        AddItem<TUListItem>(d, "item", 1)->ListStyle = row.style;
        d.LayOut(600);
        d.PaintAll();
        const auto ellipses = d.canvas.RecordsOf(DrawRecord::Kind::Ellipse);
        const auto rectangles = d.canvas.RecordsOf(DrawRecord::Kind::Rectangle);
        // Counting both kinds together also catches a marker drawn twice, once in each shape.
        ASSERT_EQ(ellipses.size() + rectangles.size(), 1u);
        // If the marker has the wrong shape, the expected list is empty and at() throws, which
        // fails the test instead of reading past the end.
        const DrawRecord& marker = row.kind == DrawRecord::Kind::Ellipse ? ellipses.at(0) : rectangles.at(0);
        // The same box as the bullet's: XX = 45, text bottom 20, LineHt div 2 = 10.
        EXPECT_EQ(marker.rect, (platform::Rect{35, 8, 40, 13}));
        EXPECT_EQ(marker.penColor, row.color);
        EXPECT_EQ(marker.brushStyle, row.brush);
        // The colour of a hollow brush paints nothing, so it is left out for the circle.
        if (row.brush == platform::BrushStyle::Solid) EXPECT_EQ(marker.brushColor, row.color);
        EXPECT_EQ(d.canvas.BrushColor(), row.background);
        EXPECT_EQ(d.canvas.CurrentBrushStyle(), platform::BrushStyle::Solid);
        EXPECT_EQ(d.canvas.PenColor(), platform::clBlack);
    }
}

TEST(ListMarkers, LettersAndNumeralsEndFivePixelsLeftOfTheText) {
    Doc d;
    AddItem<TOListItem>(d, "item", 1, 14)->ListStyle = lsUpperRoman;
    d.LayOut(600);
    d.PaintAll();
    const auto texts = d.canvas.RecordsOf(DrawRecord::Kind::TextOut);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "XIV.");
    EXPECT_EQ(texts[0].x, 45 - 5 - 32);  // four characters of 8
}

TEST(ListMarkers, AnItemWithoutTextKeepsALineForItsMarker) {
    Doc d;
    TSection* empty = d.Add(std::make_unique<TOListItem>(1, 1, BaseFont(), ""));
    // With this flag an item without text gets one line of length 0, which has a height, an indent
    // and a baseline to put the number on.
    empty->KeepsMarkerLine = true;
    // Without the flag the item takes no height and shows no marker: "9." is missing from the
    // texts and "two" follows directly at 20.
    d.Add(std::make_unique<TOListItem>(1, 9, BaseFont(), ""));  // empty, no line: as before
    AddItem<TOListItem>(d, "two", 1, 2);
    EXPECT_EQ(d.LayOut(600), 40);  // the kept line's 20 and the text's 20
    d.PaintAll();
    EXPECT_EQ(d.canvas.Texts(), (std::vector<std::string>{"1.", "2.", "two"}));
    const auto texts = d.canvas.RecordsOf(DrawRecord::Kind::TextOut);
    EXPECT_EQ(texts[0].y, 16);  // the empty line's baseline
    EXPECT_EQ(texts[1].y, 36);
    ASSERT_EQ(empty->Lines.size(), 1u);
    EXPECT_EQ(empty->Lines[0].Ln, 0);
    EXPECT_EQ(empty->Lines[0].LineIndent, 35);
}

// The rows fit one rule: a height for size 12, scaled by FontSize / 12 and rounded. A horizontal
// rule has 20, so size 15 gives 25; heading 1 has 16, so size 10 gives 13.33 and then 13.
TEST(Gaps, FixedHeightsFromTheBaseFontSize) {
    struct Row {
        const char* what;
        std::function<std::unique_ptr<TSectionBase>()> make;
        int fontSize;
        int height;
    };
    // Returns a maker for one heading level. The inner lambda copies the level, since it runs in
    // the loop below, long after this call has ended.
    auto heading = [](int level) {
        return [level] { return std::unique_ptr<TSectionBase>(new THeadingSpace(level)); };
    };
    auto paragraph = [] { return std::unique_ptr<TSectionBase>(new TParagraphSpace()); };
    auto rule = [] { return std::unique_ptr<TSectionBase>(new THorzLine()); };
    const Row rows[] = {
        {"paragraph 12", paragraph, 12, 14},  // 14 × 12 / 12
        {"paragraph 9", paragraph, 9, 11},    // 10.5 rounds up
        {"rule 12", rule, 12, 20},           {"rule 15", rule, 15, 25},
        {"h1 12", heading(1), 12, 16},       {"h1 10", heading(1), 10, 13},  // 13.33
        {"h2 10", heading(2), 10, 10},       {"h3 10", heading(3), 10, 8},   // 8.33
        {"h4 10", heading(4), 10, 7},                                        // 6.67
        {"h5 10", heading(5), 10, 5},        {"h6 12", heading(6), 12, 4},
        {"h6 15", heading(6), 15, 5},        {"h0 12", heading(0), 12, 8},  // levels outside 1 … 6 count as 4
        {"h7 12", heading(7), 12, 8},
    };
    for (const Row& r : rows) {
        Doc d;
        // The size must be set before the block is added, because SectionHeight is compared right
        // after Add, before any layout.
        d.list.FontSize = r.fontSize;
        TSectionBase* block = d.Add(r.make());
        EXPECT_EQ(block->SectionHeight, r.height) << r.what;
        int mw = 0;
        // The block is laid out directly, without the list. A gap has no width of its own, so it
        // reports the 321 it was given as its widest line.
        EXPECT_EQ(block->LayOut(d.canvas, 0, 321, mw), r.height) << r.what;
        EXPECT_EQ(mw, 321);
        // Starting at −1 shows that the zeros below were really written. A gap therefore never
        // widens the document's minimum or maximum.
        int mn = -1;
        int mx = -1;
        block->MinMaxWidth(d.canvas, mn, mx);
        EXPECT_EQ(mn, 0);
        EXPECT_EQ(mx, 0);
        std::string url;
        EXPECT_FALSE(block->UrlAt(d.canvas, 5, 1, url));
    }
}

TEST(Gaps, HeadingSurroundedByGapsAndSpacesPaintNothing) {
    Doc d;
    d.Add(std::make_unique<THeadingSpace>(1));
    d.Section("Title");
    d.Add(std::make_unique<THeadingSpace>(1));
    d.Add(std::make_unique<TParagraphSpace>());
    d.Section("text");
    // Neighbouring gaps add up and are not merged: the 16 after the title and the paragraph's 14
    // both count, 86 in all. The paragraph gap starts at 16 + 20 + 16 = 52.
    EXPECT_EQ(d.LayOut(600), 16 + 20 + 16 + 14 + 20);
    d.PaintAll();
    EXPECT_EQ(d.canvas.records.size(), 2u);  // the two texts only
    // A space's DrawY is where it was last painted.
    EXPECT_EQ(d.list[3]->DrawY, 52);
}

TEST(Rules, EngravedOnButtonFaceOrPictureElsePlain) {
    struct Row {
        const char* what;
        platform::TColor background;
        bool showImages;
        bool backgroundPicture;
        bool engraved;
    };
    // A background picture leads to the engraved form only while images are shown; with images
    // off, the background colour decides again.
    const Row rows[] = {
        {"button face", platform::clBtnFace, false, false, true},
        {"white", platform::clWhite, false, false, false},
        {"picture shown", platform::clWhite, true, true, true},
        {"picture not shown", platform::clWhite, false, true, false},
    };
    for (const Row& r : rows) {
        Doc d;
        d.list.Background = r.background;
        d.list.ShowImages = r.showImages;
        // Navy is neither the shadow nor the highlight colour, so the plain line is seen to use
        // the text colour.
        d.list.FontColor = platform::clNavy;
        if (r.backgroundPicture) d.list.BackgroundBitmap = SolidBitmap(2, 2);
        // The line of text above puts the rule at 20, so a result that ignored the rule's own top
        // would not match.
        d.Section("x");
        THorzLine* rule = d.Add(std::make_unique<THorzLine>());
        d.LayOut(600);
        EXPECT_EQ(rule->LineWidth, 600);
        d.PaintAll();
        EXPECT_EQ(rule->DrawY, 20);
        // X 10: from 20 to 10 + 600 − 10 = 600; the middle is 20 + 20 div 2 = 30.
        auto moves = d.canvas.RecordsOf(DrawRecord::Kind::MoveTo);
        auto lines = d.canvas.RecordsOf(DrawRecord::Kind::LineTo);
        ASSERT_EQ(moves.size(), 1u) << r.what;
        if (r.engraved) {
            EXPECT_EQ(moves[0].x, 20);
            EXPECT_EQ(moves[0].y, 32);
            ASSERT_EQ(lines.size(), 4u) << r.what;
            // The pen starts at the lower left corner, goes up and right in the shadow colour,
            // then down and back left in the highlight colour: a closed box 2 px high, dark above
            // and light below.
            const int points[4][2] = {{20, 30}, {600, 30}, {600, 32}, {20, 32}};
            const platform::TColor pens[4] = {platform::clBtnShadow, platform::clBtnShadow, platform::clBtnHighlight,
                                              platform::clBtnHighlight};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(lines[static_cast<std::size_t>(i)].x, points[i][0]) << r.what << i;
                EXPECT_EQ(lines[static_cast<std::size_t>(i)].y, points[i][1]) << r.what << i;
                EXPECT_EQ(lines[static_cast<std::size_t>(i)].penColor, pens[i]) << r.what << i;
            }
        } else {
            EXPECT_EQ(moves[0].x, 20);
            EXPECT_EQ(moves[0].y, 30);
            ASSERT_EQ(lines.size(), 1u) << r.what;
            EXPECT_EQ(lines[0].x, 600);
            EXPECT_EQ(lines[0].y, 30);
            EXPECT_EQ(lines[0].penColor, platform::clNavy);
        }
    }
}

TEST(Rules, OutsideTheBandNothingIsDrawn) {
    Doc d;
    // Rule i covers 20 × i to 20 × i + 20, so the ten rules reach down to 200.
    for (int i = 0; i < 10; ++i) d.Add(std::make_unique<THorzLine>());
    d.LayOut(300);
    // Band 100 … 140: rules 5 and 6 (tops 100, 120), and rule 4, which ends exactly at 100 (a
    // block is skipped only when its bottom lies above the band).
    d.PaintAll(100, 140);
    auto moves = d.canvas.RecordsOf(DrawRecord::Kind::MoveTo);
    // Three rules meet the band: 4, 5 and 6, starting at 92, 112 and 132. Rule 7 has its top
    // exactly at the band's bottom, 140, and is not drawn.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].y, 92);  // engraved on button face: starts at the middle 90 + 2
    EXPECT_EQ(moves[2].y, 132);
}

}  // namespace
