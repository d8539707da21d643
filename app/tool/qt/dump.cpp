// pagivox-tool dump with the real fonts: measured on an image at screen resolution.
#include <QImage>

#include "app/tool/command.h"
#include "app/tool/dump_options.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_platform.h"

namespace pagivox::tool {
namespace {

int RunDump(const cli::Arguments& args) {
    const htmlengine::DumpOptions options = ReadDumpOptions(args);
    platform::qt::InstallImageDecoder();
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    platform::qt::QtCanvas canvas(&image);
    return DumpOnCanvas(args.Operand(0), canvas, options);
}

const ApplicationBody body{"dump", &RunDump};

}  // namespace
}  // namespace pagivox::tool
