// pagivox-tool render and print, run as a program on a small fixture book.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

const QString kBook = QString(PAGIVOX_FIXTURES) + "/viewer/book";

using pagivox::test::ProgramRun;

ProgramRun Tool(const QStringList& args) { return pagivox::test::RunTool(args); }

std::string PdfInfo(const QString& pdf) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().toStdString();
}

int PdfPages(const QString& pdf) {
    std::smatch m;
    const std::string info = PdfInfo(pdf);
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

class RenderTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Out(const char* name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

TEST_F(RenderTool, DrawsThePageAtTheClientSize) {
    const ProgramRun r = Tool({"render", kBook, "--png", Out("p1.png"), "--width", "320", "--height", "200"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage image(Out("p1.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 200));
    // Page 1 is p0.htm (found whatever the letter case): its tile shows two greys, and the
    // heading is drawn in dark text over it.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60) ++dark;
    EXPECT_GT(dark, 50);
    EXPECT_NE(image.pixel(1, 190), image.pixel(9, 190));  // one square of the tile, then the other
}

TEST_F(RenderTool, ScrolledPictureIsABandOfTheFullOne) {
    const QStringList common{"render", kBook, "--page", "2", "--width", "300", "--height", "150", "--fixed-metrics"};
    const ProgramRun full = Tool(common + QStringList{"--png", Out("full.png"), "--full"});
    ASSERT_EQ(full.exitCode, 0) << full.err;
    const ProgramRun scrolled = Tool(common + QStringList{"--png", Out("scrolled.png"), "--scroll", "200"});
    ASSERT_EQ(scrolled.exitCode, 0) << scrolled.err;
    const QImage whole(Out("full.png"));
    const QImage band(Out("scrolled.png"));
    ASSERT_EQ(whole.width(), 300);
    ASSERT_GT(whole.height(), 1000);  // 80 paragraphs
    ASSERT_EQ(band.size(), QSize(300, 150));
    EXPECT_EQ(whole.copy(0, 200, 300, 150), band);
    // Scrolling past the end stops at the last screen.
    const ProgramRun last = Tool(common + QStringList{"--png", Out("last.png"), "--scroll", "999999"});
    ASSERT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(whole.copy(0, whole.height() - 150, 300, 150), QImage(Out("last.png")));
}

TEST_F(RenderTool, ATiledBackgroundMovesWithTheScrollPosition) {
    // Scrolled by 5 pixels, a 16-pixel tile is not where it was: the band must still match the
    // whole page 5 pixels down, background included.
    const QStringList common{"render", kBook, "--width", "200", "--height", "60", "--fixed-metrics"};
    ASSERT_EQ(Tool(common + QStringList{"--png", Out("a.png"), "--full"}).exitCode, 0);
    ASSERT_EQ(Tool(common + QStringList{"--png", Out("b.png"), "--scroll", "5"}).exitCode, 0);
    const QImage full(Out("a.png"));
    const QImage band(Out("b.png"));
    ASSERT_GT(full.height(), 65);
    EXPECT_EQ(full.copy(0, 5, 200, 60), band);
    EXPECT_NE(full.copy(0, 0, 200, 60), band);
}

TEST_F(RenderTool, BadArgumentsAndMissingPages) {
    struct Row {
        QStringList args;
        int status;
        const char* err;  // part of stderr
    };
    const std::vector<Row> rows = {
        {{"render", kBook}, 2, "--png"},
        {{"render", "--png", Out("x.png")}, 2, "BOOK"},
        {{"render", kBook, "--file", kBook + "/p0.htm", "--png", Out("x.png")}, 2, "BOOK"},
        {{"render", kBook, "--png", Out("x.png"), "--width", "wide"}, 2, "--width"},
        {{"render", kBook, "--png", Out("x.png"), "--images", "maybe"}, 2, "--images"},
        {{"render", kBook, "--png", Out("x.png"), "--bogus"}, 2, "--bogus"},
        {{"render", kBook, "--page", "9", "--png", Out("x.png")}, 1, "Can't locate file: "},
        {{"render", "--file", kBook + "/nothing.htm", "--png", Out("x.png")}, 1, "Can't locate file: "},
        {{"print", kBook, "--pdf", Out("x.pdf"), "--fixed-metrics"}, 2, "--fixed-metrics"},
        {{"print", kBook, "--pdf", Out("x.pdf"), "--paper", "a3"}, 2, "--paper"},
        {{"print", kBook}, 2, "--pdf"},
    };
    for (const Row& row : rows) {
        const ProgramRun r = Tool(row.args);
        EXPECT_EQ(r.exitCode, row.status) << row.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_NE(r.err.find(row.err), std::string::npos) << row.args.join(' ').toStdString() << "\n" << r.err;
    }
}

TEST_F(RenderTool, PrintsPagesIntoAPdf) {
    const ProgramRun r = Tool({"print", kBook, "--page", "2", "--pdf", Out("long.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int pages = PdfPages(Out("long.pdf"));
    EXPECT_GE(pages, 2);
    EXPECT_NE(PdfInfo(Out("long.pdf")).find("(A4)"), std::string::npos);

    const ProgramRun letter = Tool(
        {"print", kBook, "--page", "2", "--pdf", Out("letter.pdf"), "--paper", "letter", "--from", "2", "--to", "2"});
    ASSERT_EQ(letter.exitCode, 0) << letter.err;
    EXPECT_EQ(PdfPages(Out("letter.pdf")), 1);
    EXPECT_NE(PdfInfo(Out("letter.pdf")).find("(letter)"), std::string::npos);

    // Page 2 of a one-page document: the job prints nothing, so there is no document.
    const ProgramRun none = Tool({"print", kBook, "--pdf", Out("none.pdf"), "--from", "2", "--to", "2"});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_FALSE(QFile::exists(Out("none.pdf")));
}

// A PDF is titled as the reader's caption titles the page (the descriptor's line), or by the
// page's TITLE when it is printed as a file; it says Pagivox made it.
TEST_F(RenderTool, PdfTitleAndCreator) {
    {
        QFile pub(Out("PUB1.PUB"));
        ASSERT_TRUE(pub.open(QIODevice::WriteOnly));
        pub.write("Book\r\nThe cover\r\n");
        QFile page(Out("P0.HTM"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<title>Inside</title>Text\n");
    }
    struct Case {
        QStringList source;
        const char* title;
    } cases[] = {
        {{dir.path()}, "Title:           The cover\n"},
        {{"--file", Out("P0.HTM")}, "Title:           Inside\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = Tool(QStringList{"print"} + c.source + QStringList{"--pdf", Out("t.pdf")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string info = PdfInfo(Out("t.pdf"));
        EXPECT_NE(info.find(c.title), std::string::npos) << info;
        EXPECT_NE(info.find("Creator:         Pagivox\n"), std::string::npos) << info;
    }
}

}  // namespace
