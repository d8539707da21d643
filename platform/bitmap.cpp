/*
 * Builds a Bitmap by moving the given pixels into a shared constant vector.
 */
#include "platform/bitmap.h"

namespace platform {

Bitmap::Bitmap(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels))) {}

}  // namespace platform
