// pagivox-tool dump FILE [--width W]: the document of one page, laid out, as one JSON object.
// With --fixed-metrics it runs here; with the real fonts it needs Qt (app/tool/qt/dump.cpp).
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "app/tool/command.h"
#include "app/tool/dump_options.h"
#include "app/tool/output.h"
#include "app/tool/pictures.h"
#include "platform/errors.h"
#include "platform/fixed_canvas.h"

namespace pagivox::tool {

htmlengine::DumpOptions ReadDumpOptions(const cli::Arguments& args) {
    htmlengine::DumpOptions options;
    options.Width = args.Number("--width", options.Width, 0, std::numeric_limits<int>::max());
    const PageLook look = ReadPageLook(args);
    options.FontSize = std::max(look.fontSize, 6);  // the viewer's smallest default size
    options.FontName = look.font;
    options.ShowImages = look.images;
    return options;
}

int DumpOnCanvas(const std::string& file, platform::Canvas& canvas, const htmlengine::DumpOptions& options) {
    try {
        // The JSON goes out as it is written; a page that cannot be read throws before any of it.
        const htmlengine::DumpSink sink = [](std::string_view piece) { WriteOut(piece); };
        htmlengine::DumpFile(file, canvas, options, sink);
        WriteOut("\n");
    } catch (const platform::EPagivoxError& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}

namespace {

int RunDump(const cli::Arguments& args) {
    const htmlengine::DumpOptions options = ReadDumpOptions(args);
    UseToolPictures();
    platform::FixedMetricsCanvas canvas;
    return DumpOnCanvas(args.Operand(0), canvas, options);
}

Runs WhereDumpRuns(const cli::Arguments& args) {
    return args.Has("--fixed-metrics") ? Runs::WithoutApplication : Runs::WithApplication;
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
    &RunDump,
    &WhereDumpRuns};

}  // namespace
}  // namespace pagivox::tool
