#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "platform/errors.h"
#include "platform/files.h"

namespace platform::files {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& content, bool runnable = false) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    if (runnable) ::chmod(path.c_str(), 0755);
}

// A book folder: P0.HTM, Pics/Logo.BMP, a folder named in Windows-1252 letters, a program.
class BookFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString() + "/Book";
        Write(root + "/P0.HTM", "<title>zero</title>");
        Write(root + "/Pics/Logo.BMP", "BM");
        Write(root + "/A\xC3\xB1o/Uno.htm", "uno");  // "Año" on disk, UTF-8
        Write(root + "/viewer", "#!/bin/sh\n", true);
        Write(root + "/readme.exe", "not runnable");
        savedProgramDir = ProgramDir();
    }
    void TearDown() override { SetProgramDir(savedProgramDir); }

    QTemporaryDir dir;
    std::string root;
    std::string savedProgramDir;
};

TEST_F(BookFolder, LookUpIgnoresLetterCaseInEveryComponent) {
    struct Case {
        std::string asked;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"/P0.HTM", "/P0.HTM"},  // exact
        {"/p0.htm", "/P0.HTM"},
        {"/pics/logo.bmp", "/Pics/Logo.BMP"},
        {"/PICS/LOGO.BMP", "/Pics/Logo.BMP"},
        {"\\pics\\logo.bmp", "/Pics/Logo.BMP"},  // "\" separates as "/" does
        {"/pics//./logo.bmp", "/Pics/./Logo.BMP"},
        {"/A\xC3\x91O/uno.HTM", "/A\xC3\xB1o/Uno.htm"},  // Ñ matches ñ
        {"/p1.htm", std::nullopt},
        {"/pics/logo.gif", std::nullopt},
        {"/nothing/logo.bmp", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const auto got = Resolve(root + c.asked);
        if (c.found)
            EXPECT_EQ(got, root + *c.found);
        else
            EXPECT_EQ(got, std::nullopt);
    }
    EXPECT_EQ(FindInFolder(root, "p0.htm"), root + "/P0.HTM");
    EXPECT_EQ(FindInFolder(root + "/", "PICS\\logo.BMP"), root + "/Pics/Logo.BMP");
    EXPECT_EQ(FindInFolder(root, ""), std::nullopt);
}

// Names that differ only in letter case: an exact match wins, else the first in byte order,
// whatever order the folder lists them in.
TEST_F(BookFolder, LookUpBetweenNamesThatDifferOnlyInCase) {
    for (const char* name : {"dup.HTM", "Dup.htm", "DUP.HTM"}) Write(root + "/Twins/" + name, name);
    for (const char* name : {"sub", "Sub", "SUB"}) Write(root + "/Twins/" + name + "/x.htm", name);
    // No spelling in capitals: the folder's listing decides.
    for (const char* name : {"two.HTM", "Two.htm"}) Write(root + "/Twins/" + name, name);
    const std::pair<std::string, std::string> cases[] = {
        {"/Twins/dUp.htm", "/Twins/DUP.HTM"},  // "DUP" < "Dup" < "dup"
        {"/Twins/Dup.htm", "/Twins/Dup.htm"},  // exact
        {"/Twins/dup.HTM", "/Twins/dup.HTM"},     {"/twins/sUB/X.HTM", "/Twins/SUB/x.htm"},
        {"/Twins/sub/X.HTM", "/Twins/sub/x.htm"}, {"/Twins/TWO.htm", "/Twins/Two.htm"},  // "Two" < "two"
    };
    for (const auto& [asked, found] : cases) {
        SCOPED_TRACE(asked);
        EXPECT_EQ(Resolve(root + asked), root + found);
    }
    EXPECT_EQ(ReadFile(root + "/twins/DUP.htm"), "DUP.HTM");
}

TEST_F(BookFolder, NamesFromPagesBecomeNativePaths) {
    EXPECT_EQ(NativePath("pics\\logo.bmp"), "pics/logo.bmp");
    EXPECT_EQ(NativePath("\\home\\ann\\p1.htm"), "/home/ann/p1.htm");
    EXPECT_EQ(NativePath("A\xC3\xB1o\\uno.htm"), "A\xC3\xB1o/uno.htm");  // names are UTF-8 already
    EXPECT_EQ(Resolve(NativePath(root + "\\a\xC3\x91o\\UNO.HTM")), root + "/A\xC3\xB1o/Uno.htm");
    // A drive names no folder here.
    EXPECT_EQ(Resolve(NativePath("c:\\books\\p1.htm")), std::nullopt);
    EXPECT_FALSE(FileExists("C:/autoexec.bat"));
}

TEST_F(BookFolder, ReadingFiles) {
    EXPECT_EQ(ReadFile(root + "/p0.htm"), "<title>zero</title>");
    EXPECT_EQ(TryReadFile(root + "/P0.HTM"), "<title>zero</title>");
    EXPECT_EQ(TryReadFile(root + "/pics"), std::nullopt);  // a folder is no file
    // A named pipe with no writer would block the read for ever; it is refused at once.
    ASSERT_EQ(::mkfifo((root + "/pipe.pub").c_str(), 0600), 0);
    EXPECT_EQ(TryReadFile(root + "/PIPE.PUB"), std::nullopt);
    EXPECT_TRUE(FileExists(root + "/P0.htm"));
    EXPECT_FALSE(FileExists(root + "/Pics"));
    try {
        ReadFile(root + "/p9.htm");
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Can't locate file: " + root + "/p9.htm");
    }
}

// Answers whether `read` came back within a few seconds. A read that waits on the named pipe
// `pipe` is then released by opening the pipe for writing, so a failing test does not hang.
bool ReturnsAtOnce(const std::function<void()>& read, const std::string& pipe) {
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    done.wait();
    if (fd >= 0) ::close(fd);
    return false;
}

TEST_F(BookFolder, OnlyRegularFilesAreOpenedAndNoneWaits) {
    const std::string pipe = root + "/P1.HTM";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool read;
    };
    const Case cases[] = {
        {root + "/P0.HTM", true},
        {root + "/Pics", false},    // a folder
        {pipe, false},              // a named pipe without a writer: a blocking open would wait
        {"/dev/zero", false},       // a device: reading it would never end
        {root + "/P9.HTM", false},  // not there
    };
    for (const auto& c : cases) {
        std::string bytes = "old";
        bool read = true;
        EXPECT_TRUE(ReturnsAtOnce([&] { read = ReadBookFile(c.path, bytes); }, pipe)) << c.path;
        EXPECT_EQ(read, c.read) << c.path;
        EXPECT_EQ(bytes, c.read ? "<title>zero</title>" : "") << c.path;
        const int fd = OpenBookFile(c.path);
        EXPECT_EQ(fd >= 0, c.read) << c.path;
        if (fd >= 0) {
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the descriptor is handed over blocking";
            ::close(fd);
        }
    }
}

TEST_F(BookFolder, APageReplacedByAPipeAfterItWasLookedUpIsRefused) {
    // The name is looked up while it is a regular file, then a pipe takes its place before it is
    // read: the check belongs to what is opened, not to the name.
    const auto found = Resolve(root + "/p0.htm");
    ASSERT_TRUE(found);
    ASSERT_EQ(::unlink(found->c_str()), 0);
    ASSERT_EQ(::mkfifo(found->c_str(), 0600), 0);
    // A writer that holds the pipe open: an open that only avoids waiting would now succeed.
    const int writer = ::open(found->c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    std::string bytes;
    EXPECT_TRUE(ReturnsAtOnce([&] { EXPECT_FALSE(ReadBookFile(*found, bytes)); }, *found));
    EXPECT_EQ(bytes, "");
    ::close(writer);
    EXPECT_TRUE(ReturnsAtOnce([&] { EXPECT_EQ(TryReadFile(*found), std::nullopt); }, *found));
}

TEST_F(BookFolder, ProgramDirAlwaysEndsInASlash) {
    SetProgramDir(root);
    EXPECT_EQ(ProgramDir(), root + "/");
    SetProgramDir(root + "/");
    EXPECT_EQ(ProgramDir(), root + "/");
    SetProgramDir(root + "/Pics/..");
    EXPECT_EQ(ProgramDir(), root + "/");
}

TEST(ProgramDirDefault, IsTheFolderOfTheRunningProgram) {
    const std::string dir = ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(BookFolder, ProgramsAreFoundInTheBookThenOnThePath) {
    SetProgramDir(root);
    EXPECT_EQ(FindProgram("viewer"), root + "/viewer");
    EXPECT_EQ(FindProgram("VIEWER.EXE"), root + "/viewer");           // without ".exe", any case
    EXPECT_EQ(FindProgram("C:\\PUB\\VIEWER.EXE"), root + "/viewer");  // a drive path: its name
    EXPECT_EQ(FindProgram(root + "\\Viewer"), root + "/viewer");      // a path that exists
    EXPECT_EQ(FindProgram("readme.exe"), std::nullopt);               // not runnable
    EXPECT_EQ(FindProgram("no-such-program-here.exe"), std::nullopt);
    EXPECT_EQ(FindProgram(""), std::nullopt);
    // On PATH the name is taken as written: ".exe" is dropped only in the book folder, so a link
    // cannot start the system's shell (or any of its programs) by adding it.
    EXPECT_EQ(FindProgram("SH.EXE"), std::nullopt);
    EXPECT_EQ(FindProgram("sh.exe"), std::nullopt);
}

// A program named with folders is taken from the book folder only: never from the current
// folder, never from a folder outside the book, whatever the link writes.
TEST_F(BookFolder, ProgramPathsStayInsideTheBook) {
    const std::string top = dir.path().toStdString();
    Write(root + "/Tools/Run", "#!/bin/sh\n", true);
    Write(top + "/Elsewhere/evil", "#!/bin/sh\n", true);
    Write(top + "/Elsewhere/Tools/Run", "#!/bin/sh\n", true);
    Write(top + "/Elsewhere/Bin/evil", "#!/bin/sh\n", true);
    SetProgramDir(root);
    const fs::path savedCwd = fs::current_path();
    fs::current_path(top + "/Elsewhere");
    struct Case {
        std::string asked;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"tools\\run", root + "/Tools/Run"},  // from the book, not from the current folder
        {"TOOLS/RUN.EXE", root + "/Tools/Run"},
        {root + "/Tools/Run", root + "/Tools/Run"},  // absolute, inside the book
        {"evil", std::nullopt},                      // a bare name: book folder, then PATH
        {"bin\\evil", std::nullopt},                 // only under the current folder
        {"..\\Elsewhere\\evil", std::nullopt},       // ".." leaves the book
        {top + "/Elsewhere/evil", std::nullopt},     // absolute, outside the book
        {"\\" + top.substr(1) + "\\Elsewhere\\evil.exe", std::nullopt},
        {top + "/Elsewhere/Tools/Run", std::nullopt},  // outside: only "Run" is looked up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(FindProgram(c.asked), c.found);
    }
    fs::current_path(savedCwd);
}

// Symbolic links in the book folder: one that stays inside is started as the file it names; one
// that leads out of the book (itself, or a folder on the way) is never started. The answer is
// the real path and the arguments exactly as the program gets them.
TEST_F(BookFolder, ProgramLinksLeadingOutOfTheBookAreRefused) {
    const std::string top = dir.path().toStdString();
    Write(top + "/Elsewhere/evil", "#!/bin/sh\n", true);
    Write(root + "/Tools/Run", "#!/bin/sh\n", true);
    fs::create_symlink(top + "/Elsewhere/evil", root + "/lnk.exe");
    fs::create_symlink("../Elsewhere/evil", root + "/rel");
    fs::create_symlink("viewer", root + "/same.exe");
    fs::create_symlink("Tools/Run", root + "/deep");
    fs::create_symlink(top + "/Elsewhere", root + "/Out");
    fs::create_symlink("/bin/sh", root + "/shell");
    SetProgramDir(root);
    struct Case {
        std::string asked;
        std::optional<std::string> found;
        bool leaves;
    };
    const Case cases[] = {
        {"lnk.exe", std::nullopt, true},        // absolute link out
        {"REL.EXE", std::nullopt, true},        // relative link out, found without ".exe"
        {"shell.exe", std::nullopt, true},      // a link to the system's shell
        {"out\\evil.exe", std::nullopt, true},  // a linked folder on the way
        {"same.exe", root + "/viewer", false},  // inside: the file it names
        {"deep.exe", root + "/Tools/Run", false}, {"sh.exe", std::nullopt, false},  // not the PATH's "sh"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const ProgramLookup lookup = LookUpProgram(c.asked);
        EXPECT_EQ(lookup.path, c.found);
        EXPECT_EQ(lookup.linkLeavesBook, c.leaves);
    }
    const auto start = ResolveProgramStart("SAME.EXE", {"two words", "caf\xC3\xA9", ""});  // passed as they stand
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->program, root + "/viewer");
    EXPECT_EQ(start->args, (std::vector<std::string>{"two words", "caf\xC3\xA9", ""}));
    EXPECT_FALSE(ResolveProgramStart("lnk.exe", {}).has_value());
}

// A relative folder on PATH is read from the current folder; the program found there is
// answered as an absolute path, since it is started with the book folder as its working folder.
TEST_F(BookFolder, ProgramsFoundThroughARelativePathFolderAreAbsolute) {
    const std::string top = dir.path().toStdString();
    Write(top + "/Elsewhere/Bin/helper", "#!/bin/sh\n", true);
    Write(top + "/Elsewhere/Bin/tool.exe", "#!/bin/sh\n", true);
    SetProgramDir(root);
    const fs::path savedCwd = fs::current_path();
    const char* savedPath = std::getenv("PATH");
    const std::string oldPath = savedPath ? savedPath : "";
    fs::current_path(top + "/Elsewhere");
    ::setenv("PATH", "Bin", 1);
    const auto exact = FindProgram("helper");
    const auto folded = FindProgram("TOOL.EXE");
    const auto dropped = FindProgram("HELPER.EXE");
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::current_path(savedCwd);
    EXPECT_EQ(exact, top + "/Elsewhere/Bin/helper");
    EXPECT_EQ(folded, top + "/Elsewhere/Bin/tool.exe");  // letter case ignored, ".exe" kept
    EXPECT_EQ(dropped, std::nullopt);                    // never "helper" without its ".exe"
}

}  // namespace
}  // namespace platform::files
