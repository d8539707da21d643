// The window "Open a book", what the reader remembers between runs and the frame's commands
// around its book (Ctrl+O, drops, Ctrl+Q, F11, the splash ended by a key). Settings go to the
// test run's own configuration folder (tests/support/test_main.cpp); each test starts with an
// empty settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "viewer/pageviewer.h"
#include "pagewin/tform1.h"
#include "platform/files.h"
#include "support/recording_services.h"
#include "book/book_finder.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"
#include "shell/reader_settings.h"
#include "shell/tbookchooser.h"
#include "shell/tmain.h"

namespace sh = pagivox::shell;
namespace pw = pagivox::pagewin;

namespace {

// A book of `pages` pages titled `title` in a folder of `root`; each page has enough paragraphs
// to scroll.
std::string MakeBook(const QTemporaryDir& root, const std::string& name, const std::string& title, int pages) {
    // mkpath also makes the folders in between, so a name such as "usr/share/pagivox/demo" works.
    // The returned path ends in a slash, and the tests compare it exactly with the folders the
    // reader reports.
    QDir(root.path()).mkpath(QString::fromStdString(name));
    const std::string folder = root.path().toStdString() + "/" + name + "/";
    // The descriptor is the book's title followed by one title line for each page, with CRLF line
    // ends: two pages of "Demo" give "Demo", "Page 0", "Page 1".
    std::string pub = title + "\r\n";
    for (int n = 0; n < pages; ++n) {
        pub += "Page " + std::to_string(n) + "\r\n";
        std::string body = "<html><body>";
        for (int k = 0; k < 60; ++k) body += "<p>Page " + std::to_string(n) + " paragraph " + std::to_string(k);
        // Page files count from 0 and have lower-case names: a book of 3 pages holds p0.htm to
        // p2.htm. The QFile lives for one turn of the loop, and its destructor flushes and closes
        // it.
        QFile f(QString::fromStdString(folder + "p" + std::to_string(n) + ".htm"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((body + "</body></html>").c_str());
    }
    QFile f(QString::fromStdString(folder + "PUB1.PUB"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pub.c_str());
    return folder;
}

// Trimming drops whatever indentation the list gives its rows, so expected lines hold only the
// visible words. Headings come back as lines too, so an index here is also a row number in the
// list.
QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text().trimmed();
    return lines;
}

// Members are destroyed in reverse order of declaration: the frame first, then the recording
// services' scope, then the services, and last the temporary folder with the books in it. Keep
// that order when adding members.
class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(sh::TReaderSettings::DefaultFile()); }
    // The file dialog and the launcher are static hooks whose lambdas capture a test's locals by
    // reference, and those are gone once the test body has ended, so both are cleared first. The
    // frame goes before the settings file is removed, so that anything it still writes is removed
    // as well.
    void TearDown() override {
        sh::TBookChooser::SetFileDialog({});
        sh::TMain::SetReaderLauncher({});
        frame.reset();
        sh::SetTitles({});
        QFile::remove(sh::TReaderSettings::DefaultFile());
    }
    // The book reaches the frame through the program folder and not through the options, so the
    // folder is set before the frame is built. Calling this twice in a test needs the first frame
    // closed and reset in between.
    void OpenFrame(const std::string& folder, bool remember = true) {
        platform::files::SetProgramDir(folder);
        sh::TMain::Options options;
        // A minute is far longer than a test takes, so the splash does not run out by itself while
        // a test is looking at it.
        options.splashMs = 60000;
        options.rememberSettings = remember;
        // Nothing is run from this path; the test of other books expects it back as the program
        // handed to the launcher.
        options.programPath = "/opt/pagivox/bin/pagivox";
        frame = std::make_unique<sh::TMain>(options);
        frame->resize(800, 600);
        frame->show();
        frame->Start();
        // Handles the events queued by showing and starting the frame before a test reads its
        // state.
        QApplication::processEvents();
    }

    QTemporaryDir root;
    platform::RecordingServices services;
    // Refers to `services`, so it must be declared after it and go before it.
    platform::ScopedServices scoped{services};
    std::unique_ptr<sh::TMain> frame;
};

TEST_F(ChooserTest, ListsRecentInstalledAndDemoBooksAndForgetsARecentOne) {
    const std::string a = MakeBook(root, "a", "Book A", 3);
    const std::string b = MakeBook(root, "b", "Book B", 3);
    const std::string demo = MakeBook(root, "demo", "The Demo", 2);
    {
        // The block ends this object before the chooser is built, so the chooser works from what
        // was stored and not from a settings object still open.
        sh::TReaderSettings s;
        s.AddRecent(a, "Book A");
        // Pages are stored from 0 and shown from 1, so 2 is listed as "page 3". Book B has no
        // stored place and is listed at page 1.
        s.SetLastPlace(a, {2, 0, 0});
        s.AddRecent(b, "Book B");  // the most recent first
    }
    // Book B is passed as installed although it is recent too: the list shows it under both
    // headings and does not merge the two. The rows are 0 heading, 1 B, 2 A, 3 heading, 4 B, 5
    // heading, 6 demo.
    sh::TBookChooser chooser({{b}, demo});
    EXPECT_EQ(chooser.windowTitle(), QString::fromUtf8("Open a book \u2014 Pagivox"));
    EXPECT_EQ(Lines(chooser.Books),
              (QStringList{"Recent books", QString::fromStdString("Book B  \u2014  " + b + "  \u2014  page 1"),
                           QString::fromStdString("Book A  \u2014  " + a + "  \u2014  page 3"), "Installed books",
                           QString::fromStdString("Book B  \u2014  " + b), "Demo book",
                           QString::fromStdString("The Demo  \u2014  " + demo)}));
    // The first book is selected; headings are not books.
    EXPECT_EQ(chooser.Books->currentRow(), 1);
    EXPECT_TRUE(chooser.ForgetBtn->isEnabled());

    chooser.Books->setCurrentRow(2);
    chooser.ForgetBtn->click();
    // Seven rows less Book A leave six, and everything below it moves up by one: the installed
    // Book B is now row 3 and the demo row 5.
    EXPECT_EQ(Lines(chooser.Books).size(), 6);
    // A new settings object shows that the book was forgotten in the stored settings and not only
    // in the visible list.
    ASSERT_EQ(sh::TReaderSettings().Recent().size(), 1u);
    EXPECT_EQ(sh::TReaderSettings().Recent()[0].folder, b);
    // Books that are not recent cannot be forgotten.
    chooser.Books->setCurrentRow(3);
    // This row is Book B, which is still a recent book. What counts is the heading the selected
    // row stands under, not the book itself.
    EXPECT_FALSE(chooser.ForgetBtn->isEnabled());
    chooser.Books->setCurrentRow(5);

    chooser.OpenBtn->click();
    ASSERT_TRUE(chooser.Chosen());
    EXPECT_EQ(chooser.Chosen()->folder, demo);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

TEST_F(ChooserTest, AFolderThatIsNotABookIsSaidAndTheWindowStays) {
    const std::string book = MakeBook(root, "book", "A Book", 2);
    QDir(root.path()).mkpath("empty");
    const std::string empty = root.path().toStdString() + "/empty/";
    sh::TBookChooser chooser({{}, std::nullopt});
    chooser.show();

    // The dialog hook captures this variable by reference, so assigning to it changes what the
    // next click on the button gets, without setting the hook again.
    std::optional<std::string> answer = empty;
    sh::TBookChooser::SetFileDialog([&](QWidget*) { return answer; });
    chooser.ChooseBtn->click();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, empty + " is not a book: it holds no PUB1.PUB.");
    EXPECT_FALSE(chooser.Chosen());
    EXPECT_TRUE(chooser.isVisible());

    answer = std::nullopt;  // the file dialog cancelled
    chooser.ChooseBtn->click();
    EXPECT_FALSE(chooser.Chosen());
    // Still the one message from the empty folder: cancelling says nothing.
    EXPECT_EQ(services.messages.size(), 1u);

    // A page file stands for its book and its page.
    answer = book + "P1.HTM";
    // The file on disk is p1.htm, so the name is matched without regard to case. Its number
    // becomes the page, counted from 0, which makes this the second page.
    chooser.ChooseBtn->click();
    ASSERT_TRUE(chooser.Chosen());
    EXPECT_EQ(chooser.Chosen()->folder, book);
    EXPECT_EQ(chooser.Chosen()->page, 1);
}

TEST_F(ChooserTest, ADroppedDescriptorOpensItsBook) {
    const std::string book = MakeBook(root, "dropped", "Dropped", 2);
    sh::TBookChooser chooser({{}, std::nullopt});
    chooser.show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(book + "PUB1.PUB"))});
    // The events are sent straight to the window with no real drag under way. Nothing would hold
    // back the drop after a refused enter, so the acceptance is checked on its own.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&chooser, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&chooser, &drop);
    ASSERT_TRUE(chooser.Chosen());
    // The descriptor's path is reduced to the folder that holds it, with the slash at the end.
    EXPECT_EQ(chooser.Chosen()->folder, book);
}

TEST_F(ChooserTest, AFolderOfHtmlPagesIsImportedAndItsBookOpened) {
    // A folder of pages with a start page and no PUB1.PUB: the chooser imports it into the
    // reader's cache (the test run's own cache folder) and opens the book made there.
    QDir(root.path()).mkpath("site");
    const std::string site = root.path().toStdString() + "/site/";
    // ASSERT_TRUE returns without a value, so the lambda has to be void. A failure leaves only the
    // lambda, and the test goes on.
    auto write = [](const std::string& file, const char* text) {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The start page links to the second one, so the import has two pages to number: P0 and P1.
    // The check for P1.HTM below therefore shows that the link was followed or the file was found.
    write(site + "index.html",
          "<html><head><title>The Site</title></head><body><a href=\"two.html\">Two</a></body></html>");
    write(site + "two.html", "<html><head><title>Second</title></head><body>Second page</body></html>");
    sh::TBookChooser chooser({{}, std::nullopt});
    chooser.show();
    std::optional<std::string> answer = site;
    sh::TBookChooser::SetFileDialog([&](QWidget*) { return answer; });
    chooser.ChooseBtn->click();
    ASSERT_TRUE(chooser.Chosen());
    const std::string folder = chooser.Chosen()->folder;
    EXPECT_NE(folder, site);
    EXPECT_TRUE(sh::IsBookFolder(folder)) << folder;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "P1.HTM")));
    EXPECT_TRUE(services.messages.empty());

    // A folder without pages or descriptor is still no book.
    QDir(root.path()).mkpath("nothing");
    // A second chooser is needed because the first already holds a chosen book, which would hide a
    // wrong answer here.
    sh::TBookChooser other({{}, std::nullopt});
    other.show();
    answer = root.path().toStdString() + "/nothing/";
    sh::TBookChooser::SetFileDialog([&](QWidget*) { return answer; });
    other.ChooseBtn->click();
    EXPECT_FALSE(other.Chosen());
    // The import gave no message, so the single one recorded belongs to this folder.
    EXPECT_EQ(services.messages.size(), 1u);
}

TEST(BookFinder, FindsInstalledBooksAndTheDemo) {
    QTemporaryDir root;
    const std::string one = MakeBook(root, "Pagivox/one", "One", 1);
    const std::string two = MakeBook(root, "Pagivox/two", "Two", 1);
    QDir(root.path()).mkpath("Pagivox/notabook");
    // The folders come back in name order and with a slash at the end, though the argument has
    // none. The folder without a descriptor is left out.
    EXPECT_EQ(sh::BooksUnder(root.path().toStdString() + "/Pagivox"), (std::vector<std::string>{one, two}));
    // Installed under a prefix: <prefix>/share/pagivox/demo beside <prefix>/bin.
    const std::string demo = MakeBook(root, "usr/share/pagivox/demo", "Demo", 1);
    // The prefix is found from the program's path: usr/bin/pagivox leads to
    // usr/share/pagivox/demo. That book wins over the other place given, although `one` is a book
    // as well.
    EXPECT_EQ(sh::DemoBook(root.path().toStdString() + "/usr/bin/pagivox", {one}), demo);
    // Run from a build tree: the first other place that is a book.
    EXPECT_EQ(sh::DemoBook("/nowhere/bin/pagivox", {"/nowhere/else", two}), two);
    EXPECT_EQ(sh::DemoBook("/nowhere/bin/pagivox", {}), std::nullopt);
}

// --- settings ---

TEST(ReaderSettings, RoundTripAndATenBookRecentList) {
    QTemporaryDir dir;
    // The folder "pagivox" does not exist yet, so storing the settings has to make it.
    const QString file = dir.filePath("pagivox/pagivox.conf");
    QTemporaryDir books;
    const std::string book = MakeBook(books, "b", "B", 1);
    {
        sh::TReaderSettings s(file);
        // Twelve books go in and ten stay. The newest is first, so the list runs from 11 down to
        // 2, and books 0 and 1 have dropped out.
        for (int i = 0; i < 12; ++i) s.AddRecent("/books/" + std::to_string(i) + "/", "Book " + std::to_string(i));
        // This book is never added to the recent list: its place and its allowed program are kept
        // independently of that list and are not lost when it is full.
        s.SetLastPlace(book, {3, 7, 42});
        s.AllowProgram(book, "/usr/bin/true");
        s.SetFrameGeometry("geometry");
    }
    // The first object is gone by now, so everything below is read back from the file.
    sh::TReaderSettings s(file);
    const auto recent = s.Recent();
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().folder, "/books/11/");
    EXPECT_EQ(recent.front().title, "Book 11");
    EXPECT_EQ(recent.back().folder, "/books/2/");
    // The book is the same through another spelling of its path.
    EXPECT_EQ(s.LastPlace(book + "../b/"), (sh::TReaderSettings::Place{3, 7, 42}));
    EXPECT_TRUE(s.ProgramAllowed(book, "/usr/bin/true"));
    EXPECT_FALSE(s.ProgramAllowed(book, "/usr/bin/false"));
    EXPECT_FALSE(s.LastPlace("/books/0/"));
    EXPECT_EQ(s.FrameGeometry(), QByteArray("geometry"));
}

TEST(ReaderSettings, ADamagedFileIsIgnoredAndWrittenAfresh) {
    QTemporaryDir dir;
    const QString file = dir.filePath("pagivox.conf");
    // The length is given because the data starts with a null byte; without it QByteArray would
    // stop there and the sample would be empty.
    for (const QByteArray& damage : {QByteArray("\x00\xff\xfe[[[garbage\n=\n\x01", 17),
                                     QByteArray("[recent]\nfolders=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1dBad)\n")}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damage);
        f.close();
        {
            sh::TReaderSettings s(file);
            EXPECT_TRUE(s.Recent().empty());
            s.AddRecent("/books/x/", "X");
        }
        sh::TReaderSettings again(file);
        ASSERT_EQ(again.Recent().size(), 1u);
        EXPECT_EQ(again.Recent()[0].folder, "/books/x/");
        QFile::remove(file);
    }
}

TEST(ReaderSettings, TestsNeverWriteTheUsersOwnConfiguration) {
    // The fixture deletes the default settings file before and after each of its tests, so a
    // default in the user's own folder would cost them their settings.
    EXPECT_FALSE(sh::TReaderSettings::DefaultFile().startsWith(QDir::homePath() + "/.config/"));
}

// --- the frame ---

TEST_F(ChooserTest, TheBookOpensAgainWhereItWasLeft) {
    const std::string book = MakeBook(root, "again", "Again", 4);
    // Taken before the reader opens the book, hidden entries included, so that a settings or lock
    // file left in the folder would show in the comparison below.
    const QStringList files = QDir(QString::fromStdString(book)).entryList(QDir::AllEntries | QDir::Hidden);
    OpenFrame(book);
    pw::TForm1* w = frame->ActivePageWindow();
    ASSERT_NE(w, nullptr);
    w->CurrentPage = 2;
    w->movePage(w);
    w->Viewer->SetPosition({10, 3});
    // Read back from the viewer rather than assumed to be {10, 3}, so the test compares two
    // positions reported by the same method.
    const htmlengine::TPosition left = w->Viewer->Position();
    // The answer must be ready before close(), which asks the close question and needs a Yes to go
    // on.
    services.messageAnswers = {platform::mbYes};
    frame->close();
    frame.reset();

    ASSERT_EQ(sh::TReaderSettings().Recent().size(), 1u);
    EXPECT_EQ(sh::TReaderSettings().Recent()[0].page, 2);
    OpenFrame(book);
    w = frame->ActivePageWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CurrentPage, 2);
    // The page box counts from 1, so page 2 reads "3".
    EXPECT_EQ(w->gotoPage->text(), "3");
    EXPECT_EQ(w->Viewer->Position(), left);
    services.messageAnswers = {platform::mbYes};
    frame->close();
    frame.reset();

    // Nothing was written into the book's folder.
    EXPECT_EQ(QDir(QString::fromStdString(book)).entryList(QDir::AllEntries | QDir::Hidden), files);

    // A page that is gone opens the book at its first page.
    sh::TReaderSettings().SetLastPlace(book, {9, 0, 0});
    OpenFrame(book);
    // The book has pages 0 to 3. A stored page 9 is not cut down to the last page but starts the
    // book over at 0.
    EXPECT_EQ(frame->ActivePageWindow()->CurrentPage, 0);
    EXPECT_EQ(frame->ActivePageWindow()->Viewer->CurrentFile(), book + "p0.htm");
}

TEST_F(ChooserTest, OtherBooksOpenInAReaderOfTheirOwn) {
    const std::string book = MakeBook(root, "mine", "Mine", 2);
    const std::string other = MakeBook(root, "other", "Other", 2);
    OpenFrame(book);
    std::vector<std::vector<std::string>> started;
    // Stands in for starting a process: each call is kept as one line, the program first and its
    // arguments after it.
    sh::TMain::SetReaderLauncher([&](const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> line{program};
        line.insert(line.end(), args.begin(), args.end());
        started.push_back(line);
    });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    ASSERT_EQ(started.size(), 1u);
    // The program is the path from the frame's options, and its one argument is the folder of the
    // dropped book.
    EXPECT_EQ(started[0], (std::vector<std::string>{"/opt/pagivox/bin/pagivox", other}));
    // The frame still shows its own book.
    EXPECT_EQ(frame->ActivePageWindow()->Viewer->CurrentFile(), book + "p0.htm");

    // Something that is not a book is not taken.
    QMimeData notBook;
    // This folder exists and has books below it but no descriptor of its own, so it is refused as
    // soon as the drag enters.
    notBook.setUrls({QUrl::fromLocalFile(root.path())});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &notBook, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(ChooserTest, FrameKeysEndTheSplashQuitAndGoFullScreen) {
    const std::string book = MakeBook(root, "keys", "Keys", 2);
    OpenFrame(book);
    EXPECT_TRUE(frame->SplashVisible());
    pw::TForm1* w = frame->ActivePageWindow();
    // Shift does nothing to a page by itself, so the test sees only the splash end. The key goes
    // to the viewer, which shows that the frame notices keys meant for its page window.
    QTest::keyClick(w->Viewer, Qt::Key_Shift);
    EXPECT_FALSE(frame->SplashVisible());

    QTest::keyClick(w->Viewer, Qt::Key_F11);
    EXPECT_TRUE(frame->isFullScreen());
    QTest::keyClick(w->Viewer, Qt::Key_F11);
    EXPECT_FALSE(frame->isFullScreen());

    // Ctrl+Q asks the close question; Cancel keeps everything.
    services.ClearRecord();  // the missing marker picture's warning
    services.messageAnswers = {platform::mbCancel};
    QTest::keyClick(w->Viewer, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(services.messages.size(), 1u) << services.messages.back().text;
    // Compared with the loaded text, so a change of wording does not break the test.
    EXPECT_EQ(services.messages[0].text, sh::LoadText(pagivox::texts::kTextConfirmClose));
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(ChooserTest, PageWindowKeys) {
    const std::string book = MakeBook(root, "pagekeys", "Page keys", 4);
    OpenFrame(book);
    frame->Timer1Timer();
    pw::TForm1* w = frame->ActivePageWindow();
    QWidget* v = w->Viewer;
    // Ctrl+Right twice, then Alt+Left goes back in the window's history, as the history button.
    QTest::keyClick(v, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(w->CurrentPage, 2);
    QTest::keyClick(v, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(w->CurrentPage, 1);
    EXPECT_EQ(w->Viewer->CurrentFile(), book + "p1.htm");
    // Zoom: the status panel tells it.
    QTest::keyClick(v, Qt::Key_Plus, Qt::ControlModifier);
    // One step is 10 percent, from 100 up to 110 here and down to 90 further on.
    EXPECT_EQ(w->Viewer->Zoom(), 110);
    EXPECT_EQ(w->StatusText(), "Zoom 110 %");
    QTest::keyClick(v, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w->StatusText(), "Zoom 100 %");
    // Also while the page box has the focus.
    w->gotoPage->setFocus();
    QTest::keyClick(w->gotoPage, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w->Viewer->Zoom(), 90);
    QTest::keyClick(w->gotoPage, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w->Viewer->Zoom(), 100);
    // The box still shows page 1 as "2": the shortcuts pressed in it were not typed into its text.
    EXPECT_EQ(w->gotoPage->text(), "2");
    // Ctrl+P prints (the dialog answers at once) and Ctrl+F opens the search.
    int printDialogs = 0;
    // Returning false cancels the dialog, so nothing is printed and only the calls are counted.
    pw::SetPrintDialog([&](QPrinter&) {
        ++printDialogs;
        return false;
    });
    QTest::keyClick(v, Qt::Key_P, Qt::ControlModifier);
    // TearDown does not clear this hook, and its lambda refers to the local counter, so it has to
    // be taken out here.
    pw::SetPrintDialog({});
    EXPECT_EQ(printDialogs, 1);
    QTest::keyClick(v, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(frame->SearchWindowVisible());
    frame->CloseSearchWindow();
}

TEST_F(ChooserTest, AProgramAllowedForGoodIsNotAskedAboutAgain) {
    const std::string book = MakeBook(root, "programs", "Programs", 1);
    QFile program(QString::fromStdString(book + "tool"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    // The file is made executable for its owner, as a program that can be started. The page asks
    // for "tool.exe", while the book holds "tool", which is the name the question shows.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    OpenFrame(book);
    pw::TForm1* w = frame->ActivePageWindow();
    // The click counts as handled whatever the answer is, so the check holds for a cancelled start
    // too.
    auto click = [&] {
        bool handled = false;
        w->HotSpotClick("tool.exe one two", handled);
        EXPECT_TRUE(handled);
    };
    const std::vector<std::string> args{"one", "two"};

    click();  // Cancel: nothing starts, nothing is remembered
    ASSERT_EQ(services.programQuestions.size(), 1u);
    EXPECT_EQ(services.programQuestions[0].text,
              "This page starts a program on your account:\n\n" + book + "tool\n\nArguments: one two");
    EXPECT_TRUE(services.programs.empty());
    // The first value starts the program, the second remembers the permission for later clicks.
    services.programAnswers = {{true, false}};  // Start, once
    click();
    ASSERT_EQ(services.programs.size(), 1u);
    EXPECT_EQ(services.programs[0].program, "tool.exe");  // resolved by the services as by the question
    EXPECT_EQ(services.programs[0].args, args);
    services.programAnswers = {{true, true}};  // Start, and always
    click();
    EXPECT_EQ(services.programQuestions.size(), 3u);
    click();  // no question now
    EXPECT_EQ(services.programQuestions.size(), 3u);
    // Of four clicks the first was cancelled and the last was not asked about, which leaves three
    // questions and three starts.
    EXPECT_EQ(services.programs.size(), 3u);
    // Remembered for this book in the settings, not for another one.
    EXPECT_TRUE(sh::TReaderSettings().ProgramAllowed(book, book + "tool"));
    // The permission belongs to the book and the resolved program path together, so the same tool
    // asked for by another book is not allowed.
    EXPECT_FALSE(sh::TReaderSettings().ProgramAllowed(root.path().toStdString() + "/other/", book + "tool"));
}

}  // namespace
