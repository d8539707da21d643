// pagivox-tool dump FILE [--width W]: the document of one page, laid out, as one JSON object.
#include <QImage>
#include <algorithm>
#include <charconv>
#include <cstdio>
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

constexpr const char* DumpUsage =
    "dump FILE [--width W] [--font-size N] [--font NAME] [--images on|off] [--fixed-metrics]";

std::optional<int> ReadInt(const std::string& s) {
    int v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

int BadArguments() {
    std::fprintf(stderr, "usage: pagivox-tool %s\n", DumpUsage);
    return 2;
}

int RunDump(const Args& args) {
    std::optional<std::string> file;
    htmlengine::DumpOptions options;
    bool fixedMetrics = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--fixed-metrics") {
            fixedMetrics = true;
        } else if (a == "--width" || a == "--font-size") {
            if (!hasValue) return BadArguments();
            const auto v = ReadInt(args[++i]);
            if (!v || *v < 0 || (a == "--font-size" && (*v < 1 || *v > htmlengine::MaxFontSize)))
                return BadArguments();
            if (a == "--width") {
                options.Width = *v;
            } else {
                options.FontSize = std::max(*v, 6);  // the viewer's smallest default size
            }
        } else if (a == "--font") {
            if (!hasValue || args[i + 1].empty()) return BadArguments();
            // The engine's texts are Windows-1252; the command line speaks UTF-8.
            options.FontName = args[++i];
        } else if (a == "--images") {
            if (!hasValue) return BadArguments();
            const std::string& v = args[++i];
            if (v == "on") {
                options.ShowImages = true;
            } else if (v == "off") {
                options.ShowImages = false;
            } else {
                return BadArguments();
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return BadArguments();
        } else if (!file) {
            file = a;
        } else {
            return BadArguments();
        }
    }
    if (!file) return BadArguments();

    platform::qt::InstallImageDecoder();
    try {
        std::string json;
        if (fixedMetrics) {
            platform::FixedMetricsCanvas canvas;
            json = htmlengine::DumpFile(*file, canvas, options);
        } else {
            // Measuring with real fonts on an image at screen resolution.
            QImage image(1, 1, QImage::Format_RGB32);
            image.setDotsPerMeterX(3780);
            image.setDotsPerMeterY(3780);
            platform::qt::QtCanvas canvas(&image);
            json = htmlengine::DumpFile(*file, canvas, options);
        }
        json += '\n';
        WriteOut(json);
    } catch (const platform::EPagivoxError& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}

const Registration reg{"dump", DumpUsage, &RunDump};

}  // namespace
}  // namespace pagivox::tool
