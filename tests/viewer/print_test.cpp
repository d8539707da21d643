// Printing through the viewer into PDF files, read back with pdftotext.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "viewer/pageviewer.h"
#include "support/recording_services.h"

namespace htmlengine {
namespace {

std::string FixtureDir() { return std::string(PAGIVOX_FIXTURES) + "/viewer/"; }

// The text of one page of a PDF file; none when pdftotext fails.
std::optional<std::string> PdfPageText(const QString& pdf, int page) {
    QProcess p;
    p.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput().toStdString();
}

struct WordBox {
    int page = 0;
    double yMin = 0;
    double yMax = 0;
    std::string text;
};

// Every word of a PDF file with its box (points from the page's top).
std::vector<WordBox> PdfWords(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    std::vector<WordBox> out;
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return out;
    const std::string html = p.readAllStandardOutput().toStdString();
    const std::regex tag(
        "<page |<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
        if ((*it)[0].str().rfind("<page", 0) == 0) {
            ++page;
            continue;
        }
        out.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    }
    return out;
}

// A field of pdfinfo's report ("Title", "Creator"); none when pdfinfo fails.
std::optional<std::string> PdfInfo(const QString& pdf, const std::string& field) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return std::nullopt;
    const std::string out = p.readAllStandardOutput().toStdString();
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("(^|\n)" + field + ":\\s*([^\n]*)"))) return std::string();
    return m[2].str();
}

int PdfPages(const QString& pdf) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
    const std::string out = p.readAllStandardOutput().toStdString();
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
    return std::stoi(m[1]);
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        viewer.resize(500, 400);
        viewer.show();
    }
    QString Pdf(const char* name) const { return dir.path() + "/" + name; }
    void SetUpPrinter(QPrinter& printer, const QString& file) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
    }

    QTemporaryDir dir;
    platform::RecordingServices services;
    platform::ScopedServices scoped{services};
    TPageViewer viewer;
};

TEST_F(PrintTest, ALongPageBreaksBetweenLinesNeverThroughOne) {
    // Lines of three sizes, so line tops do not fall on a page height by luck.
    std::string page = "<title>Long</title>";
    for (int i = 0; i < 400; ++i) {
        const char* size = i % 3 == 0 ? "<h3>" : i % 3 == 1 ? "<p>" : "<br>";
        page += std::string(size) + "Line " + std::to_string(i) + " end";
        if (i % 3 == 0) page += "</h3>";
    }
    viewer.LoadFromBuffer(page);
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, Pdf("long.pdf"));
    const int printed = viewer.Print(1, 9999, printer);
    ASSERT_GT(printed, 3);
    ASSERT_EQ(PdfPages(Pdf("long.pdf")), printed);

    // Every line is on exactly one page, whole, and the pages follow the text's order.
    std::map<int, int> seen;  // line number → page
    int last = -1;
    for (int p = 1; p <= printed; ++p) {
        const auto text = PdfPageText(Pdf("long.pdf"), p);
        ASSERT_TRUE(text) << "pdftotext failed on page " << p;
        const std::regex line("Line (\\d+) end");
        for (auto it = std::sregex_iterator(text->begin(), text->end(), line); it != std::sregex_iterator(); ++it) {
            const int n = std::stoi((*it)[1]);
            EXPECT_EQ(seen.count(n), 0u) << "line " << n << " printed twice (pages " << seen[n] << " and " << p << ")";
            seen[n] = p;
            EXPECT_GT(n, last) << "page " << p;
            last = n;
        }
    }
    EXPECT_EQ(seen.size(), 400u);

    // No text reaches past the printable area: a line that would cross a page's end starts the
    // next page instead of being drawn through the edge.
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
    const auto words = PdfWords(Pdf("long.pdf"));
    ASSERT_FALSE(words.empty());
    for (const WordBox& w : words) {
        EXPECT_GE(w.yMin, area.top() - 1) << "'" << w.text << "' on page " << w.page;
        EXPECT_LE(w.yMax, area.bottom() + 1) << "'" << w.text << "' on page " << w.page;
    }
}

TEST_F(PrintTest, PrintsBlackOnWhiteWithTheAskedPagesOnly) {
    viewer.SetDefBackground(platform::clNavy);
    viewer.SetDefFontColor(platform::clYellow);
    viewer.LoadFromFile(FixtureDir() + "p1.htm");
    QPrinter all(QPrinter::HighResolution);
    SetUpPrinter(all, Pdf("all.pdf"));
    const int total = viewer.Print(1, 9999, all);
    ASSERT_GE(total, 2);

    QPrinter second(QPrinter::HighResolution);
    SetUpPrinter(second, Pdf("second.pdf"));
    EXPECT_EQ(viewer.Print(2, 2, second), 1);
    EXPECT_EQ(PdfPages(Pdf("second.pdf")), 1);
    // Both texts must be there: two failed runs of pdftotext would compare equal.
    const auto alone = PdfPageText(Pdf("second.pdf"), 1);
    const auto inAll = PdfPageText(Pdf("all.pdf"), 2);
    ASSERT_TRUE(alone) << "pdftotext failed on second.pdf";
    ASSERT_TRUE(inAll) << "pdftotext failed on all.pdf";
    EXPECT_NE(alone->find_first_not_of(" \n\f"), std::string::npos) << "page 2 printed no text";
    EXPECT_EQ(*alone, *inAll);

    // The page itself is white with black text, whatever the screen colours.
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", "30", "-f", "1", "-l", "1", Pdf("all.pdf"), dir.path() + "/page"});
    ASSERT_TRUE(render.waitForFinished(30000));
    QImage image(dir.path() + "/page-1.png");
    ASSERT_FALSE(image.isNull());
    int white = 0;
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == Qt::white) ++white;
            if (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40) ++coloured;
        }
    EXPECT_GT(white, image.width() * image.height() / 2);
    EXPECT_EQ(coloured, 0);
    // The screen settings stay as they were.
    EXPECT_EQ(viewer.SectionList().Background, platform::clNavy);
}

// The colours a page's cells ask for are printed, as the colours of its FONT tags are; the
// text stays readable on them.
TEST_F(PrintTest, CellBackgroundsArePrinted) {
    viewer.LoadFromBuffer("<table width=400><tr><td bgcolor=#00C000>a green cell</table>");
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, Pdf("cells.pdf"));
    ASSERT_EQ(viewer.Print(1, 1, printer), 1);
    const auto text = PdfPageText(Pdf("cells.pdf"), 1);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("a green cell"), std::string::npos);
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", "30", "-f", "1", "-l", "1", Pdf("cells.pdf"), dir.path() + "/cells"});
    ASSERT_TRUE(render.waitForFinished(30000));
    QImage image(dir.path() + "/cells-1.png");
    ASSERT_FALSE(image.isNull());
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0x00, 0xC0, 0x00)) ++green;
    // 400 pixels at 96 per inch are about 125 at 30 per inch; the row about 8 high.
    EXPECT_GT(green, 100 * 5);
}

TEST_F(PrintTest, PageTwoOfAOnePageDocumentPrintsNothing) {
    viewer.LoadFromFile(FixtureDir() + "p2.htm");
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, Pdf("none.pdf"));
    EXPECT_EQ(viewer.Print(2, 2, printer), 0);
    // The job was opened and closed: the printer is free for the next one.
    EXPECT_NE(printer.printerState(), QPrinter::Active);
    QPrinter again(QPrinter::HighResolution);
    SetUpPrinter(again, Pdf("one.pdf"));
    EXPECT_EQ(viewer.Print(1, 2, again), 1);
    EXPECT_EQ(PdfPages(Pdf("one.pdf")), 1);
}

// The job and the PDF are named after the page; the printer's document name, when the caller gave
// one (the page window gives its caption), wins over the document's TITLE.
TEST_F(PrintTest, PdfCarriesTheTitleAndTheProgram) {
    viewer.LoadFromBuffer(std::string("<title>Caf\xE9 of the keepers</title>Text"));
    struct Case {
        QString docName;
        std::string title;
    } cases[] = {
        {"", "Caf\xC3\xA9 of the keepers"},
        {"The keepers", "The keepers"},
    };
    for (const Case& c : cases) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, Pdf("named.pdf"));
        printer.setDocName(c.docName);
        ASSERT_EQ(viewer.Print(1, 9999, printer), 1);
        EXPECT_EQ(PdfInfo(Pdf("named.pdf"), "Title"), c.title);
        EXPECT_EQ(PdfInfo(Pdf("named.pdf"), "Creator"), "Pagivox");
        EXPECT_EQ(printer.docName().toStdString(), c.title);
    }
}

// A PDF file that cannot be written is an error that names it and says why, and Qt adds no
// line of its own.
TEST_F(PrintTest, AnUnwritablePdfIsNamedWithTheReason) {
    viewer.LoadFromFile(FixtureDir() + "p2.htm");
    static std::vector<std::string> qtMessages;
    qtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { qtMessages.push_back(m.toStdString()); });
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, dir.path() + "/no such folder/out.pdf");
    std::string message;
    try {
        viewer.Print(1, 9999, printer);
    } catch (const platform::EInOutError& e) {
        message = e.Message();
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(message,
              "Can't write file: " + dir.path().toStdString() + "/no such folder/out.pdf: No such file or directory");
    EXPECT_EQ(qtMessages, std::vector<std::string>{});
}

// A PDF cut by a full disk is a failure, and no cut file is left that looks like a print-out. A
// file-size limit (lowered for this test only) gives the same short write a full disk gives.
TEST_F(PrintTest, APdfCutByAFullDiskIsAFailureAndIsRemoved) {
    viewer.LoadFromFile(FixtureDir() + "p1.htm");
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, Pdf("cut.pdf"));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    std::string message;
    try {
        viewer.Print(1, 9999, printer);
    } catch (const platform::EInOutError& e) {
        message = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Can't write file: " + Pdf("cut.pdf").toStdString() + ": File too large");
    EXPECT_FALSE(QFile::exists(Pdf("cut.pdf")));
}

}  // namespace
}  // namespace htmlengine
