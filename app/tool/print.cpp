// pagivox-tool print: the viewer's print-out of a page, into a PDF file.
#include <QByteArray>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>
#include <limits>
#include <string>

#include "app/tool/command.h"
#include "viewer/pageviewer.h"
#include "app/tool/viewertool.h"

namespace pagivox::tool {
namespace {

int RunPrint(const cli::Arguments& args) {
    const htmlengine::TViewerToolOptions options = htmlengine::ReadViewerToolOptions(args);
    if (!args.Has("--pdf")) throw cli::BadArguments("--pdf OUT is missing");
    const std::string out = args.Value("--pdf", "");
    if (out.empty()) throw cli::BadArguments("--pdf needs a file name, or - for standard output");
    constexpr int kLimit = std::numeric_limits<int>::max();
    const int from = args.Number("--from", 1, -kLimit, kLimit);
    const int to = args.Number("--to", 9999, -kLimit, kLimit);
    const std::string paperName = args.Value("--paper", "a4");
    if (paperName != "a4" && paperName != "letter")
        throw cli::BadArguments("--paper takes a4 or letter, not '" + paperName + "'");
    const QPageSize paper(paperName == "a4" ? QPageSize::A4 : QPageSize::Letter);
    // The printer writes only into a named file: standard output gets a copy of a scratch one.
    QTemporaryDir scratch;
    if (out == "-" && !scratch.isValid()) {
        std::fprintf(stderr, "Can't make a scratch folder for the PDF file\n");
        return 1;
    }
    const std::string pdf = out == "-" ? scratch.filePath("print.pdf").toStdString() : out;

    return htmlengine::RunOnToolPage(options, 800, 600, [&](htmlengine::TPageViewer& viewer) {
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
        } else if (out == "-") {
            QFile file(QString::fromStdString(pdf));
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (bytes.isEmpty() || !WriteToStdout(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
                std::fprintf(stderr, "Can't write the PDF file to standard output\n");
                return 1;
            }
        }
        return 0;
    });
}

std::vector<cli::Option> PrintOptions() {
    std::vector<cli::Option> rows = htmlengine::ViewerToolOptionRows(false);
    rows.insert(rows.begin() + 2, {
        {"--pdf", "OUT", "the PDF file written; - writes it to standard output"},
        {"--from", "A", "the first printed page (default 1)"},
        {"--to", "B", "the last printed page (default 9999)"},
        {"--paper", "a4|letter", "the paper size (default a4)"},
    });
    return rows;
}

const Registration reg{{.name = "print",
                        .summary = "a page printed black on white into a PDF file",
                        .synopsis = "print (BOOK [--page N] | --file FILE) --pdf OUT [--from A] [--to B] "
                                    "[--paper a4|letter]\n"
                                    " [--font-size N] [--font NAME] [--images on|off]",
                        .operands = {{"BOOK", false}},
                        .options = PrintOptions()},
                       &RunPrint};

}  // namespace
}  // namespace pagivox::tool
