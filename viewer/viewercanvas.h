#pragma once
// The canvases the viewer measures and draws with: Qt's real font metrics, or the deterministic
// metrics of the fixed canvas with the text still drawn in real glyphs (one glyph per fixed
// advance), so pictures of a page can be compared across machines.
#include <memory>

#include "platform/canvas.h"
#include "platform/qt/qt_canvas.h"

class QPainter;

namespace htmlengine {

// The fixed metrics over a Qt canvas that draws.
class TFixedQtCanvas : public platform::qt::QtCanvas {
public:
    TFixedQtCanvas() = default;
    explicit TFixedQtCanvas(QPainter& painter) : QtCanvas(painter) {}

    platform::TextMetrics GetTextMetrics() override;
    int TextExtent(const char16_t* text, int count) override;
    using Canvas::TextExtent;
    void TextOut(int x, int baselineY, const char16_t* text, int count, const platform::Rect* clip = nullptr) override;
    using Canvas::TextOut;
};

// The canvas layout and hit testing measure with outside a paint.
class TMeasureCanvas {
public:
    explicit TMeasureCanvas(bool fixedMetrics);
    platform::Canvas& Canvas() { return *canvas_; }

private:
    std::unique_ptr<platform::Canvas> canvas_;
};

// A canvas over an active painter, restored when the canvas goes.
std::unique_ptr<platform::Canvas> MakePaintCanvas(QPainter& painter, bool fixedMetrics);

}  // namespace htmlengine
