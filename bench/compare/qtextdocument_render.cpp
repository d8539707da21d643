// qtextdocument-render PAGE.HTM OUTPUT.png [--width N] [--font-size N]
//
// Draws an HTML page with Qt's own QTextDocument into a PNG of the given width (default 800) and
// of the document's height, so a page can be set beside `pagivox-tool render --full` of the same
// page and compared by eye. The page is decoded as the reader decodes it (byte-order mark, META
// charset, UTF-8, else Windows-1252), pictures are looked up beside the page, and the default
// font is the reader's (Times New Roman, 12 points).
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/encoding.h"
#include "platform/files.h"

namespace {

int Usage() {
    std::fputs("usage: qtextdocument-render PAGE.HTM OUTPUT.png [--width N] [--font-size N]\n", stderr);
    return 2;
}

bool ReadNumber(const char* text, int low, int high, int& value) {
    try {
        std::size_t used = 0;
        const int read = std::stoi(text, &used);
        if (text[used] != '\0' || read < low || read > high) return false;
        value = read;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const char* page = nullptr;
    const char* output = nullptr;
    int width = 800;
    int fontSize = 12;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--width" && i + 1 < argc) {
            if (!ReadNumber(argv[++i], 1, 20000, width)) return Usage();
        } else if (arg == "--font-size" && i + 1 < argc) {
            if (!ReadNumber(argv[++i], 1, 200, fontSize)) return Usage();
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return Usage();
        } else if (page == nullptr) {
            page = argv[i];
        } else if (output == nullptr) {
            output = argv[i];
        } else {
            return Usage();
        }
    }
    if (page == nullptr || output == nullptr) return Usage();

    std::string bytes;
    if (!platform::files::ReadBookFile(page, bytes)) {
        std::fprintf(stderr, "qtextdocument-render: cannot read %s\n", page);
        return 1;
    }
    const platform::EncodingInfo info = platform::DetectPageEncoding(bytes);
    const std::u16string text = platform::DecodeToUtf16(bytes, info);

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Times New Roman"), fontSize));
    // Relative picture names are resolved against the page's own folder.
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(QString::fromUtf8(page)).absoluteFilePath()));
    document.setHtml(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    document.setTextWidth(width);

    const int height = std::max(1, static_cast<int>(std::ceil(document.size().height())));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        document.drawContents(&painter);
    }
    if (!image.save(QString::fromUtf8(output), "PNG")) {
        std::fprintf(stderr, "qtextdocument-render: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
