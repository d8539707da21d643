// Folders of HTML pages made into books: the order pages are reached in, the rewritten names,
// the files copied with their folders, the pages' own bytes kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "checker/checker.h"
#include "importer/epub_fixture.h"
#include "importer/html_folder_import.h"
#include "importer/import_error.h"
#include "importer/importer.h"
#include "platform/qt/qt_platform.h"

namespace pagivox::importer {
namespace {

namespace fs = std::filesystem;

void MakeSite(const fs::path& site) {
    // Windows-1252: "\xDC" is Ü.
    test::WriteAll(
        site / "index.html",
        "<html><head><title>Site \xDC</title><style>p{}</style></head><body id=top>"
        "<a href=\"b.html\">b</a> <a href='sub/c.htm#x'>c</a> <A HREF=a.html>a</A> <a href=\"b.html\">b again</a>"
        " <a href=\"http://example.org/\">web</a> <a href=\"#top\">top</a> <a href=\"missing.html\">gone</a>"
        "<script>document.write('<a href=\"orphan.html\">no</a>')</script></body></html>");
    test::WriteAll(site / "b.html", "<title>Bee</title><a href=\"a.html\">a</a> <a href=\"index.html\">home</a>");
    test::WriteAll(
        site / "sub/c.htm",
        "<title>Sea</title><h2 id=\"x\">X marks</h2><img src=\"../img/pic.png\" alt=\"pic\">"
        "<a href=\"../a.html#end\">a's <b id=\"inside\">end</b></a><table><tr id=row><td id=cell>1</td></tr></table>");
    test::WriteAll(site / "a.html",
                   "<html><body><h1>Ay heading</h1><a href=\"docs/file.pdf\">pdf</a><a name=\"end\" "
                   "id=\"end\">end</a></body></html>");
    test::WriteAll(site / "orphan.html", "<title>Nobody links here</title>");
    test::WriteAll(site / "img/pic.png", test::PngBytes(2, 2));
    test::WriteAll(site / "docs/file.pdf", "%PDF-1.4");
}

TEST(HtmlFolderImport, PagesInTheOrderLinksReachThem) {
    test::TempFolder tmp;
    MakeSite(tmp / "site");
    const ImportSummary s = ImportBook((tmp / "site").string(), (tmp / "book").string(), ImportOptions{});
    const fs::path book = tmp / "book";
    EXPECT_EQ(s.kind, "HTML folder");
    EXPECT_EQ(s.title, "Site \xC3\x9C");
    EXPECT_EQ(s.pages, 4);
    EXPECT_EQ(s.pictures, 1);
    EXPECT_EQ(s.otherFiles, 1);
    // index's links first (b, sub/c, a), each page once; the descriptor is UTF-8, a page
    // without TITLE is named by its first heading.
    EXPECT_EQ(test::ReadAll(book / "PUB1.PUB"), "Site \xC3\x9C\r\nSite \xC3\x9C\r\nBee\r\nSea\r\nAy heading\r\n");
    const std::string p0 = test::ReadAll(book / "P0.HTM");
    // The page's own encoding is kept: the title's byte stays Windows-1252.
    EXPECT_NE(p0.find("<title>Site \xDC</title>"), std::string::npos);
    EXPECT_NE(p0.find("<a HREF=\"P1.HTM\">b</a> <a HREF=\"P2.HTM#x\">c</a> <A HREF=\"P3.HTM\">a</A> <a "
                      "HREF=\"P1.HTM\">b again</a>"),
              std::string::npos)
        << p0;
    EXPECT_NE(p0.find("<a href=\"http://example.org/\">web</a> <a href=\"#top\">top</a>"), std::string::npos);
    EXPECT_NE(p0.find("<a HREF=\"missing.html\">gone</a>"), std::string::npos);
    EXPECT_NE(p0.find("<A NAME=\"top\"></A><body id=top>"), std::string::npos) << p0;
    EXPECT_EQ(p0.find("script"), std::string::npos);
    EXPECT_EQ(p0.find("<style"), std::string::npos);
    const std::string p2 = test::ReadAll(book / "P2.HTM");
    EXPECT_NE(p2.find("<A NAME=\"x\"></A><h2 id=\"x\">"), std::string::npos) << p2;
    EXPECT_NE(p2.find("<img SRC=\"img/pic.png\" alt=\"pic\">"), std::string::npos) << p2;
    // An id inside a link gets its anchor after the link, which an anchor would end.
    EXPECT_NE(p2.find("<a HREF=\"P3.HTM#end\">a's <b id=\"inside\">end</b></a><A NAME=\"inside\"></A>"),
              std::string::npos)
        << p2;
    EXPECT_NE(p2.find("<td id=cell><A NAME=\"cell\"></A>1"), std::string::npos) << p2;
    EXPECT_NE(test::ReadAll(book / "P3.HTM").find("<a HREF=\"docs/file.pdf\">"), std::string::npos);
    EXPECT_TRUE(fs::exists(book / "img/pic.png"));
    EXPECT_TRUE(fs::exists(book / "docs/file.pdf"));
    EXPECT_FALSE(fs::exists(book / "orphan.html"));
    ASSERT_FALSE(s.leftOut.empty());
    EXPECT_EQ(s.leftOut[0].what, "orphan.html");

    // The only error is the link that was broken in the folder already.
    platform::qt::InstallImageDecoder();
    const shell::CheckReport report = shell::CheckBook(book.string());
    std::string errors;
    for (const shell::Finding& f : report.findings)
        if (f.level == shell::FindingLevel::Error) errors += f.file + " " + f.code + "\n";
    EXPECT_EQ(errors, "P0.HTM missing-link-target\n");
}

TEST(HtmlFolderImport, StartPageAndItsAbsence) {
    test::TempFolder tmp;
    MakeSite(tmp / "site");
    ImportOptions options;
    options.start = "b.html";
    ImportBook((tmp / "site").string(), (tmp / "book").string(), options);
    // b links a, then index; index then reaches sub/c.
    EXPECT_EQ(test::ReadAll(tmp / "book/PUB1.PUB"), "Bee\r\nBee\r\nAy heading\r\nSite \xC3\x9C\r\nSea\r\n");

    fs::remove(tmp / "site/index.html");
    EXPECT_EQ(ClassifySource((tmp / "site").string()), SourceKind::Unknown);
    try {
        ImportBook((tmp / "site").string(), (tmp / "book2").string(), ImportOptions{});
        ADD_FAILURE();
    } catch (const ImportError& e) {
        EXPECT_NE(std::string(e.what()).find("no index.html or index.htm"), std::string::npos) << e.what();
    }
    options.start = "../outside.html";
    EXPECT_THROW(ImportBook((tmp / "site").string(), (tmp / "book3").string(), options), ImportError);
    // The book is never made inside the folder it comes from.
    options.start = "b.html";
    EXPECT_THROW(ImportBook((tmp / "site").string(), (tmp / "site/book").string(), options), ImportError);
    EXPECT_FALSE(fs::exists(tmp / "book2"));
    EXPECT_FALSE(fs::exists(tmp / "site/book"));
}

TEST(HtmlFolderImport, Encodings) {
    struct Row {
        const char* bytes;
        PageEncoding encoding;
    };
    const Row rows[] = {
        {"<title>plain</title>", PageEncoding::Windows1252},
        {"<title>caf\xC3\xA9</title>", PageEncoding::Utf8},     // valid UTF-8 with a multi-byte sequence
        {"<title>caf\xE9</title>", PageEncoding::Windows1252},  // not valid UTF-8
        {"<meta charset=\"utf-8\"><title>x</title>", PageEncoding::Utf8},
        {"<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=iso-8859-1\">\xC3\xA9", PageEncoding::Windows1252},
        {"\xEF\xBB\xBFplain", PageEncoding::Utf8},
    };
    for (const Row& r : rows) EXPECT_EQ(DetectEncoding(r.bytes), r.encoding) << r.bytes;
    EXPECT_EQ(PageTitle("<TITLE> caf\xE9 &amp;\n &#8212; x</TITLE>"), "caf\xC3\xA9 & \xE2\x80\x94 x");
    EXPECT_EQ(PageTitle("<meta charset=utf-8><title>caf\xC3\xA9 &eacute;&lt;</title>"), "caf\xC3\xA9 &eacute;<");
    EXPECT_EQ(PageTitle(std::string("\xFF\xFE<\0t\0i\0t\0l\0e\0>\0\xE9\0<\0/\0t\0i\0t\0l\0e\0>\0", 32)), "\xC3\xA9");
    EXPECT_EQ(PageTitle("<h1>no title</h1>"), "");
    EXPECT_EQ(PageTitle("<h1>the <b>head</b></h1>", true), "the head");
}

}  // namespace
}  // namespace pagivox::importer
