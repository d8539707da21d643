// pagivox-tool text: the page's text as selecting the whole page and copying it gives it, UTF-8,
// with one line end after it. The text does not depend on how wide the glyphs are, so the page
// is laid out with fixed metrics and without its pictures (their ALT text is the text), and no
// font or picture reader is needed.
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "app/tool/page_options.h"
#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "htmlengine/links.h"
#include "htmlengine/selection.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/fixed_canvas.h"

namespace pagivox::tool {
namespace {

// The viewer's surface is 800 pixels wide and its page has a margin of 10 on each side.
constexpr int kLayoutWidth = 800 - 2 * 10;
// The tallest document the viewer shows whole.
constexpr int kMaxDocumentHeight = std::numeric_limits<int>::max() - (1 << 20);

// Picture and link names of the page; the text needs none of them.
class TextPageOwner : public htmlengine::TDocumentOwner {
public:
    std::string ExpandLinkPath(const std::string& name) override { return name; }
};

void Report(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

// Reads and lays the page out as the viewer does and writes its text; the messages are the
// viewer's, in its order: the layout's, then a parse error.
int WriteText(const htmlengine::TViewerToolOptions& options) {
    namespace links = htmlengine::links;
    const auto [name, anchor] = links::SplitAnchor(ToolPageFile(options));
    const auto path = links::ResolveLinkFile(name);
    const int fd = path ? platform::files::OpenBookFile(*path) : -1;
    if (fd < 0) throw platform::EInOutError("Can't locate file: " + name);
    ::close(fd);

    TextPageOwner owner;
    htmlengine::TSectionList document(&owner);
    document.ShowImages = false;
    document.SetFonts(options.font, options.fontSize, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    htmlengine::TNameList names;
    std::string title, base, parseError;
    try {
        htmlengine::ParseFile(document, names, *path, title, base);
    } catch (const platform::EParseError& e) {
        // What was read is still the page's text; the page is reported as broken.
        parseError = e.Message();
    }
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    const int height = document.DoLayOut(canvas, 0, kLayoutWidth, maxWidth);
    for (const std::string& message : document.LayoutErrors) Report(message);
    if (height > kMaxDocumentHeight) Report("HTML file too large, display truncated");
    if (!parseError.empty()) Report(parseError);
    WriteOut(htmlengine::DocumentText(document) + "\n");
    return parseError.empty() ? 0 : 1;
}

int RunText(const cli::Arguments& args) {
    const htmlengine::TViewerToolOptions options = htmlengine::ReadViewerToolOptions(args);
    try {
        return WriteText(options);
    } catch (const platform::EPagivoxError& e) {
        Report(e.Message());
        return 1;
    }
}

const Registration reg{{.name = "text",
                        .summary = "the page's text, as copying the whole page gives it",
                        .synopsis = "text (BOOK [--page N] | --file FILE) [--font-size N] [--font NAME] "
                                    "[--images on|off]",
                        .operands = {{"BOOK", false}},
                        .options = htmlengine::ViewerToolOptionRows(false)},
                       &RunText,
                       Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
