#pragma once
// A picture in memory. Copying a Bitmap shares its pixels (they are never changed after loading).
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Bitmap {
public:
    Bitmap() = default;
    // Pixels are 0xAARRGGBB, rows top to bottom, width × height of them.
    Bitmap(int width, int height, std::vector<std::uint32_t> pixels);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return !pixels_ || width_ <= 0 || height_ <= 0; }
    const std::uint32_t* Pixels() const { return pixels_ ? pixels_->data() : nullptr; }
    std::uint32_t Pixel(int x, int y) const { return (*pixels_)[static_cast<std::size_t>(y) * width_ + x]; }
    // True when both share one image.
    bool SharesWith(const Bitmap& other) const { return pixels_ && pixels_ == other.pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> pixels_;
};

}  // namespace platform
