/*
 * Keeps the fonts of text runs in step with their document. A run stores its size relative to the
 * document's FontSize, so UpdateFont can work out the face, point size and colour again after the
 * settings change. It leaves the run's metrics alone: Measure has to follow before they fit the
 * new font.
 */
#include "htmlengine/fonts.h"

#include <algorithm>

#include "htmlengine/document.h"

namespace htmlengine {

TFontStyles TMyFont::Style() const {
    return (bold ? fsBold : 0u) | (italic ? fsItalic : 0u) | (underline ? fsUnderline : 0u) |
           (strikeOut ? fsStrikeOut : 0u);
}

void TMyFont::AddStyle(TFontStyles styles) { SetStyle(Style() | styles); }

void TMyFont::SetStyle(TFontStyles styles) {
    bold = (styles & fsBold) != 0;
    italic = (styles & fsItalic) != 0;
    underline = (styles & fsUnderline) != 0;
    strikeOut = (styles & fsStrikeOut) != 0;
}

void TMyFont::SetNormalSize(const TSectionList& List, int Twelfths) {
    NormalSize = Twelfths;
    // With a FontSize of 10, 18 twelfths give 15 points and 8 twelfths give 7 (6.67 rounded).
    size = MulDiv(Twelfths, List.FontSize, 12);
}

void TMyFont::UpdateFont(const TSectionList& List, platform::TColor Colour) {
    if (!FixedFace && !OwnFace) face = List.FontName;
    size = MulDiv(List.FontSize, NormalSize, 12);
    if (!OwnColor) color = Colour;
}

TFontObj::TFontObj(int Pos, const TMyFont& Font) : Pos(Pos), TheFont(Font) {}

void TFontObj::Measure(platform::Canvas& Canvas) {
    Canvas.SelectFont(TheFont);
    const platform::TextMetrics m = Canvas.GetTextMetrics();
    tmHeight = m.height;
    FontHeight = m.height + m.externalLeading;
    Descent = m.descent;
    Overhang = m.overhang;
}

void TFontObj::UpdateFont(const TSectionList& List) {
    TheFont.UpdateFont(List, UrlTarget ? List.HotSpotColor : List.FontColor);
}

std::unique_ptr<TFontList> TFontList::CreateCopy() const {
    auto copy = std::make_unique<TFontList>();
    copy->Items.reserve(Items.size());
    // Copies each run with its own link string, so changing the copy leaves this list untouched.
    for (const auto& run : Items) copy->Items.push_back(std::make_unique<TFontObj>(*run));
    return copy;
}

int TFontList::IndexAt(int P) const {
    // Runs are ordered by Pos: the last one starting at or before P.
    auto it = std::upper_bound(Items.begin(), Items.end(), P,
                               [](int p, const std::unique_ptr<TFontObj>& run) { return p < run->Pos; });
    // With runs at 0, 5 and 9, P = 7 finds the run at 9, and one step back gives index 1. An empty
    // list also answers 0, which is no valid index there.
    const auto index = static_cast<int>(it - Items.begin()) - 1;
    return std::max(index, 0);
}

}  // namespace htmlengine
