// pagivox-tool titles, search and mark on the fixture books, output compared byte for byte.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Runs the tool's titles, search and mark commands and checks their exit status, stdout and
// stderr. A test either names a ready book under kBooks or first writes a small one, PUB1.PUB and
// its numbered pages, into a temporary folder. Status 0 means the command did its work, 1 that it
// could not, and 2 that its arguments were wrong. A search without hits still ends with 0, whereas
// mark without a hit ends with 1.
const std::string kBooks = std::string(PAGIVOX_FIXTURES) + "/books/";

using pagivox::test::ProgramRun;

ProgramRun RunTool(const std::vector<std::string>& args) {
    return pagivox::test::RunTool(pagivox::test::Arguments(args));
}

TEST(TitlesTool, PrintsTheDescriptor) {
    ProgramRun r = RunTool({"titles", kBooks + "search"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "{\"titles\":[\"Search cases\",\"Start\",\"Case and whole words\",\"Links\",\"Overlaps\","
              "\"References\",\"Missing page\",\"Big page\",\"Cap\xC3\xADtulo \xC3\x91"
              "and\xC3\xBA\"],"
              "\"lastPageNumber\":7}\n");
    // lastPageNumber counts from 0 and leaves out the first title, which is the book's own: nine
    // titles above give 7, and a single title gives -1, no page at all.
    r = RunTool({"titles", kBooks + "desc_one"});
    EXPECT_EQ(r.out, "{\"titles\":[\"Only a title\"],\"lastPageNumber\":-1}\n");
}

// The converted word is looked for whole: 43 no-break spaces and a letter make 259 characters,
// and a cut after 255 would find the page's other letter too.
TEST(SearchTool, ConvertedWordIsNotCut) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string book = dir.path().toStdString();
    std::string spaces;
    for (int i = 0; i < 43; ++i) spaces += "&#160;";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the tool reads it.
    std::ofstream(book + "/PUB1.PUB") << "Book\nSpaces\n";
    std::ofstream(book + "/P0.HTM") << "<p>" << spaces << "q</p>\n";
    std::string typed;
    for (int i = 0; i < 43; ++i) typed += "\xC2\xA0";  // U+00A0 in UTF-8
    // A cut at 255 would keep 42 references (252 characters) and three characters of the next,
    // losing the last letter; z would then match where q does, at offset 3, just after <p>.
    struct Case {
        const char* last;
        const char* out;
    } cases[] = {
        {"q", "Spaces / Page N\xC2\xBA 1\n    3\nFounds: 1\n"},
        {"z", "Not Found\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = RunTool({"search", book, typed + c.last});
        EXPECT_EQ(r.exitCode, 0) << c.last;
        EXPECT_EQ(r.out, c.out) << c.last;
    }
}

TEST(TitlesTool, MissingDescriptorFails) {
    ProgramRun r = RunTool({"titles", kBooks + "nodesc"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "File PUB1.PUB not found. Closing application\n");
    // No book at all is a usage error, unlike the named book without a descriptor above.
    EXPECT_EQ(RunTool({"titles"}).exitCode, 2);
}

TEST(SearchTool, PrintsTheHitListAndStatus) {
    // Pages are printed counting from 1 but their files count from 0, so the beep for p5.htm
    // belongs to page 6, "Missing page". The search goes on after it: needle is still found on
    // page 7. Ranges that leave out page 6 keep stderr empty. A range turned round, 5 to 3, is
    // neither swapped nor refused; it just finds nothing.
    struct Case {
        std::vector<std::string> args;
        const char* out;
        const char* err;
    } cases[] = {
        {{"casa"},
         "Start / Page N\xC2\xBA 1\n    0\n    25\n    31\n    37\n    50\n    57\nLinks / Page N\xC2\xBA 3\n    "
         "26\nFounds: 7\n",
         "beep: p5.htm\n"},
        {{"CASA", "--case", "--whole"}, "Start / Page N\xC2\xBA 1\n    31\nFounds: 1\n", "beep: p5.htm\n"},
        {{"casa", "--whole", "--from", "3", "--to", "4"}, "Links / Page N\xC2\xBA 3\n    26\nFounds: 1\n", ""},
        // The range is corrected as the page boxes are: 0 becomes 1, 99 the last page, 8.
        {{"needle", "--from", "0", "--to", "99"},
         "Big page / Page N\xC2\xBA 7\n    40803\nFounds: 1\n",
         "beep: p5.htm\n"},
        {{"casa", "--from", "5", "--to", "3"}, "Not Found\n", ""},
        // The word comes in UTF-8 and is looked for in Windows-1252.
        {{"ni\xC3\xB1o", "--from", "2", "--to", "2"},
         "Case and whole words / Page N\xC2\xBA 2\n    15\n    20\n    25\nFounds: 3\n",
         ""},
        {{"<b>", "--from", "5", "--to", "5"}, "References / Page N\xC2\xBA 5\n    19\nFounds: 1\n", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"search", kBooks + "search"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramRun r = RunTool(args);
        EXPECT_EQ(r.exitCode, 0) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

TEST(SearchTool, RefusesAndFails) {
    // A word that is too short is refused with status 1 and a message, not as a usage error.
    ProgramRun r = RunTool({"search", kBooks + "search", "a"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Type a word of more than 2 characters of length\n");
    // casa is long enough to be accepted, so the missing descriptor is what gets reported.
    r = RunTool({"search", kBooks + "nodesc", "casa"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "File PUB1.PUB not found. Closing application\n");
    // An empty BOOK names no folder, so it has no descriptor either.
    r = RunTool({"search", "", "casa"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "File PUB1.PUB not found. Closing application\n");
    // Usage errors: no word, --from without its value, a value that is not a number, an unknown
    // option.
    EXPECT_EQ(RunTool({"search", kBooks + "search"}).exitCode, 2);
    EXPECT_EQ(RunTool({"search", kBooks + "search", "casa", "--from"}).exitCode, 2);
    EXPECT_EQ(RunTool({"search", kBooks + "search", "casa", "--from", "x"}).exitCode, 2);
    EXPECT_EQ(RunTool({"search", kBooks + "search", "casa", "--bogus"}).exitCode, 2);
}

TEST(MarkTool, WritesTheMarkedCopy) {
    ProgramRun r = RunTool({"mark", kBooks + "marks", "casa", "--page", "5"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "<p>La <a name=Found0><IMG SRC=\"wf_.BMP\"><B>CASA</B></A> grande.</p>\r\n"
              "<p>Otra <a name=Found1><IMG SRC=\"wf_.BMP\"><B>casa</B></A>.</p>");
    // The page's text is aaaa, where aa is hit at 0, 1 and 2. The middle hit overlaps the first,
    // so it gets an empty anchor, which keeps the Found numbers in step with the hits.
    r = RunTool({"mark", kBooks + "search", "aa", "--page", "4"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "<a name=Found0><IMG SRC=\"wf_.BMP\"><B>aa</B></A><a name=Found1></a>"
              "<a name=Found2><IMG SRC=\"wf_.BMP\"><B>aa</B></A>");
    // The page keeps its Windows-1252 bytes.
    r = RunTool({"mark", kBooks + "search", "ni\xC3\xB1o", "--page", "2"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("<B>ni\xF1o</B>"), std::string::npos);
}

TEST(MarkTool, FailsWithoutAHitOnThePage) {
    // A page without the word and a one-letter word both end with 1; a missing or non-numeric
    // --page ends with 2.
    EXPECT_EQ(RunTool({"mark", kBooks + "marks", "casa", "--page", "6"}).exitCode, 1);
    EXPECT_EQ(RunTool({"mark", kBooks + "marks", "x", "--page", "5"}).exitCode, 1);
    EXPECT_EQ(RunTool({"mark", kBooks + "marks", "casa"}).exitCode, 2);
    EXPECT_EQ(RunTool({"mark", "", "casa", "--page", "1"}).exitCode, 1);
    EXPECT_EQ(RunTool({"mark", kBooks + "marks", "casa", "--page", "five"}).exitCode, 2);
}

}  // namespace

// search --json: every hit with its page, title, file offset and the text around it, the hit
// located in the snippet in characters; a hit in the TITLE has the title as its snippet.
TEST(SearchTool, JsonGivesEachHitWithItsSnippet) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string book = dir.path().toStdString();
    std::ofstream(book + "/PUB1.PUB") << "Libro\nPortada\nCap\xEDtulo \"1\"\n";
    std::ofstream(book + "/P0.HTM") << "<p>Nada aqu\xED.</p>";
    std::ofstream(book + "/P1.HTM")
        << "<title>\xC1rbol y casa</title><p>Una <b>casa</b>\r\n  y otra CASA &amp; m\xE1s</p>";
    // Offsets count bytes in the file, tags included: <title> takes 7 and "Árbol y " 8, so the
    // first hit is at 15. "at" counts characters of the snippet, where tags are dropped, &amp; is
    // decoded and the line break with its spaces becomes one space; hence 8, although Á takes two
    // bytes in the UTF-8 output.
    const ProgramRun r = RunTool({"search", book, "casa", "--json"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "{\"word\":\"casa\",\"count\":3,\"hits\":[\n"
              "{\"page\":2,\"title\":\"Cap\xC3\xADtulo \\\"1\\\"\",\"offset\":15,\"snippet\":\"\xC3\x81rbol y "
              "casa\",\"at\":8,\"length\":4},\n"
              "{\"page\":2,\"title\":\"Cap\xC3\xADtulo \\\"1\\\"\",\"offset\":37,\"snippet\":\"Una casa y otra CASA & "
              "m\xC3\xA1s\",\"at\":4,\"length\":4},\n"
              "{\"page\":2,\"title\":\"Cap\xC3\xADtulo \\\"1\\\"\",\"offset\":56,\"snippet\":\"Una casa y otra CASA & "
              "m\xC3\xA1s\",\"at\":16,\"length\":4}\n"
              "]}\n");
    // The word as typed, and no hits: an empty list.
    const ProgramRun none = RunTool({"search", book, "  \xC3\xA1rbolito ", "--json", "--case"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "{\"word\":\"  \xC3\xA1rbolito \",\"count\":0,\"hits\":[]}\n");
}

// --ignore-accents in search and mark: "arbol" finds "árbol" and "ÁRBOL" on a Windows-1252 page
// and on a UTF-8 page alike.
TEST(SearchTool, IgnoreAccentsOnBothEncodings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string book = dir.path().toStdString();
    std::ofstream(book + "/PUB1.PUB") << "Libro\nUno\nDos\n";
    std::ofstream(book + "/P0.HTM") << "<p>\xE1rbol y \xC1RBOL</p>";
    std::ofstream(book + "/P1.HTM") << "<p>\xC3\xA1rbol y \xC3\x81RBOL</p>";
    // The second hit is at 11 on the first page but at 12 on the other, because á takes two bytes
    // there in UTF-8.
    ProgramRun r = RunTool({"search", book, "arbol", "--ignore-accents"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Uno / Page N\xC2\xBA 1\n    3\n    11\nDos / Page N\xC2\xBA 2\n    3\n    12\nFounds: 4\n");
    r = RunTool({"search", book, "arbol"});
    EXPECT_EQ(r.out, "Not Found\n");
    // Found1 is the second hit, and it must keep the page's own capitals, accent and UTF-8 bytes
    // rather than the word as typed.
    r = RunTool({"mark", book, "arbol", "--page", "2", "--ignore-accents"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("<a name=Found1><IMG SRC=\"wf_.BMP\"><B>\xC3\x81RBOL</B></A>"), std::string::npos) << r.out;
}
