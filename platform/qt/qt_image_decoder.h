#pragma once
// Pictures read with Qt's image readers (BMP, PNG, GIF, JPEG …); needs QtGui only, no application.
#include <QImage>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bitmap.h"

namespace platform::qt {

// What platform::DecodeImage answers once InstallImageDecoder has run: pictures with a side above
// 16384 pixels, pictures larger than Qt's allocation limit for image readers, and damaged data
// decode to none; nothing throws.
std::optional<Bitmap> DecodeImageWithQt(std::string_view bytes, std::int64_t maxBytes, bool* tooLarge) noexcept;

// A picture of the program's own (icons, splash, marker): BMP and PNG are told by their first bytes
// and read by Qt's built-in readers without loading and asking every image plug-in; anything else
// is read as Qt detects it. A null image where the data is no picture.
QImage ReadPicture(std::string_view bytes);

}  // namespace platform::qt
