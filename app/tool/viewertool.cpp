/*
 * Turns command arguments into checked options, finds the page file they mean and runs a caller's
 * function on a viewer that shows it without appearing on screen. Reading the options settles what
 * the later steps rely on: a page number of at least 1, and either a book folder or a file, not
 * both. Bad arguments come back as an empty result with the reason in a string, while trouble with
 * the page itself goes to stderr and into the exit status. The viewer is sized and given its
 * options before the page is loaded, and message boxes are answered without a user throughout.
 */
#include "app/tool/viewertool.h"

#include "htmlengine/fonts.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

#include "app/tool/book_argument.h"
#include "viewer/pageviewer.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/qt/qt_platform.h"
#include "platform/text1252.h"

namespace htmlengine {

// Takes decimal digits with an optional minus; a plus sign, a space or empty text gives nullopt.
// Ten characters at most, sign included, keep the sum well inside long long, so the range can be
// checked after the loop: "2147483647" passes and "2147483648" is refused there.
std::optional<int> ToolNumber(const std::string& text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and would otherwise read as 0.
    if (i == text.size()) return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    if (text[0] == '-') v = -v;
    if (v > 2147483647LL || v < -2147483647LL) return std::nullopt;
    return static_cast<int>(v);
}

// Goes through the arguments once and stops at the first bad one, with the reason in `error`.
// Options and BOOK may come in any order, so the rules about combinations are checked after the
// loop. An option given twice keeps its last value.
std::optional<TViewerToolOptions> ReadViewerToolOptions(const std::vector<std::string>& args,
                                                        const std::vector<std::string>& valued,
                                                        const std::vector<std::string>& flags,
                                                        bool allowFixedMetrics, std::string& error) {
    TViewerToolOptions o;
    bool pageGiven = false;
    auto has = [](const std::vector<std::string>& list, const std::string& a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--font --page" makes "--page" the
        // font name. Moving `i` on keeps the loop from reading the value again as an operand; `a`
        // still refers to the option, so the messages name the right one.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--page" || a == "--font-size") {
            const auto v = value();
            if (!v) return std::nullopt;
            const auto n = ToolNumber(*v);
            if (!n || *n < 1) {
                error = a + " needs a number of at least 1";
                return std::nullopt;
            }
            if (a == "--font-size" && *n > MaxFontSize) {
                error = a + " can be at most " + std::to_string(MaxFontSize);
                return std::nullopt;
            }
            if (a == "--page") {
                o.page = *n;
                pageGiven = true;
            } else {
                o.fontSize = *n;
            }
        } else if (a == "--file" || a == "--font") {
            const auto v = value();
            if (!v) return std::nullopt;
            (a == "--file" ? o.file : o.font) = *v;
        } else if (a == "--images") {
            const auto v = value();
            if (!v) return std::nullopt;
            if (*v != "on" && *v != "off") {
                error = "--images takes on or off";
                return std::nullopt;
            }
            o.images = *v == "on";
        } else if (a == "--fixed-metrics" && allowFixedMetrics) {
            o.fixedMetrics = true;
        } else if (has(valued, a)) {
            const auto v = value();
            if (!v) return std::nullopt;
            o.extra.emplace_back(a, *v);
        } else if (has(flags, a)) {
            o.extra.emplace_back(a, "");
        } else if (a.size() > 1 && a[0] == '-') {
            // Reached by --fixed-metrics too when the command does not allow it and does not list
            // it itself. A single "-" is too short for this branch and counts as BOOK.
            error = "unknown option " + a;
            return std::nullopt;
        } else if (o.book.empty()) {
            o.book = a;
        } else {
            error = "more than one BOOK";
            return std::nullopt;
        }
    }
    // Equal emptiness means that both were given or neither was.
    if (o.book.empty() == o.file.empty()) {
        error = "give either BOOK or --file FILE";
        return std::nullopt;
    }
    // The flag is needed because `page` starts at 1, so its value cannot tell a given "--page 1"
    // from the default.
    if (pageGiven && !o.file.empty()) {
        error = "--page goes with BOOK, not with --file";
        return std::nullopt;
    }
    if (!o.book.empty()) {
        const auto book = pagivox::tool::ReadBookArgument(o.book, error);
        if (!book) return std::nullopt;
        // From here on `book` is the folder and no longer the argument as typed; ToolPageFile
        // looks the page up in it.
        o.book = book->folder;
        // A BOOK that names a page file opens at that page, as the reader does; --page still says
        // which page is meant.
        if (book->page && !pageGiven) o.page = *book->page;
    }
    return o;
}

std::string ToolPageFile(const TViewerToolOptions& options) {
    if (!options.file.empty()) return options.file;
    // Page files count from 0 and users from 1, so page 3 is P2.HTM.
    const std::string name = "P" + std::to_string(options.page - 1) + ".HTM";
    if (const auto found = platform::files::FindInFolder(options.book, name)) return *found;
    // Only the message needs this path; the slash is added just when the folder does not end in
    // one.
    std::string folder = options.book;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    throw platform::EInOutError("Can't locate file: " + folder + name);
}

void ApplyViewerToolOptions(TPageViewer& viewer, const TViewerToolOptions& options) {
    viewer.SetFixedMetrics(options.fixedMetrics);
    viewer.SetDefFontName(options.font);
    viewer.SetDefFontSize(options.fontSize);
    viewer.SetViewImages(options.images);
}

// Answers 2, which sets misuse of the command apart from the 1 that RunOnToolPage gives for a page
// in trouble.
int ToolUsageError(const char* command, const char* usage, const std::string& why) {
    std::fprintf(stderr, "pagivox-tool %s: %s\nusage: pagivox-tool %s\n", command, why.c_str(), usage);
    return 2;
}

namespace {

// A message whose text is UTF-8 already.
struct NativeMessage {
    std::string text;
};

}  // namespace

int RunOnToolPage(const TViewerToolOptions& options, int width, int height,
                  const std::function<int(TPageViewer& viewer)>& use) {
    platform::qt::InstallImageDecoder();
    TStderrServices services;
    // The services are a local object, so the pointer is taken back below before they go out of
    // scope.
    platform::SetServices(&services);
    int status = 0;
    try {
        // Declared inside the try block so that the viewer is destroyed while the services are
        // still installed.
        TPageViewer viewer;
        SetViewerClientSize(viewer, width, height);
        ApplyViewerToolOptions(viewer, options);
        // Stands outside the inner try: when no page file is found, there is nothing to show and
        // `use` is not called.
        const std::string file = ToolPageFile(options);
        try {
            viewer.LoadFromFile(file);
        } catch (const platform::EParseError& e) {
            // What was read is shown, so it is drawn or printed; the page is still reported as
            // broken.
            std::fprintf(stderr, "%s\n", e.Message().c_str());
            status = 1;
        } catch (const platform::EInOutError& e) {
            // The viewer names the file as it was handed over, a native path in UTF-8 already;
            // the engine's Windows-1252 messages are the others.
            throw NativeMessage{e.Message()};
        }
        // The larger status wins, so a parse error keeps the result at 1 even if `use` answers 0,
        // and a 2 from `use` is passed on.
        status = std::max(status, use(viewer));
    } catch (const NativeMessage& m) {
        std::fprintf(stderr, "%s\n", m.text.c_str());
        status = 1;
    } catch (const platform::EPagivoxError& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        status = 1;
    }
    platform::SetServices(nullptr);
    return status;
}

void SetViewerClientSize(TPageViewer& viewer, int width, int height) {
    // The surface is smaller than the viewer by the scroll bars and the frame; a horizontal bar
    // may come or go with the width, so the size is corrected until it holds.
    viewer.SetBorderStyle(TBorderStyle::bsNone);
    viewer.setAttribute(Qt::WA_DontShowOnScreen);
    viewer.resize(width, height);
    viewer.show();
    // Each round lets Qt settle the layout, then grows or shrinks the viewer by what the client
    // area is off: wanted 800 and measured 784 widens it by 16. The limit of four rounds ends the
    // loop even if a scroll bar keeps coming and going.
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        TThumbScrollBox* box = viewer.ScrollBox();
        const int dw = width - box->ClientWidth();
        const int dh = height - box->ClientHeight();
        if (dw == 0 && dh == 0) break;
        viewer.resize(viewer.width() + dw, viewer.height() + dh);
    }
}

platform::MsgResult TStderrServices::MessageDlg(const std::string& text, platform::MsgType, unsigned buttons) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // The order of this list decides the answer, not the order in the caller's mask: Yes with No
    // answers Yes, and OK wins wherever it is offered. A mask with none of the four answers
    // Cancel.
    for (unsigned b : {platform::mbOK, platform::mbYes, platform::mbNo, platform::mbCancel})
        if (buttons & b) return b;
    return platform::mbCancel;
}

}  // namespace htmlengine
