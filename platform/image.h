#pragma once
// Decoding picture files. The engine links no image library: the application installs the
// decoder (Qt's image readers) at start-up; without one every picture fails to load.
#include <optional>
#include <string>
#include <string_view>

#include "platform/bitmap.h"

namespace platform {

using ImageDecoder = std::optional<Bitmap> (*)(std::string_view bytes);

void SetImageDecoder(ImageDecoder decoder);
// None for any failure (no decoder, unknown format, damaged data, a side above 16384 pixels, or
// more pixel memory than Qt's image readers allow: 128 MiB with Qt 6.4, about 5800 × 5800).
std::optional<Bitmap> DecodeImage(std::string_view bytes);

}  // namespace platform
