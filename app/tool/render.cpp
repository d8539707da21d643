// pagivox-tool render: a page drawn as a viewer of the given client size shows it, into a PNG.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/tool/command.h"
#include "htmlengine/viewer/pageviewer.h"
#include "htmlengine/viewer/viewertool.h"
#include "platform/errors.h"
#include "platform/qt/qt_platform.h"
#include "platform/services.h"
#include "platform/text1252.h"

namespace pagivox::tool {
namespace {

constexpr const char* kUsage =
    "render (BOOK [--page N] | --file FILE) --png OUT [--width W] [--height H] [--scroll Y] [--full] "
    "[--font-size N] [--font NAME] [--images on|off] [--fixed-metrics]";

// The largest picture written: beyond it the memory for the pixels would not be reasonable.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

// A message whose text is UTF-8 already.
struct NativeMessage {
    std::string text;
};

int BadArguments(const std::string& why) {
    std::fprintf(stderr, "pagivox-tool render: %s\nusage: pagivox-tool %s\n", why.c_str(), kUsage);
    return 2;
}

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

    platform::qt::InstallImageDecoder();
    htmlengine::TStderrServices services;
    platform::SetServices(&services);
    int status = 0;
    try {
        htmlengine::TPageViewer viewer;
        htmlengine::SetViewerClientSize(viewer, width, height);
        htmlengine::ApplyViewerToolOptions(viewer, *options);
        const std::string file = htmlengine::ToolPageFile(*options);
        try {
            viewer.LoadFromFile(file);
        } catch (const platform::EParseError& e) {
            // What was read is shown, so it is drawn; the page is still reported as broken.
            std::fprintf(stderr, "%s\n", platform::ToUtf8(e.Message()).c_str());
            status = 1;
        } catch (const platform::EInOutError& e) {
            // The viewer names the file as it was handed over, a native path in UTF-8 already;
            // the engine's Windows-1252 messages are the others.
            throw NativeMessage{e.Message()};
        }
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
            platform::SetServices(nullptr);
            return 1;
        }
        QImage image(clientWidth, shownHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            viewer.PaintBand(painter, top, 0, clientWidth, shownHeight);
        }
        if (!image.save(QString::fromStdString(png), "PNG")) {
            std::fprintf(stderr, "Can't write file: %s\n", png.c_str());
            status = 1;
        }
    } catch (const NativeMessage& m) {
        std::fprintf(stderr, "%s\n", m.text.c_str());
        status = 1;
    } catch (const platform::EPagivoxError& e) {
        std::fprintf(stderr, "%s\n", platform::ToUtf8(e.Message()).c_str());
        status = 1;
    }
    platform::SetServices(nullptr);
    return status;
}

const Registration reg{"render", kUsage, &RunRender};

}  // namespace
}  // namespace pagivox::tool
