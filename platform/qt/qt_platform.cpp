/*
 * Converts text and colours between the program's own forms and Qt's, builds a palette from the
 * system colours, and registers the Qt picture decoder. The functions keep no state here. The
 * palette takes its system colours through the same colour conversion that other callers use, so
 * both resolve a system colour alike.
 */
#include "platform/qt/qt_platform.h"

#include <cstring>
#include <vector>

#include "platform/image.h"
#include "platform/qt/qt_image_decoder.h"
#include "platform/text1252.h"

namespace platform::qt {

void InstallImageDecoder() { SetImageDecoder(&DecodeImageWithQt); }

QString ToQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// QChar holds one 16-bit UTF-16 unit, so the cast converts nothing. The length counts units, so a
// surrogate pair counts as two.
QString ToQString(std::u16string_view utf16) {
    return QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size()));
}

// The byte count is passed along, so a U+0000 inside the text does not cut the result short.
std::string FromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor ToQColor(TColor color) {
    const auto rgb = static_cast<std::uint32_t>(ColorToRGB(color));
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

// Alpha is dropped, so a translucent colour comes back from ToQColor opaque.
TColor FromQColor(const QColor& color) {
    const QColor c = color.toRgb();
    return static_cast<TColor>(static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
                               (static_cast<std::uint32_t>(c.blue()) << 16));
}

QPalette ClassicPalette() {
    const QColor face = ToQColor(clBtnFace);
    const QColor shadow = ToQColor(clBtnShadow);
    const QColor highlight = ToQColor(clBtnHighlight);
    const QColor text = ToQColor(clWindowText);
    const QColor grey = ToQColor(clGrayText);
    // Between the face and its highlight, and between the face and its shadow, as 3-D edges are
    // drawn.
    const QColor midlight((face.red() + highlight.red()) / 2, (face.green() + highlight.green()) / 2,
                          (face.blue() + highlight.blue()) / 2);
    // Integer division rounds each channel down: a face of 192 and a shadow of 128 give 160.
    const QColor mid((face.red() + shadow.red()) / 2, (face.green() + shadow.green()) / 2,
                     (face.blue() + shadow.blue()) / 2);
    QPalette p;
    // Active and Inactive get identical colours, so a window losing focus keeps its look; only
    // Disabled differs.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, face);
        p.setColor(g, QPalette::WindowText, disabled ? grey : text);
        // A disabled field takes the face colour and blends into the window around it.
        p.setColor(g, QPalette::Base, disabled ? face : ToQColor(clWindow));
        p.setColor(g, QPalette::AlternateBase, face);
        p.setColor(g, QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(g, QPalette::ToolTipText, text);
        p.setColor(g, QPalette::PlaceholderText, grey);
        p.setColor(g, QPalette::Text, disabled ? grey : text);
        p.setColor(g, QPalette::Button, face);
        p.setColor(g, QPalette::ButtonText, disabled ? grey : ToQColor(clBtnText));
        p.setColor(g, QPalette::BrightText, highlight);
        p.setColor(g, QPalette::Light, highlight);
        p.setColor(g, QPalette::Midlight, midlight);
        p.setColor(g, QPalette::Mid, mid);
        p.setColor(g, QPalette::Dark, shadow);
        p.setColor(g, QPalette::Shadow, ToQColor(clWindowFrame));
        p.setColor(g, QPalette::Highlight, disabled ? shadow : ToQColor(clHighlight));
        p.setColor(g, QPalette::HighlightedText, ToQColor(clHighlightText));
        p.setColor(g, QPalette::Link, QColor(0, 0, 255));
        p.setColor(g, QPalette::LinkVisited, QColor(128, 0, 128));
    }
    return p;
}

}  // namespace platform::qt
