// The publication checker: source lines found through the tokenizer's rules, every kind of
// finding on the fixture book, the demo book checking clean, and small books made on the spot
// for the cases that need a particular folder.
#include "checker/checker.h"
#include "checker/source_scan.h"
#include "support/huge_bitmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/qt/qt_platform.h"

namespace pagivox::shell {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(PAGIVOX_FIXTURES) + "/checkbook/";

// A book folder in the temporary directory, removed again at the end of the test.
class TempBook {
public:
    TempBook() {
        std::string pattern = (fs::temp_directory_path() / "pagivox-check-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    ~TempBook() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    TempBook(const TempBook&) = delete;
    TempBook& operator=(const TempBook&) = delete;

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string Path() const { return dir_.string(); }
    std::string Folder(const std::string& name) const {
        fs::create_directories(dir_ / name);
        return (dir_ / name).string();
    }

private:
    fs::path dir_;
};

// file, line, code of each finding, in report order.
using Row = std::tuple<std::string, int, std::string>;
std::vector<Row> Rows(const CheckReport& report) {
    std::vector<Row> rows;
    for (const Finding& f : report.findings) rows.emplace_back(f.file, f.line, f.code);
    return rows;
}

bool HasCode(const CheckReport& report, const std::string& code) {
    for (const Finding& f : report.findings)
        if (f.code == code) return true;
    return false;
}

class CheckerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::qt::InstallImageDecoder(); }
};

// --- source lines ---

TEST(SourceScan, LinesEndAsTheTokenizerFoldsThem) {
    struct Case {
        const char* text;
        int lineOfB;  // the line of the <B> tag
    } cases[] = {
        {"a\r\n<B>", 2},            // CR LF is one line end
        {"a\n\r<B>", 2},            // so is LF CR
        {"a\r\r<B>", 3},            // two lone CRs are two
        {"a\n\n<B>", 3},            // and two lone LFs
        {"a\r\n\r\nb\n<B>", 4},     // pairs, then a lone LF
        {"<!-- x\ny\n --><B>", 3},  // lines inside a comment count
        {"<!-- <I> --> <B>", 1},    // a tag inside a comment is no tag: <B> is the first one
    };
    for (const Case& c : cases) {
        const SourceScan scan = ScanSource(c.text);
        ASSERT_EQ(scan.tags.size(), 1u) << c.text;
        EXPECT_EQ(scan.tags[0].symbol, htmlengine::BSym) << c.text;
        EXPECT_EQ(scan.tags[0].line, c.lineOfB) << c.text;
    }
}

TEST(SourceScan, TagsAreReadByTheTokenizer) {
    const std::string page =
        "<A HREF=\"p1.htm\">one</A>\n"
        "<A\n  NAME=x\n  HREF=12.htm>two</A>\n"  // a number: no text, as the parser reads it
        "<IMG SRC=\"a<!-- gone -->b.bmp\">\n"    // the comment vanishes inside the value too
        "<A HREF=\"x.htm>y\">";                  // the tag ends at the first ">"
    const SourceScan scan = ScanSource(page);
    ASSERT_EQ(scan.tags.size(), 6u);
    EXPECT_EQ(scan.tags[0].symbol, htmlengine::ASym);
    EXPECT_EQ(scan.tags[0].attributes.Find(htmlengine::HrefSy)->Text, "p1.htm");
    EXPECT_EQ(scan.tags[1].symbol, htmlengine::AEndSym);

    const SourceTag& two = scan.tags[2];
    EXPECT_EQ(two.line, 2);
    EXPECT_EQ(two.attributes.Find(htmlengine::HrefSy)->Text, "");
    EXPECT_EQ(two.attributes.Find(htmlengine::HrefSy)->Value, 12);
    EXPECT_EQ(scan.AttributeLine(page, two, "HREF"), 4);
    EXPECT_EQ(scan.AttributeLine(page, two, "NAME"), 3);
    EXPECT_EQ(scan.AttributeLine(page, two, "SRC"), 2);  // not there: the tag's own line

    // A name inside a quoted value is not the attribute.
    const std::string quoted = "<A NAME=\"href\"\n HREF=\"p1.htm\">";
    const SourceScan q = ScanSource(quoted);
    EXPECT_EQ(q.AttributeLine(quoted, q.tags[0], "HREF"), 2);

    EXPECT_EQ(scan.tags[4].symbol, htmlengine::ImgSym);
    EXPECT_EQ(scan.tags[4].attributes.Find(htmlengine::SrcSy)->Text, "ab.bmp");
    EXPECT_EQ(scan.tags[5].attributes.Find(htmlengine::HrefSy)->Text, "x.htm");
    EXPECT_EQ(scan.openComment, std::string_view::npos);
}

TEST(SourceScan, OpenCommentAndEndOfText) {
    SourceScan scan = ScanSource("<P>text\n<!-- open\n<B>\n");
    ASSERT_EQ(scan.tags.size(), 1u);  // the ">" of <B> ends the comment: "<B" is no tag
    EXPECT_EQ(scan.openComment, std::string_view::npos);

    scan = ScanSource("<P>text\n<!-- open\nstill open\n");
    ASSERT_EQ(scan.tags.size(), 1u);
    EXPECT_EQ(scan.LineAt(scan.openComment), 2);

    scan = ScanSource("<A HREF=x <!-- in a tag");
    EXPECT_EQ(scan.LineAt(scan.openComment), 1);

    // A character 26 ends the text: nothing after it is read.
    scan = ScanSource(std::string("<P>\x1A<B>", 7));
    ASSERT_EQ(scan.tags.size(), 1u);
    EXPECT_EQ(scan.tags[0].symbol, htmlengine::PSym);
}

// --- whole books ---

TEST_F(CheckerTest, FixtureBookShowsEveryKindOfFinding) {
    const CheckReport report = CheckBook(kFixtures + "book");
    const std::vector<Row> expected = {
        {"PUB1.PUB", 4, "blank-title"},
        {"PUB1.PUB", 6, "missing-page"},  // the title of P4.HTM, which does not exist
        {"P0.HTM", 2, "title-differs"},
        {"P1.HTM", 4, "missing-link-target"},
        {"P1.HTM", 5, "missing-anchor"},     // #nowhere in the same page
        {"P1.HTM", 6, "missing-anchor"},     // p0.htm#nothere (p0.htm#TOP on line 7 exists)
        {"P1.HTM", 8, "invalid-page-link"},  // index.htm exists but is no P<n>.HTM name
        {"P1.HTM", 9, "missing-program"},
        {"P1.HTM", 10, "missing-file"},  // the help file
        {"P1.HTM", 11, "long-note"},
        {"P1.HTM", 12, "web-addresses"},    // one note for both addresses, at the first
        {"P1.HTM", 13, "unfollowed-link"},  // notes.txt
        {"P1.HTM", 14, "unfollowed-link"},  // HREF=12.htm reads as a number: an empty target
        {"P2.HTM", 4, "too-many-columns"},  // the second table is fine
        {"P2.HTM", 9, "open-comment"},
        {"P3.HTM", 3, "missing-picture"},  // BODY BACKGROUND
        {"P3.HTM", 7, "missing-picture"},  // SRC on the tag's second line
        {"P3.HTM", 8, "bad-picture"},
        {"P3.HTM", 9, "non-bmp-picture"},
        {"P3.HTM", 10, "missing-picture"},  // IMG without SRC
        {"P5.HTM", 0, "untitled-page"},     // reached by a link, so no orphan
        {"P6.HTM", 0, "untitled-page"},
        {"P6.HTM", 0, "orphan-page"},
        {"extra.htm", 0, "orphan-page"},
        {"wf_.bmp", 0, "missing-marker"},
    };
    EXPECT_EQ(Rows(report), expected);
    EXPECT_EQ(report.errors, 12);
    EXPECT_EQ(report.warnings, 10);
    EXPECT_EQ(report.notes, 3);
}

TEST_F(CheckerTest, FixtureMessagesQuoteWhatTheReaderShows) {
    const CheckReport report = CheckBook(kFixtures + "book");
    std::vector<std::string> messages;
    for (const Finding& f : report.findings) messages.push_back(f.message);
    const std::vector<std::string> wanted = {
        "title \"Missing page\": no such page P4.HTM",
        "link to p9.htm: no such page",
        "link to p0.htm#nothere: no anchor \"nothere\" in P0.HTM",
        "link to index.htm: the reader warns \"index.htm is an invalid hyperlink.\"",
        "Open Comment at End of HTML File",
        "2 web or mail addresses (counted, not followed)",
    };
    for (const std::string& w : wanted) EXPECT_NE(std::find(messages.begin(), messages.end(), w), messages.end()) << w;
}

TEST_F(CheckerTest, DemoBookChecksClean) {
    const CheckReport report = CheckBook(std::string(PAGIVOX_SOURCE_DIR) + "/samples/demo");
    EXPECT_EQ(report.errors, 0) << FormatCheckText(report);
    EXPECT_EQ(report.warnings, 0) << FormatCheckText(report);
}

TEST_F(CheckerTest, MissingDescriptorAndFolder) {
    CheckReport report = CheckBook(kFixtures + "nodesc");
    // Without titles every page file counts as reached by page turning: no orphans, no
    // untitled pages, only the descriptor itself (and the marker picture).
    EXPECT_EQ(Rows(report), (std::vector<Row>{{"PUB1.PUB", 0, "no-descriptor"}, {"wf_.bmp", 0, "missing-marker"}}));
    EXPECT_EQ(report.findings[0].message, "File PUB1.PUB not found. Closing application");

    report = CheckBook(kFixtures + "no such folder");
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].code, "no-book");
    EXPECT_EQ(report.errors, 1);
}

TEST_F(CheckerTest, LookUpsIgnoreLetterCaseAndFollowTheParser) {
    TempBook book;
    book.Write("pub1.pub", "Book\nCover\nSecond\n");
    book.Write("wf_.BMP", std::string("BM") + std::string(60, '\0'));  // found, but no picture
    book.Write("p0.htm",
               "<A HREF=\"P1.HTM#Part\">upper case to lower</A>\n"
               "<A HREF=\"P1.HTM#inlist\">an anchor in a list</A>\n"
               "</BODY>\n"
               "<A HREF=\"gone.htm\">after the body: never read</A>\n");
    book.Write("P1.htm", "<A NAME=part>x</A><UL><LI><A NAME=InList>y</A></UL><A HREF=#PART>z</A>\n");
    const CheckReport report = CheckBook(book.Path());
    EXPECT_EQ(Rows(report), (std::vector<Row>{{"wf_.BMP", 0, "missing-marker"}})) << FormatCheckText(report);
}

TEST_F(CheckerTest, TablesTooWideAreFoundByTheirOwnTag) {
    TempBook book;
    book.Write("PUB1.PUB", "Book\nCover\n");
    book.Write("wf_.bmp", "");
    std::string wide = "<TR><TD COLSPAN=999>a</TD><TD>b</TD><TD>c</TD></TR>";
    book.Write("P0.HTM",
               "<UL><LI><TABLE><TR><TD>a table in a list is not built</TD></TR></TABLE></UL>\n"  // 1
               "<TABLE><TR><TD>\n"                                                               // 2
               "<TABLE>" +
                   wide +
                   "</TABLE>\n"                                // 3
                   "<A NAME=inside>gone with the table</A>\n"  // 4
                   "</TD></TR></TABLE>\n"                      // 5
                   "<A HREF=\"#inside\">dead</A>\n");          // 6
    const CheckReport report = CheckBook(book.Path());
    EXPECT_EQ(Rows(report), (std::vector<Row>{{"P0.HTM", 3, "too-many-columns"},
                                              {"P0.HTM", 6, "missing-anchor"},
                                              {"wf_.bmp", 0, "missing-marker"}}))
        << FormatCheckText(report);
}

TEST_F(CheckerTest, OrphansAreThePagesNoChainOfLinksReaches) {
    TempBook book;
    book.Write("PUB1.PUB", "Book\nCover\n");
    book.Write("wf_.bmp", "");
    book.Write("P0.HTM", "<A HREF=\"side.htm\">side</A>");
    book.Write("side.htm", "<A HREF=\"P2.HTM\">on</A>");  // reached, and reaches P2
    book.Write("P2.HTM", "<A HREF=\"P0.HTM\">back</A>");
    book.Write("P3.HTM", "<A HREF=\"P4.HTM\">4</A>");  // P3 and P4 only reach each other
    book.Write("P4.HTM", "<A HREF=\"P3.HTM\">3</A>");
    book.Write("P05.HTM", "no page name: the reader never builds it");
    const CheckReport report = CheckBook(book.Path());
    std::vector<Row> orphans;
    for (const Row& r : Rows(report))
        if (std::get<2>(r) == "orphan-page") orphans.push_back(r);
    EXPECT_EQ(orphans, (std::vector<Row>{
                           {"P3.HTM", 0, "orphan-page"}, {"P4.HTM", 0, "orphan-page"}, {"P05.HTM", 0, "orphan-page"}}))
        << FormatCheckText(report);
    EXPECT_FALSE(HasCode(report, "missing-link-target"));
}

TEST_F(CheckerTest, UnreadablePageAndLinksIntoSubfolders) {
    TempBook book;
    book.Write("PUB1.PUB", "Book\nCover\nSecond\n");
    book.Write("wf_.bmp", "");
    book.Folder("P1.HTM");  // a folder where the page file should be
    book.Folder("sub");
    book.Write("P0.HTM", "<A HREF=\"sub/Inner.htm#deep\">in\nto a folder</A> <A HREF=\"p1.htm\">p1</A>");
    book.Write("sub/inner.htm", "<A NAME=deep></A><IMG SRC=\"nothing.bmp\">");
    const CheckReport report = CheckBook(book.Path());
    EXPECT_EQ(Rows(report), (std::vector<Row>{{"P0.HTM", 1, "invalid-page-link"},  // "ub/Inner" is no number
                                              {"P0.HTM", 2, "missing-link-target"},
                                              {"P1.HTM", 0, "unreadable-page"},
                                              {"sub/inner.htm", 1, "missing-picture"},
                                              {"wf_.bmp", 0, "missing-marker"}}))
        << FormatCheckText(report);
}

// Program links as the reader resolves them: the book's own programs (".exe" dropped there
// only), never the system's through a dropped ".exe", never a link out of the book.
TEST_F(CheckerTest, ProgramLinksAreCheckedAsTheReaderStartsThem) {
    TempBook book;
    const std::string outside = book.Folder("outside");
    const std::string folder = book.Folder("book");
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        ::chmod((folder + "/" + name).c_str(), 0755);
    };
    write("PUB1.PUB", "Book\nCover\n");
    write("wf_.bmp", "");
    write("tool", "#!/bin/sh\n");
    std::ofstream(outside + "/evil") << "#!/bin/sh\n";
    ::chmod((outside + "/evil").c_str(), 0755);
    fs::create_symlink(outside + "/evil", folder + "/lnk.exe");
    fs::create_symlink("tool", folder + "/same.exe");
    write("P0.HTM",
          "<A HREF=\"tool.exe go\">the book's own</A>\n"  // 1: found without ".exe"
          "<A HREF=\"same.exe\">a link inside</A>\n"      // 2: found
          "<A HREF=\"sh.exe -c date\">the shell</A>\n"    // 3: not on PATH as written
          "<A HREF=\"lnk.exe\">a link out</A>\n");        // 4: refused
    const CheckReport report = CheckBook(folder);
    // The programs found are noted with the file they start (links resolved) and its arguments.
    EXPECT_EQ(Rows(report), (std::vector<Row>{{"P0.HTM", 1, "program-link"},
                                              {"P0.HTM", 2, "program-link"},
                                              {"P0.HTM", 3, "missing-program"},
                                              {"P0.HTM", 4, "program-leaves-book"},
                                              {"wf_.bmp", 0, "missing-marker"}}))
        << FormatCheckText(report);
    const std::string tool = fs::canonical(folder + "/tool").string();
    EXPECT_NE(FormatCheckText(report).find("P0.HTM:1: note: link to tool.exe go: starts \"" + tool +
                                           "\" with \"go\"\n"
                                           "P0.HTM:2: note: link to same.exe: starts \"" +
                                           tool + "\"\n"),
              std::string::npos)
        << FormatCheckText(report);
}

// Each page's document holds at most 256 MB of decoded pictures (5600 × 5600 pixels take
// 125,440,000 bytes): the pictures past it are reported where the page shows them crossed out,
// a name used again counts once, and every page has its own budget.
TEST_F(CheckerTest, PicturesPastAPagesMemoryBudgetAreReported) {
    TempBook book;
    book.Write("PUB1.PUB", "Book\nPictures\nMore\n");
    book.Write("wf_.bmp", "");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) book.Write(name, pagivox::test::HugeRle8Bitmap(5600, 5600));
    book.Write("P0.HTM",
               "<IMG SRC=\"a.bmp\">\n"              // 1
               "<IMG SRC=\"A.BMP\">\n"              // 2: the same picture
               "<IMG SRC=\"b.bmp\">\n"              // 3: 250,880,000 bytes
               "<IMG SRC=\"c.bmp\">\n"              // 4: past 268,435,456
               "<IMG SRC=\"c.bmp\">\n");            // 5: still crossed out
    book.Write("P1.HTM", "<IMG SRC=\"c.bmp\">\n");  // a new page, a new budget
    const CheckReport report = CheckBook(book.Path());
    EXPECT_EQ(Rows(report),
              (std::vector<Row>{
                  {"P0.HTM", 4, "picture-memory"}, {"P0.HTM", 5, "picture-memory"}, {"wf_.bmp", 0, "missing-marker"}}))
        << FormatCheckText(report);
}

TEST(CheckFormat, TextAndJson) {
    CheckReport report;
    report.findings = {
        {"P3.HTM", 12, FindingLevel::Error, "missing-link-target", "link to P9.HTM: no such page"},
        {"P7.HTM", 0, FindingLevel::Warning, "orphan-page", "no page link"},
        {"P0.HTM", 2, FindingLevel::Note, "title-differs", "title \"Caf\xC3\xA9\" differs"},  // messages are UTF-8
    };
    report.errors = 1;
    report.warnings = 1;
    report.notes = 1;
    EXPECT_EQ(FormatCheckText(report),
              "P3.HTM:12: error: link to P9.HTM: no such page\n"
              "P7.HTM: warning: no page link\n"
              "P0.HTM:2: note: title \"Caf\xC3\xA9\" differs\n"
              "1 errors, 1 warnings, 1 notes\n");
    EXPECT_EQ(FormatCheckJson(report),
              "{\"findings\":["
              "{\"file\":\"P3.HTM\",\"line\":12,\"level\":\"error\",\"code\":\"missing-link-target\","
              "\"message\":\"link to P9.HTM: no such page\"},"
              "{\"file\":\"P7.HTM\",\"line\":null,\"level\":\"warning\",\"code\":\"orphan-page\","
              "\"message\":\"no page link\"},"
              "{\"file\":\"P0.HTM\",\"line\":2,\"level\":\"note\",\"code\":\"title-differs\","
              "\"message\":\"title \\\"Caf\xC3\xA9\\\" differs\"}],"
              "\"errors\":1,\"warnings\":1,\"notes\":1}\n");
}

TEST(CheckEncoding, NotesEncodingsAndWarnsOnBadUtf8AndUnknownCharsets) {
    TempBook book;
    book.Write("PUB1.PUB", "Book\r\nA\r\nB\r\nC\r\nD\r\n");
    // Declared UTF-8, line 2 holds one bad byte and a cut sequence (two bytes).
    book.Write("P0.HTM", "<meta charset=utf-8><title>A</title>\n<p>bad \xFF and \xE2\x82.</p>\n");
    book.Write("P1.HTM", "<meta content=\"text/html; charset=koi8-r\"><title>B</title><p>\xE9</p>");
    book.Write("P2.HTM", std::string("\xFE\xFF\0<\0t\0i\0t\0l\0e\0>\0C\0<\0/\0t\0i\0t\0l\0e\0>", 34));
    book.Write("P3.HTM", "<title>D</title><p>caf\xC3\xA9 and a <a href=\"p0.htm\">link</a></p>");
    book.Write("wf_.bmp", "");
    const CheckReport report = CheckBook(book.Path());
    std::vector<std::tuple<std::string, int, std::string, std::string>> seen;
    for (const Finding& f : report.findings)
        if (f.code == "encoding" || f.code == "invalid-utf8" || f.code == "unknown-charset")
            seen.emplace_back(f.file, f.line, f.code, f.message);
    EXPECT_EQ(seen,
              (std::vector<std::tuple<std::string, int, std::string, std::string>>{
                  {"P0.HTM", 0, "encoding", "the page is utf-8"},
                  {"P0.HTM", 2, "invalid-utf8",
                   "the page is declared UTF-8 but 3 bytes are not UTF-8; the reader shows each as \xEF\xBF\xBD"},
                  {"P1.HTM", 0, "unknown-charset", "unknown charset \"koi8-r\": the page is read as Windows-1252"},
                  {"P2.HTM", 0, "encoding", "the page is utf-16be"},
                  {"P3.HTM", 0, "encoding", "the page is utf-8"},
              }))
        << FormatCheckText(report);
    // The UTF-16 page's title is read like any other: it matches the descriptor, no note.
    for (const Finding& f : report.findings) EXPECT_FALSE(f.file == "P2.HTM" && f.code == "title-differs");
}

TEST(CheckIgnoredTags, OneWarningPerTagNameAndPageAtItsFirstLine) {
    TempBook book;
    book.Write("PUB1.PUB", "Book\r\nA\r\nB\r\n");
    book.Write("P0.HTM",
               "<title>A</title>\n"
               "<script>var a = 1;</script>\n"
               "<Script language=x>b()</SCRIPT><style>p {}</style>\n"
               "<form action=x><input></form><FRAME src=a><iframe src=b></iframe>\n"
               "<object data=c></object><applet code=d></applet>\n"
               "<FORMAT><scripts><span>kept</span></form><p><!-- <object> -->\n");
    // The second page warns again; a tag inside a comment is never read.
    book.Write("P1.HTM", "<title>B</title><p>x<!-- <script> --></p>\n<OBJECT>\n");
    book.Write("wf_.bmp", "");
    const CheckReport report = CheckBook(book.Path());
    std::vector<std::tuple<std::string, int, std::string>> seen;
    for (const Finding& f : report.findings)
        if (f.code == "ignored-tag") {
            EXPECT_EQ(f.level, FindingLevel::Warning);
            seen.emplace_back(f.file, f.line, f.message);
        }
    EXPECT_EQ(seen, (std::vector<std::tuple<std::string, int, std::string>>{
                        {"P0.HTM", 2, "SCRIPT: the reader ignores this tag and shows its contents as text"},
                        {"P0.HTM", 3, "STYLE: the reader ignores this tag and shows its contents as text"},
                        {"P0.HTM", 4, "FORM: the reader ignores this tag"},
                        {"P0.HTM", 4, "FRAME: the reader ignores this tag"},
                        {"P0.HTM", 4, "IFRAME: the reader ignores this tag"},
                        {"P0.HTM", 5, "OBJECT: the reader ignores this tag"},
                        {"P0.HTM", 5, "APPLET: the reader ignores this tag"},
                        {"P1.HTM", 2, "OBJECT: the reader ignores this tag"},
                    }))
        << FormatCheckText(report);
}

}  // namespace
}  // namespace pagivox::shell
