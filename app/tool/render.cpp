// pagivox-tool render: a page drawn as a viewer of the given client size shows it, into a PNG.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "viewer/pageviewer.h"
#include "app/tool/viewertool.h"

namespace pagivox::tool {
namespace {

constexpr const char* kUsage =
    "render (BOOK [--page N] | --file FILE) --png OUT [--width W] [--height H] [--scroll Y] [--full] "
    "[--font-size N] [--font NAME] [--images on|off] [--fixed-metrics]";

// The largest picture written: beyond it the memory for the pixels would not be reasonable.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

int BadArguments(const std::string& why) { return htmlengine::ToolUsageError("render", kUsage, why); }

int RunRender(const Args& args) {
    std::string error;
    const auto options = htmlengine::ReadViewerToolOptions(args, {"--png", "--width", "--height", "--scroll"},
                                                           {"--full"}, true, error);
    if (!options) return BadArguments(error);
    std::string png;
    int width = 800;
    int height = 600;
    int scroll = 0;
    bool full = false;
    for (const auto& [name, value] : options->extra) {
        if (name == "--png") {
            png = value;
        } else if (name == "--full") {
            full = true;
        } else {
            const auto n = htmlengine::ToolNumber(value);
            if (!n || *n < (name == "--scroll" ? 0 : 1)) return BadArguments(name + " needs a number");
            (name == "--width" ? width : name == "--height" ? height : scroll) = *n;
        }
    }
    if (png.empty()) return BadArguments("--png OUT is missing");
    if (width > 16384 || height > 16384) return BadArguments("--width and --height go up to 16384");

    return htmlengine::RunOnToolPage(*options, width, height, [&](htmlengine::TPageViewer& viewer) {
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
        std::string error;
        if (!WriteOutputFile(png, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    });
}

const Registration reg{"render", kUsage, &RunRender};

}  // namespace
}  // namespace pagivox::tool
