// pagivox-tool print: the viewer's print-out of a page, into a PDF file.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QBuffer>
#include <QPdfWriter>
#include <cstdio>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "book/descriptor.h"
#include "platform/qt/qt_platform.h"
#include "viewer/pageviewer.h"
#include "app/tool/viewertool.h"

namespace pagivox::tool {
namespace {

constexpr const char* kUsage =
    "print (BOOK [--page N] | --file FILE) --pdf OUT [--from A] [--to B] [--paper a4|letter] "
    "[--font-size N] [--font NAME] [--images on|off]";

int BadArguments(const std::string& why) { return htmlengine::ToolUsageError("print", kUsage, why); }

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

    // The page's title as the reader's caption shows it; the viewer falls back on the TITLE.
    QString title;
    if (!options->book.empty())
        if (const auto titles = shell::ReadDescriptorFile(options->book);
            titles && static_cast<std::size_t>(options->page) < titles->size())
            title = platform::qt::ToQString((*titles)[static_cast<std::size_t>(options->page)]);

    return htmlengine::RunOnToolPage(*options, 800, 600, [&](htmlengine::TPageViewer& viewer) {
        // The PDF is made in memory and written out with every write checked: Qt's own file
        // writing would end a full disk's cut file as if it were whole.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        int printed = 0;
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(1200);
            writer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(12.7, 12.7, 12.7, 12.7),
                                             QPageLayout::Millimeter));
            writer.setTitle(title);
            printed = viewer.Print(from, to, writer);
        }
        // A job that printed nothing gives no document: Qt would have left one blank sheet.
        if (printed == 0) {
            std::remove(pdf.c_str());
            if (from > to)
                std::fprintf(stderr, "No page printed: the range %d to %d is empty\n", from, to);
            else
                std::fprintf(stderr, "No page printed: the document has no page %d\n", from);
            return 0;
        }
        const QByteArray& bytes = buffer.data();
        std::string error;
        if (!WriteOutputFile(pdf, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    });
}

const Registration reg{"print", kUsage, &RunPrint};

}  // namespace
}  // namespace pagivox::tool
