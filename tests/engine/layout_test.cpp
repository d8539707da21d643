// Line breaking, alignment, measuring, painting and hit testing of text sections, worked out
// on the fixed-metrics canvas (Times New Roman 12: advance 8, height 20, descent 4).
#include <gtest/gtest.h>

#include "support/text16.h"

#include "document_helpers.h"

using namespace doctest_helpers;
using platform::DrawRecord;

namespace {

// Builds a section from a pattern: '#' is a bottom-aligned 16×10 picture (ImageWidth 16,
// ImageHeight 12), every other character is text.
TSection* PatternSection(Doc& d, const std::string& pattern, int justify = jLeft, int level = 0) {
    d.list.ShowImages = true;
    d.list.OnBitmapRequest = [](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& b) {
        b = SolidBitmap(16, 10);
    };
    auto s = std::make_unique<TSection>(level, BaseFont(), "", justify);
    std::string text;
    auto flush = [&] {
        s->AddText(testsupport::W(text));  // the tests write Windows-1252
        text.clear();
    };
    for (char c : pattern) {
        if (c == '#') {
            flush();
            s->AddImage(std::make_unique<TImageObj>(0, std::string("p.bmp"), std::nullopt, iaBottom, false));
        } else {
            text += c;
        }
    }
    flush();
    return d.Add(std::move(s));
}

struct Line {
    int start;
    int len;
    int indent;
};

struct BreakCase {
    const char* name;
    std::string text;
    int width;
    int justify;
    int level;
    std::vector<Line> lines;
};

class LineBreaking : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaking, GivesTheExpectedLines) {
    const BreakCase& c = GetParam();
    Doc d;
    TSection* s = PatternSection(d, c.text, c.justify, c.level);
    d.LayOut(c.width);
    ASSERT_EQ(s->Lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(s->Lines[i].Start, c.lines[i].start) << "line " << i;
        EXPECT_EQ(s->Lines[i].Ln, c.lines[i].len) << "line " << i;
        EXPECT_EQ(s->Lines[i].LineIndent, c.lines[i].indent) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, LineBreaking,
    ::testing::Values(
        // 80 px hold 10 characters; character 9 is a space, so the line takes it: "aaaa bbbb ".
        BreakCase{"BreakAtSpace", "aaaa bbbb cccc", 80, jLeft, 0, {{0, 10, 0}, {10, 4, 0}}},
        // Spaces after the last fitting space stay on the line they end.
        BreakCase{"SpacesAtBreakStay", "aaaa bbbb   cc", 80, jLeft, 0, {{0, 12, 0}, {12, 2, 0}}},
        // Character 9 is inside "bbbbbbb": back to the space at 4, the line is "aaaa ".
        BreakCase{"BreakBeforeWord", "aaaa bbbbbbb", 80, jLeft, 0, {{0, 5, 0}, {5, 7, 0}}},
        // 15 a's do not fit in 10 characters: the word stays whole with its space (16), overflowing.
        BreakCase{"LongWordOverflows", "aaaaaaaaaaaaaaa bb", 80, jLeft, 0, {{0, 16, 0}, {16, 2, 0}}},
        // A long word at the start of a later line overflows too.
        BreakCase{"LongWordOnLaterLine", "aa bbbbbbbbbbbbbbbbb", 80, jLeft, 0, {{0, 3, 0}, {3, 17, 0}}},
        // Nothing fits at all: at least one character, then to the end of the word (3 chars).
        BreakCase{"NarrowerThanOneChar", "abc de", 4, jLeft, 0, {{0, 4, 0}, {4, 2, 0}}},
        // The break looks back from the last character that fits even when a space follows it:
        // "bbbbb" ends exactly at 80 px and still moves down with the space before it kept above.
        BreakCase{"ExactFitLooksBack", "aaaa bbbbb ccc", 80, jLeft, 0, {{0, 5, 0}, {5, 9, 0}}},
        // 9 a's (72) + picture (16) = 88 > 80: the line ends right before the picture.
        BreakCase{"BreakBeforePicture", "aaaaaaaaa#bb", 80, jLeft, 0, {{0, 9, 0}, {9, 3, 0}}},
        // 4 a's + picture = 48, then 4 b's fit: back from 'b' at 8 to the picture at 4: "aaaa#".
        BreakCase{"BreakAfterPicture", "aaaa#bbbbbbbbb", 80, jLeft, 0, {{0, 5, 0}, {5, 9, 0}}},
        // Level 1 indents 35: 80 − 35 = 45 px hold 5 characters: "aaaa " then "bbbb".
        BreakCase{"ListIndentNarrowsTheLine", "aaaa bbbb", 80, jLeft, 1, {{0, 5, 35}, {5, 4, 35}}},
        // Centred: "ab" is 16 px without the trailing spaces: (100 − 16) div 2 = 42.
        BreakCase{"CentreIgnoresTrailingSpaces", "ab   ", 100, jCenter, 0, {{0, 5, 42}}},
        // Right: 100 − 16 = 84.
        BreakCase{"RightIgnoresTrailingSpaces", "ab   ", 100, jRight, 0, {{0, 5, 84}}},
        // A centred list line is centred in the full width, not the indented one: (100 − 16) div 2.
        BreakCase{"CentredListLineUsesFullWidth", "ab", 100, jCenter, 1, {{0, 2, 42}}},
        // Wider than the width: (40 − 48) div 2 = −4 (toward zero).
        BreakCase{"CentredOverflowGoesNegative", "aaaaaa", 40, jCenter, 0, {{0, 6, -4}}},
        // A picture wider than the line: one picture per line, each overflowing.
        BreakCase{"PicturesEachOnALine", "##", 10, jLeft, 0, {{0, 1, 0}, {1, 1, 0}}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

TEST(LineHeights, PictureAlignmentMakesRoomAboveOrBelow) {
    struct Row {
        int align;
        int spaceBefore;
        int spaceAfter;
    };
    // A 16×30 picture: ImageHeight 32; the line's text is 20 high with descent 4.
    const Row rows[] = {
        {iaTop, 0, 12},     // after: 32 − 20
        {iaMiddle, 7, 7},   // both: (32 − 20) div 2 + 1
        {iaBottom, 16, 0},  // before: 32 − (20 − 4)
    };
    for (const Row& row : rows) {
        Doc d;
        d.list.ShowImages = true;
        d.list.OnBitmapRequest = [](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& b) {
            b = SolidBitmap(16, 30);
        };
        auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
        s->AddImage(std::make_unique<TImageObj>(0, std::string("p.bmp"), std::nullopt, row.align, false));
        TSection* sec = d.Add(std::move(s));
        const int height = d.LayOut(600);
        // A section with only a picture has one line of the run's FontHeight.
        ASSERT_EQ(sec->Lines.size(), 1u);
        EXPECT_EQ(sec->Lines[0].LineHt, 20);
        EXPECT_EQ(sec->Lines[0].SpaceBefore, row.spaceBefore) << "align " << row.align;
        EXPECT_EQ(sec->Lines[0].SpaceAfter, row.spaceAfter) << "align " << row.align;
        EXPECT_EQ(height, 20 + row.spaceBefore + row.spaceAfter);
    }
}

TEST(LineHeights, TallestRunSetsHeightAndDescent) {
    Doc d;
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    s->AddText("small ");
    TMyFont big = BaseFont();
    big.NormalSize = 24;  // 24 points: pixel size 32, descent 8, height 40
    s->ChangeFont(big);
    s->AddText("BIG");
    TSection* sec = d.Add(std::move(s));
    EXPECT_EQ(d.LayOut(600), 40);
    ASSERT_EQ(sec->Lines.size(), 1u);
    EXPECT_EQ(sec->Lines[0].LineHt, 40);
    EXPECT_EQ(sec->Lines[0].Descent, 8);
}

TEST(Measuring, TextWidthAndFindCountThatFitsAcrossRuns) {
    Doc d;
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    s->AddText("aaaa");
    TMyFont bold = BaseFont();
    bold.bold = true;
    s->ChangeFont(bold);
    s->AddText("bbbb  ");
    TSection* sec = d.Add(std::move(s));
    d.LayOut(600);
    // 4 × 8 + 4 × 9 + 2 × 9 = 86; without the trailing spaces 68.
    EXPECT_EQ(sec->TextWidth(d.canvas, 0, 10, false), 86);
    EXPECT_EQ(sec->TextWidth(d.canvas, 0, 10, true), 68);
    // Only spaces: one stays.
    EXPECT_EQ(sec->TextWidth(d.canvas, 8, 2, true), 9);
    struct Row {
        int width;
        int max;
        int count;
    };
    const Row rows[] = {
        {31, 10, 3},                   // 3 × 8 = 24 fits, 32 does not
        {32, 10, 4},                   // exactly the plain run
        {40, 10, 4},                   // 32 + 9 = 41 > 40
        {41, 10, 5},                   // 32 + 9
        {1000, 10, 10}, {1000, 6, 6},  // never more than Max
        {0, 10, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(sec->FindCountThatFits(d.canvas, r.width, 0, r.max), r.count) << r.width;
}

TEST(Measuring, FindCountThatFitsAgreesWithAPlainScan) {
    // Random mixes of runs (8 and 9 px) and pictures (16 px): the count is the longest prefix
    // whose width is within the limit, capped at Max.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 40; ++round) {
        Doc d;
        d.list.ShowImages = true;
        d.list.OnBitmapRequest = [](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& b) {
            b = SolidBitmap(16, 4);
        };
        auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
        TMyFont bold = BaseFont();
        bold.bold = true;
        const int pieces = 1 + static_cast<int>(next(12));
        for (int i = 0; i < pieces; ++i) {
            switch (next(3)) {
                case 0: s->ChangeFont(next(2) ? bold : BaseFont()); break;
                case 1:
                    s->AddImage(std::make_unique<TImageObj>(0, std::string("p.bmp"), std::nullopt, iaBottom, false));
                    break;
                default: s->AddText("x" + std::string(next(40), 'y')); break;
            }
        }
        s->AddText("end");
        TSection* sec = d.Add(std::move(s));
        d.LayOut(600);
        for (int probe = 0; probe < 20; ++probe) {
            const int from = static_cast<int>(next(static_cast<std::uint32_t>(sec->Len())));
            const int max = static_cast<int>(next(static_cast<std::uint32_t>(sec->Len() - from + 1)));
            const int width = static_cast<int>(next(400));
            int expected = 0;
            while (expected < max && sec->TextWidth(d.canvas, from, expected + 1, false) <= width) ++expected;
            EXPECT_EQ(sec->FindCountThatFits(d.canvas, width, from, max), expected)
                << "round " << round << " from " << from << " max " << max << " width " << width;
        }
    }
}

TEST(Measuring, MinMaxWidthOfSectionAndPreformattedLine) {
    Doc d;
    TSection* plain = d.Section("aa bbbb  c");
    auto item = std::make_unique<TSection>(1, BaseFont(), "", jLeft);
    item->AddText("aa bbbb");
    TSection* indented = d.Add(std::move(item));
    auto pre = std::make_unique<TPreFormated>(0, CourierFont(), "", jLeft);
    pre->AddText(std::string(100, 'x') + "  ");
    TSection* preLine = d.Add(std::move(pre));
    struct Row {
        TSection* s;
        int min;
        int max;
    };
    const Row rows[] = {
        {plain, 32, 80},      // widest word "bbbb" 32; all 10 characters 80
        {indented, 67, 91},   // 32 + 35, 56 + 35
        {preLine, 500, 816},  // 102 × 8 (trailing spaces count); Min at most 500
    };
    for (const Row& r : rows) {
        int mn = -1;
        int mx = -1;
        r.s->MinMaxWidth(d.canvas, mn, mx);
        EXPECT_EQ(mn, r.min);
        EXPECT_EQ(mx, r.max);
    }
    int mn = 0;
    int mx = 0;
    d.list.MinMaxWidth(d.canvas, mn, mx);
    EXPECT_EQ(mn, 500);
    EXPECT_EQ(mx, 816);
}

TEST(Preformatted, NeverWrapsAndClipsToTheGivenWidth) {
    Doc d;
    auto pre = std::make_unique<TPreFormated>(0, CourierFont(), "", jLeft);
    pre->AddText("");  // an empty line is one space, so blank lines keep their height
    TSection* blank = d.Add(std::move(pre));
    auto pre2 = std::make_unique<TPreFormated>(0, CourierFont(), "", jLeft);
    pre2->AddText("  two  spaces kept ");
    TSection* line = d.Add(std::move(pre2));
    EXPECT_EQ(testsupport::A(blank->Buff), " ");
    EXPECT_EQ(testsupport::A(line->Buff), "  two  spaces kept ");

    EXPECT_EQ(d.LayOut(40), 32);  // two lines of Courier 10 (height 16), no wrapping at 40 px
    ASSERT_EQ(line->Lines.size(), 1u);
    EXPECT_EQ(d.maxWidth, 19 * 8);  // the widest line, trailing space included

    d.canvas.Clear();
    d.list.Paint(d.canvas, platform::Rect{10, 0, 50, 100}, 40, 10, 0);
    auto texts = d.canvas.RecordsOf(DrawRecord::Kind::TextOut);
    ASSERT_EQ(texts.size(), 2u);
    // Second line: top 16, text bottom 32, baseline 32 − 3; clipped to (X, top)–(X + 40, bottom).
    EXPECT_EQ(texts[1].y, 29);
    ASSERT_TRUE(texts[1].clip.has_value());
    EXPECT_EQ(*texts[1].clip, (platform::Rect{10, 16, 50, 32}));
}

TEST(Painting, LinesAndRunsGoToTheirPlaces) {
    Doc d;
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    s->AddText("aaaa ");
    TMyFont bold = BaseFont();
    bold.bold = true;
    s->ChangeFont(bold);
    s->AddText("bb cccc");
    d.Add(std::move(s));
    d.LayOut(80);  // "aaaa bb " (4×8 + 8 + 3×9 = 67, "cccc" does not fit) then "cccc"
    d.PaintAll();
    auto texts = d.canvas.RecordsOf(DrawRecord::Kind::TextOut);
    ASSERT_EQ(texts.size(), 3u);
    // Line 1 baseline 20 − 4 = 16 from x 10; the bold run starts after 5 × 8 = 40.
    EXPECT_EQ(texts[0].text, "aaaa ");
    EXPECT_EQ(texts[0].x, 10);
    EXPECT_EQ(texts[0].y, 16);
    EXPECT_EQ(texts[1].text, "bb ");
    EXPECT_EQ(texts[1].x, 50);
    EXPECT_TRUE(texts[1].font.bold);
    EXPECT_FALSE(texts[1].clip.has_value());
    EXPECT_EQ(texts[2].text, "cccc");
    EXPECT_EQ(texts[2].x, 10);
    EXPECT_EQ(texts[2].y, 36);
}

TEST(Painting, OnlyTheVisibleBandIsDrawn) {
    Doc d;
    for (int i = 0; i < 100; ++i) d.Section("s" + std::to_string(i));
    EXPECT_EQ(d.LayOut(600), 2000);
    // Band 200 … 260: sections 10, 11, 12 (tops 200, 220, 240); section 9 ends at 200.
    d.PaintAll(200, 260);
    EXPECT_EQ(d.canvas.Texts(), (std::vector<std::string>{"s10", "s11", "s12"}));
    // The result is the bottom of the document wherever the band is.
    EXPECT_EQ(d.list.Paint(d.canvas, platform::Rect{0, 1990, 600, 2050}, 600, 0, 0), 2000);
}

TEST(Painting, LongSectionDrawsOnlyItsVisibleLines) {
    Doc d;
    std::string text;
    for (int i = 0; i < 50; ++i) text += "w" + std::to_string(i % 10) + std::string(7, 'x') + " ";
    d.Section(text);
    d.LayOut(80);  // 10 characters a line: one word per line, 50 lines of 20 px
    d.PaintAll(400, 440);
    EXPECT_EQ(d.canvas.Texts(), (std::vector<std::string>{"w0xxxxxxx ", "w1xxxxxxx "}));
}

// A line of thousands of characters draws only the pieces that meet the clip, each at the x
// its characters have on the line: the word here is 10,000 bold "b" (advance 9) then 3,000 "c"
// (advance 8), alone on the second line from x 10.
TEST(Painting, LongLineDrawsOnlyWhatMeetsTheClip) {
    auto build = [](Doc& d) {
        auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
        s->AddText(u"aaaa ");
        TMyFont bold = BaseFont();
        bold.bold = true;
        s->ChangeFont(bold);
        s->AddText(std::u16string(10000, u'b'));
        s->ChangeFont(BaseFont());
        s->AddText(std::u16string(3000, u'c'));
        d.Add(std::move(s));
        d.LayOut(80);
    };
    auto xOf = [](int i) { return 10 + (i < 10000 ? 9 * i : 90000 + 8 * (i - 10000)); };
    struct ClipCase {
        const char* name;
        int left, right;
    };
    const ClipCase cases[] = {
        {"start", 10, 1290},        {"inside the bold run", 40000, 41280}, {"across the font change", 89000, 91000},
        {"end", 103000, 104280},    {"past the end", 200000, 201280},      {"one pixel", 55555, 55556},
        {"whole line", 0, 1000000},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        build(d);
        d.canvas.Clear();
        d.list.Paint(d.canvas, platform::Rect{c.left, 0, c.right, 100}, 1000, 10, 0);
        std::string drawn;
        int first = -1;
        for (const DrawRecord& r : d.canvas.RecordsOf(DrawRecord::Kind::TextOut)) {
            if (r.y != 36) continue;  // the first line, "aaaa ", is drawn as before
            // Each piece starts where the one before it ended, at its characters' x.
            const int at = first < 0 ? 0 : static_cast<int>(drawn.size());
            if (first < 0)
                for (first = 0; first < 13000 && xOf(first) < r.x; ++first) {
                }
            EXPECT_EQ(r.x, xOf(first + at));
            EXPECT_EQ(r.font.bold, first + at < 10000);
            drawn += r.text;
        }
        // Every character meeting the clip is drawn, and with the pieces' margins, little else.
        int visible = 0;
        for (int i = 0; i < 13000; ++i) {
            const int w = i < 10000 ? 9 : 8;
            if (xOf(i) + w <= c.left || xOf(i) >= c.right) continue;
            ++visible;
            ASSERT_GE(i, first);
            ASSERT_LT(i, first + static_cast<int>(drawn.size()));
        }
        if (visible == 0) {
            EXPECT_EQ(drawn, "");
        } else {
            EXPECT_EQ(drawn, (std::string(10000, 'b') + std::string(3000, 'c')).substr(first, drawn.size()));
            EXPECT_LE(static_cast<int>(drawn.size()), visible + 4 * TSection::MarkStep);
        }
    }
}

// Marks inside a long run never split a surrogate pair: every piece is whole characters.
TEST(Painting, LongLinePiecesKeepSurrogatePairsWhole) {
    Doc d;
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    std::u16string word = u"x";
    for (int i = 0; i < 3000; ++i) word += u"\U0001F600";
    s->AddText(word);
    d.Add(std::move(s));
    d.LayOut(80);
    d.canvas.Clear();
    d.list.Paint(d.canvas, platform::Rect{10000, 0, 11280, 100}, 1000, 10, 0);
    auto texts = d.canvas.RecordsOf(DrawRecord::Kind::TextOut);
    ASSERT_FALSE(texts.empty());
    for (const DrawRecord& r : texts) {
        // Characters of 4 UTF-8 bytes only, each 8 px wide, after the "x" at 10.
        EXPECT_EQ(r.text.size() % 4, 0u);
        EXPECT_EQ(r.text.find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_EQ((r.x - 18) % 8, 0);
    }
}

TEST(Painting, PrintClipStopsAtTheFirstLineThatCrossesTheBottom) {
    Doc d;
    d.Section("aaaa bbbb cccc");  // 3 lines at width 40: 0–20, 20–40, 40–60
    d.Section("next");
    d.LayOut(40);
    d.list.Printing = true;
    d.list.PrintClip = true;
    d.PaintAll(0, 50);
    EXPECT_EQ(d.canvas.Texts(), (std::vector<std::string>{"aaaa ", "bbbb "}));
    // Without PrintClip the line crossing the bottom is drawn (the page cuts it).
    d.list.PrintClip = false;
    d.PaintAll(0, 50);
    EXPECT_EQ(d.canvas.Texts(), (std::vector<std::string>{"aaaa ", "bbbb ", "cccc"}));
}

TEST(HitTesting, UrlAtFindsTheRunUnderThePoint) {
    Doc d;
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    s->AddText("see ");
    s->SetLink(TSection::LinkStart, "p1.htm", BaseFont());
    s->AddText("here");
    s->SetLink(TSection::LinkEnd, "", BaseFont());
    s->AddText(" end");
    d.Add(std::move(s));
    auto r = std::make_unique<TSection>(0, BaseFont(), "", jRight);
    r->SetLink(TSection::LinkStart, "right.htm", BaseFont());
    r->AddText("ab");
    d.Add(std::move(r));
    d.LayOut(600);
    struct Row {
        int x;
        int y;
        bool hit;
        const char* url;
    };
    const Row rows[] = {
        {31, 5, false, ""},                                 // character 3, the space before the link
        {32, 5, true, "p1.htm"},                            // character 4: the first of "here"
        {63, 19, true, "p1.htm"},                           // character 7, at the line's last pixel row
        {64, 5, false, ""},                                 // character 8, the space after
        {96, 5, false, ""},                                 // right of the last character (12 × 8)
        {583, 25, false, ""},                               // left of the right-aligned line (indent 600 − 16 = 584)
        {590, 25, true, "right.htm"}, {10, 40, false, ""},  // below the document
    };
    for (const Row& row : rows) {
        std::string url;
        EXPECT_EQ(d.list.UrlAt(d.canvas, row.x, row.y, url), row.hit) << row.x << "," << row.y;
        if (row.hit) EXPECT_EQ(url, row.url);
    }
}

TEST(HitTesting, LineTopAtAndFindLineTop) {
    Doc d;
    d.Section("first");
    TSection* s = d.Section("aaaa bbbb cccc");  // 3 lines of 20 at width 40
    d.LayOut(40);
    int top = -1;
    EXPECT_TRUE(s->LineTopAt(0, top));
    EXPECT_EQ(top, 0);
    EXPECT_TRUE(s->LineTopAt(39, top));
    EXPECT_EQ(top, 20);
    EXPECT_FALSE(s->LineTopAt(60, top));
    EXPECT_EQ(top, 60);  // the total when below the last line
    int index = -1;
    // Document Y 45 lies in the second section (top 20), in its line at 40.
    EXPECT_EQ(d.list.FindLineTop(45, top, index), s);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(top, 40);
}

TEST(Characters, LiteralByte255IsTextButABreak) {
    Doc d;
    // No picture at the 255: it measures as one character (8) and allows a break after it.
    TSection* s = d.Section(std::string("aaaa\xFF") + "bbbbbbbb");
    d.LayOut(80);
    ASSERT_EQ(s->Lines.size(), 2u);
    EXPECT_EQ(s->Lines[0].Ln, 5);
    EXPECT_EQ(s->TextWidth(d.canvas, 0, 5, false), 40);
    d.PaintAll();
    EXPECT_EQ(d.canvas.Texts()[0], std::string("aaaa\xC3\xBF"));  // drawn text is recorded as UTF-8
}

}  // namespace

TEST(Characters, NoBreakSpaceNeverBreaksALine) {
    Doc d;
    // Width 48 holds 6 characters of 8. The no-break space (U+00A0, "&nbsp;") is no break: the
    // word "aaaa bbbb" overflows as a whole and the line ends at the real space after it.
    TSection* s = d.Section(
        "aaaa\xA0"
        "bbbb cc");
    d.LayOut(48);
    ASSERT_EQ(s->Lines.size(), 2u);
    EXPECT_EQ(s->Lines[0].Ln, 10);
    EXPECT_EQ(s->Lines[1].Start, 10);
    // It measures as one character, as a space does.
    EXPECT_EQ(s->TextWidth(d.canvas, 0, 5, false), 40);
}

TEST(Characters, BeyondTheBasicPlaneOneCharacterTwoUnits) {
    Doc d;
    // A character beyond U+FFFF takes two UTF-16 units and advances once (8); lines end only at
    // spaces, never between its two halves.
    TSection* s = d.Section("");
    s->AddText(std::u16string(u"ab\U0001F4A1cd ef"));
    d.LayOut(40);
    ASSERT_EQ(s->Lines.size(), 2u);
    EXPECT_EQ(s->Lines[0].Ln, 7);  // a b (2 units) c d space
    EXPECT_EQ(s->TextWidth(d.canvas, 0, 6, false), 40);
    d.PaintAll();
    EXPECT_EQ(d.canvas.Texts()[0],
              "ab\xF0\x9F\x92\xA1"
              "cd ");
}
