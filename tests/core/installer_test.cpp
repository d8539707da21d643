// The installation's steps on real temporary folders: what is copied, in what order, how every
// failure ends, and the desktop menu entry that is left behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "installer/core/banner.h"
#include "installer/core/file_list.h"
#include "installer/core/freedesktop_menu.h"
#include "installer/core/installer.h"
#include "installer/core/installer_mode.h"
#include "installer/core/unattended.h"
#include "platform/errors.h"
#include "support/recording_services.h"
#include "book/strings.h"

namespace pagivox::installer {
namespace {

namespace fs = std::filesystem;
using platform::RecordingServices;
using platform::ScopedServices;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads in binary, so two files compare byte for byte. A path that cannot be opened gives an empty
// string and no error, so where a file might be absent or empty its existence is checked apart.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the missing parent folders first, because an output stream creates a file but no folder.
// An existing file is emptied before the write, which is how the tests replace a descriptor or the
// program. The stream is a temporary, so it is closed, and the content written out, before the
// function returns.
void Spit(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The folder's regular files, sorted, with paths relative to it.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // A folder that was never made counts as empty, so a test can ask what a failed installation
    // left without knowing how far it got.
    if (!fs::exists(folder)) return names;
    // The iterator does not enter links to folders, so what lies behind such a link is not listed.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) names.push_back(fs::relative(e.path(), folder).string());
    // The iterator gives names in no fixed order. The sort compares bytes, so upper case comes
    // before lower case: "PUB1.PUB", "Web.bmp", "dis1.bmp", "p1.htm". Expected lists must be
    // written in that order.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the command through the shell and returns its standard output. The caller quotes paths
// itself. The exit status is dropped, and a pipe that cannot be opened gives an empty string.
std::string RunAndRead(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// A recording menu: the commands it was sent, in order.
class RecordingProgramManager : public ProgramManager {
public:
    bool Open() override {
        calls.push_back("open");
        return openResult;
    }
    bool Execute(const std::string& command) override {
        // Recorded before the throw, so a command that failed still shows among the calls.
        calls.push_back(command);
        if (throwOnExecute) throw std::runtime_error("no program manager");
        // Reports a refusal even when it does not throw. The tests that use this menu and expect
        // Installed therefore also show that a refused command neither stops the later ones nor
        // changes the result.
        return false;
    }
    void Close() override { calls.push_back("close"); }
    std::vector<std::string> calls;
    bool openResult = true;
    bool throwOnExecute = false;
};

// A distribution disk (a copy of a fixture book plus the program file "setup") and an empty
// place to install into, both removed afterwards.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array: mkdtemp replaces the X's in place, and the same array then
        // holds the name of the new folder.
        char pattern[] = "/tmp/pagivox-install-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        UseBook("book");
        // The services are built before the scope that refers to them. Both are optionals so that
        // SetUp and TearDown decide this order, not the construction of the fixture.
        services_.emplace();
        scope_.emplace(*services_);
    }
    void TearDown() override {
        // The scope goes first, while the services it was given still exist; the fixture's
        // destructor destroys those later.
        scope_.reset();
        // With an error code the removal reports failure without throwing, so a folder that cannot
        // be cleaned away does not turn a passed test into a failed one.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Replaces the whole disk. SetUp has already placed "book", so a test that wants another
    // fixture calls this again, and the old disk is removed first so that no file of it gets into
    // the new file list. The program lies in the same folder and must be written anew each time.
    void UseBook(const std::string& fixture) {
        std::error_code ec;
        fs::remove_all(root_ / "disk", ec);
        fs::copy(fs::path(PAGIVOX_FIXTURES) / "install" / fixture, root_ / "disk", fs::copy_options::recursive);
        // The program is a small shell script that prints its arguments, so a test can run the
        // installed copy and see that it works.
        Spit(Program(), "#!/bin/sh\necho pagivox-reader \"$@\"\n");
        // A file written through a stream is not executable. These bits make it 0750, and the full
        // installation checks that the installed copy can be run.
        fs::permissions(Program(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // Ends in a slash, because the expected messages join a file name straight onto it, as in
    // Disk() + "dis1.bmp".
    std::string Disk() const { return (root_ / "disk").string() + "/"; }
    std::string Program() const { return (root_ / "disk" / "setup").string(); }
    // Not created by SetUp. A test that wants the question about an existing folder must make the
    // folder itself or install twice.
    fs::path Target() const { return root_ / "target"; }

    // The file list is made here, at the time of the call, and not when Install runs. Whatever a
    // test adds to the disk, removes or renames must be done before this call if the list is to
    // show it.
    Installer MakeInstaller(ProgramManager& menu, TargetIo& io) {
        return Installer({Disk(), Program()}, MakeFileList(Disk(), Program()), menu, io);
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : services_->messages) texts.push_back(m.text);
        return texts;
    }

    // Expected boxes are put together from the same numbered texts the program loads, so rewording
    // a text does not break them. A few tests also spell out the English sentence, to show that
    // the parts join up properly.
    static std::string T(int n) { return shell::LoadText(n); }

    fs::path root_;
    // Declared before the scope, so that even without TearDown the members are destroyed in the
    // right order: scope first, then services.
    std::optional<RecordingServices> services_;
    std::optional<ScopedServices> scope_;
    RecordingProgramManager menu_;
    TargetIo io_;
};

// --- mode and arguments -------------------------------------------------------------------

TEST(InstallerMode, ProgramNameOrSetupOption) {
    // Two things make it the installer: the last part of the path is "setup" or "setup.exe" in any
    // letter case, or --setup is among the arguments. "setup.exe.old" shows that a name which
    // merely begins that way is not enough.
    struct Case {
        const char* argv0;
        std::vector<std::string> args;
        bool installer;
    } cases[] = {
        {"setup", {}, true},
        {"/media/cdrom/Setup.exe", {}, true},
        {"./SETUP.EXE", {}, true},
        {"/media/cdrom/SETUP", {}, true},
        {"reader", {}, false},
        {"/opt/book/PAGIV_1.EXE", {}, false},
        {"setup.exe.old", {}, false},
        {"/media/setup/pagivox", {}, false},  // a folder of that name does not count
        {"/usr/bin/pagivox", {"--setup"}, true},
        {"/usr/bin/pagivox", {"/books/b1", "--lang", "es"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsInstallerMode(c.argv0, c.args), c.installer) << c.argv0;
}

TEST(InstallerMode, SetupArguments) {
    // The target may follow its option as the next argument, as here, or after an equals sign, as
    // below. Without a free argument the book folder stays unset, which is different from an empty
    // one.
    SetupArguments a = ParseSetupArguments({"--setup", "--target", "/opt/b", "--unattended"});
    EXPECT_TRUE(a.unattended);
    EXPECT_EQ(a.target, "/opt/b");
    EXPECT_FALSE(a.bookDir);

    // The word after --lang belongs to that option. If it were not skipped, "es" would be taken as
    // the book folder in place of "/media/disk".
    SetupArguments b = ParseSetupArguments({"--lang", "es", "/media/disk", "--setup", "--target=/x y"});
    EXPECT_FALSE(b.unattended);
    EXPECT_EQ(b.target, "/x y");
    EXPECT_EQ(b.bookDir, "/media/disk");
}

// The program lies in "bin", and links to it lie in "book" and "path". The three folders differ,
// so each result tells which rule found it: the path as typed, the search along PATH, or the
// program's own place.
TEST(InstallerMode, StartedFromTheFolderOfTheNameItWasStartedUnder) {
    char pattern[] = "/tmp/pagivox-started-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path program = root / "bin" / "pagivox";
    Spit(program, "#!/bin/sh\n");
    // The search along PATH should find a program that can be run, so the link's target needs its
    // execute bit.
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directories(root / "book");
    fs::create_symlink(program, root / "book" / "setup");
    fs::create_directories(root / "path");
    fs::create_symlink(program, root / "path" / "SETUP.EXE");
    // PATH and the current folder belong to the whole process, so both are kept and put back for
    // the tests that follow.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ("/nonexistent:" + (root / "path").string()).c_str(), 1);
    const fs::path cwd = fs::current_path();
    fs::current_path(root / "book");
    struct Case {
        std::string argv0;
        std::string folder;
    } cases[] = {
        {(root / "book" / "setup").string(), (root / "book").string() + "/"},  // the link's folder, not the program's
        {"./setup", (root / "book").string() + "/"},
        {"../book/./setup", (root / "book").string() + "/"},
        {"SETUP.EXE", (root / "path").string() + "/"},  // as the shell found it on PATH
        {"nowhere", (root / "bin").string() + "/"},     // else the program's own folder
        {"", (root / "bin").string() + "/"},
    };
    // The loop uses EXPECT, not ASSERT: a failed case must not leave the test before PATH and the
    // current folder are restored.
    for (const Case& c : cases) EXPECT_EQ(StartedFromFolder(c.argv0, program.string()), c.folder) << c.argv0;
    // Go back before the tree is removed, or the process would be left standing in a deleted
    // folder.
    fs::current_path(cwd);
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(root);
}

TEST(InstallerBackdrop, BannerIsCentredASeventhDown) {
    struct Case {
        int width, height;
        int left, top;
    } cases[] = {
        {1024, 768, 256, 110},  // 768 / 7 = 109.71; 512 - 256
        {800, 600, 144, 86},    // 600 / 7 = 85.71
        {1023, 703, 256, 100},  // 511.5 - 256 = 255.5, rounded away from zero; 703 / 7 = 100.43
        {1, 4, -256, 1},        // 0.5 - 256 = -255.5 rounds to -256; 4 / 7 = 0.57
        {300, 200, -106, 29},   // a frame narrower than the banner puts it off the left edge
    };
    // The left edge is half the frame's width less half of the banner's 512, and the top is a
    // seventh of the height, both rounded. A frame of 300 by 200 gives 150 - 256 = -106 and 200 /
    // 7 = 28.57, so 29. The banner's width is the same for every frame.
    for (const Case& c : cases) {
        BannerPlace p = BannerPlaceFor(c.width, c.height);
        EXPECT_EQ(p.left, c.left) << c.width;
        EXPECT_EQ(p.top, c.top) << c.height;
        EXPECT_EQ(p.width, 512);
    }
}

// --- the file list --------------------------------------------------------------------------

TEST_F(InstallTest, ListFromTheFolderPutsDescriptorAndPagesFirst) {
    // PUB1.PUB has three lines: the title and the pages P0 and P1. The rest follows in name
    // order (upper case sorts first), the program and the list file left out.
    Spit(root_ / "disk" / "zz.gif", "GIF");
    // The second page is "p1.htm" on this disk and is listed in that spelling, though the
    // descriptor only gives its number. A page already listed is not repeated among the remaining
    // files.
    EXPECT_THAT(MakeFileList(Disk(), Program()),
                ElementsAre("PUB1.PUB", "P0.HTM", "p1.htm", "Web.bmp", "dis1.bmp", "notes.txt", "zz.gif"));
}

// Four lines are a title and three pages, so P0, P1 and P2 are expected. No file gives a spelling
// for the third, so it appears under the upper-case name "P2.HTM".
TEST_F(InstallTest, ListFromTheFolderKeepsPagesTheFolderLacks) {
    // A page the descriptor names but the disk lacks stays in the list, so the copying reports it.
    Spit(root_ / "disk" / "PUB1.PUB", "Book\nCover\nOne\nTwo\n");
    EXPECT_THAT(MakeFileList(Disk(), Program()),
                ElementsAre("PUB1.PUB", "P0.HTM", "p1.htm", "P2.HTM", "Web.bmp", "dis1.bmp", "notes.txt"));
    // Without a descriptor there are no lines to count. "PUB1.PUB" and "P0.HTM" still head the
    // list, so the copying can report the missing descriptor, but p1.htm is now an ordinary file
    // and falls into name order, last because p sorts after n.
    fs::remove(root_ / "disk" / "PUB1.PUB");
    EXPECT_THAT(MakeFileList(Disk(), Program()),
                ElementsAre("PUB1.PUB", "P0.HTM", "Web.bmp", "dis1.bmp", "notes.txt", "p1.htm"));
}

TEST_F(InstallTest, ListFromTheFolderTakesItsSubfoldersWithTheirPaths) {
    UseBook("pictured");  // images/cover.bmp and images/icons/dot.bmp
    Spit(root_ / "disk" / "images" / "icons" / "deeper" / "a.gif", "GIF");
    fs::create_symlink("cover.bmp", root_ / "disk" / "images" / "same.bmp");               // a link inside the book
    fs::create_directory_symlink(root_ / "disk" / "images", root_ / "disk" / "pictures");  // not followed
    // The list holds files only, so a folder with nothing in it leaves no entry.
    fs::create_directories(root_ / "disk" / "empty");
    // A name of this shape, with a leading ".~" and a final ".part", is taken for an unfinished
    // copy and must stay out of the list, or it would be installed as a file of the book.
    Spit(root_ / "disk" / ".~P0.HTM.1234-abcDEF.part", "left by a cut installation");
    EXPECT_THAT(MakeFileList(Disk(), Program()),
                ElementsAre("PUB1.PUB", "P0.HTM", "P1.HTM", "images/cover.bmp", "images/icons/deeper/a.gif",
                            "images/icons/dot.bmp", "images/same.bmp"));
}

TEST_F(InstallTest, SubfoldersAreInstalledWithEveryFile) {
    UseBook("pictured");
    Spit(root_ / "disk" / "images" / "icons" / "deeper" / "a.gif", "GIF");
    Installer installer = MakeInstaller(menu_, io_);
    ASSERT_EQ(installer.Install(Target().string()), Installer::Result::Installed);
    // The program shows up as PAGIV_1.EXE, its installed name; there is no "setup" in the target.
    EXPECT_THAT(FilesIn(Target()), ElementsAre("P0.HTM", "P1.HTM", "PAGIV_1.EXE", "PUB1.PUB", "images/cover.bmp",
                                               "images/icons/deeper/a.gif", "images/icons/dot.bmp"));
    for (const char* name : {"images/cover.bmp", "images/icons/dot.bmp", "images/icons/deeper/a.gif"})
        EXPECT_EQ(Slurp(Target() / name), Slurp(root_ / "disk" / name)) << name;

    // A file of a subfolder that cannot be copied fails the installation; nothing says success.
    services_->ClearRecord();
    services_->messageAnswers = {platform::mbYes};
    fs::remove_all(Target());
    fs::remove(root_ / "disk" / "images" / "icons" / "dot.bmp");
    // A named pipe stands where the picture was. Opening one to read waits until somebody writes
    // to it, so the installer has to refuse it by its kind; simply trying to read it would hang
    // the test.
    ASSERT_EQ(::mkfifo((root_ / "disk" / "images" / "icons" / "dot.bmp").c_str(), 0644), 0);
    Installer again = MakeInstaller(menu_, io_);
    EXPECT_EQ(again.Install(Target().string()), Installer::Result::CopyFailed);
    EXPECT_THAT(MessageTexts(), ElementsAre(T(427) + Disk() + "images/icons/dot.bmp" + T(440) + T(443), T(419)));
    // The reader is copied after the listed files, so a failure among those leaves no program in
    // the target.
    EXPECT_FALSE(fs::exists(Target() / "PAGIV_1.EXE"));
}

TEST_F(InstallTest, ListFileIsTheListWhenPresent) {
    UseBook("listed");  // setup.lst in lower case, CR LF lines, a blank line, trailing spaces
    EXPECT_THAT(MakeFileList(Disk(), Program()), ElementsAre("pub1.pub", "p0.htm", "DIS1.BMP"));
}

// Slash and backslash both separate parts, whichever system the list was written on. A part that
// is exactly ".." is refused, while "..hidden" merely begins with two dots and is an ordinary
// name. An absolute path, a drive letter and an entry with no name in it are refused too.
TEST(InstallFileList, EntriesThatLeaveTheFolderAreRefused) {
    struct Case {
        const char* entry;
        bool safe;
    } cases[] = {
        {"p0.htm", true},       {"img/pic.bmp", true},    {"img\\pic.bmp", true},      {"./p0.htm", true},
        {"..", false},          {"../secret.txt", false}, {"img/../../x", false},      {"img\\..\\..\\x", false},
        {"/etc/passwd", false}, {"\\windows\\x", false},  {"C:\\autoexec.bat", false}, {"", false},
        {"//", false},          {"..hidden", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeListEntry(c.entry), c.safe) << c.entry;
}

TEST(InstallFileList, DescriptorLinesCountAsTheReaderCountsThem) {
    // In the Ctrl-Z case the escape \x1a ends where it should only because the next letter, O, is
    // no hexadecimal digit. A text beginning with A to F would be read as part of the escape.
    struct Case {
        std::string bytes;
        int lines;
    } cases[] = {
        {"", 0},
        {"Title", 1},
        {"Title\r\nCover\r\n", 2},         // a final line end adds no line
        {"Title\rCover\nOne", 3},          // lone CR and lone LF end lines too
        {"Title\r\n\r\nOne\r\n", 3},       // a blank line is an empty title and counts
        {"Title\r\nCover\x1aOne\r\n", 2},  // Ctrl-Z ends the text
    };
    // The count decides how many pages the list expects, one fewer than the lines because the
    // first is the title. Counting a final line end as a line would add a page that does not
    // exist.
    for (const Case& c : cases) EXPECT_EQ(DescriptorLineCount(c.bytes), c.lines) << c.bytes;
}

// The result is trimmed, absolute, free of ".." and ends in exactly one slash. Blank text gives an
// empty folder, which Install refuses in a later test.
TEST(InstallTargetFolder, TypedTextBecomesAFullFolder) {
    // Home and current folder are read from the running process, so the expected values hold on
    // any machine.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string cwd = fs::current_path().string();
    struct Case {
        std::string typed;
        std::string folder;
    } cases[] = {
        {"  /tmp/LIBRO  ", "/tmp/LIBRO/"}, {"/tmp/LIBRO/", "/tmp/LIBRO/"}, {"/tmp/a/../LIBRO", "/tmp/LIBRO/"},
        {"~/Libros", home + "/Libros/"},   {"rel/dir", cwd + "/rel/dir/"}, {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TargetFolderOf(c.typed), c.folder) << c.typed;
}

// --- whole installations ----------------------------------------------------------------------

TEST_F(InstallTest, FullInstallationCopiesBookAndReader) {
    Installer installer = MakeInstaller(menu_, io_);
    std::vector<std::string> copied;
    installer.OnFileCopied = [&](const std::string& name) { copied.push_back(name); };

    // Blanks around the typed folder are dropped, and both missing levels below the target are
    // made.
    ASSERT_EQ(installer.Install("  " + Target().string() + "/nested/book  "), Installer::Result::Installed);

    fs::path installed = Target() / "nested" / "book";
    EXPECT_EQ(installer.TargetFolder(), installed.string() + "/");
    EXPECT_THAT(FilesIn(installed),
                ElementsAre("P0.HTM", "PAGIV_1.EXE", "PUB1.PUB", "Web.bmp", "dis1.bmp", "notes.txt", "p1.htm"));
    // The callback hears of the program as "setup.exe", and last. It is copied under that name and
    // only then renamed to PAGIV_1.EXE, which is why the folder above shows the other name.
    EXPECT_THAT(copied, ElementsAre("PUB1.PUB", "P0.HTM", "p1.htm", "Web.bmp", "dis1.bmp", "notes.txt", "setup.exe"));
    for (const char* name : {"PUB1.PUB", "P0.HTM", "p1.htm", "dis1.bmp"})
        EXPECT_EQ(Slurp(installed / name), Slurp(root_ / "disk" / name)) << name;
    EXPECT_EQ(::access((installed / "PAGIV_1.EXE").c_str(), X_OK), 0);
    // The path is in single quotes for the shell. The printed argument proves that the copy is
    // complete and runs, not just that its bits are set.
    EXPECT_EQ(RunAndRead("'" + (installed / "PAGIV_1.EXE").string() + "' hello"), "pagivox-reader hello\n");
    EXPECT_TRUE(services_->messages.empty());
    // The hourglass is begun once for the whole installation, not once for each file, and a depth
    // of 0 shows that it was ended as well.
    EXPECT_EQ(services_->hourglassBegins, 1);
    EXPECT_EQ(services_->hourglassDepth, 0);
    // The group takes the program's name and the item the book's title. Each command ends in CR
    // LF, and the conversation is closed although this menu answers false to both commands.
    EXPECT_THAT(menu_.calls,
                ElementsAre("open", "[CreateGroup(Pagivox)]\r\n",
                            "[AddItem(" + installed.string() + "/PAGIV_1.EXE, A Small Book)]\r\n", "close"));
}

TEST_F(InstallTest, FilesLargerThanOneBlockArriveWhole) {
    std::string big;
    // The letters repeat every 23 bytes, and 8192 leaves a rest of 4 when divided by 23. Each
    // block of 8192 therefore starts four letters further on than the one before, so a block that
    // was swapped or written twice would show.
    for (int i = 0; i < 8192 * 3 + 5; ++i) big += static_cast<char>('a' + i % 23);
    Spit(root_ / "disk" / "big.bin", big);
    // Ends exactly on a multiple of 8192, where the last read finds nothing more; big.bin instead
    // ends in a rest of 5 bytes.
    Spit(root_ / "disk" / "exact.bin", big.substr(0, 8192 * 2));
    Spit(root_ / "disk" / "empty.bin", "");
    Installer installer = MakeInstaller(menu_, io_);
    ASSERT_EQ(installer.Install(Target().string()), Installer::Result::Installed);
    EXPECT_EQ(Slurp(Target() / "big.bin"), big);
    EXPECT_EQ(Slurp(Target() / "exact.bin"), big.substr(0, 8192 * 2));
    // Reading a missing file also gives an empty string, so for the empty file its existence and
    // its size are checked.
    EXPECT_TRUE(fs::exists(Target() / "empty.bin"));
    EXPECT_EQ(fs::file_size(Target() / "empty.bin"), 0u);
}

TEST_F(InstallTest, ListedSubfolderIsMadeInTheTarget) {
    Spit(root_ / "disk" / "Pics" / "Cover.BMP", "BMcover");
    // The entry is in lower case with a backslash, but the folder on disk is "Pics/Cover.BMP". The
    // file must be found regardless of letter case and installed in the spelling of the disk. The
    // program is installed although the list does not name it.
    Spit(root_ / "disk" / "SETUP.LST", "PUB1.PUB\npics\\cover.bmp\n");
    Installer installer = MakeInstaller(menu_, io_);
    ASSERT_EQ(installer.Install(Target().string()), Installer::Result::Installed);
    EXPECT_THAT(FilesIn(Target()), ElementsAre("PAGIV_1.EXE", "PUB1.PUB", "Pics/Cover.BMP"));
    EXPECT_EQ(Slurp(Target() / "Pics" / "Cover.BMP"), "BMcover");
}

TEST_F(InstallTest, ExistingFolderAsksOnceAndYesCopiesOver) {
    Spit(Target() / "P0.HTM", "an older cover");
    Spit(Target() / "PAGIV_1.EXE", "an older reader");
    // The disk has no file of this name. It must outlast the installation, which writes over its
    // own files but does not empty the folder.
    Spit(Target() / "mine.txt", "the user's own file");
    // The answer is laid down before Install runs, because the question comes up within that call.
    services_->messageAnswers = {platform::mbYes};
    Installer installer = MakeInstaller(menu_, io_);

    ASSERT_EQ(installer.Install(Target().string()), Installer::Result::Installed);

    ASSERT_EQ(services_->messages.size(), 1u);
    EXPECT_EQ(services_->messages[0].text, T(412) + "\n" + T(413));
    EXPECT_EQ(services_->messages[0].type, platform::MsgType::Warning);
    // The two buttons are joined as bits, so the order in which they are written here does not
    // matter.
    EXPECT_EQ(services_->messages[0].buttons, platform::mbYes | platform::mbCancel);
    EXPECT_EQ(Slurp(Target() / "P0.HTM"), Slurp(root_ / "disk" / "P0.HTM"));
    EXPECT_EQ(Slurp(Target() / "PAGIV_1.EXE"), Slurp(Program()));
    EXPECT_EQ(Slurp(Target() / "mine.txt"), "the user's own file");
}

TEST_F(InstallTest, ExistingFolderCancelCopiesNothing) {
    fs::create_directories(Target());
    services_->messageAnswers = {platform::mbCancel};
    Installer installer = MakeInstaller(menu_, io_);

    EXPECT_EQ(installer.Install(Target().string()), Installer::Result::FolderRefused);

    // Refusing the folder brings a second box, which names the group but gives no cause, since
    // nothing went wrong.
    EXPECT_THAT(MessageTexts(), ElementsAre(T(412) + "\n" + T(413), T(422) + "Pagivox"));
    EXPECT_TRUE(FilesIn(Target()).empty());
    EXPECT_TRUE(menu_.calls.empty());
    // Cancel in this question refuses the folder only. It must not count as a request to stop the
    // copying, or that request would still be standing at the next attempt.
    EXPECT_FALSE(installer.CancelRequested());
}

TEST_F(InstallTest, FolderThatCannotBeMadeIsRefusedAndSaysWhy) {
    // Root ignores permission bits, so the folder is made impossible instead: its parent is a file.
    Spit(root_ / "plainfile", "x");
    struct Case {
        std::string typed;
        std::string box;
    } cases[] = {
        {(root_ / "plainfile" / "book" / "deeper").string(),
         T(422) + "Pagivox\nCannot create folder " + (root_ / "plainfile").string() + ": File exists"},
        {"  ", T(422) + "Pagivox"},
    };
    for (const Case& c : cases) {
        // The record is cleared for each case, so the boxes of one are not counted in the next.
        services_->ClearRecord();
        Installer installer = MakeInstaller(menu_, io_);
        EXPECT_EQ(installer.Install(c.typed), Installer::Result::FolderRefused) << c.typed;
        EXPECT_THAT(MessageTexts(), ElementsAre(c.box)) << c.typed;
    }
    // The folder is settled before the copying begins, so a refused folder never reaches the
    // hourglass.
    EXPECT_EQ(services_->hourglassBegins, 0);
}

TEST_F(InstallTest, MissingFileNamesItsSourceAndKeepsEarlierCopies) {
    // The list fixes the order: one file that is copied, the one that will be missing, and one
    // that must not be reached.
    Spit(root_ / "disk" / "SETUP.LST", "p0.htm\ndis1.bmp\nweb.bmp\n");
    // Moved away, not deleted, so that it can be put back for the second attempt.
    fs::rename(root_ / "disk" / "dis1.bmp", root_ / "dis1.bmp");
    Installer installer = MakeInstaller(menu_, io_);

    EXPECT_EQ(installer.Install(Target().string()), Installer::Result::CopyFailed);

    ASSERT_EQ(services_->messages.size(), 2u);
    // The message is checked twice, against the numbered texts and then against the finished
    // English sentence.
    EXPECT_EQ(services_->messages[0].text, T(427) + Disk() + "dis1.bmp" + T(406));
    EXPECT_EQ(services_->messages[0].text, "File " + Disk() + "dis1.bmp is missing");
    EXPECT_EQ(services_->messages[0].type, platform::MsgType::Error);
    EXPECT_EQ(services_->messages[1].text, T(419));
    // What was copied before the failure stays. The file after the missing one and the reader are
    // not there, because the copying stops at the first failure.
    EXPECT_THAT(FilesIn(Target()), ElementsAre("P0.HTM"));
    EXPECT_EQ(services_->hourglassDepth, 0);
    EXPECT_TRUE(menu_.calls.empty());

    // With the file back the same installer starts again; the folder now exists.
    fs::rename(root_ / "dis1.bmp", root_ / "disk" / "dis1.bmp");
    services_->ClearRecord();
    services_->messageAnswers = {platform::mbYes};
    // The failed attempt must leave nothing behind in the installer that blocks another Install on
    // the same object. P0.HTM is simply copied over.
    EXPECT_EQ(installer.Install(Target().string()), Installer::Result::Installed);
    EXPECT_THAT(MessageTexts(), ElementsAre(T(412) + "\n" + T(413)));
    EXPECT_THAT(FilesIn(Target()), ElementsAre("P0.HTM", "PAGIV_1.EXE", "Web.bmp", "dis1.bmp"));
}

TEST_F(InstallTest, MissingProgramFails) {
    fs::remove(Program());
    Installer installer = MakeInstaller(menu_, io_);
    EXPECT_EQ(installer.Install(Target().string()), Installer::Result::CopyFailed);
    // The program is not taken from the file list, so the box names its own full path.
    EXPECT_THAT(MessageTexts(), ElementsAre(T(427) + Program() + T(406), T(419)));
    EXPECT_FALSE(fs::exists(Target() / "PAGIV_1.EXE"));
}

TEST_F(InstallTest, EntriesLeavingTheFolderAreRefusedAndSayWhy) {
    Spit(root_ / "secret.txt", "outside the disk");
    fs::create_symlink(root_ / "secret.txt", root_ / "disk" / "linked.txt");
    fs::create_directories(root_ / "outside");
    fs::create_directory_symlink(root_ / "outside", root_ / "disk" / "pics");
    Spit(root_ / "outside" / "x.bmp", "outside picture");
    // The two reasons differ: the first is for a name that itself leads out of the folder, the
    // second for a harmless name that gets outside through a link.
    const std::string leaves = T(440) + T(441), link = T(440) + T(442);
    struct Case {
        std::string entry;
        std::string refused;  // as the box names it
        std::string why;
    } cases[] = {
        {"../secret.txt", Disk() + "../secret.txt", leaves},
        {(root_ / "secret.txt").string(), Disk() + (root_ / "secret.txt").string(), leaves},
        {"pics/../../secret.txt", Disk() + "pics/../../secret.txt", leaves},
        {"LINKED.TXT", Disk() + "linked.txt", link},  // spelled as the folder spells it
        {"pics/x.bmp", Disk() + "pics/x.bmp", link},  // a folder on the way leads outside
    };
    for (const Case& c : cases) {
        services_->ClearRecord();
        // The refused entry stands between two good ones. PUB1.PUB must arrive and P0.HTM must
        // not, which shows that the copying stops at the refusal and that the check is made as
        // each entry's turn comes.
        Spit(root_ / "disk" / "SETUP.LST", "PUB1.PUB\n" + c.entry + "\nP0.HTM\n");
        fs::remove_all(Target());
        Installer installer = MakeInstaller(menu_, io_);
        // The target is one level deeper than the folder that is listed afterwards. A copy of
        // "../secret.txt" would land in Target() itself, beside "sub", and so be seen.
        EXPECT_EQ(installer.Install((Target() / "sub").string()), Installer::Result::CopyFailed) << c.entry;
        EXPECT_THAT(MessageTexts(), ElementsAre(T(427) + c.refused + c.why, T(419))) << c.entry;
        EXPECT_THAT(FilesIn(Target()), ElementsAre("sub/PUB1.PUB")) << c.entry;
    }
    EXPECT_EQ(T(427) + "x" + leaves, "File x is refused: its name leads outside the book folder");
}

TEST_F(InstallTest, CancelBeforeTheFirstFileStopsAfterIt) {
    Installer installer = MakeInstaller(menu_, io_);
    int handled = 0;
    installer.HandleWaitingInput = [&] {
        // Cancel is called from within Install, just as a click handled between two files would
        // do. The request made before the copying is noticed only after the first file, so that
        // file stays.
        if (++handled == 1) installer.Cancel();
    };
    EXPECT_EQ(installer.Install(Target().string()), Installer::Result::CopyFailed);
    EXPECT_EQ(handled, 2);  // once before the copying, once after the first file
    EXPECT_THAT(MessageTexts(), ElementsAre(T(411), T(419)));
    EXPECT_THAT(FilesIn(Target()), ElementsAre("PUB1.PUB"));
    // The request is cleared when Install ends, so the same installer can be started again.
    EXPECT_FALSE(installer.CancelRequested());
    EXPECT_EQ(services_->hourglassDepth, 0);
}

TEST_F(InstallTest, CancelWithinALongFileRemovesItsUnfinishedCopy) {
    // 100 blocks: input is handled after block 64 of big.bin, between the files and before them.
    Spit(root_ / "disk" / "big.bin", std::string(kCopyBlockSize * 100, 'b'));
    // The order makes the calls countable: the first comes before the copying, the second after
    // P0.HTM, the third within big.bin and the fourth after it. Small files bring none of their
    // own.
    Spit(root_ / "disk" / "SETUP.LST", "P0.HTM\nbig.bin\nPUB1.PUB\n");
    struct Case {
        int cancelAt;  // the call of HandleWaitingInput that finds Cancel clicked
        std::vector<std::string> files;
    } cases[] = {
        {2, {"P0.HTM"}},             // after P0.HTM
        {3, {"P0.HTM"}},             // within big.bin, after 64 of its 100 blocks
        {4, {"P0.HTM", "big.bin"}},  // after big.bin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAt);
        services_->ClearRecord();
        fs::remove_all(Target());
        Installer installer = MakeInstaller(menu_, io_);
        int handled = 0;
        installer.HandleWaitingInput = [&] {
            if (++handled == c.cancelAt) installer.Cancel();
        };
        EXPECT_EQ(installer.Install(Target().string()), Installer::Result::CopyFailed);
        // Once Cancel is noticed no further input is handled, so the count stops at the very call
        // that made the request.
        EXPECT_EQ(handled, c.cancelAt);
        EXPECT_THAT(MessageTexts(), ElementsAre(T(411), T(419)));
        EXPECT_EQ(FilesIn(Target()), c.files);  // no temporary file of big.bin is left
        EXPECT_EQ(services_->hourglassDepth, 0);
    }
}

// A file writer that fails at one chosen operation, as a full disk or a read-only folder does.
class FailingIo : public TargetIo {
public:
    // The steps stand in the order in which one file goes through them; RenameReader comes after
    // the files. None lets everything through.
    enum class Step { None, Create, Write, Commit, PutInPlace, RenameReader };
    // By default the third file of the "book" fixture fails, so two files are already in place and
    // the test can see that they are kept.
    explicit FailingIo(Step step, std::string name = "p1.htm") : step_(step), name_(std::move(name)) {}

    std::unique_ptr<TargetFile> Create(const std::string& relative, bool executable) override {
        // The name is looked for anywhere in the relative path, so a file in a subfolder would
        // match as well.
        bool mine = relative.find(name_) != std::string::npos;
        if (mine && step_ == Step::Create)
            throw platform::EInOutError("Cannot create file " + relative + ": Permission denied");
        // The real file is created first and then wrapped, so the later steps fail with a true
        // unfinished copy on the disk, which has to be cleaned up. Other files are handed back
        // unwrapped.
        auto file = TargetIo::Create(relative, executable);
        if (!mine) return file;
        return std::make_unique<Failing>(std::move(file), step_);
    }
    void Rename(const std::string& from, const std::string& to) override {
        // This step looks at the new name of the rename and does not use name_, because the reader
        // is renamed after it was copied as "setup.exe".
        if (step_ == Step::RenameReader && to.find(kReaderFileName) != std::string::npos)
            throw platform::EInOutError("Cannot rename " + from + ": Read-only file system");
        TargetIo::Rename(from, to);
    }

private:
    class Failing : public TargetFile {
    public:
        Failing(std::unique_ptr<TargetFile> inner, Step step) : inner_(std::move(inner)), step_(step) {}
        void Write(const char* data, std::size_t size) override {
            if (step_ == Step::Write) throw platform::EInOutError("Cannot write file: No space left on device");
            inner_->Write(data, size);
        }
        void Commit() override {
            // The real commit runs first, so the error comes when the data is already written out.
            // Even a complete copy must then be withdrawn.
            inner_->Commit();
            if (step_ == Step::Commit) throw platform::EInOutError("Cannot write file: Input/output error");
        }
        void PutInPlace() override {
            // Thrown before the real call, so the copy never gets its final name and what remains
            // is the temporary file.
            if (step_ == Step::PutInPlace) throw platform::EInOutError("Cannot rename: Permission denied");
            inner_->PutInPlace();
        }

    private:
        // Owned by the wrapper, so when the installer drops a file after an error the real one is
        // destroyed with it.
        std::unique_ptr<TargetFile> inner_;
        Step step_;
    };
    Step step_;
    std::string name_;
};

TEST_F(InstallTest, FailedWriteOrRenameIsAFailedInstallation) {
    using Step = FailingIo::Step;
    struct Case {
        Step step;
        std::string cause;               // the one box: text 435 and this cause on its second line
        std::vector<std::string> files;  // what the target holds afterwards
    } cases[] = {
        {Step::Create, "Cannot create file p1.htm: Permission denied", {"P0.HTM", "PUB1.PUB"}},
        {Step::Write, "Cannot write file: No space left on device", {"P0.HTM", "PUB1.PUB"}},
        {Step::Commit, "Cannot write file: Input/output error", {"P0.HTM", "PUB1.PUB"}},
        {Step::PutInPlace, "Cannot rename: Permission denied", {"P0.HTM", "PUB1.PUB"}},
        // Every file is there; only the reader's name is missing, so the copy keeps "setup.exe".
        {Step::RenameReader,
         "Cannot rename setup.exe: Read-only file system",
         {"P0.HTM", "PUB1.PUB", "Web.bmp", "dis1.bmp", "notes.txt", "p1.htm", "setup.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        services_->ClearRecord();
        fs::remove_all(Target());
        FailingIo io(c.step);
        Installer installer = MakeInstaller(menu_, io);
        EXPECT_EQ(installer.Install(Target().string()), Installer::Result::CopyFailed);
        // The cause is told once, in the failure's own box; no second box repeats the failure.
        EXPECT_THAT(MessageTexts(), ElementsAre(T(435) + "\n" + c.cause));
        // In the first four cases the target holds just the two files before p1.htm; p1.htm itself
        // must not appear, not even in part.
        EXPECT_EQ(FilesIn(Target()), c.files);  // no temporary file and no lock file are left either
        // The cause can also be read from the installer afterwards, word for word as in the box
        // but without text 435.
        EXPECT_EQ(installer.LastError(), c.cause);
        EXPECT_EQ(services_->hourglassDepth, 0);
    }
}

// Free space as the target's file system reports it.
class SpaceIo : public TargetIo {
public:
    explicit SpaceIo(std::uintmax_t free) : free_(free) {}
    // Gives the chosen number for any folder, so the limit can be tested without filling a disk.
    std::optional<std::uintmax_t> FreeSpace(const std::string&) override { return free_; }

private:
    std::uintmax_t free_;
};

TEST_F(InstallTest, FreeSpaceMustHoldTheFilesAndATenthMore) {
    Spit(root_ / "disk" / "SETUP.LST", "P0.HTM\nPUB1.PUB\n");
    // The program's size counts too. Together with the two listed files it makes the sum below, so
    // a change to either of those fixture files moves the limit and the cases must be worked out
    // again.
    Spit(Program(), std::string(1000, 'x'));
    // 94 (P0.HTM) + 36 (PUB1.PUB) + 1000 (the program) = 1130 bytes; 1130 + 1130 / 10 = 1243.
    struct Case {
        // 1243 is just enough and 1242 is one byte short, so the two cases pin both the tenth and
        // the comparison: equal is enough.
        std::uintmax_t free;
        bool installs;
    } cases[] = {{1243, true}, {1242, false}, {0, false}, {1u << 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        services_->ClearRecord();
        fs::remove_all(Target());
        SpaceIo io(c.free);
        Installer installer = MakeInstaller(menu_, io);
        Installer::Result result = installer.Install(Target().string());
        if (c.installs) {
            EXPECT_EQ(result, Installer::Result::Installed);
        } else {
            EXPECT_EQ(result, Installer::Result::CopyFailed);
            EXPECT_THAT(MessageTexts(), ElementsAre(T(414) + Target().string() + "/" + T(415), T(419)));
            EXPECT_EQ(MessageTexts()[0], "Disk " + Target().string() + "/ it does not has sufficient free space.");
            // The space is checked before the first file, so too little of it leaves no partly
            // copied book.
            EXPECT_TRUE(FilesIn(Target()).empty());
        }
    }
}

// The copied files alone decide the result. A menu that cannot be reached costs the user the menu
// entry but brings no box and no failure.
TEST_F(InstallTest, MenuFailureLeavesTheInstallationSuccessful) {
    for (bool throws : {false, true}) {
        fs::remove_all(Target());
        RecordingProgramManager refusing;
        refusing.openResult = false;
        refusing.throwOnExecute = throws;
        Installer installer = MakeInstaller(refusing, io_);
        EXPECT_EQ(installer.Install(Target().string()), Installer::Result::Installed);
        EXPECT_TRUE(services_->messages.empty());
    }
}

TEST(MenuItemTitle, IsTheBookTitleElseTheGroupName) {
    // The title is used without the blanks and tabs around it. The group name steps in only when
    // nothing is left after that.
    EXPECT_EQ(MenuItemTitle("A Small Book", "Pagivox"), "A Small Book");
    EXPECT_EQ(MenuItemTitle("  Padded \t", "Pagivox"), "Padded");
    EXPECT_EQ(MenuItemTitle(" \t ", "Pagivox"), "Pagivox");  // a blank title line
    EXPECT_EQ(MenuItemTitle("", "Visor Pagivox"), "Visor Pagivox");
}

TEST_F(InstallTest, SpanishTextsNameTheGroupVisorPagivox) {
    shell::SetLanguage(shell::Language::Spanish);
    Installer installer = MakeInstaller(menu_, io_);
    Installer::Result result = installer.Install(Target().string());
    // The language is set back before the first ASSERT. A failed ASSERT leaves the test at once,
    // and the tests after it would then run in Spanish.
    shell::SetLanguage(shell::Language::English);
    ASSERT_EQ(result, Installer::Result::Installed);
    // Only the group follows the language. The item keeps the title from the book's descriptor.
    EXPECT_THAT(menu_.calls,
                ElementsAre("open", "[CreateGroup(Visor Pagivox)]\r\n",
                            "[AddItem(" + Target().string() + "/PAGIV_1.EXE, A Small Book)]\r\n", "close"));
}

// --- the desktop menu -----------------------------------------------------------------------

TEST(FreedesktopMenu, ExecArgumentsAreQuoted) {
    struct Case {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"/home/ann/Pagivox/PAGIV_1.EXE", "\"/home/ann/Pagivox/PAGIV_1.EXE\""},
        {"/home/ann/My Books/", "\"/home/ann/My Books/\""},
        {"/b/\"q\"/", "\"/b/\\\"q\\\"/\""},
        {"/b/$HOME`x`/", "\"/b/\\$HOME\\`x\\`/\""},
        {"/b/back\\slash/", "\"/b/back\\\\slash/\""},
        {"/b/100%/", "\"/b/100%%/\""},
    };
    // Inside the quotes a double quote, a backslash, a dollar sign and a backtick each get a
    // backslash in front. A percent sign is doubled, because a single one begins a field code in
    // an Exec line.
    for (const Case& c : cases) EXPECT_EQ(FreedesktopProgramManager::QuoteExecArgument(c.argument), c.quoted);
    // In the file the string escapes come on top: a backslash of the quoting is written twice.
    EXPECT_EQ(FreedesktopProgramManager::EscapeValue("\"/b/back\\\\slash/\""), "\"/b/back\\\\\\\\slash/\"");
    // Only the leading blank becomes \s, since blanks at the start of a value would be lost; the
    // tab and the line end must be escaped wherever they stand, as a raw line end would cut the
    // entry in two.
    EXPECT_EQ(FreedesktopProgramManager::EscapeValue(" lead\tand\nline"), "\\slead\\tand\\nline");
}

class MenuTest : public InstallTest {
protected:
    // Both menu folders lie under the test's own root, so the desktop menu of whoever runs the
    // tests is not touched and TearDown removes everything.
    fs::path Data() const { return root_ / "data"; }
    fs::path Config() const { return root_ / "config"; }
};

TEST_F(MenuTest, InstallationLeavesADesktopEntryInTheGroupsFolder) {
    FreedesktopProgramManager menu(Data().string(), Config().string());
    // The blank in the folder name shows the difference between the lines of the entry: Exec needs
    // quotes around each argument, while Path takes the folder as it is.
    fs::path folder = root_ / "My Books" / "Book";
    Installer installer = MakeInstaller(menu, io_);
    ASSERT_EQ(installer.Install(folder.string()), Installer::Result::Installed);

    std::string reader = folder.string() + "/PAGIV_1.EXE";
    std::string icon = (Data() / "applications" / "Pagivox" / "pagivox-icon.png").string();
    // The menu chooses the entry's file name itself, so the test asks for it and does not spell it
    // out.
    ASSERT_THAT(FilesIn(Data() / "applications" / "Pagivox"),
                ElementsAre(fs::path(menu.EntryPath()).filename().string(), "pagivox-icon.png"));
    EXPECT_EQ(Slurp(menu.EntryPath()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=A Small Book\n"  // the book's title; the group stays Pagivox
              "Exec=\"" +
                  reader + "\" \"" + folder.string() +
                  "/\"\n"
                  "Path=" +
                  folder.string() +
                  "/\n"
                  "Icon=" +
                  icon +
                  "\n"
                  "Terminal=false\n"
                  "Categories=Education;Viewer;\n");
    // A PNG file begins with one byte that is no text and then these three letters, so this shows
    // that a real picture was written, not just a file of that name.
    EXPECT_EQ(Slurp(icon).substr(1, 3), "PNG");
    EXPECT_EQ(Slurp(Data() / "desktop-directories" / "pagivox-Pagivox.directory"),
              "[Desktop Entry]\nType=Directory\nName=Pagivox\nIcon=" + icon + "\n");
    // An entry in a subfolder of "applications" is known by its path with a dash in place of the
    // slash: "Pagivox/x.desktop" is "Pagivox-x.desktop". The menu file must use this form, or the
    // desktop would not find the item.
    std::string id = "Pagivox-" + fs::path(menu.EntryPath()).filename().string();
    std::string menuFile = Slurp(Config() / "menus" / "applications-merged" / "pagivox-Pagivox.menu");
    EXPECT_THAT(menuFile, HasSubstr("<Name>Applications</Name>"));
    EXPECT_THAT(menuFile, HasSubstr("<Name>Pagivox</Name>"));
    EXPECT_THAT(menuFile, HasSubstr("<Directory>pagivox-Pagivox.directory</Directory>"));
    EXPECT_THAT(menuFile, HasSubstr("<Filename>" + id + "</Filename>"));
}

TEST_F(MenuTest, EachInstalledFolderGetsItsOwnItem) {
    FreedesktopProgramManager menu(Data().string(), Config().string());
    std::vector<std::string> entries;
    // The third round repeats the first folder, which by then exists, so it alone needs the Yes.
    for (const char* name : {"one", "two", "one"}) {
        services_->messageAnswers = {platform::mbYes};
        Installer installer = MakeInstaller(menu, io_);
        ASSERT_EQ(installer.Install((root_ / name).string()), Installer::Result::Installed);
        entries.push_back(menu.EntryPath());
    }
    EXPECT_NE(entries[0], entries[1]);
    EXPECT_EQ(entries[0], entries[2]);  // installing again replaces the folder's own entry
    // Read after all three rounds: the menu file must still name both entries, so adding an item
    // keeps the ones already there.
    std::string menuFile = Slurp(Config() / "menus" / "applications-merged" / "pagivox-Pagivox.menu");
    for (const std::string& e : {entries[0], entries[1]})
        EXPECT_THAT(menuFile, HasSubstr("<Filename>Pagivox-" + fs::path(e).filename().string() + "</Filename>"));
}

TEST_F(MenuTest, CommandsOutsideAConversationOrMalformedAreRefused) {
    FreedesktopProgramManager menu(Data().string(), Config().string());
    // The order is Open, then a group, then items. Each of the first two refusals leaves out one
    // of those steps, and the next two send an unknown command and one without its closing
    // bracket.
    EXPECT_FALSE(menu.Execute(CreateGroupCommand("Pagivox")));  // not opened
    ASSERT_TRUE(menu.Open());
    EXPECT_FALSE(menu.Execute(AddItemCommand("/b/PAGIV_1.EXE", "Pagivox")));  // no group yet
    EXPECT_FALSE(menu.Execute("[DeleteGroup(Pagivox)]\r\n"));
    EXPECT_FALSE(menu.Execute("[CreateGroup(Pagivox)"));
    EXPECT_TRUE(menu.Execute(CreateGroupCommand("Visor Pagivox")));
    // The path itself holds a comma and a blank, the same pair that separates it from the title.
    // Splitting at the first comma would leave "/b" as the program.
    EXPECT_TRUE(menu.Execute(AddItemCommand("/b, c/PAGIV_1.EXE", "Visor Pagivox")));
    menu.Close();
    // The blank of the group name becomes a dash in the folder name, while the visible names keep
    // it.
    EXPECT_EQ(menu.GroupFolder(), Data().string() + "/applications/Visor-Pagivox/");
    std::string entry = Slurp(menu.EntryPath());
    EXPECT_THAT(entry, HasSubstr("\nName=Visor Pagivox\n"));
    // The second argument is the reader's own folder, taken from the path of the program, so the
    // reader opens the book it was installed with.
    EXPECT_THAT(entry, HasSubstr("\nExec=\"/b, c/PAGIV_1.EXE\" \"/b, c/\"\n"));
    EXPECT_FALSE(fs::exists(root_ / "b"));
}

// --- unattended --------------------------------------------------------------------------------

TEST_F(InstallTest, UnattendedPrintsFilesAndResult) {
    std::ostringstream out;
    fs::create_directories(Target());  // the existing-folder question is answered Yes
    EXPECT_EQ(RunUnattendedInstall(Disk(), Program(), Target().string(), out, menu_, io_), 0);
    // The question is printed like any other message before the file names, and the program
    // appears as "setup.exe", the name it has while it is copied.
    EXPECT_EQ(out.str(), T(412) + "\n" + T(413) + "\n" +
                             "PUB1.PUB\nP0.HTM\np1.htm\nWeb.bmp\ndis1.bmp\nnotes.txt\nsetup.exe\n"
                             "Successful installation!\n");
    EXPECT_TRUE(fs::exists(Target() / "PAGIV_1.EXE"));
    EXPECT_TRUE(services_->messages.empty());  // its own console answered, and was taken away again
}

TEST_F(InstallTest, UnattendedFailureExitsOne) {
    std::ostringstream out;
    fs::remove(root_ / "disk" / "p1.htm");
    EXPECT_EQ(RunUnattendedInstall(Disk(), Program(), Target().string(), out, menu_, io_), 1);
    // The file was "p1.htm", but with it gone nothing gives that spelling, so the message names it
    // P1.HTM, from its page number. The two files copied before it are still printed.
    EXPECT_EQ(out.str(), "PUB1.PUB\nP0.HTM\nFile " + Disk() + "P1.HTM is missing\nThe installation failed\n");
}

TEST_F(InstallTest, UnattendedCommandLineFindsBookAndTarget) {
    // The book is the program's own folder unless a folder is named first.
    std::ostringstream out;
    // The second argument is the folder the program was started from. It is empty here, so the
    // program's own folder is the book.
    EXPECT_EQ(RunUnattendedFromCommandLine(Program(), "", {"--setup", "--target", Target().string(), "--unattended"},
                                           out, menu_, io_),
              0);
    EXPECT_TRUE(fs::exists(Target() / "PUB1.PUB"));

    fs::rename(root_ / "disk", root_ / "elsewhere");
    // The disk has just been renamed, so Program() no longer names a file and the new path is
    // spelled out.
    std::string program = (root_ / "elsewhere" / "setup").string();
    EXPECT_EQ(RunUnattendedFromCommandLine(
                  program, "",
                  {(root_ / "elsewhere").string(), "--setup", "--target", (Target() / "two").string(), "--unattended"},
                  out, menu_, io_),
              0);
    EXPECT_TRUE(fs::exists(Target() / "two" / "notes.txt"));
    // Started through a link named setup in the book folder, the book is that folder's.
    const fs::path installed = root_ / "bin" / "pagivox";
    // This program lies outside the book, so the book can be found only through the folder given
    // as the second argument.
    Spit(installed, "#!/bin/sh\necho installed reader\n");
    std::string elsewhere = (root_ / "elsewhere").string() + "/";
    EXPECT_EQ(RunUnattendedFromCommandLine(installed.string(), elsewhere,
                                           {"--setup", "--target", (Target() / "three").string(), "--unattended"}, out,
                                           menu_, io_),
              0);
    EXPECT_TRUE(fs::exists(Target() / "three" / "notes.txt"));
    // The reader that is installed is the program that was started, not the "setup" that lies in
    // the book folder.
    EXPECT_EQ(Slurp(Target() / "three" / "PAGIV_1.EXE"), Slurp(installed));
    // Status 2 means that no usable target was given, be it absent or blank, and is kept apart
    // from status 1 for an installation that was tried and failed.
    EXPECT_EQ(RunUnattendedFromCommandLine(program, "", {"--setup", "--unattended"}, out, menu_, io_), 2);
    EXPECT_EQ(RunUnattendedFromCommandLine(program, "", {"--setup", "--target", " ", "--unattended"}, out, menu_, io_),
              2);
}

TEST_F(InstallTest, UnattendedUsesTheEnvironmentsMenuFolders) {
    // The blanks in both folder names show that the values are taken whole.
    std::string dataHome = (root_ / "xdg data").string();
    std::string configHome = (root_ / "xdg config").string();
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    ::testing::internal::CaptureStdout();
    // This shorter call is given neither a menu nor a stream: it finds the menu folders in the
    // environment and prints to standard output, hence the variables and the capture around it.
    // Both are undone before the first check.
    int status = RunUnattendedInstall(Disk(), Program(), Target().string());
    std::string printed = ::testing::internal::GetCapturedStdout();
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(status, 0);
    EXPECT_THAT(printed, HasSubstr("Successful installation!\n"));
    EXPECT_THAT(printed, Not(HasSubstr("is missing")));
    // Two files: the entry and its icon.
    EXPECT_EQ(FilesIn(fs::path(dataHome) / "applications" / "Pagivox").size(), 2u);
    EXPECT_TRUE(fs::exists(fs::path(configHome) / "menus" / "applications-merged" / "pagivox-Pagivox.menu"));
}

// A relative value is no folder of the rules: the menu goes under $HOME, and nothing is written
// under the current folder.
TEST_F(InstallTest, RelativeMenuFoldersAreIgnored) {
    const fs::path home = root_ / "home";
    const fs::path cwd = root_ / "cwd";
    fs::create_directories(home);
    fs::create_directories(cwd);
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the pointer from getenv need not stay valid after HOME is set to
    // something else.
    const std::string savedHome = oldHome ? oldHome : "";
    const fs::path savedCwd = fs::current_path();
    fs::current_path(cwd);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", "data", 1);
    ::setenv("XDG_CONFIG_HOME", "config", 1);
    ::testing::internal::CaptureStdout();
    const int status = RunUnattendedInstall(Disk(), Program(), Target().string());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    // A HOME that was not set is removed again, not left as an empty value, which would be
    // something different.
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
    // The current folder lies inside the test's root, so it must be left before TearDown removes
    // that root.
    fs::current_path(savedCwd);
    EXPECT_EQ(status, 0) << printed;
    // Had the relative values been used, "data" and "config" would have appeared here.
    EXPECT_TRUE(fs::is_empty(cwd));
    // These are the standard places below the home folder when the two variables give no usable
    // value: ".local/share" for data and ".config" for settings.
    EXPECT_EQ(FilesIn(home / ".local" / "share" / "applications" / "Pagivox").size(), 2u);
    EXPECT_TRUE(fs::exists(home / ".config" / "menus" / "applications-merged" / "pagivox-Pagivox.menu"));
}

}  // namespace
}  // namespace pagivox::installer
