// pagivox-tool text: the page's text as copying the whole page gives it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "support/run_program.h"

namespace {

using pagivox::test::RunTool;

// Writes small pages into a temporary folder, runs the tool's text command on them and compares
// standard output and exit code with exact values. The first test reaches one page in two ways,
// through its folder with a page number and through its file name, and then tries a missing page
// and a call without arguments. The second feeds a page made only of divisions.
TEST(TextTool, PrintsThePageAsTheWholeSelectionCopiesIt) {
    QTemporaryDir dir;
    QFile page(dir.filePath("P0.HTM"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The byte E9 is é in Windows-1252 and has to come out as the two UTF-8 bytes C3 A9.
    page.write(
        "<h2>Caf\xe9</h2><p>One <img src=x.bmp alt=\"[pic]\"> two</p>"
        "<table><tr><td>a<td>b</table><ol><li>first<li>second</ol>");
    page.close();
    QFile pub(dir.filePath("PUB1.PUB"));
    ASSERT_TRUE(pub.open(QIODevice::WriteOnly));
    pub.write("Book\r\nCover\r\n");
    pub.close();

    const std::string expected = "Caf\xc3\xa9\n\nOne [pic] two\na\tb\nfirst\nsecond\n";
    for (const QStringList& args :
         {QStringList{"text", dir.path(), "--page", "1"}, QStringList{"text", "--file", dir.filePath("P0.HTM")}}) {
        const auto r = RunTool(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }
    const auto missing = RunTool({"text", dir.path(), "--page", "2"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(RunTool({"text"}).exitCode, 2);
}

// Generated manuals put their navigation and footers in divisions with no other break between
// them; each division starts a line of its own.
TEST(TextTool, DivisionsBreakTheLinesOfAGeneratedManual) {
    QTemporaryDir dir;
    QFile page(dir.filePath("manual.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(
        "<div class=\"nav\">\n  <a href=\"#intro\">Introduction</a>\n</div>\n"
        "<div class=\"nav\">\n  <a href=\"#use\">Usage</a>\n</div>\n"
        "<div>Previous <a href=\"p1.htm\">Setup</a></div><div>Next <a href=\"p3.htm\">Options</a></div>\n"
        "<div class=\"footer\">Written for the reader.</div>");
    page.close();
    const auto r = RunTool({"text", "--file", dir.filePath("manual.htm")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The line breaks and indents around the links inside the divisions add neither spaces nor
    // empty lines.
    EXPECT_EQ(r.out, "Introduction\nUsage\nPrevious Setup\nNext Options\nWritten for the reader.\n");
}

}  // namespace
