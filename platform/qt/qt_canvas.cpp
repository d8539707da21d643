/*
 * Paints canvas calls through a QPainter in document pixels, which Begin scales once for devices
 * other than the screen. Fonts are measured into a cache for each thread, and `entry_` points at
 * the current font's entry there; measuring and glyph drawing both add up its whole-pixel
 * advances, so text ends where the layout expects. Without an active painter the canvas still
 * measures and follows the current point, but draws nothing. The painter's state is saved in Begin
 * and given back by the destructor.
 */
#include "platform/qt/qt_canvas.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/fixed_canvas.h"
#include "platform/qt/qt_platform.h"

namespace platform::qt {
namespace {

// Specs that measure alike share one entry, so FontSpecHash must give them the same hash. TextOut
// reads colour, underline and strike-out from state_.font, not from the entry.
struct SameMetricsEqual {
    bool operator()(const FontSpec& a, const FontSpec& b) const { return a.SameMetrics(b); }
};

using FontCache = std::unordered_map<FontSpec, QtCanvas::FontEntry, FontSpecHash, SameMetricsEqual>;

FontCache& Cache() {
    // QFont and QFontMetrics are reentrant, not thread-safe: one cache per thread.
    thread_local FontCache cache;
    return cache;
}

// The reference stays good while the thread lives: unordered_map does not move its elements when
// it grows, and nothing here erases one. A canvas keeps a pointer to it, so it must not outlive
// the thread or be used from another.
const QtCanvas::FontEntry& EntryFor(const FontSpec& spec) {
    FontCache& cache = Cache();
    if (auto it = cache.find(spec); it != cache.end()) return it->second;
    QtCanvas::FontEntry e;
    e.font = QtCanvas::MakeFont(spec);
    const QFontMetrics fm(e.font);
    e.metrics.ascent = fm.ascent();
    e.metrics.descent = fm.descent();
    e.metrics.height = e.metrics.ascent + e.metrics.descent;
    e.metrics.externalLeading = std::max(0, fm.leading());
    e.metrics.overhang = 0;
    e.underlinePos = fm.underlinePos();
    e.underlineWidth = std::max(1, fm.lineWidth());
    e.strikeOutPos = fm.strikeOutPos();
    e.raw = QRawFont::fromFont(e.font);
    return cache.emplace(spec, std::move(e)).first->second;
}

// The code point at text[i] and the units it takes: a surrogate pair is one character.
char32_t CodePointAt(const char16_t* text, int count, int i, int& units) {
    const char16_t u = text[i];
    // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, two units. A half without its
    // partner, or one cut off by `count`, is answered as it stands, as one unit.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        units = 2;
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    units = 1;
    return u;
}

bool IsScreenDevice(const QPaintDevice* device) {
    const int type = device->devType();
    return type == QInternal::Widget || type == QInternal::Pixmap || type == QInternal::OpenGL;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Glyph 0 is a font's sign for a missing character, so it counts as no glyph and DrawGlyphs leaves
// the text to Qt. `measured` is set even then, so a character without glyph or width is not
// measured again.
QtCanvas::FontEntry::Glyph QtCanvas::FontEntry::Measure(char32_t cp) const {
    Glyph g;
    g.measured = true;
    const QString text = QString::fromUcs4(&cp, 1);
    g.advance = QFontMetrics(font).horizontalAdvance(text);
    if (raw.isValid()) {
        const QList<quint32> ids = raw.glyphIndexesForString(text);
        g.hasGlyph = ids.size() == 1 && ids[0] != 0;
        if (g.hasGlyph) g.glyph = ids[0];
    }
    return g;
}

const QtCanvas::FontEntry::Glyph& QtCanvas::FontEntry::Other(char32_t cp) const {
    if (auto it = other.find(cp); it != other.end()) return it->second;
    return other.emplace(cp, Measure(cp)).first->second;
}

double QtCanvas::DeviceScaleX(const QPaintDevice* device) {
    if (!device || IsScreenDevice(device) || device->logicalDpiX() <= 0) return 1.0;
    // A document pixel is 1/96 inch: at 600 dots per inch the scale is 6.25.
    return device->logicalDpiX() / 96.0;
}

double QtCanvas::DeviceScaleY(const QPaintDevice* device) {
    if (!device || IsScreenDevice(device) || device->logicalDpiY() <= 0) return 1.0;
    return device->logicalDpiY() / 96.0;
}

// Sized in pixels, so the device's resolution does not enter: 10 points are 13 pixels, as in the
// fixed canvas. Kerning is off because widths are summed character by character; with it, Qt's own
// text drawing would drift from TextExtent.
QFont QtCanvas::MakeFont(const FontSpec& spec) {
    QFont f(ToQString(spec.face));
    f.setPixelSize(std::max(1, FixedPixelSize(spec.size)));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setKerning(false);
    return f;
}

QtCanvas::QtCanvas() { entry_ = &EntryFor(state_.font); }

// The painter stays the caller's and must outlive the canvas, whose destructor still calls restore
// on it.
QtCanvas::QtCanvas(QPainter& painter) : painter_(&painter) { Begin(); }

QtCanvas::QtCanvas(QPaintDevice* device) {
    if (device) {
        ownPainter_ = std::make_unique<QPainter>();
        if (ownPainter_->begin(device)) painter_ = ownPainter_.get();
    }
    Begin();
}

void QtCanvas::Begin() {
    entry_ = &EntryFor(state_.font);
    if (!painter_ || !painter_->isActive()) {
        // Dropping an inactive painter lets the drawing methods test for null alone, and keeps the
        // destructor from restoring what was never saved.
        painter_ = nullptr;
        return;
    }
    painter_->save();
    const QPaintDevice* device = painter_->device();
    if (device && !IsScreenDevice(device)) {
        // PixelsPerInchX and PixelsPerInchY then answer the device's own resolution, while drawing
        // coordinates stay at 96 per inch through the scale below.
        dpiX_ = device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
        dpiY_ = device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    }
    // The one place where document pixels become device pixels.
    const double sx = DeviceScaleX(device);
    const double sy = DeviceScaleY(device);
    if (sx != 1.0 || sy != 1.0) painter_->scale(sx, sy);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setBackgroundMode(Qt::TransparentMode);
}

QtCanvas::~QtCanvas() {
    if (painter_) painter_->restore();
    if (ownPainter_ && ownPainter_->isActive()) ownPainter_->end();
}

int QtCanvas::PixelsPerInchX() const { return dpiX_; }
int QtCanvas::PixelsPerInchY() const { return dpiY_; }

void QtCanvas::SelectFont(const FontSpec& font) {
    // Runs one after another mostly measure alike: the cache (a hash of the face) is asked only
    // when the metrics change.
    const bool sameMetrics = font.SameMetrics(state_.font);
    // Stored even when the metrics agree, as the colour may differ; the comparison above needs the
    // old font, so it comes first.
    state_.font = font;
    if (!sameMetrics) entry_ = &EntryFor(font);
}

TextMetrics QtCanvas::GetTextMetrics() { return entry_->metrics; }

int QtCanvas::TextExtent(const char16_t* text, int count) {
    if (!text || count <= 0) return 0;
    int width = 0;
    for (int i = 0; i < count;) {
        const char16_t u = text[i];
        if (u < 256) {
            const FontEntry::Glyph& g = entry_->latin[u];
            width += g.measured ? g.advance : entry_->Of(u).advance;
            ++i;
            continue;
        }
        int units;
        width += entry_->Of(CodePointAt(text, count, i, units)).advance;
        i += units;
    }
    return width;
}

void QtCanvas::TextOut(int x, int baselineY, const char16_t* text, int count, const Rect* clip) {
    if (!painter_ || !text || count <= 0) return;
    if (clip) {
        painter_->save();
        painter_->setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()), Qt::IntersectClip);
    }
    const QColor color = ToQColor(state_.font.color);
    painter_->setPen(color);
    // DrawGlyphs paints nothing when it answers false, so the text is not drawn twice.
    if (!DrawGlyphs(x, baselineY, text, count)) {
        QFont font = entry_->font;
        font.setUnderline(false);
        painter_->setFont(font);
        // Qt's fallback fonts draw what this font lacks; a no-break space is a space.
        QString shown(reinterpret_cast<const QChar*>(text), count);
        shown.replace(QChar(0xA0), QChar(' '));
        painter_->drawText(QPoint(x, baselineY), shown);
    }
    if (state_.font.underline || state_.font.strikeOut) {
        // Drawn here rather than by Qt: QPainter places the underline of a glyph run from glyph
        // positions it has already mapped through the painter's transform and then maps them
        // again, so the line lands off by the translation (and the scale) of the painter. It
        // spans the extent the text measures, which is where the layout puts the next run. The
        // strike-out line is drawn the same way, with the underline's thickness.
        const int width = TextExtent(text, count);
        if (width > 0 && state_.font.underline)
            painter_->fillRect(QRectF(x, baselineY + entry_->underlinePos, width, entry_->underlineWidth), color);
        if (width > 0 && state_.font.strikeOut)
            painter_->fillRect(QRectF(x, baselineY - entry_->strikeOutPos, width, entry_->underlineWidth), color);
    }
    if (clip) painter_->restore();
}

// Places glyphs at the sums of the advances before them: advances 7, 4 and 7 give 0, 7 and 11. The
// whole text is gone through before anything is painted, so a missing glyph can still turn it
// down.
bool QtCanvas::DrawGlyphs(int x, int baselineY, const char16_t* text, int count) {
    const FontEntry& e = *entry_;
    if (!e.raw.isValid()) return false;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(count);
    positions.reserve(count);
    int pen = 0;
    for (int k = 0; k < count;) {
        int units;
        const char32_t c = CodePointAt(text, count, k, units);
        k += units;
        const FontEntry::Glyph& g = e.Of(c);
        // A character this font lacks needs Qt's fallback fonts, which only whole-text drawing has.
        if (!g.hasGlyph && c != ' ' && c != 0xA0) return false;
        // A no-break space only moves the pen. Text of nothing else leaves the run empty, yet
        // counts as drawn.
        if (g.hasGlyph && c != 0xA0) {
            glyphs.append(g.glyph);
            positions.append(QPointF(pen, 0));
        }
        pen += g.advance;
    }
    QGlyphRun run;
    run.setRawFont(e.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(false);
    run.setStrikeOut(false);
    if (!glyphs.isEmpty()) painter_->drawGlyphRun(QPointF(x, baselineY), run);
    return true;
}

void QtCanvas::SetPen(TColor color, PenStyle style, int width) {
    StatefulCanvas::SetPen(color, style, std::max(1, width));
}

// Callers check painter_ first; it is not tested here.
void QtCanvas::FillDocRect(double left, double top, double width, double height, const QColor& color) {
    if (width <= 0 || height <= 0) return;
    painter_->fillRect(QRectF(left, top, width, height), color);
}

void QtCanvas::LineTo(int x, int y) {
    const int x0 = curX_, y0 = curY_;
    // Moved before any return, so the next line starts at the right point even when this one is
    // not drawn.
    curX_ = x;
    curY_ = y;
    if (!painter_ || state_.penStyle == PenStyle::Clear || (x0 == x && y0 == y)) return;
    const QColor color = ToQColor(state_.penColor);
    // A width of 3 covers one pixel on either side of the line; a width of 2 puts its extra pixel
    // below or to the right.
    const int half = (state_.penWidth - 1) / 2;
    // The end point itself is not drawn, so lines that meet at a corner do not overlap.
    if (y0 == y) {
        // From 2 to 6 this covers 2 to 5; from 6 back to 2 it covers 3 to 6. Either way the start
        // is drawn and the end is not.
        const int from = std::min(x0, x - Sign(x - x0));
        const int to = std::max(x0, x - Sign(x - x0));
        FillDocRect(from, y0 - half, to - from + 1, state_.penWidth, color);
    } else if (x0 == x) {
        const int from = std::min(y0, y - Sign(y - y0));
        const int to = std::max(y0, y - Sign(y - y0));
        FillDocRect(x0 - half, from, state_.penWidth, to - from + 1, color);
    } else {
        const int dx = x - x0, dy = y - y0;
        double ex, ey;
        // The end is drawn back one pixel along the longer axis and the other coordinate follows
        // the slope: (0, 0) to (10, 5) stops at (9, 4.5). Neither dx nor dy is 0 here, so the
        // divisions hold.
        if (std::abs(dx) >= std::abs(dy)) {
            ex = x - Sign(dx);
            ey = y0 + static_cast<double>(dy) * (ex - x0) / dx;
        } else {
            ey = y - Sign(dy);
            ex = x0 + static_cast<double>(dx) * (ey - y0) / dy;
        }
        painter_->setPen(QPen(color, state_.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter_->drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(ex + 0.5, ey + 0.5));
    }
}

void QtCanvas::Rectangle(const Rect& r) {
    if (!painter_ || r.Width() <= 0 || r.Height() <= 0) return;
    const bool outline = state_.penStyle != PenStyle::Clear;
    if (state_.brushStyle != BrushStyle::Clear) {
        // Without an outline the filled area is one pixel narrower and lower, as the platform's
        // rectangles are.
        const int shrink = outline ? 0 : 1;
        FillDocRect(r.left, r.top, r.Width() - shrink, r.Height() - shrink, ToQColor(state_.brushColor));
    }
    if (outline) {
        const QColor pen = ToQColor(state_.penColor);
        // Capped so that a thick pen stays inside a small rectangle: width 5 in a height of 3
        // becomes 3.
        const int w = std::min(state_.penWidth, std::min(r.Width(), r.Height()));
        FillDocRect(r.left, r.top, r.Width(), w, pen);
        FillDocRect(r.left, r.bottom - w, r.Width(), w, pen);
        FillDocRect(r.left, r.top, w, r.Height(), pen);
        FillDocRect(r.right - w, r.top, w, r.Height(), pen);
    }
}

void QtCanvas::Ellipse(const Rect& r) {
    if (!painter_ || r.Width() <= 0 || r.Height() <= 0) return;
    if (state_.penStyle == PenStyle::Clear)
        painter_->setPen(Qt::NoPen);
    else
        painter_->setPen(QPen(ToQColor(state_.penColor), state_.penWidth));
    if (state_.brushStyle == BrushStyle::Clear)
        painter_->setBrush(Qt::NoBrush);
    else
        painter_->setBrush(ToQColor(state_.brushColor));
    // Half a pixel in on each side, so a pen of width 1 stays inside: a 10 × 10 rectangle gives an
    // oval 9 across, and its stroke reaches exactly 0 and 10.
    painter_->drawEllipse(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1));
    painter_->setBrush(Qt::NoBrush);
}

void QtCanvas::FillRect(const Rect& r) {
    if (!painter_ || state_.brushStyle == BrushStyle::Clear) return;
    FillDocRect(r.left, r.top, r.Width(), r.Height(), ToQColor(state_.brushColor));
}

// Only the last picture's conversion is kept: drawing one repeatedly converts it once, alternating
// two converts each time. The reference holds until the next call with another bitmap.
const QImage& QtCanvas::ImageOf(const Bitmap& bitmap) {
    if (!bitmap.SharesWith(lastBitmap_)) {
        // The bitmap's pixels are 0xAARRGGBB words, which is QImage's ARGB32 layout.
        const QImage view(reinterpret_cast<const uchar*>(bitmap.Pixels()), bitmap.Width(), bitmap.Height(),
                          static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_ARGB32);
        // `view` only borrows the bitmap's memory; converting to another format makes an image
        // with pixels of its own, which may outlive it.
        lastImage_ = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        lastBitmap_ = bitmap;
    }
    return lastImage_;
}

void QtCanvas::Draw(int x, int y, const Bitmap& bitmap) {
    if (!painter_ || bitmap.Empty()) return;
    painter_->drawImage(QPointF(x, y), ImageOf(bitmap));
}

// The painter's scale applies to the target rectangle too, so on a printer the picture keeps its
// place among the text.
void QtCanvas::StretchDraw(const Rect& r, const Bitmap& bitmap) {
    if (!painter_ || bitmap.Empty() || r.Width() <= 0 || r.Height() <= 0) return;
    painter_->drawImage(QRectF(r.left, r.top, r.Width(), r.Height()), ImageOf(bitmap));
}

}  // namespace platform::qt
