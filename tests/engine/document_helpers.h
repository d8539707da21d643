#pragma once
#include "support/text16.h"
// Small builders for document tests: a document on the fixed-metrics canvas and sections made
// through the construction interface, as the parser makes them.
//
// Fixed metrics at the default 12 points (Times New Roman): pixel size 16, descent 4, height 20,
// advance 8 per character (9 bold). Courier New 10 points: pixel size 13, descent 3, height 16,
// advance (3 × 13 + 2) div 5 = 8.
#include <memory>
#include <string>
#include <vector>

#include "htmlengine/document.h"
#include "platform/fixed_canvas.h"

namespace doctest_helpers {

using namespace htmlengine;

inline TMyFont BaseFont() {
    TMyFont font;
    font.face = "Times New Roman";
    font.size = 12;
    return font;
}

inline TMyFont CourierFont() {
    TMyFont font = BaseFont();
    font.face = "Courier New";
    font.NormalSize = 10;
    font.size = 10;
    font.FixedFace = true;
    return font;
}

// A bitmap of the given size filled with one colour.
inline platform::Bitmap SolidBitmap(int width, int height, std::uint32_t argb = 0xFF336699) {
    return platform::Bitmap(width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
}

struct Doc {
    TSectionList list{nullptr};
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;

    Doc() { list.Background = platform::clBtnFace; }

    template <class T>
    T* Add(std::unique_ptr<T> block) {
        T* raw = block.get();
        list.AddSection(std::move(block));
        return raw;
    }
    TSection* Section(const std::string& text, int justify = jLeft, int level = 0) {
        auto s = std::make_unique<TSection>(level, BaseFont(), "", justify);
        s->AddText(testsupport::W(text));  // the tests write Windows-1252
        return Add(std::move(s));
    }
    int LayOut(int width) { return list.DoLayOut(canvas, 0, width, maxWidth); }
    // Paints the whole document with the viewer's 10-pixel margin.
    void PaintAll(int top = 0, int bottom = 100000) {
        canvas.Clear();
        list.Paint(canvas, platform::Rect{10, top, 10000, bottom}, 1000, 10, 0);
    }
};

}  // namespace doctest_helpers
