/*
 * Stands in for a real drawing surface: text sizes come from integer arithmetic on the font alone,
 * and drawing calls become entries in `records` instead of pixels. SelectFont works out the
 * metrics and the advance once, and measuring answers from them, so a font must be selected before
 * its text is measured. Drawing calls start from Snapshot, add their own arguments and append the
 * result; selecting a font leaves no record.
 */
#include "platform/fixed_canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/encoding.h"

namespace platform {
namespace {

// Rounds down for negative values too, where C++ division goes toward zero. For -1 point
// FixedPixelSize asks for -5 / 6: quotient 0 with a remainder, the signs differ, so the answer is
// -1.
int FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}

bool IsCourierNew(const std::string& face) {
    static constexpr char kName[] = "courier new";
    if (face.size() != sizeof(kName) - 1) return false;
    for (std::size_t i = 0; i < face.size(); ++i) {
        char c = face[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kName[i]) return false;
    }
    return true;
}

}  // namespace

const char* KindName(DrawRecord::Kind kind) {
    switch (kind) {
        case DrawRecord::Kind::TextOut: return "TextOut";
        case DrawRecord::Kind::SetPen: return "SetPen";
        case DrawRecord::Kind::SetBrush: return "SetBrush";
        case DrawRecord::Kind::MoveTo: return "MoveTo";
        case DrawRecord::Kind::LineTo: return "LineTo";
        case DrawRecord::Kind::Rectangle: return "Rectangle";
        case DrawRecord::Kind::Ellipse: return "Ellipse";
        case DrawRecord::Kind::FillRect: return "FillRect";
        case DrawRecord::Kind::Draw: return "Draw";
        case DrawRecord::Kind::StretchDraw: return "StretchDraw";
    }
    return "?";
}

// round(p × 96 / 72) with halves going up: floor(4p/3 + 1/2) = floor((8p + 3) / 6).
int FixedPixelSize(int points) { return FloorDiv(8LL * points + 3, 6); }

// At 10 points s is 83 / 6 = 13: ascent 13, descent 3, height 16. Below 4 pixels s / 4 would be 0,
// hence the floor of 1.
TextMetrics FixedTextMetrics(const FontSpec& font) {
    const int s = FixedPixelSize(font.size);
    TextMetrics m;
    m.ascent = s;
    m.descent = std::max(1, s / 4);
    m.height = m.ascent + m.descent;
    m.externalLeading = 0;
    m.overhang = 0;
    return m;
}

// With s = 13, Courier New advances 41 / 5 = 8 and other faces 14 / 2 = 7; bold makes these 9 and
// 8.
int FixedAdvance(const FontSpec& font) {
    const int s = FixedPixelSize(font.size);
    int advance = IsCourierNew(font.face) ? (3 * s + 2) / 5 : (s + 1) / 2;
    if (font.bold) ++advance;
    return advance;
}

void FixedMetricsCanvas::SelectFont(const FontSpec& font) {
    state_.font = font;
    metrics_ = FixedTextMetrics(font);
    advance_ = FixedAdvance(font);
}

TextMetrics FixedMetricsCanvas::GetTextMetrics() { return metrics_; }

int CharacterCount(const char16_t* text, int count) {
    if (!text || count <= 0) return 0;
    if (count == 1) return 1;
    // The decoders leave no unpaired half, so every low half after the first unit ends a pair
    // (a range that starts on a low half counts it as a character of its own).
    int lows = 0;
    // Starts at the second unit, since the first counts as a character whatever it is. The loops
    // share `i`, each taking what the wider one left: with SSE2, 12 units go as the first, 8
    // together and 3 singly.
    int i = 1;
#if defined(__SSE2__)
    // Layout measures many ranges: eight units at a time.
    const __m128i mask = _mm_set1_epi16(static_cast<short>(0xFC00));
    const __m128i low = _mm_set1_epi16(static_cast<short>(0xDC00));
    for (; i + 8 <= count; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // movemask gives one bit a byte, so each matching 16-bit unit sets two; hence the halving.
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, mask), low));
        if (hits) lows += __builtin_popcount(static_cast<unsigned>(hits)) / 2;
    }
#endif
    // Four at a time in a 64-bit word: a lane is a low half when its top six bits are 110111.
    for (; i + 4 <= count; i += 4) {
        std::uint64_t w;
        // text + i need not be aligned for a 64-bit read, so the units are copied.
        std::memcpy(&w, text + i, sizeof w);
        const std::uint64_t x = (w & 0xFC00FC00FC00FC00ull) ^ 0xDC00DC00DC00DC00ull;  // 0 in a low half
        // Subtracting 1 turns a zero lane into 0xFFFF, whose top bit survives ~x; the other lanes
        // do not keep theirs. A zero result therefore skips four units at once, else they are
        // counted one by one.
        if (((x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull) == 0) continue;
        for (int k = 0; k < 4; ++k) lows += (text[i + k] & 0xFC00) == 0xDC00;
    }
    for (; i < count; ++i) lows += (text[i] & 0xFC00) == 0xDC00;
    return count - lows;
}

int FixedMetricsCanvas::TextExtent(const char16_t* text, int count) { return CharacterCount(text, count) * advance_; }

DrawRecord FixedMetricsCanvas::Snapshot(DrawRecord::Kind kind) const {
    DrawRecord r;
    static_cast<CanvasState&>(r) = state_;
    r.kind = kind;
    r.fromX = curX_;
    r.fromY = curY_;
    return r;
}

// A null text or a count of 0 still leaves a record, with empty text. The clip is copied, so the
// caller's rectangle may go away afterwards.
void FixedMetricsCanvas::TextOut(int x, int baselineY, const char16_t* text, int count, const Rect* clip) {
    DrawRecord r = Snapshot(DrawRecord::Kind::TextOut);
    r.x = x;
    r.y = baselineY;
    if (text && count > 0) r.text = Utf16ToUtf8(std::u16string_view(text, static_cast<std::size_t>(count)));
    if (clip) r.clip = *clip;
    records.push_back(std::move(r));
}

void FixedMetricsCanvas::SetPen(TColor color, PenStyle style, int width) {
    StatefulCanvas::SetPen(color, style, width);
    records.push_back(Snapshot(DrawRecord::Kind::SetPen));
}

void FixedMetricsCanvas::SetBrush(TColor color, BrushStyle style) {
    StatefulCanvas::SetBrush(color, style);
    records.push_back(Snapshot(DrawRecord::Kind::SetBrush));
}

// The snapshot is taken before the current point moves: after MoveTo(2, 3), LineTo(9, 3) records a
// line from (2, 3) to (9, 3).
void FixedMetricsCanvas::RecordMove(DrawRecord::Kind kind, int x, int y) {
    DrawRecord r = Snapshot(kind);
    r.x = x;
    r.y = y;
    records.push_back(std::move(r));
    curX_ = x;
    curY_ = y;
}

void FixedMetricsCanvas::RecordRect(DrawRecord::Kind kind, const Rect& rect) {
    DrawRecord r = Snapshot(kind);
    r.rect = rect;
    records.push_back(std::move(r));
}

void FixedMetricsCanvas::MoveTo(int x, int y) { RecordMove(DrawRecord::Kind::MoveTo, x, y); }
void FixedMetricsCanvas::LineTo(int x, int y) { RecordMove(DrawRecord::Kind::LineTo, x, y); }

void FixedMetricsCanvas::Rectangle(const Rect& rect) { RecordRect(DrawRecord::Kind::Rectangle, rect); }
void FixedMetricsCanvas::Ellipse(const Rect& rect) { RecordRect(DrawRecord::Kind::Ellipse, rect); }
void FixedMetricsCanvas::FillRect(const Rect& rect) { RecordRect(DrawRecord::Kind::FillRect, rect); }

// A 20 × 10 bitmap at (5, 5) gives the rectangle 5, 5, 25, 15. Only its size is kept, not its
// pixels.
void FixedMetricsCanvas::Draw(int x, int y, const Bitmap& bitmap) {
    DrawRecord r = Snapshot(DrawRecord::Kind::Draw);
    r.x = x;
    r.y = y;
    r.rect = Rect{x, y, x + bitmap.Width(), y + bitmap.Height()};
    r.bitmapWidth = bitmap.Width();
    r.bitmapHeight = bitmap.Height();
    records.push_back(std::move(r));
}

void FixedMetricsCanvas::StretchDraw(const Rect& rect, const Bitmap& bitmap) {
    DrawRecord r = Snapshot(DrawRecord::Kind::StretchDraw);
    r.x = rect.left;
    r.y = rect.top;
    r.rect = rect;
    r.bitmapWidth = bitmap.Width();
    r.bitmapHeight = bitmap.Height();
    records.push_back(std::move(r));
}

std::vector<DrawRecord> FixedMetricsCanvas::RecordsOf(DrawRecord::Kind kind) const {
    std::vector<DrawRecord> out;
    for (const auto& r : records)
        if (r.kind == kind) out.push_back(r);
    return out;
}

std::vector<std::string> FixedMetricsCanvas::Texts() const {
    std::vector<std::string> out;
    for (const auto& r : records)
        if (r.kind == DrawRecord::Kind::TextOut) out.push_back(r.text);
    return out;
}

}  // namespace platform
