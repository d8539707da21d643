// Text positions, selection and copied text on the fixed-metrics canvas (12-point Times New
// Roman: every character 8 pixels wide, lines 20 pixels high).
#include <gtest/gtest.h>

#include <string>

#include "engine/document_helpers.h"
#include "htmlengine/htmlparser.h"
#include "htmlengine/selection.h"
#include "platform/encoding.h"

using namespace doctest_helpers;

namespace {

struct Page {
    Doc d;
    TNameList names;
    std::vector<TTextBox> boxes;
    explicit Page(const std::string& html, int width = 600) {
        std::string title;
        std::string base;
        ParseBuffer(d.list, names, html.data(), html.size(), title, base);
        d.LayOut(width);
        boxes = TextBoxes(d.list);
    }
    // The point over the left half of character `k` of box `b`'s first line (99: the line's end).
    TTextPos At(int b, int k) {
        const TTextBox& box = boxes[static_cast<std::size_t>(b)];
        if (k == 99) return TextPosAt(d.canvas, boxes, 5000, box.Y + 1);
        return TextPosAt(d.canvas, boxes, box.X + box.Section->Lines[0].LineIndent + 8 * k + 2, box.Y + 1);
    }
    std::string Texts() {
        std::string all;
        for (const TTextBox& b : boxes) all += "[" + b.Before + "|" + platform::Utf16ToUtf8(b.Section->Buff) + "]";
        return all;
    }
};

const char* kPage =
    "<h1>Title</h1>"
    "<p>Hello brave world</p>"
    "<ul><li>First item<li>Second item</ul>"
    "<table border><caption>Cap</caption><tr><td>A1<td>B1<tr><td>A2<td>B2</table>"
    "<pre>x  y\nz</pre>"
    "<p>Pic <img src=\"missing.bmp\" alt=\"[cat]\"> end &amp; caf&eacute;</p>";

TEST(Selection, ReadingOrderOfTheBlockKinds) {
    Page p(kPage);
    EXPECT_EQ(p.Texts(),
              "[|Title][\n\n|Hello brave world][\n|First item][\n|Second item][\n\n|Cap][\n|A1][\t|B1][\n|A2]"
              "[\t|B2][\n|x  y][\n|z][\n\n|Pic \xc3\xbf end & caf\xc3\xa9]");  // the picture's U+00FF; UTF-8
}

TEST(Selection, DragsCopyTheTextBetweenTheirEnds) {
    Page p(kPage);
    struct Row {
        int fromBox, fromChar, toBox, toChar;
        const char* text;
    } rows[] = {
        {1, 6, 1, 11, "brave"},                          // inside one line
        {1, 11, 1, 6, "brave"},                          // dragged backwards
        {0, 0, 1, 5, "Title\n\nHello"},                  // the gap of a heading is an empty line
        {1, 6, 2, 5, "brave world\nFirst"},              // a paragraph into a list item
        {2, 6, 3, 6, "item\nSecond"},                    // list item to list item
        {5, 0, 8, 2, "A1\tB1\nA2\tB2"},                  // across the cells of a table
        {4, 1, 5, 1, "ap\nA"},                           // the caption into the body
        {9, 0, 10, 1, "x  y\nz"},                        // preformatted lines keep their spaces
        {11, 0, 11, 99, "Pic [cat] end & caf\xc3\xa9"},  // a picture is its ALT text; UTF-8
        {1, 3, 1, 3, ""},                                // no drag, no text
    };
    for (const Row& r : rows)
        EXPECT_EQ(SelectedText(p.boxes, p.At(r.fromBox, r.fromChar), p.At(r.toBox, r.toChar)), r.text)
            << r.fromBox << ":" << r.fromChar << " " << r.toBox << ":" << r.toChar;
}

TEST(Selection, HitTestingPointsOutsideTheText) {
    Page p("<p>Hello world</p><p>Second paragraph</p>");
    const TTextBox& first = p.boxes[0];
    // Right of the text: the end of the line; left of it: the start.
    EXPECT_EQ(TextPosAt(p.d.canvas, p.boxes, 5000, first.Y + 5), (TTextPos{0, 11}));
    EXPECT_EQ(TextPosAt(p.d.canvas, p.boxes, -5, first.Y + 5), (TTextPos{0, 0}));
    // The right half of a character is the position after it: "Hel|lo" at 3 × 8 − 2.
    EXPECT_EQ(TextPosAt(p.d.canvas, p.boxes, 22, first.Y + 5), (TTextPos{0, 3}));
    // In the gap between the paragraphs: the start of the next one; below everything: the end.
    EXPECT_EQ(TextPosAt(p.d.canvas, p.boxes, 30, first.Y + first.Section->SectionHeight + 2), (TTextPos{1, 0}));
    EXPECT_EQ(TextPosAt(p.d.canvas, p.boxes, 30, 100000), (TTextPos{1, 16}));
}

TEST(Selection, WrappedLinesAndTheirRectangles) {
    // 100 pixels hold 12 characters: "aaaa bbbb " / "cccc".
    Page p("<p>aaaa bbbb cccc</p>", 100);
    ASSERT_EQ(p.boxes[0].Section->Lines.size(), 2u);
    const TTextBox& b = p.boxes[0];
    const TTextPos from = TextPosAt(p.d.canvas, p.boxes, 5 * 8 + 2, b.Y + 5);
    const TTextPos to = TextPosAt(p.d.canvas, p.boxes, 2 * 8 + 2, b.Y + 25);
    EXPECT_EQ(SelectedText(p.boxes, from, to), "bbbb cc");  // a wrap is no line end
    const auto rects = SelectionRects(p.d.canvas, p.boxes, from, to);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (platform::Rect{40, b.Y, 80, b.Y + 20}));      // "bbbb " from 5 × 8 to 10 × 8
    EXPECT_EQ(rects[1], (platform::Rect{0, b.Y + 20, 16, b.Y + 40}));  // "cc"
}

TEST(Selection, WordsAndTheWholePage) {
    Page p("<p>Hello, brave world!</p><p>Next</p>");
    const struct {
        int offset;
        const char* word;
    } rows[] = {
        {0, "Hello"}, {3, "Hello"},  {5, "Hello"},  // the comma right after the word still finds it
        {6, ""},                                    // the space between two words
        {9, "brave"}, {15, "world"}, {19, ""},      // after the "!"
    };
    for (const auto& r : rows) {
        const auto [from, to] = WordAt(p.boxes, {0, r.offset});
        EXPECT_EQ(SelectedText(p.boxes, from, to), r.word) << r.offset;
    }
    EXPECT_EQ(DocumentText(p.d.list), "Hello, brave world!\n\nNext");
    Page empty("<html><body></body></html>");
    EXPECT_EQ(DocumentText(empty.d.list), "");
}

}  // namespace
