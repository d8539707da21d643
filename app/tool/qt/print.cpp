// pagivox-tool print: the viewer's print-out of a page, into a PDF file. The body.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QBuffer>
#include <QPdfWriter>
#include <cstdio>
#include <limits>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "book/descriptor.h"
#include "platform/qt/qt_platform.h"
#include "viewer/pageviewer.h"
#include "app/tool/qt/viewertool.h"

namespace pagivox::tool {
namespace {

int RunPrint(const cli::Arguments& args) {
    const htmlengine::TViewerToolOptions options = htmlengine::ReadViewerToolOptions(args);
    if (!args.Has("--pdf")) throw cli::BadArguments("--pdf OUT is missing");
    const std::string pdf = args.Value("--pdf", "");
    if (pdf.empty()) throw cli::BadArguments("--pdf needs a file name, or - for standard output");
    constexpr int kLimit = std::numeric_limits<int>::max();
    const int from = args.Number("--from", 1, -kLimit, kLimit);
    const int to = args.Number("--to", 9999, -kLimit, kLimit);
    const std::string paperName = args.Value("--paper", "a4");
    if (paperName != "a4" && paperName != "letter")
        throw cli::BadArguments("--paper takes a4 or letter, not '" + paperName + "'");
    const QPageSize paper(paperName == "a4" ? QPageSize::A4 : QPageSize::Letter);

    // The page's title as the reader's caption shows it; the viewer falls back on the TITLE.
    QString title;
    if (!options.book.empty())
        if (const auto titles = shell::ReadDescriptorFile(options.book);
            titles && static_cast<std::size_t>(options.page) < titles->size())
            title = platform::qt::ToQString((*titles)[static_cast<std::size_t>(options.page)]);

    return htmlengine::RunOnToolPage(options, 800, 600, [&](htmlengine::TPageViewer& viewer) {
        // The PDF is made in memory and written out with every write checked: Qt's own file
        // writing would end a full disk's cut file as if it were whole.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        int printed = 0;
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(1200);
            writer.setPageLayout(
                QPageLayout(paper, QPageLayout::Portrait, QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
            writer.setTitle(title);
            printed = viewer.Print(from, to, writer);
        }
        // A job that printed nothing gives no document: Qt would have left one blank sheet.
        if (printed == 0) {
            if (pdf != "-") std::remove(pdf.c_str());
            if (from > to)
                std::fprintf(stderr, "No page printed: the range %d to %d is empty\n", from, to);
            else
                std::fprintf(stderr, "No page printed: the document has no page %d\n", from);
            return 0;
        }
        const QByteArray& bytes = buffer.data();
        const std::string_view written(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return WriteWhole(pdf, written);
    });
}

const ApplicationBody body{"print", &RunPrint};

}  // namespace
}  // namespace pagivox::tool
