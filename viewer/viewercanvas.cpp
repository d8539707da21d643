#include "viewer/viewercanvas.h"

#include "platform/fixed_canvas.h"

namespace htmlengine {

platform::TextMetrics TFixedQtCanvas::GetTextMetrics() { return platform::FixedTextMetrics(Font()); }

int TFixedQtCanvas::TextExtent(const char16_t* text, int count) {
    return platform::CharacterCount(text, count) * platform::FixedAdvance(Font());
}

void TFixedQtCanvas::TextOut(int x, int baselineY, const char16_t* text, int count, const platform::Rect* clip) {
    // One glyph per cell, so the text covers exactly the width the layout measured. The Qt
    // canvas underlines each cell across its fixed extent, so the cells' underlines join.
    const int advance = platform::FixedAdvance(Font());
    for (int i = 0, cell = 0; i < count; ++cell) {
        // A surrogate pair is one character, drawn in one cell.
        const int units =
            i + 1 < count && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF
                ? 2
                : 1;
        QtCanvas::TextOut(x + cell * advance, baselineY, text + i, units, clip);
        i += units;
    }
}

TMeasureCanvas::TMeasureCanvas(bool fixedMetrics) {
    if (fixedMetrics)
        canvas_ = std::make_unique<TFixedQtCanvas>();
    else
        canvas_ = std::make_unique<platform::qt::QtCanvas>();
}

std::unique_ptr<platform::Canvas> MakePaintCanvas(QPainter& painter, bool fixedMetrics) {
    if (fixedMetrics) return std::make_unique<TFixedQtCanvas>(painter);
    return std::make_unique<platform::qt::QtCanvas>(painter);
}

}  // namespace htmlengine
