// The page's text in reading order, as assistive technology and the caret read it: blocks, table
// cells, pictures, links, headings, and where each character lies.
#include <gtest/gtest.h>

#include <string>

#include "document_helpers.h"
#include "htmlengine/htmlparser.h"
#include "htmlengine/page_text.h"
#include "htmlengine/selection.h"

namespace {

using namespace htmlengine;
using doctest_helpers::Doc;

struct Page {
    TSectionList doc{nullptr};
    TNameList names;
    platform::FixedMetricsCanvas canvas;
    explicit Page(const std::string& html) {
        doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
        std::string title;
        std::string base;
        ParseBuffer(doc, names, html.data(), html.size(), title, base);
        int maxWidth = 0;
        doc.DoLayOut(canvas, 0, 600, maxWidth);
    }
};

std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TEST(PageText, ReadingOrderOfBlocksCellsAndPictures) {
    struct Case {
        const char* what;
        std::string html;
        std::string text;  // UTF-8
    };
    const Case cases[] = {
        {"paragraphs: an empty line for the gap, trailing spaces dropped", "<p>One two </p><p>Three</p>",
         "One two\n\nThree"},
        {"a heading and a list", "<h2>Title</h2><ul><li>first<li>second</ul>", "Title\n\nfirst\nsecond"},
        {"table cells row by row, a tab between cells, a spanned cell once",
         "<table><tr><td>A</td><td>B</td></tr><tr><td colspan=2>C</td></tr></table>after", "A\tB\nC\nafter"},
        {"a caption before the rows", "<table><caption>Cap</caption><tr><td>x</td></tr></table>", "Cap\nx"},
        {"a picture is its ALT text", "x<img src=\"none.bmp\" alt=\"pic\">y", "xpicy"},
        {"a picture without ALT text is not read", "x<img src=\"none.bmp\">y", "xy"},
        {"Windows-1252 characters", "caf\xE9 \x93q\x94", "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"an empty page", "", ""},
    };
    for (const Case& c : cases) {
        Page page(c.html);
        const std::string text = Utf8(TPageText(page.doc).Text());
        EXPECT_EQ(text, c.text) << c.what;
        // The very text that copying the whole page gives.
        EXPECT_EQ(text, DocumentText(page.doc)) << c.what;
    }
}

TEST(PageText, LinksAndHeadingsWithTheirRanges) {
    Page page(
        "<h2>Title</h2><p>See <a href=\"x.htm\">this <b>page</b></a><a href=\"#y\">now</a>."
        "<h3>Sub</h3>plain");
    const TPageText text(page.doc);
    ASSERT_EQ(Utf8(text.Text()), "Title\n\nSee this pagenow.\n\nSub\n\nplain");
    ASSERT_EQ(text.Links().size(), 2u);
    // "See " is 4 characters after "Title\n\n" (7): the first link is 11 … 20, the bold run
    // inside it is still the same link; the second link begins where the first ends.
    EXPECT_EQ(text.Links()[0].Start, 11);
    EXPECT_EQ(text.Links()[0].End, 20);
    EXPECT_EQ(text.Links()[0].Url, "x.htm");
    EXPECT_EQ(text.Links()[1].Start, 20);
    EXPECT_EQ(text.Links()[1].End, 23);
    EXPECT_EQ(text.Links()[1].Url, "#y");
    EXPECT_EQ(text.LinkAt(12), 0);
    EXPECT_EQ(text.LinkAt(21), 1);
    EXPECT_EQ(text.LinkAt(5), -1);
    ASSERT_EQ(text.Headings().size(), 2u);
    EXPECT_EQ(text.Headings()[0].Start, 0);
    EXPECT_EQ(text.Headings()[0].End, 5);
    EXPECT_EQ(text.Headings()[0].Level, 2);
    EXPECT_EQ(text.Headings()[1].Start, 26);  // "Sub" after "…now.\n\n"
    EXPECT_EQ(text.Headings()[1].Level, 3);
    // The parts in reading order: the title, both links, the second heading.
    const auto parts = text.Parts();
    ASSERT_EQ(parts.size(), 4u);
    const bool headings[] = {true, false, false, true};
    const int indexes[] = {0, 0, 1, 1};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].IsHeading, headings[i]) << i;
        EXPECT_EQ(parts[i].Index, indexes[i]) << i;
    }
    EXPECT_EQ(text.PartOfLink(1), 2);
}

// Fixed metrics: 8 pixels a character, lines 20 high. "One two three four" in 72 pixels breaks
// after "One two " (8 characters, 64 px) and "three " ("three four" would be 80 px): lines
// 0 … 8, 8 … 14, 14 … 18.
TEST(PageText, LinesBoxesAndPointsFollowTheLayout) {
    Doc doc;
    doc.Section("One two three four");
    doc.LayOut(72);
    const TPageText text(doc.list);
    ASSERT_EQ(Utf8(text.Text()), "One two three four");
    struct Line {
        int at, start, end;
    };
    for (const Line& l : {Line{0, 0, 8}, Line{7, 0, 8}, Line{9, 8, 14}, Line{17, 14, 18}}) {
        int s = -1;
        int e = -1;
        ASSERT_TRUE(text.LineAt(l.at, s, e)) << l.at;
        EXPECT_EQ(s, l.start) << l.at;
        EXPECT_EQ(e, l.end) << l.at;
    }
    int s = 0;
    int e = 0;
    EXPECT_FALSE(text.LineAt(18, s, e));

    struct Box {
        int start, end, left, top, right, bottom;
    };
    const Box boxes[] = {
        {0, 3, 0, 0, 24, 20},     // "One"
        {4, 7, 32, 0, 56, 20},    // "two": 4 × 8 … 7 × 8
        {8, 13, 0, 20, 40, 40},   // "three" on the second line
        {6, 12, 48, 0, 64, 20},   // cut at the end of the first line: "o "
        {15, 16, 8, 40, 16, 60},  // "o" of "four"
    };
    for (const Box& b : boxes) {
        platform::Rect r{};
        ASSERT_TRUE(text.RangeBox(doc.canvas, b.start, b.end, r)) << b.start;
        EXPECT_EQ(r.left, b.left) << b.start;
        EXPECT_EQ(r.top, b.top) << b.start;
        EXPECT_EQ(r.right, b.right) << b.start;
        EXPECT_EQ(r.bottom, b.bottom) << b.start;
    }
    platform::Rect r{};
    EXPECT_FALSE(text.RangeBox(doc.canvas, 3, 3, r));
    EXPECT_FALSE(text.RangeBox(doc.canvas, 18, 19, r));

    // 33 px into the second line: between the characters whose middles lie either side
    // (4 × 8 + 4 = 36 > 33), offset 8 + 4; below the text: its end.
    EXPECT_EQ(text.OffsetAt(doc.canvas, 33, 25), 12);
    EXPECT_EQ(text.OffsetAt(doc.canvas, 0, 0), 0);
    EXPECT_EQ(text.OffsetAt(doc.canvas, 20, 500), 18);

    // Offsets and selection positions convert both ways.
    for (int offset : {0, 5, 8, 17, 18}) EXPECT_EQ(text.OffsetOf(text.PosOf(offset)), offset) << offset;
}

}  // namespace
