// pagivox-tool dump FILE [--width W]: the document of one page, laid out, as one JSON object.
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "htmlengine/dump.h"
#include "htmlengine/fonts.h"
#include "platform/errors.h"
#include "platform/fixed_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_platform.h"
#include "platform/text1252.h"

namespace pagivox::tool {
namespace {

int RunDump(const cli::Arguments& args) {
    const std::string file = args.Operand(0);
    htmlengine::DumpOptions options;
    const bool fixedMetrics = args.Has("--fixed-metrics");
    options.Width = args.Number("--width", options.Width, 0, std::numeric_limits<int>::max());
    const PageLook look = ReadPageLook(args);
    options.FontSize = std::max(look.fontSize, 6);  // the viewer's smallest default size
    options.FontName = look.font;
    options.ShowImages = look.images;

    platform::qt::InstallImageDecoder();
    try {
        // The JSON goes out as it is written; a page that cannot be read throws before any of it.
        const htmlengine::DumpSink sink = [](std::string_view piece) { WriteOut(piece); };
        if (fixedMetrics) {
            platform::FixedMetricsCanvas canvas;
            htmlengine::DumpFile(file, canvas, options, sink);
        } else {
            // Measuring with real fonts on an image at screen resolution.
            QImage image(1, 1, QImage::Format_RGB32);
            image.setDotsPerMeterX(3780);
            image.setDotsPerMeterY(3780);
            platform::qt::QtCanvas canvas(&image);
            htmlengine::DumpFile(file, canvas, options, sink);
        }
        WriteOut("\n");
    } catch (const platform::EPagivoxError& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}

const Registration reg{
    {.name = "dump",
     .summary = "the laid-out document as JSON",
     .synopsis = "dump FILE [--width W] [--font-size N] [--font NAME] [--images on|off] [--fixed-metrics]",
     .operands = {{"FILE"}},
     .options = {{"--width", "W", "the layout width in pixels (default 600)"},
                 FontSizeOption(),
                 FontOption(),
                 ImagesOption(),
                 FixedMetricsOption()}},
    &RunDump};

}  // namespace
}  // namespace pagivox::tool
