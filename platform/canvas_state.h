#pragma once
// The drawing state a canvas keeps between calls. The Qt canvas and the fixed-metrics canvas
// keep the same state and answer for it the same way; the fixed canvas also copies it into
// every record of what it drew.
#include "platform/canvas.h"

namespace platform {

// The font, pen and brush in effect.
struct CanvasState {
    FontSpec font;
    TColor penColor = clBlack;
    PenStyle penStyle = PenStyle::Solid;
    int penWidth = 1;
    TColor brushColor = clWhite;
    BrushStyle brushStyle = BrushStyle::Solid;
};

// A canvas that keeps its font, pen, brush and current point itself.
class StatefulCanvas : public Canvas {
public:
    void SetPen(TColor color, PenStyle style = PenStyle::Solid, int width = 1) override {
        state_.penColor = color;
        state_.penStyle = style;
        state_.penWidth = width;
    }
    void SetBrush(TColor color, BrushStyle style = BrushStyle::Solid) override {
        state_.brushColor = color;
        state_.brushStyle = style;
    }
    void MoveTo(int x, int y) override {
        curX_ = x;
        curY_ = y;
    }

    const FontSpec& Font() const override { return state_.font; }
    TColor PenColor() const override { return state_.penColor; }
    TColor BrushColor() const override { return state_.brushColor; }
    BrushStyle CurrentBrushStyle() const override { return state_.brushStyle; }

protected:
    CanvasState state_;
    // Where MoveTo and LineTo left off.
    int curX_ = 0;
    int curY_ = 0;
};

}  // namespace platform
