// pagivox-tool text: the page's text as selecting the whole page and copying it gives it, UTF-8,
// with one line end after it.
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "app/tool/viewertool.h"
#include "htmlengine/selection.h"
#include "viewer/pageviewer.h"

namespace pagivox::tool {
namespace {

int RunText(const cli::Arguments& args) {
    const htmlengine::TViewerToolOptions options = htmlengine::ReadViewerToolOptions(args);
    return htmlengine::RunOnToolPage(options, 800, 600, [](htmlengine::TPageViewer& viewer) {
        WriteOut(htmlengine::DocumentText(viewer.SectionList()) + "\n");
        return 0;
    });
}

const Registration reg{{.name = "text",
                        .summary = "the page's text, as copying the whole page gives it",
                        .synopsis = "text (BOOK [--page N] | --file FILE) [--font-size N] [--font NAME] "
                                    "[--images on|off]",
                        .operands = {{"BOOK", false}},
                        .options = htmlengine::ViewerToolOptionRows(false)},
                       &RunText};

}  // namespace
}  // namespace pagivox::tool
