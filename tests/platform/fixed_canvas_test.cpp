/*
 * Checks a canvas whose text metrics follow from the font's face, point size and weight by plain
 * arithmetic, and which keeps drawing calls as a list of records. The metrics tests select a font,
 * then compare sizes and text extents with numbers worked out by hand. The recording test issues a
 * fixed series of calls and reads the records back by index, so its calls, its list of kinds and
 * its indexes must change together. The last test measures UTF-16 text directly, where the others
 * pass bytes through the testsupport helpers.
 */
#include <gtest/gtest.h>

#include "support/text16.h"

#include "platform/fixed_canvas.h"

namespace platform {
namespace {

// One row of the table: the font to select, then the numbers expected from it. Rows are filled by
// position, so reordering the fields would silently change what the integers mean.
struct MetricsCase {
    const char* face;
    int points;
    bool bold;
    int pixelSize, descent, height, advance;
};

// s = round(p × 4 / 3); descent = max(1, s div 4); height = s + descent;
// advance = (3s + 2) div 5 for Courier New, (s + 1) div 2 otherwise, bold + 1.
constexpr MetricsCase kMetrics[] = {
    {"Times New Roman", 8, false, 11, 2, 13, 6},   // 10.67 → 11; 11/4 = 2; (11+1)/2 = 6
    {"Times New Roman", 10, false, 13, 3, 16, 7},  // 13.33 → 13; 13/4 = 3; 14/2 = 7
    {"Times New Roman", 12, false, 16, 4, 20, 8},  // 16; 4; 17/2 = 8
    {"Times New Roman", 12, true, 16, 4, 20, 9},   // bold: 8 + 1
    {"Arial", 14, false, 19, 4, 23, 10},           // 18.67 → 19; 19/4 = 4; 20/2 = 10
    {"Arial", 24, false, 32, 8, 40, 16},           // 32; 8; 33/2 = 16
    {"Courier New", 8, false, 11, 2, 13, 7},       // (33+2)/5 = 7
    {"Courier New", 12, false, 16, 4, 20, 10},     // (48+2)/5 = 10
    {"Courier New", 12, true, 16, 4, 20, 11},      // 10 + 1
    {"Courier New", 24, false, 32, 8, 40, 19},     // (96+2)/5 = 19
    {"courier new", 10, false, 13, 3, 16, 8},      // face compared without case: (39+2)/5 = 8
    {"Times New Roman", 2, false, 3, 1, 4, 2},     // 2.67 → 3; descent at least 1; (3+1)/2 = 2
    {"Times New Roman", 0, false, 0, 1, 1, 0},     // nothing to round; descent still 1
};

TEST(FixedMetricsCanvas, MetricsFollowThePointSize) {
    // One canvas serves all rows, so each selection must fully replace the last: the regular Arial
    // row comes right after a bold one and would be a pixel too wide if bold lingered.
    FixedMetricsCanvas canvas;
    for (const auto& c : kMetrics) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points) + (c.bold ? " bold" : ""));
        FontSpec f;
        f.face = c.face;
        f.size = c.points;
        f.bold = c.bold;
        canvas.SelectFont(f);
        EXPECT_EQ(FixedPixelSize(c.points), c.pixelSize);
        const TextMetrics m = canvas.GetTextMetrics();
        EXPECT_EQ(m.ascent, c.pixelSize);
        EXPECT_EQ(m.descent, c.descent);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.externalLeading, 0);
        EXPECT_EQ(m.overhang, 0);
        // Every byte advances the same, the space and 255 included.
        EXPECT_EQ(testsupport::Extent(canvas, "W", 1), c.advance);
        // The full stop also ends the hex escape, since a hex digit there would be read as part of
        // it. Five bytes in Courier New 12 give 5 × 10 = 50.
        EXPECT_EQ(testsupport::Extent(canvas, " \xff.iW", 5), 5 * c.advance);
    }
}

TEST(FixedMetricsCanvas, ExtentCountsOnlyTheGivenBytes) {
    FixedMetricsCanvas canvas;  // Times New Roman 12: advance 8
    EXPECT_EQ(testsupport::Extent(canvas, "Hello world", 5), 40);
    EXPECT_EQ(testsupport::Extent(canvas, "Hello", 0), 0);
    // A negative count measures as nothing, just like zero.
    EXPECT_EQ(testsupport::Extent(canvas, "Hello", -3), 0);
    EXPECT_EQ(testsupport::Extent(canvas, std::string("abc")), 24);
    // The colour does not change the metrics.
    FontSpec red;
    red.color = clRed;
    canvas.SelectFont(red);
    EXPECT_EQ(testsupport::Extent(canvas, "ab", 2), 16);
    EXPECT_EQ(canvas.PixelsPerInchX(), 96);
    EXPECT_EQ(canvas.PixelsPerInchY(), 96);
}

TEST(FixedMetricsCanvas, RecordsDrawingWithTheStateInEffect) {
    FixedMetricsCanvas canvas;
    FontSpec bold;
    bold.bold = true;
    bold.color = clNavy;
    canvas.SelectFont(bold);
    const Rect clip{0, 0, 50, 20};
    // The count of 2 cuts the text to "Hi", and the first record must hold that part only.
    testsupport::Out(canvas, 3, 16, "Hi there", 2, &clip);
    testsupport::Out(canvas, 30, 40, "x", 1);
    canvas.SetPen(clRed, PenStyle::Solid, 2);
    canvas.SetBrush(clYellow, BrushStyle::Clear);
    canvas.MoveTo(1, 2);
    canvas.LineTo(10, 2);
    canvas.LineTo(10, 9);
    canvas.Rectangle({0, 0, 5, 6});
    canvas.Ellipse({1, 1, 4, 4});
    canvas.FillRect({2, 2, 3, 3});
    const Bitmap bmp(4, 3, std::vector<std::uint32_t>(12, 0xFF000000u));
    canvas.Draw(7, 8, bmp);
    canvas.StretchDraw({0, 0, 40, 30}, bmp);

    using K = DrawRecord::Kind;
    // Pen and brush changes leave records of their own, but selecting a font does not: the list
    // starts with the text although SelectFont ran first.
    const std::vector<K> kinds{K::TextOut, K::TextOut,   K::SetPen,  K::SetBrush, K::MoveTo, K::LineTo,
                               K::LineTo,  K::Rectangle, K::Ellipse, K::FillRect, K::Draw,   K::StretchDraw};
    // Stops the test on a mismatch, because the indexes below reach up to 11 and would run past a
    // shorter list.
    ASSERT_EQ(canvas.records.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(canvas.records[i].kind, kinds[i]) << i;

    const auto& t = canvas.records[0];
    EXPECT_EQ(t.text, "Hi");
    EXPECT_EQ(t.x, 3);
    EXPECT_EQ(t.y, 16);
    ASSERT_TRUE(t.clip.has_value());
    EXPECT_EQ(*t.clip, clip);
    EXPECT_TRUE(t.font.bold);
    EXPECT_EQ(t.font.color, clNavy);
    EXPECT_FALSE(canvas.records[1].clip.has_value());

    // The second LineTo starts at (10, 2), where the first one ended, so each line must move the
    // current position.
    const auto& line2 = canvas.records[6];
    EXPECT_EQ(line2.fromX, 10);
    EXPECT_EQ(line2.fromY, 2);
    EXPECT_EQ(line2.x, 10);
    EXPECT_EQ(line2.y, 9);
    EXPECT_EQ(line2.penColor, clRed);
    EXPECT_EQ(line2.penWidth, 2);

    const auto& rect = canvas.records[7];
    // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(rect.rect, (Rect{0, 0, 5, 6}));
    EXPECT_EQ(rect.brushColor, clYellow);
    EXPECT_EQ(rect.brushStyle, BrushStyle::Clear);
    EXPECT_EQ(canvas.CurrentBrushStyle(), BrushStyle::Clear);

    const auto& draw = canvas.records[10];
    // Draw takes only a corner, so the recorded rectangle adds the bitmap's size: 7 + 4 = 11 and 8
    // + 3 = 11.
    EXPECT_EQ(draw.rect, (Rect{7, 8, 11, 11}));
    EXPECT_EQ(draw.bitmapWidth, 4);
    EXPECT_EQ(draw.bitmapHeight, 3);
    const auto& stretch = canvas.records[11];
    EXPECT_EQ(stretch.rect, (Rect{0, 0, 40, 30}));
    EXPECT_EQ(stretch.bitmapWidth, 4);

    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"Hi", "x"}));
    EXPECT_EQ(canvas.RecordsOf(K::LineTo).size(), 2u);
    canvas.Clear();
    EXPECT_TRUE(canvas.records.empty());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(FixedMetricsCanvas, ASurrogatePairIsOneCharacter) {
    FixedMetricsCanvas canvas;  // advance 8
    // 19 units, 16 characters: pairs at units 0-1, 9-10 (across the eight-unit steps) and 17-18.
    const std::u16string text = u"\U0001F4A1abcdefg\U0001F4A1hijklm\U0001F4A1";
    ASSERT_EQ(text.size(), 19u);
    EXPECT_EQ(canvas.TextExtent(text), 16 * 8);
    // Eleven units are two pairs and the seven letters between them, so nine characters.
    EXPECT_EQ(canvas.TextExtent(text.data(), 11), 9 * 8);  // up to and with the second pair
    EXPECT_EQ(canvas.TextExtent(text.data(), 10), 9 * 8);  // its high half stands for it
    EXPECT_EQ(canvas.TextExtent(text.data() + 1, 1), 8);   // a low half alone counts
    EXPECT_EQ(CharacterCount(u"\u00E9\u2014\uFFFD", 3), 3);
}

}  // namespace
}  // namespace platform
