#include "platform/qt/qt_platform.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <vector>

#include "platform/image.h"
#include "platform/text1252.h"

namespace platform::qt {
namespace {

constexpr int kMaxSide = 16384;

bool SideOk(const QSize& size) { return size.width() <= kMaxSide && size.height() <= kMaxSide; }

std::optional<Bitmap> DecodeWithQt(std::string_view bytes) noexcept {
    try {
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
        QImage image = reader.read();
        if (image.isNull() || image.width() <= 0 || image.height() <= 0 || !SideOk(image.size()))
            return std::nullopt;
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

}  // namespace

void InstallImageDecoder() { SetImageDecoder(&DecodeWithQt); }

QString ToQString(std::string_view text1252) {
    QString out;
    out.reserve(static_cast<qsizetype>(text1252.size()));
    for (char c : text1252) out.append(QChar(static_cast<char16_t>(CodePoint1252(static_cast<unsigned char>(c)))));
    return out;
}

std::string FromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QColor ToQColor(TColor color) {
    const auto rgb = static_cast<std::uint32_t>(ColorToRGB(color));
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

TColor FromQColor(const QColor& color) {
    const QColor c = color.toRgb();
    return static_cast<TColor>(static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
                               (static_cast<std::uint32_t>(c.blue()) << 16));
}

}  // namespace platform::qt
