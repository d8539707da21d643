#include "platform/qt/qt_image_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <vector>

#include "platform/image.h"

namespace platform::qt {
namespace {

constexpr int kMaxSide = 16384;

bool SideOk(const QSize& size) { return size.width() <= kMaxSide && size.height() <= kMaxSide; }

std::uint32_t U16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}
std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// Walks run-length coded pixel data; true when it reaches the end-of-picture code or has
// finished every row before the data runs out.
bool RleComplete(std::string_view data, std::size_t at, std::uint32_t rows, bool fourBit) {
    std::uint32_t rowsDone = 0;
    while (at + 2 <= data.size()) {
        const auto count = static_cast<unsigned char>(data[at]);
        const auto code = static_cast<unsigned char>(data[at + 1]);
        at += 2;
        if (count > 0) continue;  // a run of one colour
        if (code == 0) {          // end of a row
            if (++rowsDone >= rows) return true;
        } else if (code == 1) {  // end of the picture
            return true;
        } else if (code == 2) {  // a jump: two more bytes
            at += 2;
        } else {  // `code` pixels stored as they are, padded to a word
            std::size_t bytes = fourBit ? (code + 1u) / 2u : code;
            at += bytes + (bytes & 1u);
        }
    }
    return rowsDone >= rows;
}

// Qt's BMP reader fills what a cut file lacks with black and calls the picture good. A file
// whose pixel data stops short is damaged, so it is refused before Qt sees it.
bool BmpComplete(std::string_view b) {
    if (b.size() < 26) return false;
    const std::uint32_t offset = U32(b, 10);
    const std::uint32_t headerSize = U32(b, 14);
    std::int64_t width, height;
    std::uint32_t bpp, compression = 0;
    if (headerSize == 12) {
        width = U16(b, 18);
        height = static_cast<std::int16_t>(U16(b, 20));
        bpp = U16(b, 24);
    } else {
        if (headerSize < 40 || b.size() < 34) return false;
        width = static_cast<std::int32_t>(U32(b, 18));
        height = static_cast<std::int32_t>(U32(b, 22));
        bpp = U16(b, 28);
        compression = U32(b, 30);
    }
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (offset >= b.size()) return false;
    switch (compression) {
        case 0:  // plain rows
        case 3:  // rows with bit-field masks
        case 6: {
            const std::int64_t stride = (width * bpp + 31) / 32 * 4;
            return static_cast<std::int64_t>(offset) + stride * height <= static_cast<std::int64_t>(b.size());
        }
        case 1: return RleComplete(b, offset, static_cast<std::uint32_t>(height), false);
        case 2: return RleComplete(b, offset, static_cast<std::uint32_t>(height), true);
        default: return true;  // embedded JPEG or PNG: their own readers judge them
    }
}

}  // namespace

QImage ReadPicture(std::string_view bytes) {
    // No bytes are no picture, and no reader need be asked (the marker file may be empty).
    if (bytes.empty()) return {};
    const char* format = nullptr;
    if (bytes.substr(0, 2) == "BM")
        format = "bmp";
    else if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        format = "png";
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    // Told the format, the reader has no reason to ask the plug-ins what the data is.
    if (format) reader.setAutoDetectImageFormat(false);
    return reader.read();
}

std::optional<Bitmap> DecodeImageWithQt(std::string_view bytes, std::int64_t maxBytes, bool* tooLarge) noexcept {
    try {
        if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' && !BmpComplete(bytes)) return std::nullopt;
        // The data is only read, never written, so it need not be copied.
        const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer;
        buffer.setData(data);
        if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
        QImageReader reader(&buffer);
        // The header's size is checked before any pixel memory is taken, so a forged header
        // cannot make the reader allocate gigabytes.
        const QSize announced = reader.size();
        if (announced.isValid() && !SideOk(announced)) return std::nullopt;
        const auto overBudget = [&](const QSize& size) {
            if (PixelBytes(size.width(), size.height()) <= maxBytes) return false;
            if (tooLarge) *tooLarge = true;
            return true;
        };
        if (announced.isValid() && overBudget(announced)) return std::nullopt;
        QImage image = reader.read();
        if (image.isNull() || image.width() <= 0 || image.height() <= 0 || !SideOk(image.size())) return std::nullopt;
        // A reader that could not tell the size beforehand is held to the limit all the same.
        if (overBudget(image.size())) return std::nullopt;
        if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) return std::nullopt;
        const int w = image.width();
        const int h = image.height();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w, image.constScanLine(y),
                        static_cast<std::size_t>(w) * sizeof(std::uint32_t));
        return Bitmap(w, h, std::move(pixels));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace platform::qt
