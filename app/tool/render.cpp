// pagivox-tool render: a page drawn as a viewer of the given client size shows it, into a PNG.
// The table; the body, which draws with Qt, is app/tool/qt/render.cpp.
#include <string>
#include <vector>

#include "app/tool/command.h"
#include "app/tool/page_options.h"

namespace pagivox::tool {
namespace {

std::vector<cli::Option> RenderOptions() {
    std::vector<cli::Option> rows = htmlengine::ViewerToolOptionRows(true);
    rows.insert(rows.begin() + 2, {
                                      {"--png", "OUT", "the PNG file written; - writes it to standard output"},
                                      {"--width", "W", "the page window's width in pixels (default 800)"},
                                      {"--height", "H", "the page window's height in pixels (default 600)"},
                                      {"--scroll", "Y", "the document position shown at the top (default 0)"},
                                      {"--full", "", "the picture is as tall as the whole document"},
                                  });
    return rows;
}

const Registration reg{{.name = "render",
                        .summary = "a page drawn as a page window shows it, into a PNG file",
                        .synopsis = "render (BOOK [--page N] | --file FILE) --png OUT [--width W] [--height H] "
                                    "[--scroll Y] [--full]\n"
                                    " [--font-size N] [--font NAME] [--images on|off] [--fixed-metrics]",
                        .operands = {{"BOOK", false}},
                        .options = RenderOptions(),
                        .details = kBookDetails},
                       nullptr,
                       Runs::WithApplication};

}  // namespace
}  // namespace pagivox::tool
