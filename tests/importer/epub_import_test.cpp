// EPUB files made by the tests, imported into books: reading order, titles, links and anchors,
// notes, pictures, and the check of the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "checker/checker.h"
#include "importer/import_error.h"
#include "importer/importer.h"
#include "importer/qt/qt_pictures.h"
#include "platform/qt/qt_platform.h"
#include "importer/epub_fixture.h"

namespace pagivox::importer {
namespace {

namespace fs = std::filesystem;
using test::Item;

ImportOptions WithPictures() {
    ImportOptions o;
    o.convertPicture = qt::QtPictureConverter();
    return o;
}

std::string Errors(const fs::path& book) {
    platform::qt::InstallImageDecoder();
    const shell::CheckReport report = shell::CheckBook(book.string());
    std::string text;
    for (const shell::Finding& f : report.findings)
        if (f.level == shell::FindingLevel::Error) text += f.file + ": " + f.code + " " + f.message + "\n";
    return text;
}

// An EPUB 3 book: a nav document, three chapters (the third outside the linear order), a
// footnote, links between chapters and anchors, a picture, an SVG picture and an inline SVG.
test::Files Epub3() {
    const std::string ch1 = test::Xhtml(
        "Chapter one",
        "<h1 id=\"c1\">One</h1><p>Text<a epub:type=\"noteref\" href=\"#n1\" id=\"r1\">1</a> and "
        "<a href=\"ch2.xhtml#s3\"><span id=\"inner\">see two</span></a>, <a href=\"#c1\">top</a>, <a "
        "href=\"http://example.org/\">web</a>.</p>"
        "<div id=\"box\"><img src=\"../images/pic.png\" alt=\"A pic\"/><img src=\"../images/draw.svg\"/></div>"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" "
        "fill=\"blue\"/></svg>"
        "<script>alert(1)</script><style>p{}</style>"
        "<aside epub:type=\"footnote\" id=\"n1\"><p><a href=\"#r1\">↩</a> The note's \"text\" &gt; here.</p></aside>");
    const std::string ch2 =
        test::Xhtml("Chapter two", "<h1>Two</h1><p id=\"s3\">Section three</p><p><a href=\"ch1.xhtml\">back</a></p>");
    const std::string ch3 = test::Xhtml("Appendix", "<p>Later</p>");
    const std::string nav =
        test::Xhtml("Contents",
                    "<nav epub:type=\"toc\"><ol><li><a href=\"text/ch1.xhtml\">The First</a><ol><li><a "
                    "href=\"text/ch2.xhtml#s3\">Deep</a></li></ol></li><li><a href=\"text/ch2.xhtml\">The "
                    "Second</a></li></ol></nav>");
    const std::string png = test::PngBytes(4, 3);
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"><circle cx=\"10\" cy=\"10\" r=\"8\" "
        "fill=\"red\"/></svg>";
    return {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", test::Container()},
        {"OEBPS/content.opf",
         test::Package("3.0", "A Book &amp; Its Title",
                       {{"nav", "nav.xhtml", "application/xhtml+xml", "nav"},
                        {"c1", "text/ch1.xhtml", "application/xhtml+xml", ""},
                        {"c2", "text/ch2.xhtml", "application/xhtml+xml", ""},
                        {"c3", "text/ch3.xhtml", "application/xhtml+xml", ""},
                        {"css", "text/style.css", "text/css", ""},
                        {"pic", "images/pic.png", "image/png", "cover-image"},
                        {"draw", "images/draw.svg", "image/svg+xml", ""}},
                       {"c3!", "c1", "c2"}, "<dc:creator>Ann Author</dc:creator><dc:creator>Bo Writer</dc:creator>")},
        {"OEBPS/nav.xhtml", nav},
        {"OEBPS/text/ch1.xhtml", ch1},
        {"OEBPS/text/ch2.xhtml", ch2},
        {"OEBPS/text/ch3.xhtml", ch3},
        {"OEBPS/text/style.css", "p { color: red }"},
        {"OEBPS/images/pic.png", png},
        {"OEBPS/images/draw.svg", svg}};
}

TEST(EpubImport, Epub3ReadingOrderTitlesLinksNotesAndPictures) {
    test::TempFolder tmp;
    test::WriteZip(tmp / "book.epub", Epub3());
    const ImportSummary s = ImportBook((tmp / "book.epub").string(), (tmp / "book").string(), WithPictures());
    const fs::path book = tmp / "book";
    EXPECT_EQ(s.kind, "EPUB 3");
    EXPECT_EQ(s.title, "A Book & Its Title");
    EXPECT_EQ(s.pages, 4);  // P0 and the three chapters
    EXPECT_EQ(s.notes, 1);
    EXPECT_EQ(s.pictures, 3);  // pic.png, draw.svg as PNG, the inline SVG figure

    // c3 is linear="no": it comes after the others. Titles from the nav document, the one the
    // nav does not name from its TITLE.
    EXPECT_EQ(test::ReadAll(book / "PUB1.PUB"),
              "A Book & Its Title\r\nA Book & Its Title\r\nThe First\r\nThe Second\r\nAppendix\r\n");
    const std::string p1 = test::ReadAll(book / "P1.HTM");
    EXPECT_NE(p1.find("<META charset=utf-8>"), std::string::npos);
    EXPECT_NE(p1.find("<TITLE>The First</TITLE>"), std::string::npos);
    // An id inside a link gets its anchor before the link, which an anchor would end.
    EXPECT_NE(p1.find("<A NAME=\"inner\"></A><A HREF=\"P2.HTM#s3\">see two</A>"), std::string::npos) << p1;
    EXPECT_NE(p1.find("<A HREF=\"#c1\">top</A>"), std::string::npos);
    EXPECT_NE(p1.find("<A HREF=\"http://example.org/\">web</A>"), std::string::npos);
    EXPECT_NE(p1.find("<A NAME=\"c1\"></A>"), std::string::npos);
    EXPECT_NE(p1.find("<A NAME=\"box\"></A>"), std::string::npos);
    // The note's text, its link back left out; the quote and ">" cannot end the attribute.
    EXPECT_NE(p1.find("<A HREF=\"The note's ”text” › here..pop\">1</A>"), std::string::npos) << p1;
    EXPECT_NE(p1.find("<IMG SRC=\"pic.png\" ALT=\"A pic\">"), std::string::npos);
    EXPECT_NE(p1.find("<IMG SRC=\"draw.png\""), std::string::npos);
    EXPECT_NE(p1.find("<IMG SRC=\"figure.png\""), std::string::npos);
    EXPECT_EQ(p1.find("alert"), std::string::npos);
    EXPECT_EQ(p1.find("style"), std::string::npos);
    EXPECT_NE(test::ReadAll(book / "P2.HTM").find("<A HREF=\"P1.HTM\">back</A>"), std::string::npos);
    EXPECT_TRUE(fs::exists(book / "draw.png"));
    EXPECT_FALSE(fs::exists(book / "style.css"));

    // The presentation page: cover, title, authors, the table of contents as links.
    const std::string p0 = test::ReadAll(book / "P0.HTM");
    EXPECT_NE(p0.find("<IMG SRC=\"pic.png\" ALT=\"Cover\">"), std::string::npos);
    EXPECT_NE(p0.find("<H1>A Book &amp; Its Title</H1>"), std::string::npos);
    EXPECT_NE(p0.find("Ann Author, Bo Writer"), std::string::npos);
    EXPECT_NE(p0.find("<LI><A HREF=\"P1.HTM\">The First</A>\n<UL>\n<LI><A HREF=\"P2.HTM#s3\">Deep</A>"),
              std::string::npos)
        << p0;

    EXPECT_EQ(Errors(book), "");
    // Nothing is left beside the book.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path())) ++entries;
    EXPECT_EQ(entries, 2);
}

// EPUB 2: titles from toc.ncx; a document the NCX does not name is titled by its TITLE, else
// its first heading, else "Page N"; footnotes are links into a section whose class names them.
TEST(EpubImport, Epub2NcxTitlesAndFootnoteSections) {
    const std::string ncx =
        "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><navMap>"
        "<navPoint id=\"a\"><navLabel><text>Opening</text></navLabel><content src=\"a.html\"/>"
        "<navPoint id=\"a2\"><navLabel><text>Inner</text></navLabel><content src=\"a.html#in\"/></navPoint></navPoint>"
        "</navMap></ncx>";
    const std::string a = test::Xhtml(
        "ignored",
        "<p id=\"in\">Hello<a href=\"notes.html#fn2\" id=\"r2\">2</a> "
        "<a href=\"b.html\">b</a> <a href=\"notes.html\">all notes</a> <a href=\"notes.html#nh\">notes title</a></p>");
    const std::string b = test::Xhtml("Bee title", "<h2>Bee heading</h2>");
    const std::string c = test::Xhtml("", "<h3>Sea <i>heading</i></h3>");
    const std::string d = test::Xhtml("", "<p>nothing</p>");
    const std::string notes = test::Xhtml("Notes",
                                          "<div class=\"footnotes\"><h2 id=\"nh\">The notes</h2><p id=\"fn2\"><a "
                                          "href=\"a.html#r2\">2.</a> setup.exe is <b>where</b> it starts.</p></div>");
    test::TempFolder tmp;
    test::WriteZip(tmp / "two.epub", {{"mimetype", "application/epub+zip"},
                                      {"META-INF/container.xml", test::Container("content.opf")},
                                      {"content.opf", test::Package("2.0", "Two",
                                                                    {{"ncx", "toc.ncx", "application/x-dtbncx+xml", ""},
                                                                     {"a", "a.html", "application/xhtml+xml", ""},
                                                                     {"b", "b.html", "application/xhtml+xml", ""},
                                                                     {"c", "c.html", "application/xhtml+xml", ""},
                                                                     {"d", "d.html", "application/xhtml+xml", ""},
                                                                     {"n", "notes.html", "application/xhtml+xml", ""}},
                                                                    {"a", "b", "c", "d", "n"}, "", " toc=\"ncx\"")},
                                      {"toc.ncx", ncx},
                                      {"a.html", a},
                                      {"b.html", b},
                                      {"c.html", c},
                                      {"d.html", d},
                                      {"notes.html", notes}});
    const ImportSummary s = ImportBook((tmp / "two.epub").string(), (tmp / "out").string(), ImportOptions{});
    EXPECT_EQ(s.kind, "EPUB 2");
    EXPECT_EQ(s.notes, 1);
    EXPECT_EQ(test::ReadAll(tmp / "out/PUB1.PUB"),
              "Two\r\nTwo\r\nOpening\r\nBee title\r\nSea heading\r\nPage 5\r\nNotes\r\n");
    const std::string p1 = test::ReadAll(tmp / "out/P1.HTM");
    // The note's first word would read as a program to start; a leading space keeps it a note.
    // The link back from the note to its page is not part of its text.
    EXPECT_NE(p1.find("<A HREF=\" setup.exe is where it starts..pop\">2</A>"), std::string::npos) << p1;
    // A link to the notes page itself is an ordinary page link.
    EXPECT_NE(p1.find("<A HREF=\"P5.HTM\">all notes</A>"), std::string::npos) << p1;
    // So is a link to the heading of the notes.
    EXPECT_NE(p1.find("<A HREF=\"P5.HTM#nh\">notes title</A>"), std::string::npos) << p1;
    EXPECT_NE(test::ReadAll(tmp / "out/P0.HTM").find("<LI><A HREF=\"P1.HTM#in\">Inner</A>"), std::string::npos);
    EXPECT_EQ(Errors(tmp / "out"), "");
}

// What cannot come along is left out and listed: a link to a document outside the reading
// order keeps its text, pictures missing from the file or on the web are dropped; a picture in
// the reading order is a page that shows it; EPUB 2 names its cover in a meta element.
TEST(EpubImport, LeftOutAndListed) {
    test::TempFolder tmp;
    test::WriteZip(
        tmp / "l.epub",
        {{"mimetype", "application/epub+zip"},
         {"META-INF/container.xml", test::Container("p.opf")},
         {"p.opf", test::Package("2.0", "L",
                                 {{"a", "a.xhtml", "application/xhtml+xml", ""},
                                  {"x", "extra.xhtml", "application/xhtml+xml", ""},
                                  {"img", "plate.png", "image/png", ""}},
                                 {"a", "img"}, "<meta name=\"cover\" content=\"img\"/>")},
         {"a.xhtml", test::Xhtml("A",
                                 "<p><a href=\"extra.xhtml#z\">extra</a> <img src=\"gone.png\"/>"
                                 "<img src=\"https://example.org/p.png\"/> <a href=\"nowhere.xhtml\">broken</a></p>")},
         {"extra.xhtml", test::Xhtml("X", "<p id=\"z\">z</p>")},
         {"plate.png", test::PngBytes(3, 3)}});
    const ImportSummary s = ImportBook((tmp / "l.epub").string(), (tmp / "out").string(), ImportOptions{});
    EXPECT_EQ(s.pages, 3);
    const std::string p1 = test::ReadAll(tmp / "out/P1.HTM");
    EXPECT_NE(p1.find("<BODY>\nextra <A HREF"), std::string::npos) << p1;
    EXPECT_EQ(p1.find("extra.xhtml"), std::string::npos);
    EXPECT_EQ(p1.find("IMG"), std::string::npos);
    // A link that was broken in the file stays, for the checker to name.
    EXPECT_NE(p1.find("<A HREF=\"nowhere.xhtml\">broken</A>"), std::string::npos);
    EXPECT_NE(test::ReadAll(tmp / "out/P2.HTM").find("<IMG SRC=\"plate.png\">"), std::string::npos);
    EXPECT_NE(test::ReadAll(tmp / "out/P0.HTM").find("<IMG SRC=\"plate.png\" ALT=\"Cover\">"), std::string::npos);
    std::string listed;
    for (const LeftOut& l : s.leftOut) listed += l.what + " | ";
    EXPECT_NE(listed.find("gone.png"), std::string::npos) << listed;
    EXPECT_NE(listed.find("https://example.org/p.png"), std::string::npos) << listed;
    EXPECT_NE(listed.find("links to extra.xhtml"), std::string::npos) << listed;
}

// A document that is not well-formed XML is read as HTML; one that is neither fails.
TEST(EpubImport, NotWellFormedDocumentsAreReadAsHtml) {
    test::TempFolder tmp;
    test::WriteZip(tmp / "h.epub",
                   {{"mimetype", "application/epub+zip"},
                    {"META-INF/container.xml", test::Container("p.opf")},
                    {"p.opf", test::Package("3.0", "H", {{"a", "a.xhtml", "application/xhtml+xml", ""}}, {"a"})},
                    {"a.xhtml", "<html><body><p>caf&eacute; &nbsp;<br>open <b>tags</body></html>"}});
    const ImportSummary s = ImportBook((tmp / "h.epub").string(), (tmp / "out").string(), ImportOptions{});
    const std::string p1 = test::ReadAll(tmp / "out/P1.HTM");
    EXPECT_NE(p1.find("caf\xC3\xA9"), std::string::npos) << p1;
    EXPECT_NE(p1.find("<B>tags</B>"), std::string::npos) << p1;
    ASSERT_FALSE(s.leftOut.empty());
    EXPECT_NE(s.leftOut.back().why.find("read as HTML"), std::string::npos);
}

}  // namespace
}  // namespace pagivox::importer
