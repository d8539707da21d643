/*
 * Draws SVG bytes into a PNG in memory through Qt; for any other extension the converter answers
 * with none.
 */
#include "importer/qt/qt_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace pagivox::importer::qt {

namespace {

constexpr int kMaxSide = 2000;

std::optional<ConvertedPicture> SvgToPng(std::string_view bytes) {
    QSvgRenderer renderer(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!renderer.isValid()) return std::nullopt;
    QSize size = renderer.defaultSize();
    // A picture without a usable size would give a null image.
    if (size.width() <= 0 || size.height() <= 0) size = QSize(400, 300);
    // Both sides shrink by the same factor: 4000 × 1000 becomes 2000 × 500.
    if (size.width() > kMaxSide || size.height() > kMaxSide) size.scale(kMaxSide, kMaxSide, Qt::KeepAspectRatio);
    // Scaling a very thin picture can round a side down to zero: 10000 × 1 becomes 2000 × 0,
    // raised here to 2000 × 1.
    size = size.expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    // A new QImage holds uninitialised pixels, so it is filled before the SVG is drawn over it.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return ConvertedPicture{png.toStdString(), ".png"};
}

}  // namespace

PictureConverter QtPictureConverter() {
    return [](std::string_view bytes, std::string_view extension) -> std::optional<ConvertedPicture> {
        if (extension == ".svg") return SvgToPng(bytes);
        return std::nullopt;
    };
}

}  // namespace pagivox::importer::qt
