#include "htmlengine/viewer/viewercanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "platform/fixed_canvas.h"
#include "platform/qt/qt_platform.h"

namespace htmlengine {

void TViewerQtCanvas::TextOut(int x, int baselineY, const char* text, int count, const platform::Rect* clip) {
    const platform::FontSpec font = Font();
    if (!font.underline) {
        DrawText(x, baselineY, text, count, clip);
        return;
    }
    platform::FontSpec plain = font;
    plain.underline = false;
    SelectFont(plain);
    DrawText(x, baselineY, text, count, clip);
    const int width = TextExtent(text, count);
    SelectFont(font);
    QPainter* painter = Painter();
    if (!painter || width <= 0) return;
    const QFontMetricsF fm(MakeFont(font));
    painter->save();
    if (clip) painter->setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()), Qt::IntersectClip);
    painter->fillRect(QRectF(x, baselineY + fm.underlinePos(), width, std::max<qreal>(1, fm.lineWidth())),
                      platform::qt::ToQColor(font.color));
    painter->restore();
}

void TViewerQtCanvas::DrawText(int x, int baselineY, const char* text, int count, const platform::Rect* clip) {
    QtCanvas::TextOut(x, baselineY, text, count, clip);
}

platform::TextMetrics TFixedQtCanvas::GetTextMetrics() { return platform::FixedTextMetrics(Font()); }

int TFixedQtCanvas::TextExtent(const char*, int count) { return count * platform::FixedAdvance(Font()); }

void TFixedQtCanvas::DrawText(int x, int baselineY, const char* text, int count, const platform::Rect* clip) {
    // One glyph per cell, so the text covers exactly the width the layout measured.
    const int advance = platform::FixedAdvance(Font());
    for (int i = 0; i < count; ++i) QtCanvas::TextOut(x + i * advance, baselineY, text + i, 1, clip);
}

TMeasureCanvas::TMeasureCanvas(bool fixedMetrics) {
    if (fixedMetrics)
        canvas_ = std::make_unique<TFixedQtCanvas>();
    else
        canvas_ = std::make_unique<TViewerQtCanvas>();
}

std::unique_ptr<platform::Canvas> MakePaintCanvas(QPainter& painter, bool fixedMetrics) {
    if (fixedMetrics) return std::make_unique<TFixedQtCanvas>(painter);
    return std::make_unique<TViewerQtCanvas>(painter);
}

}  // namespace htmlengine
