// The installer window driven as a user drives it: clicks, Enter and Esc on the real controls,
// the boxes answered by the recording services, files installed into temporary folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "installer/core/freedesktop_menu.h"
#include "installer/run_installer.h"
#include "installer/tinstala.h"
#include "support/recording_services.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::installer {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Runs the installer against throwaway folders and judges it by the files left in the target, the
// boxes recorded and the state of its controls. Each test gets a fresh copy of the fixture disk, a
// menu rooted in the same temporary folder and a shown window; it types a target, clicks, and then
// reads the results. The click on Instala returns only when the attempt is over, so whatever must
// happen in the middle is queued beforehand with zero timers and runs when the installer handles
// input. Tests that build a second window must look up their controls again.
QString Text(int n) { return QString::fromLatin1(shell::LoadText(n).c_str()); }

class InstallerFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name it chose.
        char pattern[] = "/tmp/pagivox-instala-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::copy(fs::path(PAGIVOX_FIXTURES) / "install" / "book", root_ / "disk", fs::copy_options::recursive);
        // The stream is a temporary, closed at the end of the statement, so the script is complete
        // on disk before its permissions are set.
        std::ofstream(Program()) << "#!/bin/sh\necho reader\n";
        fs::permissions(Program(), fs::perms::owner_all);
        // Both menu folders lie under root_, which keeps the user's real desktop menu out of the
        // test and lets TearDown remove the entries with the rest.
        menu_.emplace((root_ / "data").string(), (root_ / "config").string());
        // The scope is made before the window and TearDown drops it after the window, so it spans
        // the window's whole life.
        scope_.emplace(services_);
        form_ = std::make_unique<Tinstala>(nullptr, InstallSource{(root_ / "disk").string() + "/", Program()}, &*menu_,
                                           &io_);
        form_->show();
        // These pointers belong to form_ and dangle as soon as form_ is replaced.
        edit_ = Find<QLineEdit>("Edit1");
        instala_ = Find<QPushButton>("Instala");
        cerrar_ = Find<QPushButton>("ButCerrar");
        infoCopy_ = Find<QLabel>("infoCopy");
    }
    void TearDown() override {
        // The window goes first: it was given pointers to menu_ and io_ and was made within
        // scope_.
        form_.reset();
        scope_.reset();
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    template <typename W>
    W* Find(const char* name) {
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. A
        // missing control is reported by name and comes back as null.
        W* w = form_->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    std::string Program() const { return (root_ / "disk" / "setup").string(); }
    // SetUp does not create this folder. A first installation therefore asks nothing about
    // overwriting; tests that want the question create the folder themselves.
    fs::path Target() const { return root_ / "target"; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& m : services_.messages) t.push_back(m.text);
        return t;
    }
    // The idle state in which the user can correct the folder and try again. Every failed or
    // cancelled attempt that leaves the window open must come back to it.
    void ExpectWaiting(const QString& exitText) {
        EXPECT_TRUE(instala_->isEnabled());
        EXPECT_TRUE(edit_->isEnabled());
        EXPECT_TRUE(cerrar_->isEnabled());
        EXPECT_EQ(cerrar_->text(), exitText);
        EXPECT_TRUE(form_->isVisible());
    }

    fs::path root_;
    // Declared before scope_, which is built on it: members are destroyed in reverse order, so the
    // scope ends first.
    platform::RecordingServices services_;
    std::optional<platform::ScopedServices> scope_;
    // Optional because its folders are known only once SetUp has made root_.
    std::optional<FreedesktopProgramManager> menu_;
    TargetIo io_;
    std::unique_ptr<Tinstala> form_;
    QLineEdit* edit_ = nullptr;
    QPushButton* instala_ = nullptr;
    QPushButton* cerrar_ = nullptr;
    QLabel* infoCopy_ = nullptr;
};

TEST_F(InstallerFormTest, CreatedWithItsTextsDefaultFolderAndList) {
    EXPECT_EQ(form_->size(), QSize(403, 183));
    EXPECT_TRUE(form_->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Find<QLabel>("Label1")->text(), "Installation Path");
    EXPECT_EQ(Find<QLabel>("informa")->text(), Text(kTextSetupPrompt));
    EXPECT_EQ(instala_->text(), "Setup");
    EXPECT_TRUE(instala_->isDefault());
    EXPECT_EQ(cerrar_->text(), "Exit");
    EXPECT_EQ(edit_->text(), QString::fromStdString(DefaultTargetFolder()));
    // The line above compares with the same function the program may use, so this one fixes the
    // ending independently.
    EXPECT_TRUE(edit_->text().endsWith("/Pagivox/"));
    QPlainTextEdit* lista = Find<QPlainTextEdit>("lista");
    EXPECT_FALSE(lista->isVisible());
    // Other tests depend on this order: PUB1.PUB is the one file present after an early cancel,
    // and Web.bmp is copied before dis1.bmp is found missing.
    EXPECT_EQ(lista->toPlainText(), "PUB1.PUB\nP0.HTM\np1.htm\nWeb.bmp\ndis1.bmp\nnotes.txt");
    EXPECT_FALSE(Find<QTimer>("Timer1")->isActive());
    EXPECT_FALSE(Find<QLabel>("Image1")->pixmap().isNull());
    ExpectWaiting("Exit");
}

TEST_F(InstallerFormTest, SuccessfulInstallationThenExit) {
    // The blanks around the path must be dropped: the checks below look in Target() without them.
    edit_->setText("  " + QString::fromStdString(Target().string()) + "  ");
    QTest::mouseClick(instala_, Qt::LeftButton);

    EXPECT_THAT(Texts(), ElementsAre());
    EXPECT_TRUE(fs::exists(Target() / "PAGIV_1.EXE"));
    // The program is first written as setup.exe and then renamed to PAGIV_1.EXE, so the first name
    // must not remain.
    EXPECT_FALSE(fs::exists(Target() / "setup.exe"));
    EXPECT_TRUE(fs::exists(menu_->EntryPath()));
    EXPECT_EQ(services_.hourglassBegins, 1);
    // Depth 0 after one begin means that the hourglass was also taken down.
    EXPECT_EQ(services_.hourglassDepth, 0);
    EXPECT_EQ(infoCopy_->text(), "Successful installation!");
    EXPECT_EQ(Find<QLabel>("informa")->text(), "");
    EXPECT_FALSE(instala_->isEnabled());
    EXPECT_FALSE(edit_->isEnabled());
    EXPECT_EQ(cerrar_->text(), "Exit");
    EXPECT_TRUE(form_->Installed());

    // Each tick keeps the window on top and blinks the result line.
    QTimer* timer = Find<QTimer>("Timer1");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    QRect before = form_->geometry();
    // The tick is called directly instead of waiting a second for it: the first hides the line,
    // the second shows it again.
    form_->Timer1Timer();
    EXPECT_FALSE(infoCopy_->isVisible());
    form_->Timer1Timer();
    EXPECT_TRUE(infoCopy_->isVisible());
    EXPECT_EQ(form_->geometry(), before);

    QTest::mouseClick(cerrar_, Qt::LeftButton);
    EXPECT_FALSE(form_->isVisible());
    // Exit after success gives Accepted, whereas Esc or closing during the copying gives Rejected.
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(InstallerFormTest, EnterInTheFolderStartsTheInstallation) {
    edit_->setText(QString::fromStdString(Target().string()));
    edit_->setFocus();
    // Instala is the default button, as the creation test checks, which is what lets Enter in the
    // line edit press it.
    QTest::keyClick(edit_, Qt::Key_Return);
    EXPECT_TRUE(form_->Installed());
    EXPECT_TRUE(fs::exists(Target() / "PAGIV_1.EXE"));
}

TEST_F(InstallerFormTest, EscWhileWaitingEndsIt) {
    QTest::keyClick(edit_, Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->result(), QDialog::Rejected);
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(InstallerFormTest, CancelClickedBeforeTheCopyingStopsAfterTheFirstFile) {
    // The click waits in the queue and is handled once the hourglass is up, when the button
    // reads Cancel.
    QString during;
    QTimer::singleShot(0, cerrar_, [&] {
        during = cerrar_->text();
        QTest::mouseClick(cerrar_, Qt::LeftButton);
        // Read right after the click, so the label must change in the click's own handling and not
        // when the copying ends.
        during += "|" + infoCopy_->text();
    });
    edit_->setText(QString::fromStdString(Target().string()));
    QTest::mouseClick(instala_, Qt::LeftButton);

    EXPECT_EQ(during, "Cancel|Please wait a moment. Cancelling...");
    EXPECT_EQ(services_.beeps, 1);
    EXPECT_THAT(Texts(), ElementsAre("Cancel by user", "The installation failed"));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(Target())) files.push_back(e.path().filename().string());
    // Exactly one entry: neither a half-installed program nor the lock file may stay behind. With
    // a single name, the unspecified order of directory_iterator does not matter.
    EXPECT_THAT(files, ElementsAre("PUB1.PUB"));
    ExpectWaiting("Exit");
    EXPECT_FALSE(form_->Installed());
}

TEST_F(InstallerFormTest, CancelDuringALongFileStopsWithinItAndNeverActsAsExit) {
    std::ofstream(root_ / "disk" / "SETUP.LST") << "P0.HTM\nbig.bin\nPUB1.PUB\n";
    // 200 blocks of 8192 bytes, 1,638,400 in all. Input is handled after 64 blocks, so the click
    // arrives with most of the file still to copy.
    std::ofstream(root_ / "disk" / "big.bin") << std::string(8192 * 200, 'b');
    // The window made by SetUp already holds the old list, so a new one is needed to take up the
    // rewritten SETUP.LST.
    form_ =
        std::make_unique<Tinstala>(nullptr, InstallSource{(root_ / "disk").string() + "/", Program()}, &*menu_, &io_);
    form_->show();
    edit_ = Find<QLineEdit>("Edit1");
    instala_ = Find<QPushButton>("Instala");
    cerrar_ = Find<QPushButton>("ButCerrar");
    infoCopy_ = Find<QLabel>("infoCopy");
    // Input is handled before the copying, after P0.HTM and after 64 blocks of big.bin: the
    // click comes at the third time, within big.bin.
    QString during;
    // Each timer starts the next only when it runs, so every level uses up one round of input
    // handling and the innermost click falls in the third.
    QTimer::singleShot(0, cerrar_, [&] {
        QTimer::singleShot(0, cerrar_, [&] {
            QTimer::singleShot(0, cerrar_, [&] {
                during = cerrar_->text();
                QTest::mouseClick(cerrar_, Qt::LeftButton);
                during += "|" + infoCopy_->text();
            });
        });
    });
    edit_->setText(QString::fromStdString(Target().string()));
    QTest::mouseClick(instala_, Qt::LeftButton);

    EXPECT_EQ(during, "Cancel|Please wait a moment. Cancelling...");
    EXPECT_THAT(Texts(), ElementsAre("Cancel by user", "The installation failed"));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(Target())) files.push_back(e.path().filename().string());
    EXPECT_THAT(files, ElementsAre("P0.HTM"));  // the unfinished copy of big.bin is gone
    // Delivers whatever is still queued, so that a leftover click acting as Exit would show as a
    // closed window in the next check.
    QCoreApplication::processEvents();
    ExpectWaiting(Text(kTextExit));
    EXPECT_FALSE(form_->Installed());
}

// A click on Cancel that is still on its way when the last file has been copied.
class LateClickIo : public TargetIo {
public:
    // Not owned. It must be set before the installation starts, because Rename uses it without a
    // check.
    QWidget* button = nullptr;
    // Posting only queues the events, so the click is handled after Rename has returned, at the
    // next round of event handling. Qt takes ownership of posted events, hence the heap
    // allocation.
    void Rename(const std::string& from, const std::string& to) override {
        TargetIo::Rename(from, to);
        const QPointF at = QRectF(button->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                button,
                new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    }
};

TEST_F(InstallerFormTest, AClickMeantForCancelDoesNotCloseTheWindowAfterTheInstallation) {
    LateClickIo io;
    form_ =
        std::make_unique<Tinstala>(nullptr, InstallSource{(root_ / "disk").string() + "/", Program()}, &*menu_, &io);
    form_->show();
    // Set only now because the window needs io to be built, and io needs the window's button.
    // edit_ and instala_ still point into the replaced window, so the lines below look the
    // controls up afresh.
    io.button = cerrar_ = Find<QPushButton>("ButCerrar");
    infoCopy_ = Find<QLabel>("infoCopy");
    Find<QLineEdit>("Edit1")->setText(QString::fromStdString(Target().string()));
    QTest::mouseClick(Find<QPushButton>("Instala"), Qt::LeftButton);
    QCoreApplication::processEvents();

    EXPECT_TRUE(form_->Installed());
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(infoCopy_->text(), "Successful installation!");
    // A click taken as Cancel would have beeped, as the cancel test shows; this one must be
    // swallowed without any effect.
    EXPECT_EQ(services_.beeps, 0);
    QTest::mouseClick(cerrar_, Qt::LeftButton);  // a click made now is Exit
    EXPECT_FALSE(form_->isVisible());
    // io is local to this test while form_ lives until TearDown, so the window has to go before io
    // does.
    form_.reset();
}

// A write refused by the file system: a box tells the failure once, with the file and the
// system's reason.
TEST_F(InstallerFormTest, AFailureShowsItsCauseInOneBox) {
    // The two cases fail at opposite ends of the installation: the read-only folder at the lock
    // file, before anything is copied, the other at the final rename of the program.
    struct Case {
        const char* what;
        bool readOnly;
        std::vector<std::string> texts;
    } cases[] = {
        {"a read-only folder",
         true,
         {"The directory already exists. \nYou want overwrite the files?",
          "Choose other directory for Pagivox\nCannot create file " + Target().string() +
              "/.pagivox-install.lock: Read-only file system"}},
        {"a folder where a file goes",
         false,
         {"The directory already exists. \nYou want overwrite the files?",
          "The installation failed\nCannot rename " + Target().string() + "/setup.exe to " + Target().string() +
              "/PAGIV_1.EXE: Is a directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services_.ClearRecord();
        // The target exists in both cases, so the overwrite question comes first and needs a Yes
        // to get as far as the failure.
        services_.messageAnswers = {platform::mbYes};
        fs::remove_all(Target());
        fs::create_directories(Target());
        bool mounted = false;
        if (c.readOnly) {
            // Mounting needs privileges that a test run may lack; the case is then skipped with a
            // note and does not fail.
            mounted = ::mount("tmpfs", Target().c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
            if (!mounted) {
                std::cout << "no read-only file system can be mounted here; that case is left out\n";
                continue;
            }
        } else {
            // A file cannot be renamed over a directory, which gives the system's "Is a directory"
            // in the expected text.
            fs::create_directories(Target() / "PAGIV_1.EXE" / "inside");
        }
        Find<QLineEdit>("Edit1")->setText(QString::fromStdString(Target().string()));
        QTest::mouseClick(instala_, Qt::LeftButton);
        // Unmounted before the checks, since the next round and TearDown must be able to remove
        // the folder. MNT_DETACH takes it out of the tree even if something still holds it.
        if (mounted) ::umount2(Target().c_str(), MNT_DETACH);
        EXPECT_EQ(Texts(), c.texts);
        ExpectWaiting(Text(kTextExit));
    }
}

TEST_F(InstallerFormTest, ClosingDuringTheCopyingCancelsThenCloses) {
    // The close request is handled in the middle of the installation: it has to act as Cancel
    // first, with the usual two boxes, and the window goes only afterwards.
    QTimer::singleShot(0, form_.get(), [&] { form_->close(); });
    edit_->setText(QString::fromStdString(Target().string()));
    QTest::mouseClick(instala_, Qt::LeftButton);
    EXPECT_THAT(Texts(), ElementsAre("Cancel by user", "The installation failed"));
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->result(), QDialog::Rejected);
    EXPECT_FALSE(fs::exists(Target() / "PAGIV_1.EXE"));
}

TEST_F(InstallerFormTest, MissingFileThenCorrectedAndStartedAgain) {
    // Moved aside and not deleted, so that it can be put back for the second attempt.
    fs::rename(root_ / "disk" / "dis1.bmp", root_ / "dis1.bmp");
    edit_->setText(QString::fromStdString(Target().string()));
    QTest::mouseClick(instala_, Qt::LeftButton);

    std::string missing = (root_ / "disk" / "dis1.bmp").string();
    EXPECT_THAT(Texts(), ElementsAre("File " + missing + " is missing", "The installation failed"));
    EXPECT_EQ(services_.messages[0].type, platform::MsgType::Error);
    ExpectWaiting(Text(kTextExit));
    EXPECT_EQ(infoCopy_->text(), "");
    EXPECT_TRUE(fs::exists(Target() / "Web.bmp"));  // copied before the missing file

    fs::rename(root_ / "dis1.bmp", root_ / "disk" / "dis1.bmp");
    services_.ClearRecord();
    // The failed attempt left its folder and the files copied so far, so the second one meets the
    // overwrite question.
    services_.messageAnswers = {platform::mbYes};
    QTest::mouseClick(instala_, Qt::LeftButton);
    EXPECT_THAT(Texts(), ElementsAre("The directory already exists. \nYou want overwrite the files?"));
    EXPECT_TRUE(form_->Installed());
    EXPECT_TRUE(fs::exists(Target() / "dis1.bmp"));
}

TEST_F(InstallerFormTest, ExistingFolderCancelledGoesBackToWaiting) {
    fs::create_directories(Target());
    services_.messageAnswers = {platform::mbCancel};
    edit_->setText(QString::fromStdString(Target().string()));
    QTest::mouseClick(instala_, Qt::LeftButton);
    EXPECT_THAT(Texts(), ElementsAre("The directory already exists. \nYou want overwrite the files?",
                                     "Choose other directory for Pagivox"));
    // The question is asked before the hourglass goes up, so refusing it leaves no begin on
    // record.
    EXPECT_EQ(services_.hourglassBegins, 0);
    ExpectWaiting(Text(kTextExit));
    // Nothing at all may be written before the user agrees, not even the lock file.
    EXPECT_TRUE(fs::is_empty(Target()));
}

TEST_F(InstallerFormTest, BackdropShowsTheBannerAndRunsTheWindowModally) {
    // Also the context object of both timers: once it is destroyed at the end of the test, the
    // pending five-second guard cannot fire into a later test.
    QWidget frame;
    frame.resize(1024, 768);
    frame.show();
    // Stands for a wait cursor left by the caller. RunInstaller must take it off, as the last
    // check shows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool sawWindow = false;
    // Should the window not be found, the guard ends the modal loop so that the test fails
    // instead of waiting for ever.
    QTimer::singleShot(5000, &frame, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    // RunInstaller blocks until its window closes, so the key press is queued first and runs
    // inside the modal loop.
    QTimer::singleShot(0, &frame, [&] {
        auto* window = qobject_cast<Tinstala*>(QApplication::activeModalWidget());
        sawWindow = window != nullptr && window->isModal();
        if (window) QTest::keyClick(window->findChild<QLineEdit*>("Edit1"), Qt::Key_Escape);
    });
    // False because the window was ended with Esc and nothing was installed.
    EXPECT_FALSE(RunInstaller(&frame, {(root_ / "disk").string() + "/", Program()}));
    EXPECT_TRUE(sawWindow);
    auto* banner = frame.findChild<QLabel*>("infoCopy");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->text(), "Setup of Duratel Pagivox");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->geometry().left(), 256);  // 1024 / 2 - 512 / 2
    EXPECT_EQ(banner->geometry().top(), 110);   // 768 / 7 = 109.71
    EXPECT_EQ(banner->width(), 512);
    // The banner has the frame's own background colour, so it shows as text on the backdrop
    // without a box around it.
    EXPECT_EQ(frame.palette().color(QPalette::Window), banner->palette().color(QPalette::Window));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace pagivox::installer
