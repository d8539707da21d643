#pragma once
// The canvases the viewer measures and draws with: Qt's real font metrics, or the deterministic
// metrics of the fixed canvas with the text still drawn in real glyphs (one glyph per fixed
// advance), so pictures of a page can be compared across machines.
#include <memory>

#include "platform/canvas.h"
#include "platform/qt/qt_canvas.h"

class QPainter;

namespace htmlengine {

// The Qt canvas as the viewer draws with it. Underlines are drawn here as a line of their own:
// Qt places the underline of a glyph run wrongly once the painter is translated, and the viewer
// always paints translated by its scroll position.
class TViewerQtCanvas : public platform::qt::QtCanvas {
public:
    TViewerQtCanvas() = default;
    explicit TViewerQtCanvas(QPainter& painter) : QtCanvas(painter) {}

    void TextOut(int x, int baselineY, const char* text, int count, const platform::Rect* clip = nullptr) override;

protected:
    // Draws the text in the selected font, which is never underlined here.
    virtual void DrawText(int x, int baselineY, const char* text, int count, const platform::Rect* clip);
};

// The fixed metrics over a Qt canvas that draws.
class TFixedQtCanvas : public TViewerQtCanvas {
public:
    TFixedQtCanvas() = default;
    explicit TFixedQtCanvas(QPainter& painter) : TViewerQtCanvas(painter) {}

    platform::TextMetrics GetTextMetrics() override;
    int TextExtent(const char* text, int count) override;
    using Canvas::TextExtent;

protected:
    void DrawText(int x, int baselineY, const char* text, int count, const platform::Rect* clip) override;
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
