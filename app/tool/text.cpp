// pagivox-tool text: the page's text as selecting the whole page and copying it gives it, UTF-8,
// with one line end after it.
#include <cstdio>
#include <string>

#include "app/tool/command.h"
#include "app/tool/viewertool.h"
#include "htmlengine/selection.h"
#include "viewer/pageviewer.h"

namespace pagivox::tool {
namespace {

constexpr const char* kUsage = "text (BOOK [--page N] | --file FILE) [--font-size N] [--font NAME] [--images on|off]";

int RunText(const Args& args) {
    std::string error;
    const auto options = htmlengine::ReadViewerToolOptions(args, {}, {}, false, error);
    if (!options) return htmlengine::ToolUsageError("text", kUsage, error);
    return htmlengine::RunOnToolPage(*options, 800, 600, [](htmlengine::TPageViewer& viewer) {
        const std::string text = htmlengine::DocumentText(viewer.SectionList());
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    });
}

const Registration reg{"text", kUsage, &RunText};

}  // namespace
}  // namespace pagivox::tool
