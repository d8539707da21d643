// Hostile books and hostile targets: each case builds its folders in a temporary directory, runs
// the unattended installation in a child process (so that a hang is a failure after a few
// seconds, and a file-size limit or a kill stays in the child) and checks what the user is told,
// the exit status, what the target holds, and that the folder beside it was not touched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "installer/core/installer.h"
#include "installer/core/target_io.h"
#include "installer/core/unattended.h"
#include "platform/text1252.h"
#include "book/strings.h"

namespace pagivox::installer {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A file that cannot be opened gives an empty string here, the same as an empty file, so a
// comparison proves something only when the expected side is known to have content.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Missing parent folders are made first, so a single call can set up a file in a new subfolder.
// The stream is a temporary that closes at the end of its statement, so the bytes are in the file
// on return. An existing file is emptied and rewritten in place and keeps its identity.
void Spit(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Everything a folder holds, as one text: each entry's path and kind, a file's bytes, a link's
// target. Two equal texts mean nothing in the folder changed.
std::string Signature(const fs::path& folder) {
    std::vector<std::string> lines;
    // The error code form of the iterator ends the walk on a failure instead of throwing, so a
    // folder that is not there gives an empty text.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string line = fs::relative(p, folder).string() + " ";
        // symlink_status looks at the link itself. Following it would make a link to a device
        // count as what it names, and the link branch below would not be reached.
        fs::file_status st = fs::symlink_status(p);
        if (fs::is_symlink(st))
            line += "-> " + fs::read_symlink(p).string();
        else if (fs::is_regular_file(st))
            line +=
                "file " + std::to_string(std::hash<std::string>{}(Slurp(p))) + " " + std::to_string(fs::file_size(p));
        else
            line += "kind " + std::to_string(static_cast<int>(st.type()));
        lines.push_back(line);
    }
    // Directory iteration has no defined order, so without sorting two unchanged folders could
    // give different texts.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// The target's entries, sorted, links and temporaries included.
std::vector<std::string> EntriesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // Real directories are left out, but a link to a directory is kept, since symlink_status does
    // not follow it. The sort is by byte value: names starting with a dot come first, then
    // capitals, then small letters. The expected lists below are written in that order.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!fs::is_directory(fs::symlink_status(it->path())))
            names.push_back(fs::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Reports success for whatever it is asked and does nothing, so an installation under test goes
// through its menu steps without a real menu and cannot fail because of them.
class SilentMenu : public ProgramManager {
public:
    bool Open() override { return true; }
    bool Execute(const std::string&) override { return true; }
    void Close() override {}
};

// A run that was stopped for taking too long has timedOut set and also signal SIGKILL, so a test
// that expects a kill has to look at where the kill came from. The text in out is filled only by a
// child that reached its end.
struct ChildRun {
    bool timedOut = false;
    int status = -1;  // the exit status, -1 when ended by a signal
    int signal = 0;
    std::string out;
};

// Runs `body` in a child process that prints on the pipe it is given; it is killed after
// `seconds`.
ChildRun RunInChild(const std::function<int(std::ostream&)>& body, int seconds = 10) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    // Buffered output is flushed before the fork, otherwise the child would hold a copy of it and
    // the same text could be printed twice.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The text is collected in memory and written to the pipe once, after body returns. A
        // child killed in between therefore delivers an empty text, which is why the kill case
        // further down expects no message.
        std::ostringstream out;
        int status = 1;
        // An exception must not leave this block, as the child would then go on into the test
        // framework's own code. It becomes text and exit status 1 instead.
        try {
            status = body(out);
        } catch (const std::exception& e) {
            out << "uncaught: " << e.what() << "\n";
        }
        std::string text = out.str();
        // The child leaves with _exit after this, which skips the exit handlers and static
        // destructors inherited from the test process.
        ssize_t ignored = ::write(pipeFds[1], text.data(), text.size());
        (void)ignored;
        ::_exit(status);
    }
    ::close(pipeFds[1]);
    ChildRun run;
    // One fixed deadline covers the whole run. The time left is worked out afresh in each round,
    // so a child that prints little by little cannot extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            run.timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // Zero means the time ran out and a negative result may be an interrupted call. Both go
        // back to the top, where the deadline decides.
        if (::poll(&p, 1, left) <= 0) continue;
        ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        // Zero is the end of the pipe, seen once the child is gone. It can arrive only because the
        // parent closed its own copy of the write end before the loop.
        if (got <= 0) break;
        run.out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A process ends either by exiting or by a signal, so one of the two fields keeps its default.
    // The wait before this also collects a child killed at the deadline, so no zombie is left
    // behind.
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

// Each test gets a temporary root with three folders side by side: the book to install, the folder
// to install into, and a neighbour that must stay as it was. The members are public because the
// functions in a HostileCase reach them through a reference to this class, which a derived test
// class could not do with protected ones.
class HostileInstallTest : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pagivox-hostile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::copy(fs::path(PAGIVOX_FIXTURES) / "install" / "book", Disk(), fs::copy_options::recursive);
        Spit(Program(), "#!/bin/sh\necho reader\n");
        fs::permissions(Program(), fs::perms::owner_all);
        Spit(Outside() / "secret.txt", "a private key");
        Spit(Outside() / "victim.htm", "a page of someone else");
        fs::create_directories(Target());
    }
    void TearDown() override {
        // The mount has to go before the folder is removed, since a mount point cannot be deleted.
        // MNT_DETACH takes it out of the tree even if something still has a file open there.
        if (mounted_) ::umount2(Target().c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path Disk() const { return root_ / "disk"; }
    fs::path Program() const { return Disk() / "setup"; }
    fs::path Outside() const { return root_ / "outside"; }
    fs::path Target() const { return root_ / "target"; }

    // The unattended installation of the disk into `target`, in a child.
    ChildRun Install(const fs::path& target, const std::function<void()>& inChild = nullptr,
                     const std::function<void(Installer&)>& prepare = nullptr) {
        // The references captured here stay valid because RunInChild returns only after the child
        // has ended. inChild comes first, so a limit it sets covers the whole installation and
        // does not reach the test process.
        return RunInChild([&](std::ostream& out) {
            if (inChild) inChild();
            SilentMenu menu;
            TargetIo io;
            return RunUnattendedInstall(Disk().string() + "/", Program().string(), target.string(), out, menu, io,
                                        prepare);
        });
    }

    // Gives a numbered program text in UTF-8, the form in which the tests compare it with what a
    // run prints.
    static std::string T(int n) { return platform::ToUtf8(shell::LoadText(n)); }

    fs::path root_;
    bool mounted_ = false;
};

// One hostile set-up: what is made before the installation, and what the user must be told.
struct HostileCase {
    const char* what;
    std::function<void(HostileInstallTest&)> build;
    int status;
    // A function and not a plain string, because the paths in the message depend on the temporary
    // root, which is new for every case.
    std::function<std::string(HostileInstallTest&)> says;  // a line the run prints
    // May be null when the common checks in the loop are enough.
    std::function<void(HostileInstallTest&)> check;        // the target afterwards
};

TEST_F(HostileInstallTest, EachCaseFailsCleanlyOrWorksAndTouchesNothingOutside) {
    const std::string refused = T(440);
    const HostileCase cases[] = {
        {"the lock file in the target is a link out",
         [](HostileInstallTest& t) {
             // Opening the lock through this link would reach secret.txt. The run has to name the
             // link and stop, and the neighbour's signature shows whether the file was touched.
             fs::create_symlink(t.Outside() / "secret.txt", t.Target() / TargetIo::LockFileName());
         },
         1,
         [](HostileInstallTest& t) {
             return "Cannot create file " + (t.Target() / TargetIo::LockFileName()).string() +
                    ": it is a symbolic link";
         },
         nullptr},
        {"a link in the target where a book file goes is replaced, not written through",
         [](HostileInstallTest& t) {
             // Two links are planted: one under a name that resembles a temporary file, one under
             // the page's final name. Writing through either would change victim.htm and so the
             // neighbour's signature.
             fs::create_symlink(t.Outside() / "victim.htm", t.Target() / ".~p1.htm.part");
             fs::create_symlink(t.Outside() / "victim.htm", t.Target() / "p1.htm");
         },
         0, [](HostileInstallTest&) { return "Successful installation!"; },
         [](HostileInstallTest& t) {
             EXPECT_FALSE(fs::is_symlink(t.Target() / "p1.htm"));
             EXPECT_EQ(Slurp(t.Target() / "p1.htm"), Slurp(t.Disk() / "p1.htm"));
         }},
        {"a folder of the target that is a link out",
         [](HostileInstallTest& t) {
             // The picture in the book's images folder makes the installation need a folder of
             // that name in the target, where the link out is waiting.
             Spit(t.Disk() / "images" / "pic.bmp", "BMpic");
             fs::create_directory_symlink(t.Outside(), t.Target() / "images");
         },
         1,
         [](HostileInstallTest& t) {
             return "Cannot create folder " + (t.Target() / "images").string() + ": it is a symbolic link";
         },
         [](HostileInstallTest& t) { EXPECT_FALSE(fs::exists(t.Outside() / "pic.bmp")); }},
        {"the descriptor is a named pipe",
         [](HostileInstallTest& t) {
             // The regular file is removed first because mkfifo fails on a name that exists.
             // Opening a pipe to read normally waits for a writer, so a run that simply opened it
             // would hang until the deadline. The reason given is text 443, not the 442 used for
             // links that lead out of the book.
             fs::remove(t.Disk() / "PUB1.PUB");
             ASSERT_EQ(::mkfifo((t.Disk() / "PUB1.PUB").c_str(), 0644), 0);
         },
         1, [&](HostileInstallTest& t) { return "File " + (t.Disk() / "PUB1.PUB").string() + refused + T(443); },
         nullptr},
        {"the descriptor is a link to /dev/zero",
         [](HostileInstallTest& t) {
             // This device delivers bytes without end, so a run that read it to the end would not
             // finish. The expected reason is the same text 442 as for the link to a private file.
             fs::remove(t.Disk() / "PUB1.PUB");
             fs::create_symlink("/dev/zero", t.Disk() / "PUB1.PUB");
         },
         1, [&](HostileInstallTest& t) { return "File " + (t.Disk() / "PUB1.PUB").string() + refused + T(442); },
         nullptr},
        {"a page in a subfolder is a link to /dev/zero",
         [](HostileInstallTest& t) {
             // The link sits one level down, so the check on the book's files has to cover its
             // subfolders as well as its top folder.
             fs::create_directories(t.Disk() / "sub");
             fs::create_symlink("/dev/zero", t.Disk() / "sub" / "zero.htm");
         },
         1,
         [&](HostileInstallTest& t) { return "File " + (t.Disk() / "sub" / "zero.htm").string() + refused + T(442); },
         nullptr},
        {"a file of the book is a link to a private file",
         [](HostileInstallTest& t) { fs::create_symlink(t.Outside() / "secret.txt", t.Disk() / "key.txt"); }, 1,
         [&](HostileInstallTest& t) { return "File " + (t.Disk() / "key.txt").string() + refused + T(442); },
         [](HostileInstallTest& t) { EXPECT_FALSE(fs::exists(fs::symlink_status(t.Target() / "key.txt"))); }},
        {"a link inside the book is copied as the file it names",
         [](HostileInstallTest& t) { fs::create_symlink("dis1.bmp", t.Disk() / "cover.bmp"); }, 0,
         [](HostileInstallTest&) { return "Successful installation!"; },
         [](HostileInstallTest& t) {
             // The link stays within the book, so it is accepted. The target gets a regular file
             // with the bytes of dis1.bmp, which does not depend on the link afterwards.
             EXPECT_FALSE(fs::is_symlink(t.Target() / "cover.bmp"));
             EXPECT_EQ(Slurp(t.Target() / "cover.bmp"), Slurp(t.Disk() / "dis1.bmp"));
         }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp once. Tearing down and setting up again gives
        // each case fresh folders, so what one case plants cannot affect the next.
        TearDown();
        SetUp();
        c.build(*this);
        // Taken after the case is built and before the installation runs, so a difference at the
        // end comes from the run itself.
        const std::string neighbour = Signature(Outside());
        ChildRun run = Install(Target());
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, c.status) << run.out;
        // The message is worked out after the run from the current paths. The line break at its
        // end makes sure nothing follows it on the same line.
        EXPECT_THAT(run.out, HasSubstr(c.says(*this) + "\n"));
        if (c.status != 0) {
            // A refused installation must not leave the reader's program behind, as the folder
            // would then look installed.
            EXPECT_FALSE(fs::exists(Target() / kReaderFileName));
        }
        // No temporary file is left, and no lock file but one planted as a link.
        for (const std::string& e : EntriesIn(Target()))
            EXPECT_FALSE(TargetIo::IsInstallerFileName(e) && !fs::is_symlink(Target() / e)) << e;
        if (c.check) c.check(*this);
        EXPECT_EQ(Signature(Outside()), neighbour);
    }
}

TEST_F(HostileInstallTest, TheBookIsNeverInstalledIntoItself) {
    // Two links lead back to the book, one beside it and one inside the target. Comparing the
    // typed paths would miss them, so the paths have to be resolved. Two of the targets,
    // sub/deeper and alias/x, do not exist yet and must still be recognised as lying inside the
    // book.
    fs::create_directory_symlink(Disk(), root_ / "alias");
    fs::create_directory_symlink(Disk(), Target() / "link");
    const std::vector<fs::path> targets = {Disk(), Disk() / "sub" / "deeper", root_ / "alias", root_ / "alias" / "x",
                                           Target() / "link"};
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target);
        const std::string before = Signature(Disk());
        ChildRun run = Install(target);
        EXPECT_EQ(run.status, 1);
        // The message shows the target as it was given, with a slash added, and not the folder it
        // resolves to.
        EXPECT_EQ(run.out, T(446) + target.string() + "/\n" + T(422) + "Pagivox\n");
        EXPECT_EQ(Signature(Disk()), before);  // not even the folder was made
    }
    // The loop takes text 446 from the same table as the program, so it would pass with any
    // wording. This line fixes the wording itself.
    EXPECT_EQ(T(446), "A book cannot be installed into its own folder or into a folder inside it: ");
}

TEST_F(HostileInstallTest, ASecondInstallationIsRefusedUntilTheFirstEnds) {
    // The test process holds the target through this object while the child tries to install with
    // a TargetIo of its own.
    TargetIo first;
    first.Open(Target().string());
    ChildRun refused = Install(Target());
    EXPECT_EQ(refused.status, 1);
    // The output is compared as a whole, so an extra line or a missing one fails the test too.
    EXPECT_EQ(refused.out, T(412) + "\n" + T(413) + "\n" + T(445) + Target().string() + "/\n");
    first.Close();
    ChildRun later = Install(Target());
    EXPECT_EQ(later.status, 0) << later.out;
    EXPECT_FALSE(fs::exists(Target() / TargetIo::LockFileName()));  // the lock goes with its installation
}

// What another program does to a finished copy before it gets its name is found out: the name
// must then stand for the very file written, whole.
TEST_F(HostileInstallTest, WhatIsRenamedIntoPlaceIsChecked) {
    // Each case alters the temporary file between Commit and PutInPlace, the gap in which another
    // program could reach it. The file holds the five bytes of "hello".
    struct Case {
        const char* what;
        std::function<void(const fs::path& temporary)> meddle;
        bool installed;
    } cases[] = {
        {"nothing", [](const fs::path&) {}, true},
        {"replaced by another file",
         [](const fs::path& temporary) {
             // Removing the file first makes the new one a different file under the same name.
             // Spit alone would rewrite the old one in place.
             fs::remove(temporary);
             Spit(temporary, "someone else's");
         },
         false},
        {"grown", [](const fs::path& temporary) { std::ofstream(temporary, std::ios::app) << "more"; }, false},
        {"cut", [](const fs::path& temporary) { fs::resize_file(temporary, 2); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Target());
        fs::create_directories(Target());
        TargetIo io;
        io.Open(Target().string());
        std::unique_ptr<TargetFile> file = io.Create("page.htm", false);
        std::unique_ptr<TargetFile> other = io.Create("page.htm", false);  // a name of its own each time
        file->Write("hello", 5);
        file->Commit();
        std::vector<fs::path> temporaries;
        for (const auto& e : fs::directory_iterator(Target()))
            if (e.path().filename() != TargetIo::LockFileName()) temporaries.push_back(e.path());
        // The two files were created for the same final name, so finding two temporaries shows
        // that they do not share one.
        ASSERT_EQ(temporaries.size(), 2u);
        for (const fs::path& t : temporaries) EXPECT_TRUE(TargetIo::IsInstallerFileName(t.filename().string())) << t;
        other.reset();  // an unfinished file removes itself
        // The directory gives the two names in no fixed order. After the other file has removed
        // itself, the one that still exists belongs to the file under test.
        const fs::path temporary = fs::exists(temporaries[0]) ? temporaries[0] : temporaries[1];
        c.meddle(temporary);
        if (c.installed) {
            file->PutInPlace();
            EXPECT_EQ(Slurp(Target() / "page.htm"), "hello");
        } else {
            try {
                file->PutInPlace();
                // Reached only when PutInPlace returns without throwing.
                ADD_FAILURE() << "not noticed";
            } catch (const platform::EInOutError& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot write file " + (Target() / "page.htm").string() +
                                                     ": it was changed by another program");
            }
        }
        file.reset();
        io.Close();
        EXPECT_FALSE(fs::exists(Target() / TargetIo::LockFileName()));
    }
}

// An own temporary name is made of ".~", the file's name, a dot, digits, a hyphen, six characters
// and ".part". In ".~images.x.7-zzzzzz.part" the file's name is images.x, the number 7 and the tag
// zzzzzz. With x1 in place of the digits the name is not recognised. Other tests use this function
// to tell leftovers from copied files, so a looser pattern would weaken them.
TEST(InstallerFileNames, TheInstallersOwnNamesAreKnown) {
    struct Case {
        const char* name;
        bool own;
    } cases[] = {
        {".pagivox-install.lock", true},
        {".~p1.htm.1234-aB3dE9.part", true},
        {".~images.x.7-zzzzzz.part", true},
        {".~p1.htm.part", false},         // an older kind of name, or a user's: left alone
        {".~p1.htm.12-abc.part", false},  // the tag is six characters
        {".~.12-abcdef.part", false},     // no file name
        {"p1.htm", false},
        {".~p1.htm.x1-abcdef.part", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TargetIo::IsInstallerFileName(c.name), c.own) << c.name;
}

// Two real installations: the second starts while the first is in the middle of a long file and
// is refused before it writes anything (were it let in, it would be killed as soon as it copies);
// the first then completes with a whole copy.
TEST_F(HostileInstallTest, ASecondInstallerStartedMeanwhileIsRefusedAndTheFirstEndsWhole) {
    // Eighty blocks, 655360 bytes at 8192 a block. The letters repeat every 26 bytes and 8192
    // leaves a remainder of 2, so neighbouring blocks begin two letters apart and a swapped or
    // repeated one shows in the comparison.
    std::string big;
    for (std::size_t i = 0; i < kCopyBlockSize * 80; ++i) big += static_cast<char>('a' + i % 26);
    Spit(Disk() / "SETUP.LST", "P0.HTM\nbig.bin\n");
    Spit(Disk() / "big.bin", big);
    // Two pipes make the order certain without sleeping: through ready the first child reports
    // that it is inside big.bin, and through gate it is held there until the test lets it go on.
    int ready[2], gate[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(gate), 0);
    std::fflush(nullptr);
    // Forked by hand because RunInChild waits for its child to end, and here two installations
    // have to overlap.
    pid_t first = ::fork();
    if (first == 0) {
        SilentMenu menu;
        TargetIo io;
        std::ostringstream out;
        int status = RunUnattendedInstall(Disk().string() + "/", Program().string(), Target().string(), out, menu, io,
                                          [&](Installer& installer) {
                                              // The counter is shared by the copies of the handler
                                              // and has to outlive this function, which returns
                                              // before the copying starts.
                                              auto calls = std::make_shared<int>(0);
                                              installer.HandleWaitingInput = [&, calls] {
                                                  if (++*calls != 3) return;  // within big.bin
                                                  char c = 'r';
                                                  // If either pipe fails, the child leaves with status
                                                  // 3, which the check for 0 at the end reports.
                                                  if (::write(ready[1], &c, 1) != 1 || ::read(gate[0], &c, 1) != 1)
                                                      ::_exit(3);
                                              };
                                          });
        ::_exit(status);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the first is copying big.bin now

    pid_t second = ::fork();
    if (second == 0) {
        SilentMenu menu;
        TargetIo io;
        std::ostringstream out;
        // Exit status 42 stands for one outcome only: the run returned 1 and printed the text 445
        // for a target in use. Another failure keeps its own status, and a run that got as far as
        // copying ends by SIGKILL, so neither passes for the refusal.
        int status =
            RunUnattendedInstall(Disk().string() + "/", Program().string(), Target().string(), out, menu, io,
                                 [](Installer& installer) { installer.HandleWaitingInput = [] { ::raise(SIGKILL); }; });
        ::_exit(status == 1 && out.str().find(T(445)) != std::string::npos ? 42 : status);
    }
    int status = 0;
    ::waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;  // refused before the copying

    // One byte lets the first installation continue. It is sent only after the second has ended,
    // so the refusal was given while the first was still at work.
    ASSERT_EQ(::write(gate[1], "g", 1), 1);
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Slurp(Target() / "big.bin"), big);
    // PAGIV_1.EXE is expected although SETUP.LST does not name it. Neither a lock nor a temporary
    // file may remain.
    EXPECT_EQ(EntriesIn(Target()), (std::vector<std::string>{"P0.HTM", "PAGIV_1.EXE", "big.bin"}));
    for (int fd : {ready[0], ready[1], gate[0], gate[1]}) ::close(fd);
}

// A copy cut short (a file-size limit, a full file system, a kill) leaves no file under a name the
// reader opens; running the installation again completes it.
TEST_F(HostileInstallTest, ACutCopyLeavesNoCompleteLookingFileAndARerunCompletesIt) {
    const std::string big(kCopyBlockSize * 80, 'z');
    struct Case {
        const char* what;
        bool tmpfs;
        std::function<void()> inChild;
        std::function<void(Installer&)> prepare;
        int status, signal;
        std::string says;
    } cases[] = {
        {"a file-size limit", false,
         [] {
             // The limit is two blocks of 8192 bytes. The small files before big.bin fit under it
             // and big.bin does not. It is set in the child alone, so the second run is free of
             // it.
             rlimit limit{16384, 16384};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         nullptr, 1, 0, ": File too large"},
        // The file system has room when the installation looks, and is filled by another program
        // once the first file is copied.
        {"a full file system", true, nullptr,
         [this](Installer& installer) {
             const fs::path filler = Target() / "filler.bin";
             // The path is captured by value because the handler runs after this function has
             // returned.
             installer.OnFileCopied = [filler](const std::string& name) {
                 if (name != "P0.HTM") return;
                 std::error_code ec;
                 const std::uintmax_t free = fs::space(filler.parent_path(), ec).available;
                 // Leaves 65536 bytes free, enough for PUB1.PUB but not for the 655360 of big.bin.
                 // The comparison matters because the numbers are unsigned: with less than that
                 // free, the subtraction would wrap to an enormous size.
                 Spit(filler, std::string(free > 65536 ? free - 65536 : 0, 'f'));
             };
         },
         1, 0, ": No space left on device"},
        {"a kill within the big file", false, nullptr,
         [](Installer& installer) {
             auto calls = std::make_shared<int>(0);
             installer.OnFileCopied = [calls](const std::string& name) {
                 // Counting starts when PUB1.PUB, the file listed before big.bin, is finished. The
                 // counter is then 1, the next call makes it 2, and the one after makes it 3 and
                 // kills the process.
                 if (name == "PUB1.PUB") *calls = 1;
             };
             installer.HandleWaitingInput = [calls] {
                 if (*calls && ++*calls == 3) ::raise(SIGKILL);  // past big.bin's 64th block
             };
         },
         -1, SIGKILL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The order in this list matters: the handlers above act on P0.HTM and PUB1.PUB, and
        // p1.htm comes after big.bin, so it is missing after the cut run and shows that the second
        // run went on to the end.
        Spit(Disk() / "SETUP.LST", "P0.HTM\nPUB1.PUB\nbig.bin\np1.htm\n");
        Spit(Disk() / "big.bin", big);
        if (c.tmpfs) {
            // Mounting usually needs special rights. Where it is refused, this case is skipped
            // with a note and the others still run.
            mounted_ = ::mount("tmpfs", Target().c_str(), "tmpfs", 0, "size=1m") == 0;
            if (!mounted_) {
                std::cout << "no tmpfs can be mounted here; the full file system is left out\n";
                continue;
            }
        }
        const std::string neighbour = Signature(Outside());
        ChildRun run = Install(Target(), c.inChild, c.prepare);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(run.signal, c.signal);
        if (!c.says.empty()) {
            EXPECT_THAT(run.out, HasSubstr("The installation failed\nCannot write file " +
                                           (Target() / "big.bin").string() + c.says + "\n"));
            // What was copied before the failure stays, but the unfinished big.bin, its temporary
            // file and the lock must be gone.
            std::vector<std::string> copied = {"P0.HTM", "PUB1.PUB"};
            if (c.tmpfs) copied.push_back("filler.bin");
            EXPECT_EQ(EntriesIn(Target()), copied);
        } else {
            // Killed: only a temporary file of the installer's own kind is left beside the copies.
            std::vector<std::string> left = EntriesIn(Target());
            // The four are the lock, the temporary file of big.bin, P0.HTM and PUB1.PUB. In byte
            // order ".p" comes before ".~", and both come before the capitals, so the installer's
            // own names are at positions 0 and 1.
            ASSERT_EQ(left.size(), 4u) << ::testing::PrintToString(left);
            EXPECT_EQ(left[3], "PUB1.PUB");
            EXPECT_TRUE(TargetIo::IsInstallerFileName(left[0])) << left[0];
            EXPECT_TRUE(TargetIo::IsInstallerFileName(left[1])) << left[1];
        }
        if (mounted_) {
            ::umount2(Target().c_str(), MNT_DETACH);
            // Cleared so that TearDown does not unmount a second time. The copies and the filler
            // vanish with the mount, so in this case the second run starts from an empty folder.
            mounted_ = false;
            fs::create_directories(Target());
        }
        ChildRun again = Install(Target());
        EXPECT_EQ(again.status, 0) << again.out;
        EXPECT_EQ(Slurp(Target() / "big.bin"), big);
        // After a kill the target still held a lock and a temporary file. The exact list shows
        // that they neither stopped the second run nor outlived it.
        EXPECT_EQ(EntriesIn(Target()),
                  (std::vector<std::string>{"P0.HTM", "PAGIV_1.EXE", "PUB1.PUB", "big.bin", "p1.htm"}));
        EXPECT_EQ(Signature(Outside()), neighbour);
    }
}

TEST_F(HostileInstallTest, ASourceThatChangesWhileCopiedFailsTheInstallation) {
    const std::size_t size = kCopyBlockSize * 80;
    struct Case {
        const char* what;
        // In the first case the file is cut to 327680 bytes when 524288 have been read, so the
        // next read finds the end and the count stays at 524288. In the second the 80 blocks are
        // followed by 100 more bytes, which gives 655460.
        std::uintmax_t newSize;
        std::string counts;  // size at the start / bytes seen
    } cases[] = {
        {"shrinks", size / 2, " (655360 / 524288)"},  // 64 blocks had been read when it was cut to 40
        {"grows", size + 100, " (655360 / 655460)"},  // stopped at the first block past its size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spit(Disk() / "SETUP.LST", "P0.HTM\nbig.bin\n");
        Spit(Disk() / "big.bin", std::string(size, 'q'));
        // The target folder itself is removed, so the installation has to create it.
        fs::remove_all(Target());
        const fs::path source = Disk() / "big.bin";
        const std::uintmax_t newSize = c.newSize;
        ChildRun run = Install(Target(), nullptr, [source, newSize](Installer& installer) {
            auto calls = std::make_shared<int>(0);
            installer.HandleWaitingInput = [calls, source, newSize] {
                // The size is changed from inside the copying process, at a fixed point of the
                // copy, so the byte counts in the message can be compared exactly.
                if (++*calls == 3) fs::resize_file(source, newSize);  // within big.bin
            };
        });
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_THAT(run.out, HasSubstr("The installation failed\nFile " + source.string() +
                                       " changed while it was copied" + c.counts + "\n"));
        // The file that changed must not appear even in part, while P0.HTM, finished before it,
        // stays.
        EXPECT_EQ(EntriesIn(Target()), std::vector<std::string>{"P0.HTM"});
    }
}

}  // namespace
}  // namespace pagivox::installer
