// Every command that takes a BOOK takes it as the reader does: the folder, its PUB1.PUB or one
// of its page files (any letter case), and answers as for the folder itself.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using pagivox::test::ProgramRun;

// The book of the comparing tests; its page files are named in upper case below.
const std::string kBook = std::string(PAGIVOX_FIXTURES) + "/books/search";

// The full name in the body matters: a bare RunTool would be looked up as this wrapper itself.
ProgramRun RunTool(const std::vector<std::string>& args) {
    return pagivox::test::RunTool(pagivox::test::Arguments(args));
}

// A file that cannot be opened reads as "", just like an empty one, and the tests count on that.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The command with "@" standing for BOOK; what it printed and, for render and print, wrote.
struct Outcome {
    int exitCode;
    std::string out;
    // The bytes of outFile, "" when the command wrote none.
    std::string file;
};
// Only a whole argument "@" or "OUT" is replaced; anything longer that contains them is passed on
// as it is.
Outcome RunWith(const std::vector<std::string>& command, const std::string& book, const std::string& outFile) {
    std::vector<std::string> args;
    for (const std::string& a : command) args.push_back(a == "@" ? book : a == "OUT" ? outFile : a);
    // The runs of a test share one output path. Without this, a run that wrote nothing would read
    // back the file of the run before it and pass as equal.
    std::remove(outFile.c_str());
    const ProgramRun r = RunTool(args);
    return {r.exitCode, r.out, ReadAll(outFile)};
}

TEST(BookArgument, FolderDescriptorOrPageFileAlike) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string out = dir.path().toStdString() + "/out";
    const std::vector<std::vector<std::string>> commands = {
        {"titles", "@"},
        {"search", "@", "casa"},
        {"mark", "@", "casa", "--page", "1"},
        {"check", "@", "--json"},
        {"render", "@", "--page", "2", "--png", "OUT", "--fixed-metrics"},
        {"print", "@", "--page", "2", "--pdf", "OUT"},
    };
    for (const auto& command : commands) {
        const Outcome folder = RunWith(command, kBook, out);
        // Status 2 means bad arguments; if the folder itself were refused, the forms below could
        // be refused alike and still compare equal. Status 1 is let through, as check gives it for
        // a book with errors.
        ASSERT_NE(folder.exitCode, 2) << command[0];
        for (const std::string& book : {kBook + "/", kBook + "/PUB1.PUB", kBook + "/pub1.pub", kBook + "/P3.HTM"}) {
            SCOPED_TRACE(command[0] + " " + book);
            const Outcome other = RunWith(command, book, out);
            EXPECT_EQ(other.exitCode, folder.exitCode);
            EXPECT_EQ(other.out, folder.out);
            // PDF files carry the time they were made.
            if (command[0] != "print")
                EXPECT_EQ(other.file, folder.file);
            else
                EXPECT_EQ(other.file.empty(), folder.file.empty());
        }
    }
}

// The second run has no --page, so the page can only come from the file name: P3.HTM must give the
// same picture as --page 4.
TEST(BookArgument, APageFileOpensAtItsPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string a = dir.path().toStdString() + "/a.png";
    const std::string b = dir.path().toStdString() + "/b.png";
    // p3.htm is page 4; its name is written in the other letter case.
    ASSERT_EQ(RunTool({"render", kBook, "--page", "4", "--png", a, "--fixed-metrics"}).exitCode, 0);
    ASSERT_EQ(RunTool({"render", kBook + "/P3.HTM", "--png", b, "--fixed-metrics"}).exitCode, 0);
    EXPECT_EQ(ReadAll(a), ReadAll(b));
    // Two missing files would also compare equal, as "" and "".
    EXPECT_NE(ReadAll(a), "");
}

TEST(BookArgument, OtherFilesAreBadArguments) {
    // An existing file inside a book folder, so it is refused for its kind and not because it is
    // missing.
    const std::string picture = std::string(PAGIVOX_FIXTURES) + "/checkbook/book/ok.bmp";
    const std::vector<std::vector<std::string>> commands = {
        {"titles", picture},
        {"search", picture, "casa"},
        {"mark", picture, "casa", "--page", "1"},
        {"check", picture},
        {"render", picture, "--png", "/nonexistent/x.png"},
        {"print", picture, "--pdf", "/nonexistent/x.pdf"},
    };
    for (const auto& command : commands) {
        const ProgramRun r = RunTool(command);
        EXPECT_EQ(r.exitCode, 2) << command[0];
        // The reason and the usage text must both be on stderr.
        EXPECT_NE(r.err.find("not a book folder, PUB1.PUB or page file"), std::string::npos) << command[0] << r.err;
        EXPECT_NE(r.err.find("usage: pagivox-tool"), std::string::npos) << command[0] << r.err;
    }
}

}  // namespace
