#include <gtest/gtest.h>

#include "support/text16.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

#include "platform/qt/qt_canvas.h"

namespace platform::qt {
namespace {

FontSpec Font(const char* face, int size, bool bold = false) {
    FontSpec f;
    f.face = face;
    f.size = size;
    f.bold = bold;
    return f;
}

TEST(QtCanvasMetrics, FontsAreSizedByTheirEmInPixels) {
    // Liberation fonts stand in for the classic faces under their names.
    EXPECT_EQ(QFontInfo(QtCanvas::MakeFont(Font("Times New Roman", 12))).family(), "Liberation Serif");
    EXPECT_EQ(QFontInfo(QtCanvas::MakeFont(Font("Courier New", 12))).family(), "Liberation Mono");
    EXPECT_EQ(QtCanvas::MakeFont(Font("Arial", 12)).pixelSize(), 16);  // 12 × 96 / 72
    EXPECT_EQ(QtCanvas::MakeFont(Font("Arial", 10)).pixelSize(), 13);  // 13.33 rounded

    QtCanvas canvas;
    for (int size : {8, 12, 24}) {
        SCOPED_TRACE(size);
        canvas.SelectFont(Font("Times New Roman", size));
        const TextMetrics m = canvas.GetTextMetrics();
        const int em = (size * 4 + 1) / 3;
        EXPECT_EQ(m.height, m.ascent + m.descent);
        EXPECT_GE(m.ascent, em * 3 / 4);
        EXPECT_LE(m.ascent, em + 1);
        EXPECT_GE(m.descent, 1);
        EXPECT_LE(m.descent, em / 2);
        EXPECT_GE(m.externalLeading, 0);
        EXPECT_EQ(m.overhang, 0);
    }
    EXPECT_EQ(canvas.PixelsPerInchX(), 96);
}

TEST(QtCanvasMetrics, ExtentsAreSumsOfAdvances) {
    QtCanvas canvas;
    canvas.SelectFont(Font("Courier New", 12));
    const int i = testsupport::Extent(canvas, "i", 1);
    EXPECT_GE(i, 9);  // 0.6 em of 16 pixels
    EXPECT_LE(i, 10);
    EXPECT_EQ(testsupport::Extent(canvas, "WWWW", 4), 4 * i);
    EXPECT_EQ(testsupport::Extent(canvas, "i.\xE9\x80", 4), 4 * i);

    canvas.SelectFont(Font("Times New Roman", 12));
    EXPECT_GT(testsupport::Extent(canvas, "W", 1), testsupport::Extent(canvas, "i", 1));
    const std::string word = "AVAWAY To";  // kerning pairs: measured without kerning
    int sum = 0;
    for (char c : word) sum += testsupport::Extent(canvas, &c, 1);
    EXPECT_EQ(testsupport::Extent(canvas, word), sum);
    EXPECT_EQ(testsupport::Extent(canvas, "abc", 0), 0);

    canvas.SelectFont(Font("Arial", 12));
    const int plain = testsupport::Extent(canvas, "Hello world");
    canvas.SelectFont(Font("Arial", 12, true));
    EXPECT_GT(testsupport::Extent(canvas, "Hello world"), plain);
    canvas.SelectFont(Font("Arial", 24));
    EXPECT_GT(testsupport::Extent(canvas, "Hello world"), plain * 3 / 2);
}

class QtCanvasDrawing : public ::testing::Test {
protected:
    QtCanvasDrawing() : image(100, 60, QImage::Format_RGB32) { image.fill(Qt::white); }
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    QImage image;
};

TEST_F(QtCanvasDrawing, RectanglesOutlineInsideTheirEdges) {
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        canvas.SetPen(clBlack);
        canvas.SetBrush(clYellow);
        canvas.Rectangle({10, 10, 20, 16});
        canvas.SetPen(clBlack, PenStyle::Clear);
        canvas.SetBrush(clBtnFace);  // system colours take their classic values
        canvas.Rectangle({30, 10, 40, 16});
        canvas.SetBrush(clRed, BrushStyle::Clear);
        canvas.FillRect({50, 10, 60, 16});  // a clear brush fills nothing
        canvas.SetBrush(clBlue);
        canvas.FillRect({60, 10, 70, 16});
    }
    EXPECT_EQ(At(10, 10), 0x000000u);
    EXPECT_EQ(At(19, 15), 0x000000u);
    EXPECT_EQ(At(15, 13), 0xFFFF00u);  // yellow inside
    EXPECT_EQ(At(20, 13), 0xFFFFFFu);  // right and bottom are outside
    EXPECT_EQ(At(15, 16), 0xFFFFFFu);
    // Without a pen the fill is one pixel narrower and lower.
    EXPECT_EQ(At(30, 10), 0xC0C0C0u);
    EXPECT_EQ(At(38, 14), 0xC0C0C0u);
    EXPECT_EQ(At(39, 14), 0xFFFFFFu);
    EXPECT_EQ(At(38, 15), 0xFFFFFFu);
    EXPECT_EQ(At(55, 13), 0xFFFFFFu);
    EXPECT_EQ(At(60, 10), 0x0000FFu);
    EXPECT_EQ(At(69, 15), 0x0000FFu);
    EXPECT_EQ(At(70, 15), 0xFFFFFFu);
}

TEST_F(QtCanvasDrawing, LinesStopBeforeTheirEndPoint) {
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        canvas.SetPen(clRed);
        canvas.MoveTo(10, 40);
        canvas.LineTo(20, 40);
        canvas.LineTo(20, 50);
        canvas.MoveTo(40, 50);
        canvas.LineTo(30, 50);  // leftwards
    }
    EXPECT_EQ(At(10, 40), 0xFF0000u);
    EXPECT_EQ(At(19, 40), 0xFF0000u);
    EXPECT_EQ(At(20, 40), 0xFF0000u);  // drawn by the second line, which starts there
    EXPECT_EQ(At(20, 49), 0xFF0000u);
    EXPECT_EQ(At(20, 50), 0xFFFFFFu);
    EXPECT_EQ(At(40, 50), 0xFF0000u);
    EXPECT_EQ(At(31, 50), 0xFF0000u);
    EXPECT_EQ(At(30, 50), 0xFFFFFFu);
}

TEST_F(QtCanvasDrawing, TextStaysInsideItsClip) {
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        FontSpec f = Font("Arial", 24, true);
        f.color = clBlack;
        canvas.SelectFont(f);
        const Rect clip{0, 0, 12, 60};
        testsupport::Out(canvas, 2, 30, "WWWWW", 5, &clip);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            if (qGray(image.pixel(x, y)) < 128) (x < 12 ? inside : outside)++;
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

TEST_F(QtCanvasDrawing, BitmapsDrawAtTheirSizeOrStretched) {
    // 2 × 2: red, green / blue, white.
    const Bitmap bmp(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        canvas.Draw(5, 5, bmp);
        canvas.StretchDraw({20, 20, 28, 28}, bmp);
    }
    EXPECT_EQ(At(5, 5), 0xFF0000u);
    EXPECT_EQ(At(6, 5), 0x00FF00u);
    EXPECT_EQ(At(5, 6), 0x0000FFu);
    EXPECT_EQ(At(7, 7), 0xFFFFFFu);
    EXPECT_EQ(At(21, 21), 0xFF0000u);
    EXPECT_EQ(At(26, 21), 0x00FF00u);
    EXPECT_EQ(At(21, 26), 0x0000FFu);
}

// Where the underline of one run of text landed on an image: the rows, in device pixels, in
// which at least `minRun` dark pixels follow each other, and how far the longest such run reaches.
struct UnderlineInk {
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

UnderlineInk FindUnderline(const QImage& image, int minRun) {
    UnderlineInk ink;
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            if (qGray(image.pixel(x, y)) >= 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && qGray(image.pixel(x, y)) < 128) ++x;
            if (x - start < minRun) continue;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
            if (ink.left < 0 || start < ink.left) ink.left = start;
            ink.right = std::max(ink.right, x - 1);
        }
    }
    return ink;
}

TEST(QtCanvasUnderline, LiesUnderTheTextWhereverThePainterIsMoved) {
    // Text without descenders, so the only long dark rows below the baseline are the underline.
    struct Case {
        const char* what;
        const char* text;
        int dx, dy;       // the painter's translation
        int x, baseline;  // where the text is drawn, before the translation
    };
    const Case cases[] = {
        {"unmoved", "Hello world", 0, 0, 20, 40},
        {"moved right and up, as a scrolled view paints", "Hello world", 30, -200, 10, 240},
        {"moved left and down", "Hello world", -50, 15, 70, 25},
        {"spaces only", "      ", 30, -200, 10, 240},
        {"a byte without a glyph (drawn as a whole)", "Hello\x81world", 30, -200, 10, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(300, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        FontSpec f = Font("Arial", 12);
        f.underline = true;
        int width = 0;
        TextMetrics m;
        {
            QPainter painter(&image);
            painter.translate(c.dx, c.dy);
            QtCanvas canvas(painter);
            canvas.SelectFont(f);
            width = testsupport::Extent(canvas, c.text);
            m = canvas.GetTextMetrics();
            testsupport::Out(canvas, c.x, c.baseline, c.text, static_cast<int>(std::strlen(c.text)));
        }
        const int left = c.x + c.dx;
        const int baseline = c.baseline + c.dy;
        const UnderlineInk ink = FindUnderline(image, width * 3 / 4);
        EXPECT_GE(ink.top, 0) << "no underline on the image";
        if (ink.top < 0) continue;
        EXPECT_GT(ink.top, baseline - 1);
        EXPECT_LE(ink.bottom, baseline + m.descent);
        EXPECT_LE(ink.bottom - ink.top, 2);
        EXPECT_NEAR(ink.left, left, 1);
        EXPECT_NEAR(ink.right, left + width - 1, 1);
    }
}

TEST(QtCanvasUnderline, StaysInsideTheClipAndScalesWithTheDevice) {
    // 192 pixels per inch: the underline of text at document x 10 starts at device x 20.
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(7559);
    image.setDotsPerMeterY(7559);
    FontSpec f = Font("Arial", 12);
    f.underline = true;
    int width = 0;
    {
        QPainter painter(&image);
        painter.translate(0, -40);  // device pixels: 20 document pixels up
        QtCanvas canvas(painter);
        canvas.SelectFont(f);
        width = testsupport::Extent(canvas, "Hello world");
        const Rect clip{0, 0, 10 + width / 2, 100};
        testsupport::Out(canvas, 10, 50, "Hello world", 11, &clip);
    }
    const UnderlineInk ink = FindUnderline(image, width / 2);
    ASSERT_GE(ink.top, 0);
    EXPECT_GT(ink.top, 2 * (50 - 20) - 1);
    EXPECT_LT(ink.top, 2 * (50 - 20) + 12);
    EXPECT_NEAR(ink.left, 20, 1);
    EXPECT_NEAR(ink.right, 2 * (10 + width / 2) - 1, 1);  // cut at the clip's right edge
}

TEST(QtCanvasStrikeOut, CrossesTheTextAboveTheBaselineAndMeasuresAlike) {
    // Spaces only: the one long dark row is the line drawn through them; with the underline both
    // lines are there, apart.
    struct Case {
        const char* what;
        bool underline;
        int dx, dy;  // the painter's translation
    };
    const Case cases[] = {
        {"struck out", false, 0, 0},
        {"moved as a scrolled view paints", false, 30, -200},
        {"struck out and underlined", true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(300, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        FontSpec f = Font("Arial", 12);
        f.strikeOut = true;
        f.underline = c.underline;
        FontSpec plain = f;
        plain.strikeOut = false;
        int width = 0;
        TextMetrics m;
        const int x = 20 - c.dx;
        const int baseline = 40 - c.dy;
        {
            QPainter painter(&image);
            painter.translate(c.dx, c.dy);
            QtCanvas canvas(painter);
            canvas.SelectFont(plain);
            const int plainWidth = testsupport::Extent(canvas, "      ");
            const int plainHeight = canvas.GetTextMetrics().height;
            canvas.SelectFont(f);
            width = testsupport::Extent(canvas, "      ");
            m = canvas.GetTextMetrics();
            EXPECT_EQ(width, plainWidth);
            EXPECT_EQ(m.height, plainHeight);
            testsupport::Out(canvas, x, baseline, "      ", 6);
        }
        const UnderlineInk ink = FindUnderline(image, width * 3 / 4);
        ASSERT_GE(ink.top, 0) << "no line on the image";
        // The top line lies between the baseline and the ascent, over the text's extent.
        EXPECT_LT(ink.top, 40);
        EXPECT_GT(ink.top, 40 - m.ascent);
        EXPECT_NEAR(ink.left, 20, 1);
        EXPECT_NEAR(ink.right, 20 + width - 1, 1);
        if (c.underline)
            EXPECT_GE(ink.bottom, 40);  // the underline below the baseline
        else
            EXPECT_LE(ink.bottom - ink.top, 2);
    }
}

TEST(QtCanvasDevice, DocumentPixelsScaleWithTheDeviceResolution) {
    // 192 pixels per inch: one document pixel is two device pixels.
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(7559);
    image.setDotsPerMeterY(7559);
    int measured192 = 0;
    {
        QtCanvas canvas(&image);
        EXPECT_EQ(canvas.PixelsPerInchX(), 192);
        EXPECT_EQ(canvas.PixelsPerInchY(), 192);
        canvas.SetBrush(clNavy);
        canvas.FillRect({0, 0, 10, 10});
        canvas.SelectFont(Font("Times New Roman", 12));
        measured192 = testsupport::Extent(canvas, "Hello world");
    }
    EXPECT_EQ(image.pixel(19, 19) & 0xFFFFFF, 0x000080u);
    EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
    // Measures are document pixels whatever the device.
    QtCanvas screen;
    screen.SelectFont(Font("Times New Roman", 12));
    EXPECT_EQ(measured192, testsupport::Extent(screen, "Hello world"));
    EXPECT_DOUBLE_EQ(QtCanvas::DeviceScaleX(&image), 2.0);
}

// The rightmost dark pixel of a line of text drawn at x = 0, in document pixels.
double InkRight(int dpi, const FontSpec& font, const std::string& text, int* measured) {
    const double scale = dpi / 96.0;
    QImage image(static_cast<int>(800 * scale), static_cast<int>(40 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    {
        QtCanvas canvas(&image);
        canvas.SelectFont(font);
        *measured = testsupport::Extent(canvas, text);
        testsupport::Out(canvas, 0, 25, text.data(), static_cast<int>(text.size()));
    }
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = right + 1; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) right = x;
    return right / scale;
}

TEST(QtCanvasDevice, TextCoversTheWidthItMeasuredAtEveryResolution) {
    // Without kerning and with glyphs placed at the measured advances, a long line neither
    // runs past its extent (it would overlap the next run) nor falls short of it.
    const std::string text = "The quick brown fox jumps over the lazy dog, again and again and again.";
    for (const char* face : {"Times New Roman", "Arial", "Courier New"}) {
        for (int dpi : {96, 600}) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(dpi));
            int measured = 0;
            const double right = InkRight(dpi, Font(face, 12), text, &measured);
            EXPECT_LE(right, measured + 0.5);
            EXPECT_GE(right, measured - 6.0);
        }
    }
    // Bytes without a glyph in the font (an undefined one, a control) still draw the rest.
    int measured = 0;
    EXPECT_GT(InkRight(96, Font("Arial", 12),
                       "ab\x81\x01"
                       "cd",
                       &measured),
              20.0);
}

TEST(QtCanvasDevice, PrintersMapDocumentPixelsByTheirResolution) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    printer.setResolution(600);
    QtCanvas canvas(&printer);
    ASSERT_NE(canvas.Painter(), nullptr);
    EXPECT_EQ(canvas.PixelsPerInchX(), 600);
    EXPECT_DOUBLE_EQ(QtCanvas::DeviceScaleX(&printer), 6.25);  // 600 / 96
    // A 96-pixel line of the document is an inch of paper.
    const QTransform t = canvas.Painter()->worldTransform();
    EXPECT_DOUBLE_EQ(t.map(QPointF(96, 96)).x(), 600.0);
    EXPECT_DOUBLE_EQ(t.map(QPointF(96, 96)).y(), 600.0);
}

}  // namespace
}  // namespace platform::qt

namespace platform::qt {
namespace {

// Dark pixels of a text drawn on white.
int Ink(const std::u16string& text, const FontSpec& font, int* measured) {
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QtCanvas canvas(&image);
        FontSpec f = font;
        f.color = clBlack;
        canvas.SelectFont(f);
        *measured = canvas.TextExtent(text);
        canvas.TextOut(2, 28, text);
    }
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

TEST(QtCanvasUnicode, MeasuresAndDrawsEveryScriptWithFallback) {
    const FontSpec times = Font("Times New Roman", 12);
    struct Case {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"Greek", u"\u03A6\u03AC\u03C1\u03BF\u03C2"},
        {"Cyrillic", u"\u041C\u0430\u044F\u043A"},
        // No Japanese in the Liberation fonts: Qt's fallback font measures and draws it.
        {"Japanese", u"\u706F\u53F0"},
        {"dashes and quotes", u"\u2014\u2019\u201C"},
    };
    for (const auto& c : cases) {
        int measured = 0;
        EXPECT_GT(Ink(c.text, times, &measured), 10) << c.name;
        EXPECT_GT(measured, static_cast<int>(c.text.size()) * 3) << c.name;
    }
    // The extent is the sum of each character's own.
    QtCanvas canvas;
    canvas.SelectFont(times);
    EXPECT_EQ(canvas.TextExtent(u"\u706F\u53F0a"),
              canvas.TextExtent(u"\u706F") + canvas.TextExtent(u"\u53F0") + canvas.TextExtent(u"a"));
    // A surrogate pair is one character: its extent does not depend on where the range ends
    // after it.
    EXPECT_EQ(canvas.TextExtent(u"a\U0001F4A1"), canvas.TextExtent(u"a") + canvas.TextExtent(u"\U0001F4A1"));
    // A no-break space advances as Windows-1252 books measured byte 0xA0, and leaves no ink.
    int measured = 0;
    EXPECT_EQ(Ink(u"\u00A0\u00A0", times, &measured), 0);
    EXPECT_EQ(measured, testsupport::Extent(canvas, "\xA0\xA0", 2));
    EXPECT_GT(measured, 0);
}

}  // namespace
}  // namespace platform::qt
