// pagivox-tool print: the viewer's print-out of a page, into a PDF file.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cstdio>
#include <string>

#include "app/tool/command.h"
#include "htmlengine/viewer/pageviewer.h"
#include "htmlengine/viewer/viewertool.h"
#include "platform/errors.h"
#include "platform/qt/qt_platform.h"
#include "platform/services.h"
#include "platform/text1252.h"

namespace pagivox::tool {
namespace {

constexpr const char* kUsage =
    "print (BOOK [--page N] | --file FILE) --pdf OUT [--from A] [--to B] [--paper a4|letter] "
    "[--font-size N] [--font NAME] [--images on|off]";

// A message whose text is UTF-8 already.
struct NativeMessage {
    std::string text;
};

int BadArguments(const std::string& why) {
    std::fprintf(stderr, "pagivox-tool print: %s\nusage: pagivox-tool %s\n", why.c_str(), kUsage);
    return 2;
}

int RunPrint(const Args& args) {
    std::string error;
    const auto options =
        htmlengine::ReadViewerToolOptions(args, {"--pdf", "--from", "--to", "--paper"}, {}, false, error);
    if (!options) return BadArguments(error);
    std::string pdf;
    int from = 1;
    int to = 9999;
    QPageSize paper(QPageSize::A4);
    for (const auto& [name, value] : options->extra) {
        if (name == "--pdf") {
            pdf = value;
        } else if (name == "--paper") {
            if (value == "a4")
                paper = QPageSize(QPageSize::A4);
            else if (value == "letter")
                paper = QPageSize(QPageSize::Letter);
            else
                return BadArguments("--paper takes a4 or letter");
        } else {
            const auto n = htmlengine::ToolNumber(value);
            if (!n) return BadArguments(name + " needs a number");
            (name == "--from" ? from : to) = *n;
        }
    }
    if (pdf.empty()) return BadArguments("--pdf OUT is missing");

    platform::qt::InstallImageDecoder();
    htmlengine::TStderrServices services;
    platform::SetServices(&services);
    int status = 0;
    try {
        htmlengine::TPageViewer viewer;
        htmlengine::SetViewerClientSize(viewer, 800, 600);
        htmlengine::ApplyViewerToolOptions(viewer, *options);
        const std::string file = htmlengine::ToolPageFile(*options);
        try {
            viewer.LoadFromFile(file);
        } catch (const platform::EParseError& e) {
            std::fprintf(stderr, "%s\n", platform::ToUtf8(e.Message()).c_str());
            status = 1;
        } catch (const platform::EInOutError& e) {
            // The viewer names the file as it was handed over, a native path in UTF-8 already;
            // the engine's Windows-1252 messages are the others.
            throw NativeMessage{e.Message()};
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(12.7, 12.7, 12.7, 12.7),
                                          QPageLayout::Millimeter));
        const int printed = viewer.Print(from, to, printer);
        // A job that printed nothing gives no document: Qt would have left one blank sheet.
        if (printed == 0) {
            std::remove(pdf.c_str());
            if (from > to)
                std::fprintf(stderr, "No page printed: the range %d to %d is empty\n", from, to);
            else
                std::fprintf(stderr, "No page printed: the document has no page %d\n", from);
        }
    } catch (const NativeMessage& m) {
        std::fprintf(stderr, "%s\n", m.text.c_str());
        status = 1;
    } catch (const platform::EPagivoxError& e) {
        std::fprintf(stderr, "%s\n", platform::ToUtf8(e.Message()).c_str());
        status = 1;
    }
    platform::SetServices(nullptr);
    return status;
}

const Registration reg{"print", kUsage, &RunPrint};

}  // namespace
}  // namespace pagivox::tool
