#pragma once
// What the viewer adds for selecting text and zooming: the zoom steps, and the canvas that
// draws the selected text a second time in the highlight's text colour.
#include <vector>

#include "platform/canvas.h"

namespace htmlengine {

// The zoom steps in percent, 50 to 300, as browsers and document viewers offer them.
inline const std::vector<int>& ZoomSteps() {
    static const std::vector<int> steps{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
    return steps;
}
// The step after `percent` in `direction` (+1 larger, −1 smaller); the ends stay where they are.
int NextZoom(int percent, int direction);

// Draws through another canvas with every text in one colour and without fills, lines and
// frames, so the document painted over a selection's background shows only its text and
// pictures.
class TTextColorCanvas : public platform::Canvas {
public:
    TTextColorCanvas(platform::Canvas& inner, platform::TColor color) : inner_(inner), color_(color) {}

    void SelectFont(const platform::FontSpec& font) override;
    const platform::FontSpec& Font() const override { return inner_.Font(); }
    platform::TextMetrics GetTextMetrics() override { return inner_.GetTextMetrics(); }
    int TextExtent(const char16_t* text, int count) override { return inner_.TextExtent(text, count); }
    using Canvas::TextExtent;
    void TextOut(int x, int baselineY, const char16_t* text, int count, const platform::Rect* clip = nullptr) override {
        inner_.TextOut(x, baselineY, text, count, clip);
    }
    void SetPen(platform::TColor c, platform::PenStyle style = platform::PenStyle::Solid, int width = 1) override {
        inner_.SetPen(c, style, width);
    }
    void SetBrush(platform::TColor c, platform::BrushStyle style = platform::BrushStyle::Solid) override {
        inner_.SetBrush(c, style);
    }
    platform::TColor PenColor() const override { return inner_.PenColor(); }
    platform::TColor BrushColor() const override { return inner_.BrushColor(); }
    platform::BrushStyle CurrentBrushStyle() const override { return inner_.CurrentBrushStyle(); }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Rectangle(const platform::Rect&) override {}
    void Ellipse(const platform::Rect&) override {}
    void FillRect(const platform::Rect&) override {}
    void Draw(int x, int y, const platform::Bitmap& bitmap) override { inner_.Draw(x, y, bitmap); }
    void StretchDraw(const platform::Rect& r, const platform::Bitmap& bitmap) override {
        inner_.StretchDraw(r, bitmap);
    }
    int PixelsPerInchX() const override { return inner_.PixelsPerInchX(); }
    int PixelsPerInchY() const override { return inner_.PixelsPerInchY(); }

private:
    platform::Canvas& inner_;
    platform::TColor color_;
};

}  // namespace htmlengine
