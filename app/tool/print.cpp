// pagivox-tool print: the viewer's print-out of a page, into a PDF file.
// The table; the body, which draws with Qt, is app/tool/qt/print.cpp.
#include <string>
#include <vector>

#include "app/tool/command.h"
#include "app/tool/page_options.h"

namespace pagivox::tool {
namespace {

std::vector<cli::Option> PrintOptions() {
    std::vector<cli::Option> rows = htmlengine::ViewerToolOptionRows(false);
    // The offset of 2 skips the shared --page and --file rows, so these four land before the font
    // size row; it has to follow the row order in ViewerToolOptionRows. The defaults named here
    // are only help text, and RunPrint sets the real ones.
    rows.insert(rows.begin() + 2, {
                                      {"--pdf", "OUT", "the PDF file written; - writes it to standard output"},
                                      {"--from", "A", "the first printed page (default 1)"},
                                      {"--to", "B", "the last printed page (default 9999)"},
                                      {"--paper", "a4|letter", "the paper size (default a4)"},
                                  });
    return rows;
}

// No body is given here: RunWithApplication looks it up by name, so "print" must match the
// ApplicationBody in app/tool/qt/print.cpp, or the command ends with 1.
const Registration reg{{.name = "print",
                        .summary = "a page printed black on white into a PDF file",
                        .synopsis = "print (BOOK [--page N] | --file FILE) --pdf OUT [--from A] [--to B] "
                                    "[--paper a4|letter]\n"
                                    " [--font-size N] [--font NAME] [--images on|off]",
                        .operands = {{"BOOK", false}},
                        .options = PrintOptions(),
                        .details = kBookDetails},
                       nullptr,
                       Runs::WithApplication};

}  // namespace
}  // namespace pagivox::tool
