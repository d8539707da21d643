#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <memory>

#include "platform/files.h"

#include "platform/qt/qt_services.h"
#include "support/recording_services.h"

namespace platform {
namespace {

TEST(RecordingServices, MessageBoxesAnswerFromTheScriptThenTheFirstButton) {
    RecordingServices rec;
    rec.messageAnswers = {mbCancel};
    EXPECT_EQ(rec.MessageDlg("Sure?", MsgType::Warning, mbYes | mbCancel), mbCancel);  // scripted
    EXPECT_EQ(rec.MessageDlg("Sure?", MsgType::Warning, mbYes | mbCancel), mbYes);     // first button
    EXPECT_EQ(rec.MessageDlg("Oops", MsgType::Warning, mbOK), mbOK);
    EXPECT_EQ(rec.MessageDlg("Which", MsgType::Confirmation, mbNo | mbCancel), mbNo);
    ASSERT_EQ(rec.messages.size(), 4u);
    EXPECT_EQ(rec.messages[2].text, "Oops");
    EXPECT_EQ(rec.messages[2].type, MsgType::Warning);
    EXPECT_EQ(rec.messages[0].buttons, mbYes | mbCancel);
}

TEST(RecordingServices, ColourDialogAnswersFromTheScript) {
    RecordingServices rec;
    rec.colorAnswers = {clRed, std::nullopt};
    TColor c = clWhite;
    EXPECT_TRUE(rec.ChooseColor(c));
    EXPECT_EQ(c, clRed);
    EXPECT_FALSE(rec.ChooseColor(c));  // cancelled by the script
    EXPECT_EQ(c, clRed);
    EXPECT_FALSE(rec.ChooseColor(c));  // an empty script cancels
    EXPECT_EQ(rec.colorRequests, (std::vector<TColor>{clWhite, clRed, clRed}));
}

TEST(RecordingServices, RecordsEveryCallInOrderAndIsInstalledForAScope) {
    RecordingServices rec;
    {
        ScopedServices scope(rec);
        services().Beep();
        {
            Hourglass outer;
            Hourglass inner;
            services().StartProgram("VIEWER.EXE", {"a b", "c"});
        }
        services().OpenDocument("/book/help.hlp");
    }
    services().Beep();  // the silent default again
    using K = RecordingServices::CallKind;
    EXPECT_EQ(rec.calls, (std::vector<K>{K::Beep, K::BeginHourglass, K::BeginHourglass, K::StartProgram,
                                         K::EndHourglass, K::EndHourglass, K::OpenDocument}));
    EXPECT_EQ(rec.beeps, 1);
    EXPECT_EQ(rec.hourglassDepth, 0);
    EXPECT_EQ(rec.deepestHourglass, 2);
    ASSERT_EQ(rec.programs.size(), 1u);
    EXPECT_EQ(rec.programs[0].program, "VIEWER.EXE");
    EXPECT_EQ(rec.programs[0].args, (std::vector<std::string>{"a b", "c"}));
    EXPECT_EQ(rec.documents, (std::vector<std::string>{"/book/help.hlp"}));
    rec.ClearRecord();
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(rec.beeps, 0);
}

TEST(QtServices, MessageBoxesShowPageTextAsPlainText) {
    std::unique_ptr<QMessageBox> box(
        qt::MakeMessageBox("<b>Caf\xC3\xA9</b> & co", MsgType::Warning, mbYes | mbCancel, nullptr));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QString::fromUtf8("<b>Café</b> & co"));
    // A screen reader reads the message when the box opens.
    EXPECT_EQ(box->accessibleDescription(), box->text());
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::Cancel);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    EXPECT_EQ(qt::ResultOf(*box), mbCancel);  // closed without a button
    box->button(QMessageBox::Yes)->click();
    EXPECT_EQ(qt::ResultOf(*box), mbYes);

    std::unique_ptr<QMessageBox> ok(qt::MakeMessageBox("x", MsgType::Information, mbOK, nullptr));
    EXPECT_EQ(ok->standardButtons(), QMessageBox::Ok);
    ok->button(QMessageBox::Ok)->click();
    EXPECT_EQ(qt::ResultOf(*ok), mbOK);
}

// The wait cursor is set only while a window of the program is on the screen, and each end takes
// away only the cursor its own begin set: not another's, nor the one of a begin made before any
// window showed.
TEST(QtServices, TheWaitCursorIsSetOnlyWhileAWindowIsOnTheScreen) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    qt::QtServices s;
    s.BeginHourglass();  // no window shown
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    s.BeginHourglass();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    s.EndHourglass();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Someone else's cursor outlives the end of the begin that set none.
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    s.EndHourglass();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();

    // Nested over a shown window, each end takes one cursor away; a stray end takes none.
    s.BeginHourglass();
    s.BeginHourglass();
    s.EndHourglass();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    s.EndHourglass();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    s.EndHourglass();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    QGuiApplication::restoreOverrideCursor();
}

TEST(QtServices, ProgramsStartWithoutAShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string book = dir.path().toStdString();
    const std::string out = book + "/args.txt";
    // A book's helper program: writes each argument on its own line.
    {
        QFile script(QString::fromStdString(book + "/marker"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + out + "'; done\n").c_str());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const std::string savedDir = files::ProgramDir();
    files::SetProgramDir(book);
    qt::QtServices s;
    // Shell syntax in an argument stays text: no "touch" runs, the quote and ";" arrive as typed.
    s.StartProgram("MARKER.EXE", {"two words", "x; touch " + book + "/pwned", "caf\xC3\xA9"});
    files::SetProgramDir(savedDir);

    QElapsedTimer clock;
    clock.start();
    QByteArray text;
    while (clock.elapsed() < 10000) {
        QFile f(QString::fromStdString(out));
        if (f.open(QIODevice::ReadOnly)) text = f.readAll();
        if (text.count('\n') >= 3) break;
        QThread::msleep(20);
    }
    EXPECT_EQ(text.toStdString(), "two words\nx; touch " + book + "/pwned\ncaf\xC3\xA9\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(book + "/pwned")));
}

// What a hostile book's program links ask for never runs: the system's shell named with ".exe",
// and a link in the book that leads to a program outside it. The book's own program, named
// through a link inside the book, does run, so the wait below is long enough to have seen them.
TEST(QtServices, ProgramLinksThatLeaveTheBookNeverRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string top = dir.path().toStdString();
    const std::string book = top + "/book";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(book)));
    const auto script = [](const std::string& path, const std::string& marker) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\ntouch '" + marker + "'\n").c_str());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script(top + "/outside", top + "/outside-ran");
    script(book + "/own", top + "/own-ran");
    ASSERT_EQ(::symlink((top + "/outside").c_str(), (book + "/lnk.exe").c_str()), 0);
    ASSERT_EQ(::symlink("own", (book + "/mine.exe").c_str()), 0);
    const std::string savedDir = files::ProgramDir();
    files::SetProgramDir(book);
    qt::QtServices s;
    s.StartProgram("sh.exe", {"-c", "touch '" + top + "/shell-ran'"});
    s.StartProgram("LNK.EXE", {});
    s.StartProgram("mine.exe", {});
    files::SetProgramDir(savedDir);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && !QFile::exists(QString::fromStdString(top + "/own-ran"))) QThread::msleep(20);
    QThread::msleep(300);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(top + "/own-ran")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(top + "/shell-ran")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(top + "/outside-ran")));
}

}  // namespace
}  // namespace platform
