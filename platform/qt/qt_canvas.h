#pragma once
// The canvas over a QPainter: on a widget, a QImage or a QPrinter. The engine works in document
// pixels (96 per inch); this canvas maps them to the device's pixels in one place, from the
// device's resolution, so the same document prints at its screen size.
//
// Fonts are sized as the platform sizes them: the em height in pixels is round(p × 96 / 72)
// for p points. Metrics are the font's real ones: height = ascent + descent, external leading
// = the font's leading, no overhang. Kerning is off, so a text's extent is the sum of its
// characters' advances, as the layout assumes, and text is drawn at those same advances.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/canvas.h"
#include "platform/canvas_state.h"

class QPaintDevice;

namespace platform::qt {

class QtCanvas : public StatefulCanvas {
public:
    // Measures only; drawing calls do nothing.
    QtCanvas();
    // Draws with `painter`, which must stay active for the canvas's life. The painter's state is
    // restored when the canvas goes.
    explicit QtCanvas(QPainter& painter);
    // Opens its own painter on the device (a QImage, a QPrinter …) and ends it when it goes.
    explicit QtCanvas(QPaintDevice* device);
    ~QtCanvas() override;
    QtCanvas(const QtCanvas&) = delete;
    QtCanvas& operator=(const QtCanvas&) = delete;

    // Device pixels per document pixel across and down: 1 on widgets (Qt's own device-pixel
    // ratio does the rest there), the device's resolution / 96 on images and printers.
    static double DeviceScaleX(const QPaintDevice* device);
    static double DeviceScaleY(const QPaintDevice* device);
    // The Qt font a FontSpec stands for.
    static QFont MakeFont(const FontSpec& font);

    void SelectFont(const FontSpec& font) override;
    TextMetrics GetTextMetrics() override;
    int TextExtent(const char16_t* text, int count) override;
    using Canvas::TextExtent;
    void TextOut(int x, int baselineY, const char16_t* text, int count, const Rect* clip = nullptr) override;
    using Canvas::TextOut;

    // A pen is at least one pixel wide.
    void SetPen(TColor color, PenStyle style = PenStyle::Solid, int width = 1) override;

    void LineTo(int x, int y) override;
    void Rectangle(const Rect& r) override;
    void Ellipse(const Rect& r) override;
    void FillRect(const Rect& r) override;

    void Draw(int x, int y, const Bitmap& bitmap) override;
    void StretchDraw(const Rect& r, const Bitmap& bitmap) override;

    // 96 on widgets and when only measuring; the device's own resolution otherwise (a printer's
    // 600 or 1200), while coordinates stay document pixels.
    int PixelsPerInchX() const override;
    int PixelsPerInchY() const override;

    QPainter* Painter() { return painter_; }

    // The cached measuring data of one font (shared by every canvas of the thread).
    struct FontEntry {
        QFont font;
        TextMetrics metrics;
        // The underline's top below the baseline and its thickness, in pixels.
        int underlinePos = 1;
        int underlineWidth = 1;
        // The strike-out line's top above the baseline.
        int strikeOutPos = 3;
        // The font's glyphs, placed at their advances when drawn, so text covers exactly the
        // width it measured. Invalid when Qt cannot give it; text is then drawn as a whole.
        QRawFont raw;
        // One character: its advance (from the font, or from the fallback font Qt takes for it
        // when the font lacks it) and, when the font itself has it, its glyph.
        struct Glyph {
            int advance = 0;
            quint32 glyph = 0;
            bool hasGlyph = false;
            bool measured = false;
        };
        // U+0000 to U+00FF by index, the others in the map; each measured when first met (a
        // character the font lacks costs a search of the fallback fonts, so a font measures only
        // what its pages use).
        mutable std::array<Glyph, 256> latin{};
        mutable std::unordered_map<char32_t, Glyph> other;
        const Glyph& Of(char32_t cp) const {
            if (cp >= 256) return Other(cp);
            if (!latin[cp].measured) latin[cp] = Measure(cp);
            return latin[cp];
        }
        const Glyph& Other(char32_t cp) const;
        Glyph Measure(char32_t cp) const;
    };

private:
    void Begin();
    // Draws the text glyph by glyph at the measured advances; false when the font cannot.
    bool DrawGlyphs(int x, int baselineY, const char16_t* text, int count);
    const QImage& ImageOf(const Bitmap& bitmap);
    void FillDocRect(double left, double top, double width, double height, const QColor& color);

    std::unique_ptr<QPainter> ownPainter_;
    QPainter* painter_ = nullptr;
    int dpiX_ = 96;
    int dpiY_ = 96;

    const FontEntry* entry_ = nullptr;

    // The last bitmap drawn, converted once: a tiled background draws one bitmap many times.
    Bitmap lastBitmap_;
    QImage lastImage_;
};

}  // namespace platform::qt
