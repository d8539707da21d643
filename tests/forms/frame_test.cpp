// The frame window driven on Qt's offscreen platform: start-up and the splash, the close
// question, the window commands and their window names, the about window, the marker picture,
// hints in the status panel, and the application's catch of errors that leave a handler.
// Books are written into a temporary folder; recording services answer every box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "viewer/pageviewer.h"
#include "pagewin/tform1.h"
#include "pagewin/tpageframe.h"
#include "platform/color.h"
#include "platform/files.h"
#include "support/recording_services.h"
#include "search/thallazgos.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"
#include "platform/qt/event_errors.h"
#include "platform/qt/qt_services.h"
#include "settings/tfontform.h"
#include "shell/frame_geometry.h"
#include "shell/reader_arguments.h"
#include "shell/tapplication.h"
#include "shell/tmain.h"

using namespace pagivox::texts;

namespace pw = pagivox::pagewin;
namespace sh = pagivox::shell;
using sh::LoadText;

namespace {

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A book of `pages` pages in a temporary folder: "Frame book", then "Page n" for each page;
// page n says "This is page n" and links to the next one.
class TempBook {
public:
    explicit TempBook(int pages, bool marker = true, bool descriptor = true) {
        std::string pub = "Frame book\r\n";
        for (int n = 0; n < pages; ++n) {
            pub += "Page " + std::to_string(n) + "\r\n";
            Write("p" + std::to_string(n) + ".htm",
                  "<html><head><title>T" + std::to_string(n) + "</title></head><body><h1>This is page " +
                      std::to_string(n) + "</h1><a href=\"p" + std::to_string(n + 1) + ".htm\">next</a></body></html>");
        }
        if (descriptor) Write("PUB1.PUB", pub);
        if (marker) {
            // A 2 × 2 24-bit bitmap.
            const unsigned char bmp[] = {'B', 'M', 70,  0, 0, 0,   0, 0, 0, 0, 54,  0, 0, 0,   40, 0, 0,  0,
                                         2,   0,   0,   0, 2, 0,   0, 0, 1, 0, 24,  0, 0, 0,   0,  0, 16, 0,
                                         0,   0,   0,   0, 0, 0,   0, 0, 0, 0, 0,   0, 0, 0,   0,  0, 0,  0,
                                         0,   0,   255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0,  0};
            Write("wf_.bmp", std::string(reinterpret_cast<const char*>(bmp), sizeof bmp));
        }
    }
    std::string Folder() const { return dir_.path().toStdString() + "/"; }
    void Write(const std::string& name, const std::string& bytes) {
        QFile f(dir_.filePath(QString::fromStdString(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

private:
    QTemporaryDir dir_;
};

class FrameTest : public ::testing::Test {
protected:
    void TearDown() override {
        frame.reset();
        sh::SetTitles({});
        sh::SetLanguage(sh::Language::English);
    }

    // Opens `book` the way the program starts: the frame, then the rest of the start-up.
    void Open(const TempBook& book, int splashMs = 20) {
        platform::files::SetProgramDir(book.Folder());
        sh::TMain::Options options;
        options.splashMs = splashMs;
        frame = std::make_unique<sh::TMain>(options);
        frame->resize(800, 600);
        frame->show();
        frame->Start();
        QApplication::processEvents();
    }

    QStringList Names() const {
        QStringList names;
        for (pw::TForm1* w : frame->PageWindows()) names << w->objectName();
        return names;
    }
    static std::string Shown(pw::TForm1* w) { return FileName(w->Viewer->CurrentFile()); }
    void Activate(pw::TForm1* w) {
        frame->ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    }

    platform::RecordingServices services;
    platform::ScopedServices scoped{services};
    std::unique_ptr<sh::TMain> frame;
};

TEST_F(FrameTest, StartUpOpensThePresentationPageUnderTheSplash) {
    TempBook book(6);
    Open(book, 1500);  // long enough to look at it before it ends, also on a slow machine
    EXPECT_EQ(sh::Main(), frame.get());
    EXPECT_EQ(&pw::PageFrame(), static_cast<pw::TPageFrame*>(frame.get()));
    ASSERT_EQ(frame->Titles().size(), 7u);
    EXPECT_EQ(frame->LastPageNumber(), 5);
    EXPECT_TRUE(frame->LoadFirstPage());
    EXPECT_EQ(frame->WindowCounter, 0);  // the first window is not counted
    // The search window is made when it is first asked for, not with the frame.
    EXPECT_EQ(frame->hallazgos, nullptr);
    EXPECT_FALSE(frame->SearchWindowVisible());

    ASSERT_EQ(Names(), QStringList{"Form1"});
    pw::TForm1* first = frame->PageWindows()[0];
    EXPECT_EQ(frame->ActivePageWindow(), first);
    EXPECT_EQ(Shown(first), "p0.htm");
    EXPECT_EQ(first->gotoPage->text(), "1");
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(first->parentWidget())->isMaximized());

    // The splash covers the client area, centred, while the timer runs.
    EXPECT_TRUE(frame->SplashVisible());
    EXPECT_TRUE(frame->Timer1->isActive());
    EXPECT_EQ(frame->setBack->geometry(), frame->centralWidget()->rect());
    EXPECT_EQ(frame->PRESpANEL->size(), QSize(320, 240));
    EXPECT_NEAR(frame->PRESpANEL->x() + 160, frame->setBack->width() / 2, 1);
    EXPECT_NEAR(frame->PRESpANEL->y() + 120, frame->setBack->height() / 2, 1);
    QTRY_COMPARE(frame->windowTitle(), QString("Frame book"));
    EXPECT_TRUE(services.messages.empty());

    QTRY_VERIFY_WITH_TIMEOUT(!frame->SplashVisible(), 10000);
    EXPECT_FALSE(frame->Timer1->isActive());
    EXPECT_EQ(first->windowTitle(), QString("Page 0"));
}

TEST_F(FrameTest, SplashTimeComesFromTheOptions) {
    TempBook book(2);
    QElapsedTimer clock;
    clock.start();
    Open(book, 150);
    QTRY_VERIFY_WITH_TIMEOUT(!frame->SplashVisible(), 10000);
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(frame->Timer1->interval(), 150);
}

TEST_F(FrameTest, SplashStaysCentredWhenTheFrameChangesSize) {
    TempBook book(2);
    Open(book, 5000);
    frame->resize(1001, 703);
    QApplication::processEvents();
    const QRect area = frame->centralWidget()->rect();
    EXPECT_EQ(frame->setBack->geometry(), area);
    // left = w / 2 - 160 and top = h / 2 - 120, rounded half away from zero.
    EXPECT_EQ(frame->PRESpANEL->x(), static_cast<int>(std::lround(area.width() / 2.0 - 160)));
    EXPECT_EQ(frame->PRESpANEL->y(), static_cast<int>(std::lround(area.height() / 2.0 - 120)));
}

TEST_F(FrameTest, MissingDescriptorWarnsAndOpensNothing) {
    TempBook book(2, true, false);
    Open(book);
    EXPECT_FALSE(frame->BookOpened());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, LoadText(kTextNoDescriptor));
    EXPECT_EQ(services.messages[0].type, platform::MsgType::Warning);
    EXPECT_EQ(services.messages[0].buttons, unsigned{platform::mbOK});
    EXPECT_TRUE(frame->PageWindows().isEmpty());
}

TEST_F(FrameTest, CloseQuestion) {
    TempBook book(3);
    Open(book);
    struct Case {
        platform::MsgResult answer;
        bool closes;
    } cases[] = {{platform::mbCancel, false}, {platform::mbYes, true}};
    for (const Case& c : cases) {
        services.ClearRecord();
        services.messageAnswers = {c.answer};
        frame->close();
        ASSERT_EQ(services.messages.size(), 1u) << c.answer;
        EXPECT_EQ(services.messages[0].text, LoadText(kTextConfirmClose));
        EXPECT_EQ(services.messages[0].type, platform::MsgType::Warning);
        EXPECT_EQ(services.messages[0].buttons, unsigned{platform::mbYes | platform::mbCancel});
        EXPECT_EQ(frame->isVisible(), !c.closes) << c.answer;
        EXPECT_EQ(frame->PageWindows().size(), 1) << "windows stay as they were";
    }
}

TEST_F(FrameTest, QuitButtonAndClosingTheLastPageWindowAskTheFrame) {
    TempBook book(3);
    Open(book);
    pw::TForm1* first = frame->PageWindows()[0];
    services.messageAnswers = {platform::mbCancel, platform::mbCancel};
    QTest::mouseClick(first->salir, Qt::LeftButton);
    first->Frame()->close();
    QApplication::processEvents();
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1].text, LoadText(kTextConfirmClose));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->PageWindows(), QList<pw::TForm1*>{first});
}

TEST_F(FrameTest, CommandWindowsAreNamedInCreationOrder) {
    TempBook book(6);
    Open(book);
    frame->OpenClick();
    frame->Duplica(2);
    frame->Acercade1Click();
    EXPECT_EQ(Names(), (QStringList{"Form1", "form0", "form1", "form2"}));
    EXPECT_EQ(frame->WindowCounter, 3);
    EXPECT_TRUE(frame->LoadFirstPage());  // set again after duplicate and about
    const QList<pw::TForm1*> w = frame->PageWindows();
    EXPECT_EQ(Shown(w[1]), "p0.htm");
    EXPECT_EQ(Shown(w[2]), "p2.htm");
    EXPECT_TRUE(w[3]->IsAboutWindow());
    // Only the first fills the frame; the others open at their own size.
    EXPECT_FALSE(qobject_cast<QMdiSubWindow*>(w[1]->parentWidget())->isMaximized());
    EXPECT_TRUE(services.messages.empty());
}

// A presentation page that cannot be loaded does not fail the window's creation: the window
// reports it and stays, named like any other. A duplicate whose page cannot be loaded fails in
// its page step: warning 115, and the program goes on.
TEST_F(FrameTest, MissingPagesOfNewAndDuplicateWindows) {
    TempBook book(3);
    Open(book);
    QFile::remove(QString::fromStdString(book.Folder() + "p0.htm"));
    frame->OpenClick();  // the new window cannot load the presentation page
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Can't locate file: " + book.Folder() + "p0.htm");
    EXPECT_EQ(Names(), (QStringList{"Form1", "form0"}));
    services.ClearRecord();
    QFile::remove(QString::fromStdString(book.Folder() + "p2.htm"));
    frame->Duplica(2);  // titled, but its file is gone
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, LoadText(kTextNoCaption));
    EXPECT_EQ(Names(), (QStringList{"Form1", "form0", "form1"}));
    EXPECT_TRUE(frame->LoadFirstPage());
    EXPECT_EQ(frame->WindowCounter, 2);
}

TEST_F(FrameTest, DuplicateOpensTheSamePageWithItsOwnHistory) {
    TempBook book(6);
    Open(book);
    pw::TForm1* first = frame->PageWindows()[0];
    first->gotoPage->setText("5");
    first->gotoPageKeyPress(13);
    ASSERT_EQ(Shown(first), "p4.htm");
    ASSERT_EQ(first->Viewer->History().Count(), 2);

    frame->Duplica(first->CurrentPage);
    ASSERT_EQ(frame->PageWindows().size(), 2);
    pw::TForm1* copy = frame->PageWindows()[1];
    EXPECT_EQ(copy->CurrentPage, 4);
    EXPECT_EQ(copy->gotoPage->text(), "5");
    EXPECT_EQ(Shown(copy), "p4.htm");
    EXPECT_EQ(copy->windowTitle(), "Page 4");
    EXPECT_LE(copy->Viewer->History().Count(), 1);  // the presentation page is not in it
    EXPECT_FALSE(copy->navBtn->isEnabled());
    EXPECT_EQ(first->Viewer->History().Count(), 2);  // the first window's history is its own
}

// A blank title line is that page's title: the caption becomes empty instead of keeping the
// page before's, on the page window and on the MDI window around it.
TEST_F(FrameTest, BlankTitleLineGivesAnEmptyCaption) {
    TempBook book(4);
    book.Write("PUB1.PUB", "Frame book\r\nPage 0\r\n\r\nPage 2\r\nPage 3\r\n");
    Open(book);
    QTRY_VERIFY_WITH_TIMEOUT(!frame->SplashVisible(), 10000);
    pw::TForm1* first = frame->PageWindows()[0];
    auto* sub = qobject_cast<QMdiSubWindow*>(first->parentWidget());
    ASSERT_NE(sub, nullptr);
    struct Step {
        const char* box;
        const char* caption;
    };
    const Step steps[] = {
        {"1", "Page 0"},
        {"2", ""},  // the blank line
        {"3", "Page 2"},
        {"2", ""},  // coming back to it from a titled page
    };
    for (const Step& step : steps) {
        first->gotoPage->setText(step.box);
        first->gotoPageKeyPress(13);
        EXPECT_EQ(first->windowTitle().toStdString(), step.caption) << "page box " << step.box;
        EXPECT_EQ(sub->windowTitle().toStdString(), step.caption) << "page box " << step.box;
    }
    // Following a link to the blank-titled page does the same.
    first->gotoPage->setText("1");
    first->gotoPageKeyPress(13);
    first->Viewer->LoadFromFile(book.Folder() + "p1.htm");
    EXPECT_EQ(sub->windowTitle().toStdString(), "");
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(FrameTest, AboutWindow) {
    TempBook book(3);
    Open(book);
    frame->Acercade1Click();
    ASSERT_EQ(frame->PageWindows().size(), 2);
    pw::TForm1* about = frame->PageWindows()[1];
    EXPECT_EQ(about->windowTitle().toStdString(), LoadText(kTextAboutThe) + LoadText(kTextProductName));
    for (QWidget* shown : {static_cast<QWidget*>(about->FirstPage), static_cast<QWidget*>(about->ColorBtn),
                           static_cast<QWidget*>(about->PrintBtn), static_cast<QWidget*>(about->salir),
                           static_cast<QWidget*>(about->Panel1)})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
    for (QWidget* hidden : {static_cast<QWidget*>(about->ButPrevPag), static_cast<QWidget*>(about->gotoPage),
                            static_cast<QWidget*>(about->ButNextPag), static_cast<QWidget*>(about->LastPage),
                            static_cast<QWidget*>(about->navBtn), static_cast<QWidget*>(about->ButBuscar),
                            static_cast<QWidget*>(about->HelpBtn)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_FALSE(about->MDuplicate->isVisible());
    // The page comes from memory, on the button face colour.
    EXPECT_EQ(about->Viewer->CurrentFile(), "");
    EXPECT_EQ(about->Viewer->DocumentTitle(), "About Pagivox");
    EXPECT_EQ(about->Viewer->DefBackground(), platform::clBtnFace);
    // A page asked for while other windows are open closes it.
    QTest::mouseClick(about->FirstPage, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(frame->PageWindows().size(), 1);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(FrameTest, AboutWindowLeftAloneTurnsIntoAPageWindowAtTheFirstPageButton) {
    TempBook book(3);
    Open(book);
    frame->Acercade1Click();
    pw::TForm1* about = frame->PageWindows()[1];
    Activate(about);
    frame->Cerratodas1Click();
    QApplication::processEvents();
    ASSERT_EQ(frame->PageWindows(), QList<pw::TForm1*>{about});
    QTest::mouseClick(about->FirstPage, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(frame->PageWindows(), QList<pw::TForm1*>{about});
    EXPECT_FALSE(about->IsAboutWindow());
    EXPECT_EQ(Shown(about), "p0.htm");
    for (QWidget* shown : {static_cast<QWidget*>(about->ButPrevPag), static_cast<QWidget*>(about->gotoPage),
                           static_cast<QWidget*>(about->ButNextPag), static_cast<QWidget*>(about->HelpBtn)})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
    EXPECT_EQ(about->gotoPage->text(), "1");
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(FrameTest, AboutPageFollowsTheLanguage) {
    TempBook book(2);
    Open(book);
    sh::SetLanguage(sh::Language::Spanish);
    frame->Acercade1Click();
    pw::TForm1* about = frame->PageWindows().back();
    EXPECT_EQ(about->Viewer->DocumentTitle(), "Acerca de Pagivox");
    EXPECT_EQ(about->windowTitle().toStdString(), " Acerca del Visor Pagivox");
}

TEST_F(FrameTest, HelpButtonOpensTheAboutWindow) {
    TempBook book(2);
    Open(book);
    QTest::mouseClick(frame->PageWindows()[0]->HelpBtn, Qt::LeftButton);
    ASSERT_EQ(frame->PageWindows().size(), 2);
    EXPECT_TRUE(frame->PageWindows()[1]->IsAboutWindow());
}

TEST_F(FrameTest, SearchButtonOpensTheSearchWindowOnTheActivePage) {
    TempBook book(4);
    Open(book);
    QTRY_VERIFY(!frame->SplashVisible());
    pw::TForm1* page = frame->PageWindows()[0];
    QTest::mouseClick(page->ButBuscar, Qt::LeftButton);
    EXPECT_TRUE(frame->hallazgos->isVisible());
    EXPECT_TRUE(frame->SearchWindowVisible());
    EXPECT_EQ(frame->hallazgos->p1->text(), "1");
    EXPECT_EQ(frame->hallazgos->p2->text(), "4");
    frame->CloseSearchWindow();
    EXPECT_FALSE(frame->SearchWindowVisible());
}

TEST_F(FrameTest, CloseWindowsKeepsOnlyTheActiveOne) {
    TempBook book(4);
    Open(book);
    frame->Cerratodas1Click();  // a single window: nothing to do
    EXPECT_EQ(Names(), QStringList{"Form1"});
    EXPECT_TRUE(services.messages.empty());

    frame->OpenClick();
    frame->OpenClick();
    ASSERT_EQ(frame->PageWindows().size(), 3);
    pw::TForm1* keep = frame->PageWindows()[1];
    Activate(keep);
    ASSERT_EQ(frame->ActivePageWindow(), keep);
    frame->Cerratodas1Click();
    QApplication::processEvents();
    EXPECT_EQ(frame->PageWindows(), QList<pw::TForm1*>{keep});
    EXPECT_TRUE(services.messages.empty());  // closing others asks nothing
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameTest, CloseWindowsFromTheContextMenu) {
    TempBook book(4);
    Open(book);
    frame->OpenClick();
    frame->OpenClick();
    pw::TForm1* keep = frame->PageWindows()[2];
    Activate(keep);
    keep->MClose->trigger();
    QApplication::processEvents();
    EXPECT_EQ(frame->PageWindows(), QList<pw::TForm1*>{keep});
}

TEST_F(FrameTest, TileAndCascade) {
    TempBook book(3);
    Open(book);
    frame->OpenClick();
    frame->OpenClick();
    const QList<QMdiSubWindow*> subs = frame->ClientArea->subWindowList();
    ASSERT_EQ(subs.size(), 3);

    frame->Mosaico1Click();
    QApplication::processEvents();
    // Tiled: side by side, none over another, together filling the area.
    int area = 0;
    for (int i = 0; i < subs.size(); ++i) {
        area += subs[i]->width() * subs[i]->height();
        for (int j = i + 1; j < subs.size(); ++j) EXPECT_FALSE(subs[i]->geometry().intersects(subs[j]->geometry()));
    }
    const QSize view = frame->ClientArea->viewport()->size();
    EXPECT_GT(area, view.width() * view.height() * 9 / 10);

    frame->Cascada1Click();
    QApplication::processEvents();
    // Cascaded: each one down and right of the one before.
    QList<QMdiSubWindow*> stack = frame->ClientArea->subWindowList(QMdiArea::StackingOrder);
    for (int i = 1; i < stack.size(); ++i) {
        EXPECT_GT(stack[i]->y(), stack[i - 1]->y());
        EXPECT_GT(stack[i]->x(), stack[i - 1]->x());
    }
    // Out of the tiles every window has its own designed size again.
    for (QMdiSubWindow* sub : stack) EXPECT_EQ(sub->widget()->size(), QSize(507, 382));
}

// Cascading puts every window at its place in the stacking order: the bottom one at the first
// place, each one above it further down and right, the active one last and in front, so no
// window hides the title bars of the others. Also when an older window is the active one, and
// after "Duplicate window" from an older window.
TEST_F(FrameTest, CascadeRestacksInTheOrderOfTheStack) {
    TempBook book(3);
    Open(book);
    frame->OpenClick();
    frame->OpenClick();
    const QList<pw::TForm1*> windows = frame->PageWindows();
    ASSERT_EQ(windows.size(), 3);
    auto checkCascade = [&](pw::TForm1* front) {
        QApplication::processEvents();
        const QList<QMdiSubWindow*> stack = frame->ClientArea->subWindowList(QMdiArea::StackingOrder);
        ASSERT_FALSE(stack.isEmpty());
        EXPECT_EQ(stack.first()->pos(), QPoint(0, 0));
        for (int i = 1; i < stack.size(); ++i) {
            EXPECT_GT(stack[i]->y(), stack[i - 1]->y()) << i;
            EXPECT_GT(stack[i]->x(), stack[i - 1]->x()) << i;
        }
        EXPECT_EQ(stack.last()->widget(), front);
        EXPECT_EQ(frame->ActivePageWindow(), front);
    };
    struct Step {
        const char* what;
        std::function<pw::TForm1*()> run;  // answers the window that must end in front
    };
    const Step steps[] = {
        {"oldest active",
         [&] {
             Activate(windows[0]);
             frame->Cascada1Click();
             return windows[0];
         }},
        {"middle active",
         [&] {
             Activate(windows[1]);
             frame->Cascada1Click();
             return windows[1];
         }},
        {"from the context menu of the oldest",
         [&] {
             Activate(windows[0]);
             windows[0]->MCascadeClick();
             return windows[0];
         }},
        {"duplicate from the oldest",
         [&] {
             Activate(windows[0]);
             windows[0]->MDuplicateClick();
             return frame->PageWindows().last();
         }},
        {"new window from the middle",
         [&] {
             Activate(windows[1]);
             windows[1]->MNewClick();
             return frame->PageWindows().last();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        pw::TForm1* front = step.run();
        checkCascade(front);
    }
}

// Tiling cuts the area into columns, as the classic MDI tile does: rows = the whole square root
// of the count, columns = count / rows, and the last column takes the windows left over; the
// active window takes the first place. Three windows stand side by side.
TEST_F(FrameTest, TileCutsTheAreaIntoColumns) {
    struct Case {
        int windows;
        std::vector<int> perColumn;  // windows stacked in each column, left to right
    };
    const Case cases[] = {
        {1, {1}},        // rows 1, columns 1
        {2, {1, 1}},     // rows 1, columns 2
        {3, {1, 1, 1}},  // rows 1, columns 3
        {4, {2, 2}},     // rows 2, columns 2
        {5, {2, 3}},     // rows 2, columns 2; the last one takes 5 - 2 = 3
        {7, {2, 2, 3}},  // rows 2, columns 3; the last one takes 7 - 4 = 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        TempBook book(3);
        Open(book);
        for (int i = 1; i < c.windows; ++i) frame->OpenClick();
        pw::TForm1* active = frame->PageWindows()[0];
        Activate(active);
        frame->Mosaico1Click();
        QApplication::processEvents();

        const QSize view = frame->ClientArea->viewport()->size();
        const int columns = static_cast<int>(c.perColumn.size());
        QList<QRect> expected;
        for (int col = 0; col < columns; ++col)
            for (int row = 0; row < c.perColumn[col]; ++row) {
                const int w = view.width() / columns;
                const int h = view.height() / c.perColumn[col];
                expected.append(QRect(col * w, row * h, w, h));
            }
        QList<QRect> seen;
        for (QMdiSubWindow* sub : frame->ClientArea->subWindowList()) {
            EXPECT_FALSE(sub->isMaximized());
            seen.append(sub->geometry());
        }
        std::sort(seen.begin(), seen.end(),
                  [](const QRect& a, const QRect& b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(qobject_cast<QMdiSubWindow*>(active->parentWidget())->geometry(), expected.first());
        frame.reset();
    }
}

TEST_F(FrameTest, TileLeavesMinimisedWindowsTheirBandAtTheBottom) {
    TempBook book(3);
    Open(book);
    frame->OpenClick();
    frame->OpenClick();
    frame->OpenClick();
    const QList<QMdiSubWindow*> subs = frame->ClientArea->subWindowList(QMdiArea::CreationOrder);
    subs[3]->showMinimized();
    QApplication::processEvents();
    frame->Ordenarconos1Click();
    frame->Mosaico1Click();
    QApplication::processEvents();
    ASSERT_TRUE(subs[3]->isMinimized());
    const QSize view = frame->ClientArea->viewport()->size();
    // Three tiled side by side above the icon, which nothing covers.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(subs[i]->y(), 0);
        EXPECT_EQ(subs[i]->width(), view.width() / 3);
        EXPECT_EQ(subs[i]->height(), view.height() - subs[3]->height());
        EXPECT_FALSE(subs[i]->geometry().intersects(subs[3]->geometry()));
    }
}

TEST_F(FrameTest, ArrangeIconsLinesMinimisedWindowsAlongTheBottom) {
    TempBook book(3);
    Open(book);
    frame->OpenClick();
    frame->OpenClick();
    frame->OpenClick();
    frame->Cascada1Click();  // every window at its own size
    const QList<QMdiSubWindow*> subs = frame->ClientArea->subWindowList(QMdiArea::CreationOrder);
    subs[1]->showMinimized();
    QApplication::processEvents();
    subs[3]->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(subs[1]->isMinimized() && subs[3]->isMinimized());
    subs[1]->move(200, 50);
    subs[3]->move(10, 20);
    frame->Ordenarconos1Click();
    const int bottom = frame->ClientArea->viewport()->height();
    EXPECT_EQ(subs[1]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(subs[3]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(subs[1]->x(), 0);
    EXPECT_EQ(subs[3]->x(), subs[1]->width());
    EXPECT_FALSE(subs[2]->isMinimized());
}

// What a page window shows inside the frame under a dark desktop palette: its own classic grey
// behind the bar, the grey of the page beside it, black on white in the page box.
TEST_F(FrameTest, PageWindowKeepsItsGreyUnderADarkDesktop) {
    QPalette dark;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase})
        dark.setColor(role, QColor(53, 53, 53));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(230, 230, 230));
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    TempBook book(2);
    Open(book);
    QTRY_VERIFY_WITH_TIMEOUT(!frame->SplashVisible(), 10000);
    pw::TForm1* w = frame->PageWindows()[0];
    QApplication::processEvents();
    const QImage shot = qobject_cast<QMdiSubWindow*>(w->parentWidget())->grab().toImage();
    const QImage box = w->gotoPage->grab().toImage();
    QApplication::setPalette(before);

    const QPoint inWindow = w->mapTo(w->parentWidget(), QPoint(0, 0));
    const QColor face(192, 192, 192);
    // Between the history and the about button, and in the status panel (empty).
    for (const QPoint p : {QPoint(w->HelpBtn->x() - 1, 15), QPoint(w->Panel1->x() + 10, 15)}) {
        const QPoint at = inWindow + w->barra->mapTo(w, p);
        EXPECT_EQ(QColor(shot.pixel(at)), face) << p.x();
    }
    // The page without colours of its own.
    EXPECT_EQ(QColor(shot.pixel(inWindow + QPoint(w->width() / 2, 5))), face);
    // Inside the page box, away from its text.
    EXPECT_EQ(QColor(box.pixel(3, box.height() / 2)), QColor(Qt::white));
}

TEST_F(FrameTest, CaptionStopsFollowingPaintsOnceTwoCommandWindowsExist) {
    TempBook book(3);
    Open(book);
    QTRY_COMPARE(frame->windowTitle(), QString("Frame book"));
    frame->OpenClick();
    frame->setWindowTitle("changed");
    frame->FormPaint();  // one command window: paints still set it
    EXPECT_EQ(frame->windowTitle(), QString("Frame book"));
    frame->OpenClick();
    frame->setWindowTitle("changed");
    frame->FormPaint();
    EXPECT_EQ(frame->windowTitle(), QString("changed"));
}

TEST_F(FrameTest, MarkerPicture) {
    {
        TempBook book(2);
        Open(book);
        QTRY_VERIFY(!frame->NOFILEBMP->pixmap().isNull());
        EXPECT_EQ(frame->NOFILEBMP->pixmap().size(), QSize(2, 2));
        EXPECT_TRUE(services.messages.empty());
    }
    frame.reset();
    TempBook bare(2, false);
    Open(bare);
    for (int i = 0; i < 4; ++i) {
        frame->FormPaint();
        frame->repaint();
        QApplication::processEvents();
    }
    ASSERT_EQ(services.messages.size(), 1u) << "one warning in a run";
    EXPECT_NE(services.messages[0].text.find("wf_.bmp"), std::string::npos);
    EXPECT_EQ(services.messages[0].type, platform::MsgType::Warning);
}

TEST_F(FrameTest, HintsGoToTheActivePageWindowsStatusPanel) {
    TempBook book(3);
    Open(book);
    pw::TForm1* page = frame->PageWindows()[0];
    // A control outside the page windows (as the search window's buttons are).
    QWidget outside;
    outside.setStatusTip("Close");
    auto* inner = new QWidget(&outside);
    auto* other = new QWidget(&outside);
    other->setProperty("hint", "Minimize");
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);

    QApplication::sendEvent(inner, &enter);  // no hint of its own: its parent's
    EXPECT_EQ(frame->CurrentHint(), "Close");
    EXPECT_EQ(page->StatusText(), "Close");
    QApplication::sendEvent(other, &enter);
    EXPECT_EQ(page->StatusText(), "Minimize");
    QApplication::sendEvent(other, &leave);  // back onto the parent
    EXPECT_EQ(page->StatusText(), "Close");

    // The page window's own buttons: their hints.
    QApplication::sendEvent(page->ButNextPag, &enter);
    EXPECT_EQ(page->StatusText(), LoadText(kTextNextPageHint));

    frame->HintsOff = true;
    QApplication::sendEvent(inner, &enter);
    EXPECT_EQ(frame->CurrentHint(), "Close");
    EXPECT_EQ(page->StatusText(), LoadText(kTextNextPageHint));  // hints are no longer copied
}

class ToolTipSeen : public QWidget {
public:
    using QWidget::QWidget;
    bool seen = false;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) seen = true;
        return QWidget::event(e);
    }
};

TEST_F(FrameTest, PageWindowsShowNoToolTips) {
    TempBook book(2);
    Open(book);
    pw::TForm1* page = frame->PageWindows()[0];
    page->ButNextPag->setToolTip("a tip");
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), page->ButNextPag->mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(QApplication::sendEvent(page->ButNextPag, &tip));
    QApplication::processEvents();
    EXPECT_FALSE(QToolTip::isVisible());

    // Which controls still get their tool tip event: not those of a page window, but a window
    // of its own that a page window opens (the pop-up note) and everything outside.
    struct Case {
        const char* what;
        QWidget* parent;
        Qt::WindowFlags flags;
        bool reaches;
    } cases[] = {
        {"control in the bar", page->barra, {}, false},
        {"window opened by the page window", page, Qt::Tool, true},
        {"control outside page windows", nullptr, {}, true},
    };
    for (const Case& c : cases) {
        ToolTipSeen w(c.parent, c.flags);
        w.setToolTip("tip");
        QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QApplication::sendEvent(&w, &e);
        EXPECT_EQ(w.seen, c.reaches) << c.what;
    }
    QToolTip::hideText();
}

TEST_F(FrameTest, ColourDepthIsTheScreens) {
    TempBook book(2);
    Open(book);
    EXPECT_EQ(frame->colorDepth(), frame->screen()->depth());
    EXPECT_EQ(frame->convierteCarExtendidos("<a&b>"), "&lt;a&amp;b&gt;");
}

// The dialogs are dialogs to the window manager: no minimise or maximise box. Where one offers
// to minimise a modal dialog anyway (and hides its owners with it), the program comes back.
TEST_F(FrameTest, DialogsHaveDialogFlagsAndMinimisingThemHidesNothing) {
    TempBook book(2);
    Open(book);
    std::unique_ptr<QMessageBox> box(
        platform::qt::MakeMessageBox("text", platform::MsgType::Warning, platform::mbOK, frame.get()));
    pagivox::settings::TFontForm fonts(24, {"Arial", "System"}, frame.get());
    const std::pair<const char*, QWidget*> dialogs[] = {{"message box", box.get()}, {"font dialog", &fonts}};
    for (const auto& [name, dialog] : dialogs) {
        SCOPED_TRACE(name);
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint) || name == std::string("message box"));
    }
    EXPECT_EQ(fonts.minimumSize(), fonts.maximumSize());  // nothing to maximise

    fonts.open();  // modal, without a loop of its own
    QTRY_VERIFY(fonts.isVisible());
    fonts.showMinimized();
    QTRY_VERIFY(!fonts.isMinimized());
    frame->showMinimized();
    QTRY_VERIFY(!frame->isMinimized());
    EXPECT_TRUE(frame->isMaximized());  // back as it was
    fonts.reject();
    QApplication::processEvents();
    // Without a modal dialog the frame minimises as asked.
    frame->showMinimized();
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_TRUE(frame->isMinimized());
}

TEST_F(FrameTest, InstallerModeTurnsTheFrameIntoTheBackdrop) {
    TempBook book(2);
    platform::files::SetProgramDir(book.Folder());
    sh::TMain::Options options;
    options.installerMode = true;
    options.programPath = book.Folder() + "SETUP";
    frame = std::make_unique<sh::TMain>(options);
    frame->resize(900, 700);
    frame->Start();
    EXPECT_TRUE(frame->SetupMode());
    // The page windows close without the question.
    ASSERT_EQ(frame->PageWindows().size(), 1);
    frame->PageWindows()[0]->Frame()->close();
    EXPECT_TRUE(frame->PageWindows().isEmpty());
    EXPECT_TRUE(services.messages.empty());

    // The first paint shows the installer window, modal, on the backdrop; closing it closes the
    // frame without a question.
    bool sawWindow = false;
    bool dialogFlags = false;
    bool backdrop = false;
    QTimer guard;  // ends a modal loop that should not be there, so the test fails instead of waiting
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    guard.start(5000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || sawWindow) return;
        sawWindow = modal->inherits("pagivox::installer::Tinstala");
        dialogFlags = (modal->windowFlags() & Qt::WindowType_Mask) == Qt::Dialog &&
                      !modal->windowFlags().testFlag(Qt::WindowMinimizeButtonHint) &&
                      !modal->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
        auto* banner = frame->setBack->findChild<QLabel*>("infoCopy");
        backdrop = frame->PRESpANEL->isHidden() && frame->SplashVisible() && !frame->Timer1->isActive() &&
                   frame->windowFlags().testFlag(Qt::FramelessWindowHint) && banner && banner->isVisible() &&
                   banner->text().toStdString() == LoadText(kTextSetupCaption);
        modal->close();
    });
    poll.start(10);
    frame->show();
    QTRY_VERIFY_WITH_TIMEOUT(sawWindow, 6000);
    EXPECT_TRUE(dialogFlags);
    EXPECT_TRUE(backdrop);
    QTRY_VERIFY(!frame->isVisible());
    EXPECT_TRUE(services.messages.empty());
}

// --- the application's catch ---------------------------------------------------------------------

class Throwing : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("Can't locate file: p9.htm");
        return QObject::event(e);
    }
};

// Where the frame goes when it is not maximised: the designed size, centred in the room the
// desktop leaves, border and title bar included; smaller where the room is smaller.
TEST(FrameGeometry, NormalPlaceIsTheDesignedSizeCentredInTheRoom) {
    struct Case {
        QRect available;
        QMargins frame;
        QRect expected;
    };
    const Case cases[] = {
        // (1280 - 456) / 2 = 412; 38 + (1005 - 374) / 2 = 38 + 315.5, rounded away from 0: 354
        {QRect(0, 38, 1280, 1005), QMargins(), QRect(412, 354, 456, 374)},
        // outer 458 x 395: left (1280 - 458) / 2 = 411, + 1; top 38 + (1005 - 395) / 2 = 343, + 20
        {QRect(0, 38, 1280, 1005), QMargins(1, 20, 1, 1), QRect(412, 363, 456, 374)},
        // a second screen to the right: the room's own origin counts
        {QRect(1280, 0, 1920, 1080), QMargins(), QRect(1280 + 732, 353, 456, 374)},
        // a room smaller than the design: the frame fills it, its title bar inside
        {QRect(0, 0, 400, 300), QMargins(1, 20, 1, 1), QRect(1, 20, 398, 279)},
    };
    for (const Case& c : cases) {
        const QRect got = sh::NormalFrameGeometry(sh::TMain::kDesignedSize, c.available, c.frame);
        EXPECT_EQ(got, c.expected) << c.available.x() << "," << c.available.y() << " " << c.available.width() << "x"
                                   << c.available.height();
        EXPECT_TRUE(sh::FrameFits(got.marginsAdded(c.frame), c.available));
    }
    EXPECT_FALSE(sh::FrameFits(QRect(1, -19, 1280, 1024), QRect(0, 0, 1280, 1024)));
}

// Restoring the maximised frame gives a normal window on the screen: the designed size centred,
// also when the place it would go back to leaves the screen (a window manager's notion of the
// place before maximising, say).
TEST_F(FrameTest, RestoredFrameIsTheDesignedWindowOnTheScreen) {
    TempBook book(2);
    platform::files::SetProgramDir(book.Folder());
    frame = std::make_unique<sh::TMain>();
    frame->show();
    frame->Start();
    QTRY_VERIFY(frame->isMaximized());
    const QRect room = frame->screen()->availableGeometry();
    frame->showNormal();
    QTRY_COMPARE(frame->size(), sh::TMain::kDesignedSize);
    EXPECT_TRUE(room.contains(frame->frameGeometry()));
    EXPECT_NEAR(frame->frameGeometry().center().x(), room.center().x(), 2);
    EXPECT_NEAR(frame->frameGeometry().center().y(), room.center().y(), 12);

    // A normal place above the screen's edge and as large as the screen.
    frame->setGeometry(room.x() + 1, room.y() - 19, room.width(), room.height());
    QApplication::processEvents();
    frame->showMaximized();
    QTRY_VERIFY(frame->isMaximized());
    frame->showNormal();
    QTRY_COMPARE(frame->size(), sh::TMain::kDesignedSize);
    EXPECT_TRUE(room.contains(frame->frameGeometry()));
}

TEST(ApplicationCatch, ErrorLeavingAHandlerIsShownAndTheProgramGoesOn) {
    platform::RecordingServices services;
    platform::ScopedServices scoped{services};
    Throwing target;
    QEvent failing(QEvent::User);
    bool answered = true;
    EXPECT_NO_THROW(answered = platform::qt::DeliverShowingErrors(
                        [&] { return QApplication::instance()->notify(&target, &failing); }));
    EXPECT_FALSE(answered);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Can't locate file: p9.htm");
    EXPECT_EQ(services.messages[0].type, platform::MsgType::Warning);
    EXPECT_EQ(services.messages[0].buttons, unsigned{platform::mbOK});

    // An event delivered without trouble answers what its handler answered, and shows nothing.
    QEvent fine(QEvent::DynamicPropertyChange);
    EXPECT_TRUE(platform::qt::DeliverShowingErrors([&] { return true; }));
    EXPECT_FALSE(platform::qt::DeliverShowingErrors([&] { return QApplication::instance()->notify(&target, &fine); }));
    EXPECT_EQ(services.messages.size(), 1u);

    // Not every error is a std::exception.
    EXPECT_NO_THROW(platform::qt::DeliverShowingErrors([]() -> bool { throw 42; }));
    EXPECT_EQ(services.messages.size(), 2u);
}

// --- where the book is -----------------------------------------------------------------------------

TEST(ReaderArguments, OptionsAndTheirErrors) {
    const sh::ReaderArguments a = sh::ParseReaderArguments({"book", "--splash-ms", "0", "--lang=es", "--setup"});
    EXPECT_EQ(a.book, "book");
    EXPECT_EQ(a.splashMs, 0);
    EXPECT_EQ(a.lang, "es");
    EXPECT_TRUE(a.setup);
    const sh::ReaderArguments b = sh::ParseReaderArguments({"--target", "/tmp/x", "--unattended", "--splash-ms=7"});
    EXPECT_EQ(b.target, "/tmp/x");
    EXPECT_TRUE(b.unattended);
    EXPECT_EQ(b.splashMs, 7);
    EXPECT_FALSE(b.book);

    const std::vector<std::vector<std::string>> bad = {
        {"--splash-ms"},     {"--splash-ms", "-5"}, {"--splash-ms", "1s"}, {"--lang", "fr"},
        {"--colour", "red"}, {"one", "two"},        {"--target"},
    };
    for (const auto& args : bad) EXPECT_THROW(sh::ParseReaderArguments(args), std::invalid_argument) << args[0];
}

TEST(ReaderArguments, BookFolderFromAFolderItsDescriptorOrAPageFile) {
    TempBook book(3);
    const std::string folder = book.Folder();
    book.Write("P12.HTM", "<p>twelve");
    book.Write("notes.txt", "x");
    struct Case {
        std::string path;
        std::optional<int> page;
    } cases[] = {
        {folder, std::nullopt},
        {folder.substr(0, folder.size() - 1), std::nullopt},  // without the last "/"
        {folder + "PUB1.PUB", std::nullopt},
        {folder + "p2.htm", 2},
        {folder + "P2.HTM", 2},  // letter case ignored
        {folder + "pub1.pub", std::nullopt},
        {folder + "P12.HTM", 12},
    };
    for (const Case& c : cases) {
        const sh::BookLocation where = sh::LocateBook(c.path);
        EXPECT_EQ(where.folder, folder) << c.path;
        EXPECT_EQ(where.page, c.page) << c.path;
    }
    EXPECT_THROW(sh::LocateBook(folder + "notes.txt"), std::invalid_argument);
    EXPECT_THROW(sh::LocateBook(folder + "p99.htm"), std::invalid_argument);  // not there
}

}  // namespace

// The title-bar icons the reader's style reads late are the ones the style Qt chose draws, and the
// colours stay Qt's.
TEST(DeferredTitleBarIcons, DrawAsTheStyleQtChose) {
    std::unique_ptr<QStyle> chosen(QStyleFactory::create(QApplication::style()->name()));
    ASSERT_TRUE(chosen);
    const QPalette palette = QApplication::palette();
    sh::DeferTitleBarIcons();
    EXPECT_EQ(QApplication::palette(), palette);
    for (QStyle::StandardPixmap which :
         {QStyle::SP_TitleBarMenuButton, QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarMaxButton,
          QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarShadeButton,
          QStyle::SP_TitleBarUnshadeButton, QStyle::SP_TitleBarContextHelpButton, QStyle::SP_MessageBoxWarning}) {
        SCOPED_TRACE(which);
        const QIcon expected = chosen->standardIcon(which);
        const QIcon got = QApplication::style()->standardIcon(which);
        EXPECT_EQ(got.isNull(), expected.isNull());
        EXPECT_EQ(got.availableSizes(), expected.availableSizes());
        for (int side : {10, 16, 32})
            EXPECT_EQ(got.pixmap(side, side).toImage(), expected.pixmap(side, side).toImage());
    }
}
