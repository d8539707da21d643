/*
 * Forwards each picture to one process-wide decoder function, clearing `tooLarge` first so that an
 * early refusal never reports a size limit.
 */
#include "platform/image.h"

namespace platform {
namespace {
ImageDecoder decoder = nullptr;
}

void SetImageDecoder(ImageDecoder d) { decoder = d; }

std::optional<Bitmap> DecodeImage(std::string_view bytes, std::int64_t maxBytes, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    if (!decoder || bytes.empty()) return std::nullopt;
    return decoder(bytes, maxBytes, tooLarge);
}

}  // namespace platform
