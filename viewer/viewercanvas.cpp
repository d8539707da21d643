#include "viewer/viewercanvas.h"

#include "platform/fixed_canvas.h"

namespace htmlengine {

platform::TextMetrics TFixedQtCanvas::GetTextMetrics() { return platform::FixedTextMetrics(Font()); }

int TFixedQtCanvas::TextExtent(const char*, int count) { return count > 0 ? count * platform::FixedAdvance(Font()) : 0; }

void TFixedQtCanvas::TextOut(int x, int baselineY, const char* text, int count, const platform::Rect* clip) {
    // One glyph per cell, so the text covers exactly the width the layout measured. The Qt
    // canvas underlines each cell across its fixed extent, so the cells' underlines join.
    const int advance = platform::FixedAdvance(Font());
    for (int i = 0; i < count; ++i) QtCanvas::TextOut(x + i * advance, baselineY, text + i, 1, clip);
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
