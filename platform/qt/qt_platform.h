#pragma once
// The Qt side of the platform layer: what the application calls at start-up and the one place
// where the system's text (UTF-8, section text UTF-16) and colour values become Qt's.
#include <QColor>
#include <QPalette>
#include <QString>
#include <string>
#include <string_view>

#include "platform/color.h"

namespace platform::qt {

// Makes platform::DecodeImage use Qt's image readers (BMP, PNG, GIF, JPEG …). Pictures with a
// side above 16384 pixels, pictures larger than Qt's allocation limit for image readers, and
// damaged data decode to none; nothing throws. Safe to call again.
void InstallImageDecoder();

// UTF-8 text as Qt text (a bad byte becomes U+FFFD), UTF-16 section text as Qt text, and Qt
// text back as UTF-8.
QString ToQString(std::string_view utf8);
QString ToQString(std::u16string_view utf16);
inline QString ToQString(const std::string& utf8) { return ToQString(std::string_view(utf8)); }
inline QString ToQString(const char* utf8) { return ToQString(std::string_view(utf8)); }
std::string FromQString(const QString& text);

// A colour value as Qt's colour; system colours resolve through ColorToRGB.
QColor ToQColor(TColor color);
// A Qt colour as a colour value (00BBGGRR).
TColor FromQColor(const QColor& color);

// The classic palette: every role of every colour group from the classic system colours that
// pages are drawn with (button face C0C0C0, window white, text black, highlight navy …), so a
// window that sets it draws the same greys as its pages whatever the desktop's theme.
QPalette ClassicPalette();

}  // namespace platform::qt
