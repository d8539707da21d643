#pragma once
// What the engine draws on and measures with. Coordinates are document pixels (96 per inch on
// screen); a canvas maps them to its device.
//
// Text is UTF-16, as document sections hold it: TextExtent and TextOut take a range of UTF-16
// units. A surrogate pair is one character; a range that ends between the two halves of a pair
// measures the high half as the whole character. U+00A0 (no-break space) measures and draws as a
// space. A font without a glyph for a character falls back to another font that has one, as the
// desktop does (the fixed-metrics canvas gives every character the same advance instead).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace platform {

struct FontSpec {
    std::string face = "Times New Roman";
    int size = 12;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;  // a line through the text; does not change the metrics
    TColor color = clBlack;  // text colour; does not change the metrics

    bool operator==(const FontSpec&) const = default;
    // Equal measuring: everything but the colour and the strike-out.
    bool SameMetrics(const FontSpec& o) const {
        return face == o.face && size == o.size && bold == o.bold && italic == o.italic && underline == o.underline;
    }
};

struct FontSpecHash {
    std::size_t operator()(const FontSpec& f) const {
        std::size_t h = std::hash<std::string>()(f.face);
        h = h * 131 + static_cast<std::size_t>(f.size);
        h = h * 8 + (f.bold ? 1 : 0) + (f.italic ? 2 : 0) + (f.underline ? 4 : 0);
        return h;
    }
};

struct TextMetrics {
    int height = 0;  // tmHeight: ascent + descent
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int overhang = 0;
};

// A rectangle; right and bottom are outside it (as the platform's rectangles are).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

enum class PenStyle { Solid, Clear };
enum class BrushStyle { Solid, Clear };

class Canvas {
public:
    virtual ~Canvas() = default;

    // Fonts: the selected font measures text and draws it in its colour.
    virtual void SelectFont(const FontSpec& font) = 0;
    virtual const FontSpec& Font() const = 0;
    virtual TextMetrics GetTextMetrics() = 0;
    // Width of the first `count` UTF-16 units of `text` in the selected font.
    virtual int TextExtent(const char16_t* text, int count) = 0;
    int TextExtent(std::u16string_view s) { return TextExtent(s.data(), static_cast<int>(s.size())); }
    // Draws `count` UTF-16 units of text with its baseline at y, transparently; clipped to `clip`
    // when given.
    virtual void TextOut(int x, int baselineY, const char16_t* text, int count, const Rect* clip = nullptr) = 0;
    void TextOut(int x, int baselineY, std::u16string_view s) {
        TextOut(x, baselineY, s.data(), static_cast<int>(s.size()));
    }

    // Pen outlines and draws lines, brush fills.
    virtual void SetPen(TColor color, PenStyle style = PenStyle::Solid, int width = 1) = 0;
    virtual void SetBrush(TColor color, BrushStyle style = BrushStyle::Solid) = 0;
    virtual TColor PenColor() const = 0;
    virtual TColor BrushColor() const = 0;
    virtual BrushStyle CurrentBrushStyle() const = 0;

    virtual void MoveTo(int x, int y) = 0;
    // A line from the current point up to, not including, (x, y); (x, y) becomes the current point.
    virtual void LineTo(int x, int y) = 0;
    // Outline with the pen and inside filled with the brush (unless either is clear).
    virtual void Rectangle(const Rect& r) = 0;
    virtual void Ellipse(const Rect& r) = 0;
    // Fills with the brush colour, no outline.
    virtual void FillRect(const Rect& r) = 0;

    virtual void Draw(int x, int y, const Bitmap& bitmap) = 0;
    virtual void StretchDraw(const Rect& r, const Bitmap& bitmap) = 0;

    // Device resolution in pixels per inch (96 on screen and on the fixed-metrics canvas).
    virtual int PixelsPerInchX() const = 0;
    virtual int PixelsPerInchY() const = 0;
};

}  // namespace platform
