#pragma once
// Decoding picture files. The engine links no image library: the application installs the
// decoder (Qt's image readers) at start-up; without one every picture fails to load.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bitmap.h"

namespace platform {

// Memory of a decoded picture: four bytes a pixel.
constexpr std::int64_t PixelBytes(std::int64_t width, std::int64_t height) { return width * height * 4; }
// The most memory the decoded pictures of one document may take together: a page of pictures
// that announce huge sizes in a few bytes each must not take the reader's memory.
constexpr std::int64_t kDocumentPictureBytes = std::int64_t(256) << 20;
constexpr std::int64_t kNoPictureLimit = INT64_MAX;

// Decodes `bytes` into a picture of at most `maxBytes` of pixel memory; a larger one is refused
// before its pixels are allocated, and `tooLarge` (when given) is set.
using ImageDecoder = std::optional<Bitmap> (*)(std::string_view bytes, std::int64_t maxBytes, bool* tooLarge);

void SetImageDecoder(ImageDecoder decoder);
// None for any failure (no decoder, unknown format, damaged data, a side above 16384 pixels,
// more pixel memory than `maxBytes`, or than Qt's image readers allow: 128 MiB with Qt 6.4,
// about 5800 × 5800). `tooLarge` tells a refusal for `maxBytes` from the others.
std::optional<Bitmap> DecodeImage(std::string_view bytes, std::int64_t maxBytes = kNoPictureLimit,
                                  bool* tooLarge = nullptr);

}  // namespace platform
