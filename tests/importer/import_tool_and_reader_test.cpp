// `pagivox-tool import` as a user runs it, and the reader's import into its cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "importer/epub_fixture.h"
#include "importer/import_error.h"
#include "importer/importer.h"
#include "importer/qt/reader_import.h"
#include "platform/services.h"
#include "support/recording_services.h"
#include "support/run_program.h"

namespace pagivox::importer {
namespace {

namespace fs = std::filesystem;

// Builds the smallest EPUB 3 the tests here need: one chapter, titled "Small" in its package. The
// text goes between the paragraph tags unescaped, so it must be valid XHTML as it stands. Passing
// another text gives a second version of the same book, which the cache test uses to tell an old
// import from a new one.
test::Files SmallBook(const std::string& text = "Hello") {
    return {{"mimetype", "application/epub+zip"},
            {"META-INF/container.xml", test::Container()},
            {"OEBPS/content.opf",
             test::Package("3.0", "Small", {{"c1", "ch1.xhtml", "application/xhtml+xml", ""}}, {"c1"})},
            {"OEBPS/ch1.xhtml", test::Xhtml("One", "<p>" + text + "</p>")}};
}

// Runs the built command-line program as a process of its own, so the tests see its real exit code
// and its output and error text, kept apart.
test::ProgramRun Tool(const std::vector<std::string>& args) {
    return test::RunProgram(PAGIVOX_TOOL, test::Arguments(args));
}

// The steps share one output folder and depend on their order: the first import fills it, the
// check reads it, the second import is refused because of it, and the forced one replaces it.
TEST(ImportTool, ImportsChecksAndRefuses) {
    test::TempFolder tmp;
    test::WriteZip(tmp / "small.epub", SmallBook());
    const std::string epub = (tmp / "small.epub").string(), out = (tmp / "book").string();

    test::ProgramRun run = Tool({"import", epub, "--out", out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Imported \"Small\" (EPUB 3): 2 pages, 0 pictures, 0 notes\n");
    run = Tool({"check", out});
    EXPECT_EQ(run.exitCode, 0) << run.out;

    // Repeating the same command must now fail, since the first import left files in the folder.
    // Exit code 1 stands for an import that was understood but could not be done.
    run = Tool({"import", epub, "--out", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("the folder exists and is not empty (--force replaces it)"), std::string::npos) << run.err;
    // This also covers the second spelling of the option, with the value joined by an equals sign.
    run = Tool({"import", epub, "--out=" + out, "--force"});
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // The bytes start with the signature of a zip entry, so a look at the first four bytes alone
    // would take this for a zip file. The refusal has to come from reading further.
    test::WriteAll(tmp / "broken.epub", "PK\x03\x04 not really");
    run = Tool({"import", (tmp / "broken.epub").string(), "--out", (tmp / "b2").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("broken.epub: not a readable zip file"), std::string::npos) << run.err;
    // A failed import must not leave an output folder behind, or the next try would find one in
    // its way.
    EXPECT_FALSE(fs::exists(tmp / "b2"));

    // Wrong command lines give exit code 2 and the usage text, apart from the 1 of a failed
    // import. In turn: no source, no output option, an output option without its value, an unknown
    // option, and a second source.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"import"},
                                                {"import", epub},
                                                {"import", epub, "--out"},
                                                {"import", epub, "--out", out, "--what"},
                                                {"import", epub, epub, "--out", out}}) {
        run = Tool(bad);
        EXPECT_EQ(run.exitCode, 2) << bad.size();
        EXPECT_NE(run.err.find("usage: pagivox-tool import SOURCE --out BOOKDIR"), std::string::npos);
    }
}

TEST(ImportCore, CancellingLeavesNothing) {
    test::TempFolder tmp;
    test::WriteZip(tmp / "small.epub", SmallBook());
    ImportOptions options;
    int calls = 0;
    // The callback's answer decides whether the import goes on. The first call counts to 1 and
    // returns true, the second counts to 2 and returns false, which cancels.
    options.progress = [&](int done, int total) {
        EXPECT_LE(done, total);
        return ++calls < 2;
    };
    EXPECT_THROW(ImportBook((tmp / "small.epub").string(), (tmp / "book").string(), options), ImportCancelled);
    // Exactly two calls: once the callback has answered false it is not asked again.
    EXPECT_EQ(calls, 2);
    // The one entry left is small.epub itself, so neither the output folder nor a temporary one
    // beside it survives the cancelling.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// Points the cache at a temporary folder for each test, so that imports do not touch the cache of
// the user who runs the tests. The variable belongs to the whole process, hence the restoring
// afterwards.
class ReaderImport : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CACHE_HOME");
        // The value is copied before setenv runs, because the pointer from getenv may no longer
        // hold the old text after that.
        if (old) saved_ = old;
        setenv("XDG_CACHE_HOME", (tmp_ / "cache").c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set is removed again rather than set to an empty text, which is
        // a different state.
        if (saved_)
            setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    test::TempFolder tmp_;
    std::optional<std::string> saved_;
};

TEST_F(ReaderImport, WhatItImports) {
    test::WriteZip(tmp_ / "a.EPUB", SmallBook());
    test::WriteAll(tmp_ / "site/index.htm", "<title>t</title>");
    // This folder holds an index.html too, yet the PUB file makes it a book already, so it is not
    // imported.
    test::WriteAll(tmp_ / "book/PUB1.PUB", "B\nP\n");
    test::WriteAll(tmp_ / "book/index.html", "");
    test::WriteAll(tmp_ / "notes.txt", "x");
    EXPECT_TRUE(qt::ReaderImports((tmp_ / "a.EPUB").string()));
    EXPECT_TRUE(qt::ReaderImports((tmp_ / "site").string()));
    EXPECT_FALSE(qt::ReaderImports((tmp_ / "book").string()));  // a book already
    EXPECT_FALSE(qt::ReaderImports((tmp_ / "notes.txt").string()));
    EXPECT_FALSE(qt::ReaderImports((tmp_ / "nothing").string()));
    // A folder that is a book is answered as it was given, with no slash added, unlike the cache
    // folder in the next test.
    EXPECT_EQ(*qt::OpenableBook((tmp_ / "book").string()), (tmp_ / "book").string());
}

TEST_F(ReaderImport, CachedWhileTheSourceIsUnchanged) {
    const fs::path epub = tmp_ / "My Book.epub";
    test::WriteZip(epub, SmallBook());
    // The blank in the file name becomes an underscore, and a further part follows the hyphen. The
    // test fixes just the start of the name and the closing slash.
    const std::string folder = qt::CachedBookFolder(epub.string());
    EXPECT_EQ(folder.rfind((tmp_ / "cache/pagivox/books/My_Book-").string(), 0), 0u) << folder;
    EXPECT_EQ(folder.back(), '/');

    const std::optional<std::string> first = qt::OpenableBook(epub.string());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, folder);
    EXPECT_NE(test::ReadAll(fs::path(folder) / "P1.HTM").find("Hello"), std::string::npos);
    // A mark in the cached book shows whether the next opening imports again.
    test::WriteAll(fs::path(folder) / "mark", "");
    EXPECT_EQ(*qt::OpenableBook(epub.string()), folder);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "mark"));

    // The folder stays the same for a changed source, as its name was worked out before the
    // change. The file time is moved on by five seconds because two writes in quick succession
    // could otherwise carry the same time.
    test::WriteZip(epub, SmallBook("Changed text"));
    fs::last_write_time(epub, fs::last_write_time(epub) + std::chrono::seconds(5));
    EXPECT_EQ(*qt::OpenableBook(epub.string()), folder);
    // The mark is gone, so the new import replaced the folder instead of writing over the files in
    // it.
    EXPECT_FALSE(fs::exists(fs::path(folder) / "mark"));
    EXPECT_NE(test::ReadAll(fs::path(folder) / "P1.HTM").find("Changed text"), std::string::npos);
}

TEST_F(ReaderImport, AFailureIsShownAndNothingOpens) {
    platform::RecordingServices services;
    platform::ScopedServices scoped(services);
    test::WriteAll(tmp_ / "bad.epub", "not a zip");
    EXPECT_FALSE(qt::OpenableBook((tmp_ / "bad.epub").string()));
    // The count is asserted first, since the lines below index the list and would read past its
    // end if no message came.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].type, platform::MsgType::Warning);
    EXPECT_NE(services.messages[0].text.find("bad.epub: not a readable zip file"), std::string::npos)
        << services.messages[0].text;
}

// The reader started on an EPUB file imports it into the cache and stays open on it.
TEST_F(ReaderImport, TheReaderOpensAnEpubFromTheCommandLine) {
    test::WriteZip(tmp_ / "small.epub", SmallBook());
    // The child process gets its own environment: no display is needed, and its home and cache lie
    // in the temporary folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", QString::fromStdString((tmp_ / "home").string()));
    env.insert("XDG_CACHE_HOME", QString::fromStdString((tmp_ / "cache").string()));
    const test::ProgramRun run = test::RunProgram(
        PAGIVOX_READER, test::Arguments({(tmp_ / "small.epub").string(), "--splash-ms", "0"}), 2500, env);
    EXPECT_TRUE(run.started && !run.finished) << run.err;  // still running: the book is open
    // This path is worked out in the test's own process. It matches the reader's because the
    // fixture set the same cache folder here that the child was given above.
    const std::string folder = qt::CachedBookFolder((tmp_ / "small.epub").string());
    EXPECT_TRUE(fs::exists(fs::path(folder) / "PUB1.PUB")) << folder;
}

}  // namespace
}  // namespace pagivox::importer
