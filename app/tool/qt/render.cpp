// pagivox-tool render: a page drawn as a viewer of the given client size shows it, into a PNG. The body.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "viewer/pageviewer.h"
#include "app/tool/qt/viewertool.h"

namespace pagivox::tool {
namespace {

// The largest picture written: beyond it the memory for the pixels would not be reasonable.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
constexpr int kMaxSide = 16384;

int RunRender(const cli::Arguments& args) {
    const htmlengine::TViewerToolOptions options = htmlengine::ReadViewerToolOptions(args);
    if (!args.Has("--png")) throw cli::BadArguments("--png OUT is missing");
    const std::string png = args.Value("--png", "");
    if (png.empty()) throw cli::BadArguments("--png needs a file name, or - for standard output");
    const int width = args.Number("--width", 800, 1, kMaxSide);
    const int height = args.Number("--height", 600, 1, kMaxSide);
    const int scroll = args.Number("--scroll", 0, 0, std::numeric_limits<int>::max());
    const bool full = args.Has("--full");

    return htmlengine::RunOnToolPage(options, width, height, [&](htmlengine::TPageViewer& viewer) {
        // The viewer may have been laid out before the options were in force; the width of the
        // surface is what counts.
        htmlengine::SetViewerClientSize(viewer, width, height);
        const int clientWidth = viewer.ScrollBox()->ClientWidth();
        int top = 0;
        int shownHeight = height;
        if (full) {
            shownHeight = std::max(height, viewer.ScrollBox()->PaintBoxHeight());
        } else {
            viewer.SetVertPosition(scroll);
            top = viewer.VertPosition();
        }
        if (std::int64_t(clientWidth) * shownHeight > kMaxPixels) {
            std::fprintf(stderr, "The picture would be %d x %d pixels, too large to write\n", clientWidth, shownHeight);
            return 1;
        }
        QImage image(clientWidth, shownHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            viewer.PaintBand(painter, top, 0, clientWidth, shownHeight);
        }
        // Encoded in memory, then written with every write checked.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            std::fprintf(stderr, "Can't write file: %s\n", png.c_str());
            return 1;
        }
        const std::string_view written(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return WriteWhole(png, written);
    });
}

const ApplicationBody body{"render", &RunRender};

}  // namespace
}  // namespace pagivox::tool
