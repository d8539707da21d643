#pragma once
// What dump's two bodies share (app/tool/dump.cpp with fixed metrics, app/tool/qt/dump.cpp with
// the real fonts).
#include <string_view>

#include "app/cli/command_line.h"
#include "htmlengine/dump.h"
#include "platform/canvas.h"

namespace pagivox::tool {

// --width, --font-size, --font and --images as the dump takes them.
htmlengine::DumpOptions ReadDumpOptions(const pagivox::cli::Arguments& args);

// Lays the page out on `canvas` and writes its JSON as it goes; a page that cannot be read is
// reported (nothing written) and answers 1.
int DumpOnCanvas(const std::string& file, platform::Canvas& canvas, const htmlengine::DumpOptions& options);

}  // namespace pagivox::tool
