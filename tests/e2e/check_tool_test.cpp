// pagivox-tool check on the fixture books and the demo book: the report byte for byte, the JSON
// form, and the exit status (0 clean, 1 with errors, 2 bad arguments).
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Ends in a slash, so a folder name can be added directly.
const std::string kBooks = std::string(PAGIVOX_FIXTURES) + "/checkbook/";

using pagivox::test::ProgramRun;

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before a later run of the tool reads them. Binary mode keeps "\r\n" as given.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Takes a path below the fixtures folder, not below kBooks; a missing file gives "".
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PAGIVOX_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ProgramRun RunTool(const std::vector<std::string>& args) {
    return pagivox::test::RunTool(pagivox::test::Arguments(args));
}

// The whole output is one string, so the order of findings and the totals are checked too: the
// descriptor first, then the pages with their lines rising, then the marker picture. A finding
// about a file as a whole has no line number.
TEST(CheckTool, ReportsEveryFindingOfTheFixtureBook) {
    const ProgramRun r = RunTool({"check", kBooks + "book"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "PUB1.PUB:4: warning: blank title of P2.HTM (page 3)\n"
              "PUB1.PUB:6: error: title \"Missing page\": no such page P4.HTM\n"
              "P0.HTM:2: note: title \"The cover\" differs from its title in PUB1.PUB \"Cover\"\n"
              "P1.HTM:4: error: link to p9.htm: no such page\n"
              "P1.HTM:5: error: link to #nowhere: no anchor \"nowhere\" in this page\n"
              "P1.HTM:6: error: link to p0.htm#nothere: no anchor \"nothere\" in P0.HTM\n"
              "P1.HTM:8: warning: link to index.htm: the reader warns \"index.htm is an invalid hyperlink.\"\n"
              "P1.HTM:9: error: link to nosuchprogram.exe PUB1.PUB: program \"nosuchprogram.exe\" not found in "
              "the book folder or on PATH\n"
              "P1.HTM:10: error: link to nohelp.hlp: no such file\n"
              "P1.HTM:11: warning: pop-up note of 260 characters with its \".pop\": other readers cut links after "
              "255\n"
              "P1.HTM:12: note: 2 web or mail addresses (counted, not followed)\n"
              "P1.HTM:13: warning: link to notes.txt: the reader follows only links to .htm files\n"
              "P1.HTM:14: warning: link with an empty target: it does nothing (an unquoted name that begins with "
              "a digit is read as a number)\n"
              "P2.HTM:4: error: Table has too many Columns (more than 1000): the reader drops the table\n"
              "P2.HTM:9: error: Open Comment at End of HTML File\n"
              "P3.HTM:3: error: background picture nobg.bmp: no such file (shown as the crossed-out bulb)\n"
              "P3.HTM:7: error: picture missing.bmp: no such file (shown as the crossed-out bulb)\n"
              "P3.HTM:8: error: picture broken.bmp: cannot be loaded (shown as the crossed-out bulb)\n"
              "P3.HTM:9: note: picture pic.png is a PNG file, not a Windows bitmap: it shows here but not in "
              "other readers of the format\n"
              "P3.HTM:10: error: picture without SRC: shown as the crossed-out bulb\n"
              "P5.HTM: warning: no title in PUB1.PUB: page turning cannot reach this page\n"
              "P6.HTM: warning: no title in PUB1.PUB: page turning cannot reach this page\n"
              "P6.HTM: warning: no page link and no page turning reaches this page\n"
              "extra.htm: warning: no page link and no page turning reaches this page\n"
              "wf_.bmp: warning: search marker picture missing: search results show no marker\n"
              "12 errors, 10 warnings, 3 notes\n");
}

// A folder without PUB1.PUB is still a valid argument: the lack is reported as an error finding
// with status 1, not as status 2.
TEST(CheckTool, JsonForm) {
    const ProgramRun r = RunTool({"check", "--json", kBooks + "nodesc"});
    EXPECT_EQ(r.exitCode, 1);
    // A finding without a line has "line":null here, where the text form leaves the number out.
    // The code field has no counterpart in the text form.
    EXPECT_EQ(r.out,
              "{\"findings\":["
              "{\"file\":\"PUB1.PUB\",\"line\":null,\"level\":\"error\",\"code\":\"no-descriptor\","
              "\"message\":\"File PUB1.PUB not found. Closing application\"},"
              "{\"file\":\"wf_.bmp\",\"line\":null,\"level\":\"warning\",\"code\":\"missing-marker\","
              "\"message\":\"search marker picture missing: search results show no marker\"}],"
              "\"errors\":1,\"warnings\":1,\"notes\":0}\n");

    // The same findings as the text form, counted alike.
    const ProgramRun book = RunTool({"check", kBooks + "book", "--json"});
    // Here --json comes after the book and above it comes before; both orders must work.
    EXPECT_EQ(book.exitCode, 1);
    // The finding that the text form prints as "P2.HTM:9: error: Open Comment at End of HTML
    // File".
    EXPECT_NE(book.out.find("{\"file\":\"P2.HTM\",\"line\":9,\"level\":\"error\",\"code\":\"open-comment\","
                            "\"message\":\"Open Comment at End of HTML File\"}"),
              std::string::npos);
    // The leading "]" and the closing "}" and line end pin the totals right after the findings, as
    // the last thing printed.
    EXPECT_NE(book.out.find("],\"errors\":12,\"warnings\":10,\"notes\":3}\n"), std::string::npos);
}

TEST(CheckTool, DemoBookChecksClean) {
    // The expected text below names the program by its full path, built from the same
    // PAGIVOX_SOURCE_DIR as this argument, so the two must stay spelled alike.
    const ProgramRun r = RunTool({"check", std::string(PAGIVOX_SOURCE_DIR) + "/samples/demo"});
    // Notes alone leave the status at 0.
    EXPECT_EQ(r.exitCode, 0);
    // Its program link is named with the program it starts, its two web and mail addresses are
    // counted, and its UTF-8 page is noted; nothing else is found.
    EXPECT_EQ(r.out, "p4.htm:13: note: link to titles.exe PUB1.PUB: starts \"" + std::string(PAGIVOX_SOURCE_DIR) +
                         "/samples/demo/titles\" with \"PUB1.PUB\"\n"
                         "p4.htm:18: note: 2 web or mail addresses (counted, not followed)\n"
                         "p5.htm: note: the page is utf-8\n"
                         "0 errors, 0 warnings, 3 notes\n");
}

// A file name is bytes; the JSON form is UTF-8 whatever they are.
TEST(CheckTool, JsonIsUtf8ForFileNamesThatAreNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string book = dir.path().toStdString();
    // A book with nothing else to report: "Cover" in the descriptor equals the title in P0.HTM, so
    // no differing title is noted, and wf_.bmp below keeps the missing marker warning away. Only
    // the page that nothing links to remains.
    WriteFile(book + "/PUB1.PUB", "Book\r\nCover\r\n");
    WriteFile(book + "/P0.HTM", "<title>Cover</title>Cover\n");
    WriteFile(book + "/wf_.bmp", ReadFixture("checkbook/book/ok.bmp"));
    // In UTF-8 the byte E9 must be followed by two continuation bytes; "t" and "." are not such
    // bytes, so each E9 becomes one replacement character, EF BF BD, in the output expected below.
    WriteFile(book + "/\xE9t\xE9.htm", "<title>Summer</title>x\n");  // a Latin-1 name
    const ProgramRun r = RunTool({"check", "--json", book});
    // The one finding is a warning, and warnings do not change the status.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"findings\":[{\"file\":\"\xEF\xBF\xBDt\xEF\xBF\xBD.htm\",\"line\":null,\"level\":\"warning\","
              "\"code\":\"orphan-page\",\"message\":\"no page link and no page turning reaches this page\"}],"
              "\"errors\":0,\"warnings\":1,\"notes\":0}\n");
    // fromUtf8 puts a replacement character for invalid bytes, so the text comes back unchanged
    // only if it was valid UTF-8 to begin with.
    EXPECT_TRUE(QString::fromUtf8(r.out.c_str()).toUtf8().toStdString() == r.out);
    // Qt cannot name the file to remove it.
    std::filesystem::remove(book + "/\xE9t\xE9.htm");
}

// No book, two books, an unknown option and a folder that does not exist. The last differs from
// the nodesc folder above, which exists and so gets a report and status 1.
TEST(CheckTool, BadArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"check"},
        {"check", kBooks + "book", kBooks + "nodesc"},
        {"check", kBooks + "book", "--html"},
        {"check", kBooks + "no such folder"},
    };
    for (const auto& args : cases) {
        const ProgramRun r = RunTool(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        // Nothing may reach stdout, so bad arguments cannot be taken for a report.
        EXPECT_EQ(r.out, "") << args.back();
        // The usage line of check itself, not just the general "usage: pagivox-tool".
        EXPECT_NE(r.err.find("usage: pagivox-tool check BOOK [--json]"), std::string::npos) << args.back();
    }
}

}  // namespace
