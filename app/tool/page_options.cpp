/*
 * Turns the arguments of a command that shows one page into checked options, and those into the
 * path of the page file. ToolPageFile relies on ReadViewerToolOptions having left exactly one of
 * book and file set. Bad arguments and a page that is not found both leave as exceptions, while
 * message boxes are answered without a user.
 */
#include "app/tool/page_options.h"

#include <cstdio>
#include <limits>

#include "app/tool/book_argument.h"
#include "app/tool/command.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace htmlengine {

std::vector<pagivox::cli::Option> ViewerToolOptionRows(bool fixedMetrics) {
    // The print and render tables insert their own rows at begin() + 2, so --page and --file must
    // stay the first two.
    std::vector<pagivox::cli::Option> rows = {
        {"--page", "N", "the page of BOOK shown (default 1, the presentation page)"},
        {"--file", "FILE", "an HTML file shown instead of a page of a book"},
        pagivox::tool::FontSizeOption(),
        pagivox::tool::FontOption(),
        pagivox::tool::ImagesOption(),
    };
    if (fixedMetrics) rows.push_back(pagivox::tool::FixedMetricsOption());
    return rows;
}

TViewerToolOptions ReadViewerToolOptions(const pagivox::cli::Arguments& args) {
    using pagivox::cli::BadArguments;
    TViewerToolOptions o;
    o.book = args.Operand(0);
    o.file = args.Value("--file", "");
    o.page = args.Number("--page", 1, 1, std::numeric_limits<int>::max());
    const pagivox::tool::PageLook look = pagivox::tool::ReadPageLook(args);
    o.fontSize = look.fontSize;
    o.font = look.font;
    o.images = look.images;
    o.fixedMetrics = args.Has("--fixed-metrics");
    // Equal means both given or neither. An empty --file value counts as not given.
    if (o.book.empty() == o.file.empty()) throw BadArguments("give either BOOK or --file FILE");
    if (args.Has("--page") && !o.file.empty()) throw BadArguments("--page goes with BOOK, not with --file");
    if (!o.book.empty()) {
        std::string error;
        const auto book = pagivox::tool::ReadBookArgument(o.book, error);
        if (!book) throw BadArguments(error);
        o.book = book->folder;
        // A BOOK that names a page file opens at that page, as the reader does; --page still says
        // which page is meant.
        if (book->page && !args.Has("--page")) o.page = *book->page;
    }
    return o;
}

std::string ToolPageFile(const TViewerToolOptions& options) {
    if (!options.file.empty()) return options.file;
    const std::string name = "P" + std::to_string(options.page - 1) + ".HTM";
    if (const auto found = platform::files::FindInFolder(options.book, name)) return *found;
    // The joined path serves only the message: folder "/b" and page 3 give "/b/P2.HTM".
    std::string folder = options.book;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    throw platform::EInOutError("Can't locate file: " + folder + name);
}

platform::MsgResult TStderrServices::MessageDlg(const std::string& text, platform::MsgType, unsigned buttons) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // The order here decides the answer: mbYes and mbNo together give mbYes, and a mask with none
    // of the four gives mbCancel.
    for (unsigned b : {platform::mbOK, platform::mbYes, platform::mbNo, platform::mbCancel})
        if (buttons & b) return b;
    return platform::mbCancel;
}

}  // namespace htmlengine
