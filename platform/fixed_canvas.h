#pragma once
// A canvas with deterministic metrics that records everything drawn on it. Layout and paint
// tests use it so their numbers do not depend on the fonts a machine has; pagivox-tool uses it
// with --fixed-metrics.
//
// Metrics for a font of point size p: pixel size s = round(p × 96 / 72) (halves up);
// ascent s, descent max(1, s div 4), height s + descent, no external leading, no overhang.
// Every character advances (3s + 2) div 5 in "Courier New" and (s + 1) div 2 in any other
// face; bold adds 1 (a character is one UTF-16 unit or one surrogate pair). Resolution is 96
// pixels per inch.
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/canvas_state.h"

namespace platform {

// One drawing call as the canvas received it, with the pen, brush and font in effect then.
struct DrawRecord : CanvasState {
    enum class Kind { TextOut, SetPen, SetBrush, MoveTo, LineTo, Rectangle, Ellipse, FillRect, Draw, StretchDraw };
    Kind kind = Kind::TextOut;

    // TextOut: x and the baseline y; MoveTo, LineTo: the point moved or drawn to; Draw: the
    // top left corner.
    int x = 0;
    int y = 0;
    // LineTo: where the line starts (the current point before the call).
    int fromX = 0;
    int fromY = 0;
    // TextOut: the text drawn (as UTF-8) and the clip rectangle given with it.
    std::string text;
    std::optional<Rect> clip;
    // Rectangle, Ellipse, FillRect, StretchDraw: the rectangle.
    Rect rect;
    // Draw, StretchDraw: the bitmap's own size.
    int bitmapWidth = 0;
    int bitmapHeight = 0;
};

const char* KindName(DrawRecord::Kind kind);

// The metrics of the fixed canvas as plain functions, for callers that need them without a canvas.
int FixedPixelSize(int points);
TextMetrics FixedTextMetrics(const FontSpec& font);
int FixedAdvance(const FontSpec& font);
// The characters in `count` UTF-16 units: the low half of a surrogate pair adds none.
int CharacterCount(const char16_t* text, int count);

class FixedMetricsCanvas : public StatefulCanvas {
public:
    FixedMetricsCanvas() = default;

    void SelectFont(const FontSpec& font) override;
    TextMetrics GetTextMetrics() override;
    int TextExtent(const char16_t* text, int count) override;
    using Canvas::TextExtent;
    void TextOut(int x, int baselineY, const char16_t* text, int count, const Rect* clip = nullptr) override;
    using Canvas::TextOut;

    void SetPen(TColor color, PenStyle style = PenStyle::Solid, int width = 1) override;
    void SetBrush(TColor color, BrushStyle style = BrushStyle::Solid) override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(const Rect& r) override;
    void Ellipse(const Rect& r) override;
    void FillRect(const Rect& r) override;

    void Draw(int x, int y, const Bitmap& bitmap) override;
    void StretchDraw(const Rect& r, const Bitmap& bitmap) override;

    int PixelsPerInchX() const override { return 96; }
    int PixelsPerInchY() const override { return 96; }

    // Everything drawn since construction or the last Clear(), in order.
    std::vector<DrawRecord> records;
    void Clear() { records.clear(); }
    // The records of one kind, in order.
    std::vector<DrawRecord> RecordsOf(DrawRecord::Kind kind) const;
    // The texts drawn, in order.
    std::vector<std::string> Texts() const;

private:
    DrawRecord Snapshot(DrawRecord::Kind kind) const;
    // Records a call that ends at (x, y), which becomes the current point.
    void RecordMove(DrawRecord::Kind kind, int x, int y);
    void RecordRect(DrawRecord::Kind kind, const Rect& rect);

    TextMetrics metrics_ = FixedTextMetrics(FontSpec{});
    int advance_ = FixedAdvance(FontSpec{});
};

}  // namespace platform
