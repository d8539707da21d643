// The page window driven as a user would (offscreen): the bar's buttons, the page box, the keys,
// links and notes, the history panel, the context menu, printing and reload. A recording frame
// stands in for TMain and recording services answer the boxes and record started programs.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <future>
#include <map>
#include <cmath>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "viewer/pageviewer.h"
#include "pagewin/tform1.h"
#include "pagewin/tpageframe.h"
#include "pagewin/tpopupform.h"
#include "platform/color.h"
#include "platform/errors.h"
#include "platform/qt/qt_platform.h"
#include "platform/files.h"
#include "support/recording_services.h"
#include "book/descriptor.h"
#include "settings/tfontform.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pw = pagivox::pagewin;
using pagivox::shell::LoadText;

namespace {

const std::string kFixtures = PAGIVOX_FIXTURES "/pagewin/";

// What the page window asked of its frame.
class RecordingFrame : public pw::TPageFrame {
public:
    int windows = 1;
    bool loadFirstPage = true;
    bool searchVisible = false;
    std::vector<std::string> calls;
    std::string searchFrom;
    int searchTo = -1;

    int PageWindowCount() override { return windows; }
    bool LoadFirstPage() override { return loadFirstPage; }
    bool SplashVisible() override { return false; }
    bool SetupMode() override { return false; }
    void cambiaBotones(pw::TForm1* window, bool visible) override {
        calls.push_back(visible ? "cambiaBotones(true)" : "cambiaBotones(false)");
        window->ShowPageControls(visible);
    }
    void CloseFrame() override { calls.push_back("CloseFrame"); }
    void Acercade1Click() override { calls.push_back("Acercade1Click"); }
    void OpenClick() override { calls.push_back("OpenClick"); }
    void Duplica(int page) override { calls.push_back("Duplica(" + std::to_string(page) + ")"); }
    void Cascada1Click() override { calls.push_back("Cascada1Click"); }
    void Mosaico1Click() override { calls.push_back("Mosaico1Click"); }
    void Ordenarconos1Click() override { calls.push_back("Ordenarconos1Click"); }
    void Cerratodas1Click() override { calls.push_back("Cerratodas1Click"); }
    bool SearchWindowVisible() override { return searchVisible; }
    void CloseSearchWindow() override {
        calls.push_back("CloseSearchWindow");
        searchVisible = false;
    }
    void OpenSearchWindow(pw::TForm1*, const std::string& fromPage, int toPage) override {
        calls.push_back("OpenSearchWindow");
        searchFrom = fromPage;
        searchTo = toPage;
    }
};

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class PageWindowTest : public ::testing::Test {
protected:
    void SetUp() override { OpenBook("book"); }

    void OpenBook(const std::string& name) {
        form.reset();
        platform::files::SetProgramDir(kFixtures + name + "/");
        auto titles = pagivox::shell::ReadDescriptorFile(kFixtures + name + "/");
        ASSERT_TRUE(titles);
        pagivox::shell::SetTitles(*titles);
        form = std::make_unique<pw::TForm1>();
        form->resize(507, 382);
        form->show();
        QApplication::processEvents();
    }

    void TearDown() override {
        pw::ClosePopUp();
        form.reset();
        pw::SetPageFrame(nullptr);
        pw::SetPrintDialog({});
        pw::StatusHold = false;
    }

    std::string Shown() const { return FileName(form->Viewer->CurrentFile()); }
    std::string Box() const { return form->gotoPage->text().toStdString(); }
    std::string Caption() const { return form->windowTitle().toStdString(); }

    void TypeInBox(const char* text) {
        form->gotoPage->clear();
        QTest::keyClicks(form->gotoPage, text);
        QTest::keyClick(form->gotoPage, Qt::Key_Return);
    }

    // Moves over and clicks the link to `url` on the page shown, as the mouse would.
    void ClickLink(const std::string& url) {
        htmlengine::TPageViewer& v = *form->Viewer;
        for (int y = 0; y < 2000; y += 3)
            for (int x = 0; x < 400; x += 4) {
                std::string found;
                if (v.HotSpotAt(x, y, found) && found == url) {
                    v.DocMouseMove(x, y);
                    v.DocMouseDown(x, y);
                    return;
                }
            }
        FAIL() << "no link to " << url;
    }

    RecordingFrame frame;
    platform::RecordingServices services;
    platform::ScopedServices scoped{services};
    struct Install {
        explicit Install(RecordingFrame& f) { pw::SetPageFrame(&f); }
    } install{frame};
    std::unique_ptr<pw::TForm1> form;
};

TEST_F(PageWindowTest, CreationShowsThePresentationPage) {
    EXPECT_EQ(Shown(), "P0.HTM");
    EXPECT_EQ(form->CurrentPage, 0);
    EXPECT_EQ(Box(), "1");
    EXPECT_EQ(Caption(), "Cover");
    EXPECT_EQ(form->LastPageNumber, 8);
    EXPECT_FALSE(form->ButPrevPag->isEnabled());
    EXPECT_TRUE(form->ButNextPag->isEnabled());
    EXPECT_FALSE(form->navBtn->isEnabled());
    EXPECT_EQ(form->Viewer->DefFontSize(), 13);
    EXPECT_EQ(form->Viewer->HistoryMaxCount(), 24);
    EXPECT_NE(form->LoadedFile.find("P0.HTM"), std::string::npos);  // upper-cased
    EXPECT_EQ(form->FirstPage->statusTip().toStdString(), LoadText(kTextFirstPageHint));
    // The hint is the tooltip too, and what a screen reader says: its name without the key
    // reminder, the whole hint as description.
    EXPECT_EQ(form->FirstPage->toolTip().toStdString(), LoadText(kTextFirstPageHint));
    EXPECT_EQ(form->FirstPage->accessibleName().toStdString(), LoadText(kTextFirstPageHint));
    EXPECT_EQ(form->PrintBtn->accessibleName(), "Print");
    EXPECT_EQ(form->PrintBtn->accessibleDescription(), "Print (^P)");
    EXPECT_EQ(form->MDuplicate->text().toStdString(), LoadText(kTextDuplicateWindow));
}

TEST_F(PageWindowTest, MissingPresentationPageIsReportedAndTheWindowStays) {
    // The book has no P0.HTM: the failed load is shown in the error box, and the window is
    // made all the same, its viewer and caption as they were.
    services.ClearRecord();
    ASSERT_NO_THROW(OpenBook("nocover"));
    ASSERT_TRUE(form);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Can't locate file: " + kFixtures + "nocover/p0.htm");
    EXPECT_EQ(services.messages[0].type, platform::MsgType::Warning);
    EXPECT_EQ(form->Viewer->CurrentFile(), "");
    EXPECT_EQ(Caption(), "");
    EXPECT_EQ(form->CurrentPage, 0);
    EXPECT_EQ(Box(), "1");
    // The window goes on working: the next page loads.
    QTest::mouseClick(form->ButNextPag, Qt::LeftButton);
    EXPECT_EQ(Shown(), "P1.HTM");
    EXPECT_EQ(Caption(), "Chapter One");
}

TEST_F(PageWindowTest, OnePageBookHasBothStepButtonsOff) {
    OpenBook("one");
    EXPECT_EQ(form->LastPageNumber, 0);
    EXPECT_FALSE(form->ButPrevPag->isEnabled());
    EXPECT_FALSE(form->ButNextPag->isEnabled());
}

TEST_F(PageWindowTest, ButtonsStepAndJump) {
    QTest::mouseClick(form->ButNextPag, Qt::LeftButton);
    EXPECT_EQ(Shown(), "P1.HTM");
    EXPECT_EQ(Box(), "2");
    EXPECT_EQ(Caption(), "Chapter One");
    EXPECT_TRUE(form->navBtn->isEnabled());  // two entries in the history now
    QTest::mouseClick(form->ButPrevPag, Qt::LeftButton);
    EXPECT_EQ(Shown(), "P0.HTM");

    // Called directly, a missing page file reaches the caller (the button shows it in a box).
    EXPECT_THROW(form->movePage(form->LastPage), platform::EInOutError);
}

TEST_F(PageWindowTest, MissingPageKeepsTheNewNumberAndTheOldPage) {
    QTest::mouseClick(form->LastPage, Qt::LeftButton);  // P8.HTM does not exist
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(form->CurrentPage, 8);
    EXPECT_EQ(Box(), "9");
    EXPECT_FALSE(form->ButNextPag->isEnabled());
    EXPECT_EQ(Shown(), "P0.HTM");
    EXPECT_EQ(Caption(), "Cover");
    QTest::mouseClick(form->ButPrevPag, Qt::LeftButton);  // counts from the new number
    EXPECT_EQ(Shown(), "P7.HTM");
}

TEST_F(PageWindowTest, PageBoxEntry) {
    TypeInBox("4");
    EXPECT_EQ(Shown(), "P3.HTM");
    TypeInBox("1");
    EXPECT_EQ(Shown(), "P0.HTM");
    EXPECT_EQ(services.beeps, 0);

    TypeInBox("0");
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(Box(), "1");
    TypeInBox("10");  // one more than the last page's number
    EXPECT_EQ(services.beeps, 2);
    EXPECT_EQ(Box(), "1");
    TypeInBox("");
    EXPECT_EQ(services.beeps, 3);
    EXPECT_EQ(Shown(), "P0.HTM");

    form->gotoPage->clear();
    QTest::keyClicks(form->gotoPage, "3a-");  // only digits reach the box
    EXPECT_EQ(Box(), "3");

    // Keys that type no character still edit the box. Delete comes as X11 delivers it, with
    // the text DEL (127).
    form->gotoPage->setText("37");
    form->gotoPage->setCursorPosition(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(form->gotoPage, &del);
    EXPECT_EQ(Box(), "7");
}

TEST_F(PageWindowTest, PageBoxEnterHidesTheHistoryPanel) {
    form->histWin->show();
    TypeInBox("2");
    EXPECT_TRUE(form->histWin->isHidden());
}

TEST_F(PageWindowTest, CtrlArrowKeys) {
    form->Viewer->setFocus();
    QTest::keyClick(form->Viewer, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Shown(), "P1.HTM");
    QTest::keyClick(form->Viewer, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);  // not Ctrl alone
    EXPECT_EQ(Shown(), "P1.HTM");

    form->CurrentPage = 7;
    form->movePage(form.get());
    ASSERT_EQ(Shown(), "P7.HTM");
    form->CurrentPage = 8;  // the last page (its file is missing; the buttons bound it)
    form->actualizaNFile(8);
    services.ClearRecord();
    QTest::keyClick(form->Viewer, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(form->CurrentPage, 8);
    EXPECT_TRUE(services.messages.empty());  // nothing was attempted

    form->actualizaNFile(3);
    form->ShowPageControls(false);  // page box hidden
    QTest::keyClick(form->Viewer, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(form->CurrentPage, 3);
    EXPECT_EQ(Shown(), "P7.HTM");
}

TEST_F(PageWindowTest, KeysReachTheFocusedControlToo) {
    QTest::mouseClick(form->ButNextPag, Qt::LeftButton);
    QTest::mouseClick(form->ButNextPag, Qt::LeftButton);
    ASSERT_EQ(Shown(), "P2.HTM");
    form->gotoPage->setFocus();
    form->gotoPage->setText("37");
    form->gotoPage->end(false);
    QTest::keyClick(form->gotoPage, Qt::Key_Backspace);
    EXPECT_EQ(Shown(), "P1.HTM");  // the window went back in the history, wrote "2" in the box ...
    EXPECT_EQ(Box(), "");          // ... and the box then deleted that digit
    QTest::keyClick(form->Viewer, Qt::Key_Escape);
    EXPECT_TRUE(form->histWin->isHidden());
}

// The keyboard is never trapped in the page box: Tab and Shift+Tab go between the page and the
// box, Enter (a number taken or refused) and Esc give the keys back to the page, which then
// scrolls with PageDown and the arrows.
TEST_F(PageWindowTest, KeyboardFocusGoesBetweenThePageAndTheBar) {
    QApplication::setActiveWindow(form.get());
    form->Viewer->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->Viewer);
    auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    };
    struct Step {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QWidget* focus;
    };
    // The cover has eight links; on the first page the previous page button and the history
    // button are disabled and so left out.
    const int kLinks = 8;
    struct Stop {
        const char* what;
        QWidget* focus;
        int link;  // the viewer's focused link
    };
    auto expect = [&](const Stop& stop) {
        EXPECT_EQ(QApplication::focusWidget(), stop.focus) << stop.what;
        EXPECT_EQ(form->Viewer->FocusedLink(), stop.link) << stop.what;
    };
    press(Qt::Key_Tab);
    expect({"Tab from the page: its first link", form->Viewer, 0});
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    expect({"Shift+Tab from the first link: the page", form->Viewer, -1});
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    expect({"Shift+Tab from the page: the bar's last button", form->salir, -1});
    press(Qt::Key_Tab);
    expect({"Tab from the last button: the page", form->Viewer, -1});
    for (int i = 0; i < kLinks; ++i) press(Qt::Key_Tab);
    expect({"Tab through the links", form->Viewer, kLinks - 1});
    const Stop bar[] = {
        {"after the last link: the first page button", form->FirstPage, -1},
        {"the page box", form->gotoPage, -1},
        {"next page", form->ButNextPag, -1},
        {"last page", form->LastPage, -1},
        {"about, the history button being disabled", form->HelpBtn, -1},
        {"search", form->ButBuscar, -1},
        {"colours", form->ColorBtn, -1},
        {"print", form->PrintBtn, -1},
        {"quit", form->salir, -1},
        {"round to the page", form->Viewer, -1},
    };
    for (const Stop& stop : bar) {
        press(Qt::Key_Tab);
        expect(stop);
    }
    for (int i = 0; i < kLinks + 2; ++i) press(Qt::Key_Tab);
    expect({"the page box again", form->gotoPage, -1});
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    expect({"Shift+Tab from the first button: the page's last link", form->Viewer, kLinks - 1});
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->gotoPage);
    press(Qt::Key_Escape);
    expect({"Esc in the box", form->Viewer, -1});

    // The page box is reached with Tab after the page's links.
    auto tabToBox = [&] {
        for (int i = 0; i < 20 && QApplication::focusWidget() != form->gotoPage; ++i) press(Qt::Key_Tab);
    };

    // A number typed after Tab is taken with Enter; the page has the keys again and scrolls.
    tabToBox();
    ASSERT_EQ(QApplication::focusWidget(), form->gotoPage);
    form->gotoPage->selectAll();
    QTest::keyClicks(form->gotoPage, "6");  // the long chapter
    press(Qt::Key_Return);
    EXPECT_EQ(Shown(), "P5.HTM");
    EXPECT_EQ(QApplication::focusWidget(), form->Viewer);
    ASSERT_EQ(form->Viewer->VertPosition(), 0);
    press(Qt::Key_PageDown);
    EXPECT_GT(form->Viewer->VertPosition(), 0);
    const int afterPageDown = form->Viewer->VertPosition();
    press(Qt::Key_Down);
    EXPECT_GT(form->Viewer->VertPosition(), afterPageDown);

    // A refused number gives the keys back too.
    tabToBox();
    form->gotoPage->selectAll();
    QTest::keyClicks(form->gotoPage, "99");
    press(Qt::Key_Return);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(Box(), "6");
    EXPECT_EQ(QApplication::focusWidget(), form->Viewer);

    // In an about window the hidden controls are never stops.
    form->ShowPageControls(false);
    for (int i = 0; i < 30; ++i) {
        press(Qt::Key_Tab);
        EXPECT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->isVisible()) << i;
        EXPECT_NE(QApplication::focusWidget(), form->gotoPage) << i;
    }
}

// With the keyboard alone: Enter on a focused link follows it as a click would, a pop-up link
// opens its note, and the bar's buttons act on Enter and Space.
TEST_F(PageWindowTest, KeyboardFollowsLinksAndPressesBarButtons) {
    QApplication::setActiveWindow(form.get());
    form->Viewer->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->Viewer);
    auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    };
    // Enter without a focused link does nothing to the page.
    press(Qt::Key_Return);
    EXPECT_EQ(Shown(), "P0.HTM");
    press(Qt::Key_Tab);
    ASSERT_EQ(form->Viewer->FocusedLink(), 0);
    const auto& link = form->Viewer->PageText().Links()[0];
    EXPECT_EQ(link.Url, "p4.htm");
    QRect box;
    ASSERT_TRUE(form->Viewer->RangeRect(link.Start, link.End, box));
    EXPECT_GT(box.width(), 0);
    press(Qt::Key_Return);
    EXPECT_EQ(Shown(), "P4.HTM");
    EXPECT_EQ(form->Viewer->FocusedLink(), -1);  // a new page starts without a focused link
    EXPECT_EQ(QApplication::focusWidget(), form->Viewer);

    // Back to the cover with the history, then the seventh link's note.
    form->Viewer->SetHistoryIndex(form->Viewer->HistoryIndex() + 1);
    ASSERT_EQ(Shown(), "P0.HTM");
    form->Viewer->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 7; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(form->Viewer->FocusedLink(), 6);
    press(Qt::Key_Return);
    EXPECT_TRUE(pw::PopUpOpen);
    pw::ClosePopUp();

    // The next page button with Space, then with Enter.
    struct Case {
        const char* what;
        Qt::Key key;
        const char* shown;
    };
    const Case cases[] = {{"Space", Qt::Key_Space, "P1.HTM"}, {"Enter", Qt::Key_Return, "P2.HTM"}};
    for (const Case& c : cases) {
        form->ButNextPag->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), form->ButNextPag) << c.what;
        press(c.key);
        EXPECT_EQ(Shown(), c.shown) << c.what;
    }
}

// Caret mode (F7): the arrows move a text caret through the page's text, Shift with them selects,
// Up and Down go by laid-out line; F7 again gives the arrows back to scrolling.
TEST_F(PageWindowTest, CaretModeReadsAndSelectsWithTheArrows) {
    QApplication::setActiveWindow(form.get());
    form->Viewer->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->Viewer);
    htmlengine::TPageViewer& v = *form->Viewer;
    const QString text = QString::fromStdU16String(v.PageText().Text());
    // The text that copying the page gives: an empty line for each paragraph gap.
    ASSERT_TRUE(text.startsWith("Cover\n\nPage five\n\nEnd of page five")) << text.toStdString();
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&v, key, mods); };

    press(Qt::Key_F7);
    ASSERT_TRUE(v.CaretMode());
    EXPECT_EQ(v.CaretOffset(), 0);
    struct Step {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int caret;
        int selStart;
        int selEnd;
    };
    const Step steps[] = {
        {"Right", Qt::Key_Right, Qt::NoModifier, 1, 1, 1},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, 2, 1, 2},
        {"Shift+Right again", Qt::Key_Right, Qt::ShiftModifier, 3, 1, 3},
        {"Shift+Left back", Qt::Key_Left, Qt::ShiftModifier, 2, 1, 2},
        {"Shift+Right once more", Qt::Key_Right, Qt::ShiftModifier, 3, 1, 3},
        {"End of the line ('Cover')", Qt::Key_End, Qt::NoModifier, 5, 5, 5},
        {"Down to 'Page five' at the same place", Qt::Key_Down, Qt::NoModifier, -1, -1, -1},
        {"Home of that line", Qt::Key_Home, Qt::NoModifier, 7, 7, 7},
        {"Up to the first line", Qt::Key_Up, Qt::NoModifier, 0, 0, 0},
        {"Left at the start stays", Qt::Key_Left, Qt::NoModifier, 0, 0, 0},
        {"Ctrl+End: the end of the page", Qt::Key_End, Qt::ControlModifier, static_cast<int>(text.size()),
         static_cast<int>(text.size()), static_cast<int>(text.size())},
    };
    for (const Step& step : steps) {
        press(step.key, step.mods);
        // What the caret selected is the page's selection, the text that is copied.
        if (step.selEnd > step.selStart)
            EXPECT_EQ(v.SelectedText(), text.mid(step.selStart, step.selEnd - step.selStart).toStdString())
                << step.what;
        else if (step.caret >= 0)
            EXPECT_FALSE(v.HasSelection()) << step.what;
        if (step.caret < 0) {
            // Down from the end of "Cover" lands on the line below, inside "Page five".
            EXPECT_GT(v.CaretOffset(), 7) << step.what;
            EXPECT_LE(v.CaretOffset(), 16) << step.what;
            continue;
        }
        EXPECT_EQ(v.CaretOffset(), step.caret) << step.what;
        EXPECT_EQ(v.SelectionStart(), step.selStart) << step.what;
        EXPECT_EQ(v.SelectionEnd(), step.selEnd) << step.what;
    }
    // The caret went to the end of the page: the page scrolled there with it.
    QRect caretBox;
    ASSERT_TRUE(v.RangeRect(v.CaretOffset() - 1, v.CaretOffset(), caretBox));
    EXPECT_GE(caretBox.top(), 0);
    EXPECT_LE(caretBox.bottom(), v.ScrollBox()->ClientHeight());

    press(Qt::Key_F7);
    EXPECT_FALSE(v.CaretMode());
    const int before = v.VertPosition();
    press(Qt::Key_Home);
    EXPECT_EQ(v.VertPosition(), 0);
    EXPECT_LE(v.VertPosition(), before);
}

// A dark desktop palette, as a dark theme gives it.
QPalette DarkPalette() {
    QPalette dark;
    const QColor window(53, 53, 53), base(25, 25, 25), text(230, 230, 230);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(g, QPalette::Window, window);
        dark.setColor(g, QPalette::Button, window);
        dark.setColor(g, QPalette::Base, base);
        dark.setColor(g, QPalette::AlternateBase, window);
        dark.setColor(g, QPalette::WindowText, text);
        dark.setColor(g, QPalette::Text, text);
        dark.setColor(g, QPalette::ButtonText, text);
        dark.setColor(g, QPalette::Light, QColor(80, 80, 80));
        dark.setColor(g, QPalette::Midlight, QColor(70, 70, 70));
        dark.setColor(g, QPalette::Mid, QColor(40, 40, 40));
        dark.setColor(g, QPalette::Dark, QColor(30, 30, 30));
        dark.setColor(g, QPalette::Shadow, Qt::black);
        dark.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    return dark;
}

// Relative luminance contrast of two colours (1 to 21), as the accessibility guidelines count it.
double Contrast(const QColor& a, const QColor& b) {
    auto lum = [](const QColor& c) {
        auto ch = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Under a dark desktop palette the bar stays readable: it draws every colour from the classic
// palette, set on the whole page window, with the grey the pages use for the button face.
TEST_F(PageWindowTest, BarDrawsFromOneCompletePaletteUnderADarkDesktop) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    OpenBook("book");
    QApplication::processEvents();
    QApplication::setPalette(before);

    const QColor face(192, 192, 192);
    struct Pair {
        const char* what;
        QColor fore, back;
    };
    const Pair pairs[] = {
        {"page box", form->gotoPage->palette().color(QPalette::Text), form->gotoPage->palette().color(QPalette::Base)},
        {"status text", form->Panel1->palette().color(QPalette::WindowText),
         form->Panel1->palette().color(QPalette::Window)},
        {"buttons", form->salir->palette().color(QPalette::ButtonText), form->salir->palette().color(QPalette::Button)},
        {"history title", form->Lhistory->palette().color(QPalette::WindowText),
         form->Lhistory->palette().color(QPalette::Window)},
        {"history list", form->LHist->palette().color(QPalette::Text), form->LHist->palette().color(QPalette::Base)},
    };
    for (const Pair& p : pairs) EXPECT_GE(Contrast(p.fore, p.back), 4.5) << p.what;
    EXPECT_EQ(form->Panel1->palette().color(QPalette::Window), face);
    EXPECT_EQ(form->Panel1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(form->palette().color(QPalette::Button), face);
    // The page itself, without colours of its own, has the same grey.
    EXPECT_EQ(form->Viewer->DefBackground(), platform::clBtnFace);
    EXPECT_EQ(platform::qt::ToQColor(platform::clBtnFace), face);
    // Nothing of the dark palette is left in the window: every role of every group is the
    // classic one.
    const QPalette classic = platform::qt::ClassicPalette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            if (role == QPalette::NoRole) continue;
            EXPECT_EQ(form->palette().color(g, role), classic.color(g, role)) << g << " " << r;
            EXPECT_TRUE(classic.isBrushSet(g, role)) << g << " " << r;
        }
}

TEST_F(PageWindowTest, LinkToAnotherPageThenCtrlLeft) {
    TypeInBox("4");
    ASSERT_EQ(Shown(), "P3.HTM");
    ClickLink("p7.htm");
    EXPECT_EQ(Shown(), "P7.HTM");
    EXPECT_EQ(Box(), "8");
    EXPECT_EQ(Caption(), "Chapter Seven");
    QTest::keyClick(form->Viewer, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Shown(), "P6.HTM");
}

TEST_F(PageWindowTest, FollowedLinkMakesTheHistoryButtonUsable) {
    ASSERT_FALSE(form->navBtn->isEnabled());
    ClickLink("p4.htm");
    EXPECT_EQ(Shown(), "P4.HTM");
    EXPECT_EQ(Box(), "5");
    EXPECT_TRUE(form->navBtn->isEnabled());
    QTest::mouseClick(form->navBtn, Qt::LeftButton);
    EXPECT_EQ(Shown(), "P0.HTM");
}

TEST_F(PageWindowTest, PageWithoutTitleLineWarnsAndUsesItsOwnTitle) {
    TypeInBox("2");
    ClickLink("p9.htm");
    EXPECT_EQ(Shown(), "P9.HTM");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, LoadText(kTextAddPageTitle));
    EXPECT_EQ(Caption(), "Untitled nine");

    // Shown again from the history list: still one warning for one page shown.
    services.ClearRecord();
    TypeInBox("1");
    QTest::mouseClick(form->navBtn, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(form->LHist->item(2)->text().toStdString(), "10 ");
    form->LHist->setCurrentRow(2);
    QTest::keyRelease(form->LHist, Qt::Key_Space);
    EXPECT_EQ(Shown(), "P9.HTM");
    EXPECT_EQ(services.messages.size(), 1u);
}

// What the status panel says while the mouse rests on a link. A page link without a number is
// told there in the warning's own words; no box stops the mouse on a mere hover.
TEST_F(PageWindowTest, HoverTexts) {
    struct Case {
        const char* src;
        const char* status;
    };
    const Case cases[] = {
        {"p4.htm", "Go to page 5"},
        {"p4.htm#end", "Go to page 5"},                  // the anchor does not change the page
        {"#bottom", "before"},                           // an anchor of this page: unchanged
        {"", "before"},                                  // the mouse left the link
        {"http://example.org/", "http://example.org/"},  // an address is shown as it stands
        {"index.htm", "index.htm is an invalid hyperlink."},
        {"Some note.pop", "Pop-up window"},
    };
    for (const Case& c : cases) {
        form->SetStatus("before");
        pw::StatusHold = false;
        form->HotSpotChange(c.src);
        EXPECT_EQ(form->StatusText(), c.status) << c.src;
        EXPECT_TRUE(pw::StatusHold) << c.src;
    }
    // Resting on it, leaving it and coming back never opens a box.
    form->HotSpotChange("index.htm");
    form->HotSpotChange("");
    form->HotSpotChange("index.htm");
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.beeps, 0);
}

// Clicks on links that lead nowhere: an invalid page link gets the warning box; a page that is
// not there gets a beep and the viewer's reason in the status panel, and the page stays.
TEST_F(PageWindowTest, ClicksOnLinksThatLeadNowhere) {
    OpenBook("links");
    const std::string folder = kFixtures + "links/";
    struct Case {
        const char* url;
        std::vector<std::string> messages;  // the boxes, in order
        int beeps;
        std::string status;  // "" when the page changed and the bar was cleared
        const char* shown;
    };
    const Case cases[] = {
        {"p9.htm", {}, 1, "Can't locate file: " + folder + "p9.htm", "P0.HTM"},
        {"p9.htm#top", {}, 1, "Can't locate file: " + folder + "p9.htm", "P0.HTM"},
        {"index.htm",
         {"index.htm is an invalid hyperlink."},
         1,
         "Can't locate file: " + folder + "index.htm",
         "P0.HTM"},
        // There, but outside the page naming: the click warns, the viewer shows it, and the page
        // number cannot be read back from it.
        {"contents.htm",
         {"contents.htm is an invalid hyperlink.", "'ONTENTS' is not a valid integer value"},
         0,
         "",
         "CONTENTS.HTM"},
        {"p1.htm", {}, 0, "", "P1.HTM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        form->Viewer->LoadFromFile(folder + "P0.HTM");
        services.ClearRecord();
        ClickLink(c.url);
        std::vector<std::string> texts;
        for (const auto& m : services.messages) texts.push_back(m.text);
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(services.beeps, c.beeps);
        if (c.beeps) {
            EXPECT_EQ(form->StatusText(), c.status);
            EXPECT_TRUE(pw::StatusHold);
        }
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(PageWindowTest, StatusTimer) {
    form->SetStatus("Some hint that is not kept");
    form->Timer1Timer();
    EXPECT_EQ(form->StatusText(), "");

    form->SetStatus(LoadText(kTextNextPageHint));  // one of the window's own hints stays
    form->Timer1Timer();
    EXPECT_EQ(form->StatusText(), LoadText(kTextNextPageHint));

    form->HotSpotChange("p4.htm");  // a link's text stays one more tick
    form->Timer1Timer();
    EXPECT_EQ(form->StatusText(), "Go to page 5");
    EXPECT_FALSE(pw::StatusHold);
    form->Timer1Timer();
    EXPECT_EQ(form->StatusText(), "");
    EXPECT_EQ(form->Timer1->interval(), 3000);
    EXPECT_TRUE(form->Timer1->isActive());

    form->SetStatus("x");
    QTest::mouseMove(form->Panel1, QPoint(3, 3));  // two places: a move to where the
    QTest::mouseMove(form->Panel1, QPoint(6, 6));  // mouse already is reports nothing
    EXPECT_EQ(form->StatusText(), "");
}

TEST_F(PageWindowTest, ProgramLinkAsksThenStartsTheProgramFoundWithoutShell) {
    // A "notepad.exe" on PATH (where a name counts as written); the question names the program
    // found, and the services are asked to start the link's program, which they resolve alike.
    QTemporaryDir bin;
    QFile program(bin.filePath("notepad.exe"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
    const std::optional<std::string> found = platform::files::FindProgram("notepad.exe");
    ASSERT_EQ(found, bin.filePath("notepad.exe").toStdString());
    ClickLink("notepad.exe PUB1.PUB");  // Cancel, the question's default
    ASSERT_EQ(services.programQuestions.size(), 1u);
    const platform::ProgramQuestion& q = services.programQuestions[0];
    EXPECT_EQ(q.title, "Start a program \xE2\x80\x94 Pagivox");  // UTF-8 em dash
    EXPECT_EQ(q.text, "This page starts a program on your account:\n\n" + *found + "\n\nArguments: PUB1.PUB");
    EXPECT_EQ(q.always, "Always allow this program for this book");
    EXPECT_EQ(q.start, "Start");
    EXPECT_EQ(q.cancel, "Cancel");
    EXPECT_TRUE(services.programs.empty());

    services.programAnswers = {{true, true}};  // Start; "always" ticked, which this frame ignores
    ClickLink("notepad.exe PUB1.PUB");
    ASSERT_EQ(services.programs.size(), 1u);
    EXPECT_EQ(services.programs[0].program, "notepad.exe");
    EXPECT_EQ(services.programs[0].args, (std::vector<std::string>{"PUB1.PUB"}));
    EXPECT_EQ(platform::files::ResolveProgramStart("notepad.exe", {"PUB1.PUB"})->program, *found);
    EXPECT_EQ(services.programQuestions.size(), 2u);
    EXPECT_EQ(Shown(), "P0.HTM");
    EXPECT_EQ(form->Viewer->History().Count(), 1);  // the viewer did not follow it

    // A program found nowhere starts nothing and asks nothing.
    qputenv("PATH", path);
    ClickLink("notepad.exe PUB1.PUB");
    EXPECT_EQ(services.programQuestions.size(), 2u);
    EXPECT_EQ(services.programs.size(), 1u);

    ClickLink("http://example.org/");  // neither run nor followed: copied
    EXPECT_EQ(services.programs.size(), 1u);
    EXPECT_TRUE(services.documents.empty());
    EXPECT_EQ(Shown(), "P0.HTM");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "http://example.org/");
    EXPECT_EQ(form->StatusText(), "Address copied: http://example.org/");
}

TEST_F(PageWindowTest, PopUpNotes) {
    const std::string note45 = "A note of exactly forty-five characters here!";
    const std::string note49 = "A note of exactly forty-nine characters, you see!";
    ClickLink(note45 + ".pop");  // 49 characters in all
    ASSERT_TRUE(pw::popUpForm);
    EXPECT_TRUE(pw::PopUpOpen);
    EXPECT_EQ(pw::popUpForm->Label1->width(), 100);
    EXPECT_EQ(pw::popUpForm->Label1->text().toStdString(), note45);
    EXPECT_EQ(pw::popUpForm->width(), 110);
    EXPECT_EQ(pw::popUpForm->height(), pw::popUpForm->Label1->height() + 10);
    EXPECT_EQ(form->StatusText(), LoadText(kTextPressKeyToClose));

    ClickLink(note49 + ".pop");  // 53 characters: the next link closes the old note
    ASSERT_TRUE(pw::popUpForm);
    EXPECT_EQ(pw::popUpForm->Label1->width(), 150);
    QApplication::processEvents();
    EXPECT_EQ(form->findChildren<pw::TpopUpForm*>().size(), 1);

    // Ctrl+C copies the note's text; the release of the key closes it, as any key's does.
    QTest::keyPress(pw::popUpForm.data(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), note49);
    EXPECT_TRUE(pw::PopUpOpen);
    QTest::keyRelease(pw::popUpForm.data(), Qt::Key_A);
    EXPECT_FALSE(pw::PopUpOpen);
    EXPECT_FALSE(pw::popUpForm);
}

TEST_F(PageWindowTest, PopUpTextIsPlainAndClosedByClickOrPageCommand) {
    bool handled = false;
    form->HotSpotClick("<b>Bold?</b> stays as typed.pop", handled);
    ASSERT_TRUE(pw::popUpForm);
    EXPECT_EQ(pw::popUpForm->Label1->textFormat(), Qt::PlainText);
    EXPECT_EQ(pw::popUpForm->Label1->text().toStdString(), "<b>Bold?</b> stays as typed");
    QTest::mouseClick(pw::popUpForm->Label1, Qt::LeftButton);
    EXPECT_FALSE(pw::PopUpOpen);

    ClickLink("A note of exactly forty-five characters here!.pop");
    ASSERT_TRUE(pw::PopUpOpen);
    QTest::mouseClick(form->ButNextPag, Qt::LeftButton);
    EXPECT_FALSE(pw::PopUpOpen);
}

TEST_F(PageWindowTest, PopUpClosesSearchWindowAndHistoryPanel) {
    frame.searchVisible = true;
    form->histWin->show();
    bool handled = false;
    form->HotSpotClick("Note.pop", handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(form->histWin->isHidden());
    EXPECT_FALSE(frame.searchVisible);
}

TEST_F(PageWindowTest, HistoryListAfterPages1_2_5_3) {
    for (const char* page : {"2", "5", "3"}) TypeInBox(page);
    ASSERT_EQ(Shown(), "P2.HTM");
    QTest::mouseClick(form->navBtn, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_FALSE(form->histWin->isHidden());
    std::vector<std::string> lines;
    for (int i = 0; i < form->LHist->count(); ++i) lines.push_back(form->LHist->item(i)->text().toStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"1 Cover", "2 Chapter One", "5 Chapter Four", "3 Chapter Two"}));
    EXPECT_EQ(form->LHist->currentRow(), 3);  // the page shown
    EXPECT_EQ(form->navBtn->statusTip().toStdString(), LoadText(kTextHistoryHideHint));

    // Choosing a line shows that page; the panel stays and the list grows by the page shown.
    form->LHist->setCurrentRow(1);
    QTest::keyRelease(form->LHist, Qt::Key_Return);
    EXPECT_EQ(Shown(), "P1.HTM");
    EXPECT_FALSE(form->histWin->isHidden());
    ASSERT_EQ(form->LHist->count(), 5);
    EXPECT_EQ(form->LHist->item(4)->text().toStdString(), "2 Chapter One");

    QTest::mouseClick(form->navBtn, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(form->histWin->isHidden());
    EXPECT_EQ(form->navBtn->statusTip().toStdString(), LoadText(kTextHistoryShowHint));
}

TEST_F(PageWindowTest, PlainHistoryClickGoesBackWithoutPanel) {
    TypeInBox("3");
    TypeInBox("6");
    QTest::mouseClick(form->navBtn, Qt::LeftButton);
    EXPECT_EQ(Shown(), "P2.HTM");
    EXPECT_EQ(Box(), "3");
    EXPECT_TRUE(form->histWin->isHidden());
    QTest::keyClick(form->Viewer, Qt::Key_Backspace);
    EXPECT_EQ(Shown(), "P0.HTM");
}

TEST_F(PageWindowTest, HistoryPanelCentredAndSnappedWhileDragged) {
    TypeInBox("2");
    QTest::mouseClick(form->navBtn, Qt::LeftButton, Qt::ControlModifier);
    // 507 x 382: left 253.5 - 130 = 123.5 -> 124; top 191 - 79.5 = 111.5 -> 112.
    EXPECT_EQ(form->histWin->pos(), QPoint(124, 112));

    QWidget* title = form->Lhistory;
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(50, 5));
    QTest::mouseMove(title, QPoint(50 - 110, 5));  // left would be 14: snaps to 0
    EXPECT_EQ(form->histWin->x(), 0);
    QTest::mouseMove(title, QPoint(50, 5 + 300));  // down: stops above the bar
    // The bar's top is 382 - 30 = 352; 352 - 2 - 159 = 191.
    EXPECT_EQ(form->histWin->y(), 191);
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(50, 5));
    const QPoint rest = form->histWin->pos();
    QTest::mouseMove(title, QPoint(60, 15));  // not dragging any more
    EXPECT_EQ(form->histWin->pos(), rest);
}

TEST_F(PageWindowTest, ContextMenuItems) {
    auto shown = [&] {
        form->PopupMenu1Popup();
        std::vector<std::string> names;
        for (QAction* a : form->PopupMenu1->actions())
            if (a->isVisible()) names.push_back(a->objectName().toStdString());
        return names;
    };
    // "Copy" and a separator come first, always.
    EXPECT_EQ(shown(), (std::vector<std::string>{"MCopy", "", "MNew", "MDuplicate"}));
    frame.windows = 2;
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"MCopy", "", "MNew", "MDuplicate", "MCascade", "MTile", "Micons", "MClose"}));
    frame.cambiaBotones(form.get(), false);  // an about window
    EXPECT_EQ(shown(), (std::vector<std::string>{"MCopy", "", "MNew", "MCascade", "MTile", "Micons", "MClose"}));
    EXPECT_EQ(form->MCascade->statusTip().toStdString(), "Arrange windows in cascade");

    form->actualizaNFile(4);
    form->MDuplicate->trigger();
    form->MClose->trigger();
    EXPECT_EQ(frame.calls,
              (std::vector<std::string>{"cambiaBotones(false)", "Duplica(4)", "Cascada1Click", "Cerratodas1Click"}));
}

TEST_F(PageWindowTest, RightButtonOnThePageOpensTheContextMenu) {
    QWidget* page = form->Viewer->childAt(100, 100);
    ASSERT_NE(page, nullptr);
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(10, 10), page->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(page, &right);
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    form->PopupMenu1->close();
}

TEST_F(PageWindowTest, BarLayoutWhenNarrowed) {
    // Client 507: salir at 507 - 37 - 1 = 469, Panel1 469 - 320 - 5 = 144 wide.
    EXPECT_EQ(form->salir->x(), 469);
    EXPECT_EQ(form->Panel1->width(), 144);
    form->resize(400, 382);
    EXPECT_EQ(form->salir->x(), 362);
    EXPECT_EQ(form->Panel1->width(), 37);
    form->resize(350, 382);  // 350 - 38 = 312 passes the status panel's left edge (320)
    EXPECT_EQ(form->salir->x(), 362);
    EXPECT_EQ(form->Panel1->width(), 37);
}

TEST_F(PageWindowTest, PrintDialogCancelledPrintsNothing) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    int asked = 0;
    pw::SetPrintDialog([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return false;
    });
    form->PrintBtnClick();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PageWindowTest, PrintToPdfHoldsThePageText) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    pw::SetPrintDialog([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    TypeInBox("3");
    QTest::keyClick(form->Viewer, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("PAGE2")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("PAGE1"));
    // The job, and so the PDF, is named by the window's caption.
    EXPECT_EQ(htmlengine::Printer().docName(), form->windowTitle());
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(
        infoText.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(form->windowTitle()) + "\n")))
        << infoText.toStdString();
    EXPECT_TRUE(infoText.contains(QRegularExpression("Creator:\\s+Pagivox\n"))) << infoText.toStdString();
}

// The range "Pages from … to" of the print dialog is what gets printed; "Print all" prints every
// page. The long chapter makes several A4 pages.
TEST_F(PageWindowTest, PrintDialogRangeIsHonoured) {
    QTemporaryDir dir;
    auto pdfPages = [](const QString& pdf) {
        QProcess info;
        info.start("pdfinfo", {pdf});
        EXPECT_TRUE(info.waitForFinished(20000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        const qsizetype at = out.indexOf("Pages:");
        return at < 0 ? -1 : out.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    };
    auto pdfText = [](const QString& pdf, int first, int last) {
        QProcess text;
        text.start("pdftotext", {"-f", QString::number(first), "-l", QString::number(last), pdf, "-"});
        EXPECT_TRUE(text.waitForFinished(20000));
        return QString::fromUtf8(text.readAllStandardOutput());
    };
    TypeInBox("6");
    struct Case {
        const char* file;
        bool range;
        int from, to;
    };
    const Case cases[] = {
        {"all.pdf", false, 0, 0},
        {"two.pdf", true, 2, 2},
        {"twothree.pdf", true, 2, 3},
        {"past.pdf", true, 1, 9999},  // a range beyond the last page ends with the document
    };
    std::map<std::string, QString> printed;
    for (const Case& c : cases) {
        const QString pdf = dir.filePath(c.file);
        pw::SetPrintDialog([&](QPrinter& printer) {
            // What Qt's dialog leaves in the printer for the choice made.
            EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            if (c.range) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(c.from, c.to);
            }
            return true;
        });
        form->PrintBtnClick();
        printed[c.file] = pdf;
    }
    const int all = pdfPages(printed["all.pdf"]);
    ASSERT_GE(all, 3);
    EXPECT_EQ(pdfPages(printed["two.pdf"]), 1);
    EXPECT_EQ(pdfPages(printed["twothree.pdf"]), 2);
    EXPECT_EQ(pdfPages(printed["past.pdf"]), all);
    EXPECT_EQ(pdfText(printed["two.pdf"], 1, 1), pdfText(printed["all.pdf"], 2, 2));
    EXPECT_EQ(pdfText(printed["twothree.pdf"], 1, 2), pdfText(printed["all.pdf"], 2, 3));
}

// Qt's own dialog as the print button sets it up: the whole document chosen, a page range
// offered, no selection; also after a print of a range.
TEST(PrintDialogSetUp, OffersARangeAndStartsFromTheWholeDocument) {
    QPrinter printer;
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(3, 4);
    QPrintDialog dialog(&printer);
    pw::SetUpPrintDialog(dialog, printer);
    EXPECT_TRUE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintCurrentPage));
    EXPECT_EQ(dialog.minPage(), 1);
    EXPECT_EQ(dialog.maxPage(), 9999);
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
    EXPECT_EQ(printer.fromPage(), 1);
    EXPECT_EQ(printer.toPage(), 1);
    EXPECT_EQ(pw::PrintedPages(printer), std::make_pair(1, 9999));
}

TEST_F(PageWindowTest, ReloadKeepsThePlace) {
    TypeInBox("6");  // the long chapter
    form->Viewer->SetVertPosition(600);
    const htmlengine::TPosition place = form->Viewer->Position();
    const int y = form->Viewer->VertPosition();
    ASSERT_GT(y, 0);
    form->ReloadClick();
    EXPECT_EQ(form->Viewer->Position(), place);
    EXPECT_EQ(form->Viewer->VertPosition(), y);
    EXPECT_EQ(Shown(), "P5.HTM");
    EXPECT_EQ(form->Viewer->History().Count(), 2);  // a reload is no new history entry
}

TEST_F(PageWindowTest, ReloadOfAPageFromMemoryKeepsItsPlace) {
    std::string page = "<html><body>";
    for (int i = 0; i < 150; ++i) page += "<p>Marked line " + std::to_string(i) + "</p>";
    page += "</body></html>";
    frame.searchVisible = true;  // as when the search shows a marked page
    form->Viewer->LoadFromBuffer(page);
    form->Viewer->SetVertPosition(700);
    const htmlengine::TPosition place = form->Viewer->Position();
    form->ReloadClick();
    EXPECT_EQ(form->Viewer->CurrentFile(), "");
    EXPECT_EQ(form->Viewer->Position(), place);
    EXPECT_GT(form->Viewer->VertPosition(), 0);
}

TEST_F(PageWindowTest, HistChangeWaitsWhileSearchWindowShows) {
    QTest::mouseClick(form->ButNextPag, Qt::LeftButton);
    frame.searchVisible = true;
    form->Viewer->LoadFromFile(kFixtures + "book/P4.HTM");
    EXPECT_EQ(Box(), "2");  // the search window keeps the number it set
    frame.searchVisible = false;
    form->Viewer->LoadFromFile(kFixtures + "book/P3.HTM#end");
    EXPECT_EQ(Box(), "4");
}

TEST_F(PageWindowTest, SearchHelpAndQuitGoToTheFrame) {
    TypeInBox("3");
    form->histWin->show();
    QTest::keyClick(form->Viewer, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(form->histWin->isHidden());
    EXPECT_EQ(frame.searchFrom, "3");
    EXPECT_EQ(frame.searchTo, 9);  // the last page number + 1
    QTest::mouseClick(form->HelpBtn, Qt::LeftButton);
    QTest::mouseClick(form->salir, Qt::LeftButton);
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"OpenSearchWindow", "Acercade1Click", "CloseFrame"}));
}

TEST_F(PageWindowTest, ClosingTheOnlyWindowAsksTheFrame) {
    EXPECT_FALSE(form->close());
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"CloseFrame"}));
    frame.windows = 2;
    EXPECT_TRUE(form->close());
}

TEST_F(PageWindowTest, AboutWindow) {
    frame.loadFirstPage = false;
    OpenBook("book");
    EXPECT_EQ(form->Viewer->CurrentFile(), "");  // nothing loaded without LoadFirstPage
    frame.cambiaBotones(form.get(), false);
    EXPECT_TRUE(form->IsAboutWindow());
    form->Viewer->LoadFromBuffer(std::string("<html><body><p>About this book ABOUTTEXT</p></body></html>"));
    form->setWindowTitle("About");
    EXPECT_EQ(Caption(), "About");  // the page update leaves an about window alone

    // Printing from an about window prints the about page.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("about.pdf");
    pw::SetPrintDialog([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QTest::mouseClick(form->PrintBtn, Qt::LeftButton);
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("ABOUTTEXT"));

    // Alone, its first-page button makes it an ordinary window on the presentation page.
    QTest::mouseClick(form->FirstPage, Qt::LeftButton);
    EXPECT_FALSE(form->IsAboutWindow());
    EXPECT_EQ(Shown(), "P0.HTM");
    EXPECT_EQ(Caption(), "Cover");
}

TEST_F(PageWindowTest, AboutWindowAmongOthersClosesOnAPageCommand) {
    frame.cambiaBotones(form.get(), false);
    frame.windows = 2;
    QTest::mouseClick(form->FirstPage, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace

namespace {

TEST_F(PageWindowTest, HelpAndMultimediaLinksGoToTheDesktop) {
    struct Case {
        const char* src;
        const char* file;
    } cases[] = {{"manual.hlp", "manual.hlp"}, {"song.wav", "song.wav"}, {"movie.avi", "movie.avi"}};
    for (const auto& c : cases) {
        services.ClearRecord();
        bool handled = false;
        form->HotSpotClick(c.src, handled);
        EXPECT_TRUE(handled) << c.src;
        ASSERT_EQ(services.documents.size(), 1u) << c.src;
        EXPECT_EQ(services.documents[0], kFixtures + "book/" + c.file);  // beside the page shown
        EXPECT_TRUE(services.programs.empty());
    }
    bool handled = true;
    form->HotSpotClick("p2.htm", handled);
    EXPECT_FALSE(handled);  // pages are the viewer's to follow
}

TEST_F(PageWindowTest, ActivatingTheWindowClosesTheNoteAndFocusesTheViewer) {
    QMdiArea area;
    area.resize(800, 600);
    pw::TForm1* first = form.release();
    QMdiSubWindow* sub1 = area.addSubWindow(first);
    auto* second = new pw::TForm1;
    QMdiSubWindow* sub2 = area.addSubWindow(second);
    frame.windows = 2;
    area.show();
    QApplication::setActiveWindow(&area);
    area.setActiveSubWindow(sub2);
    QApplication::processEvents();
    bool handled = false;
    second->HotSpotClick("A note.pop", handled);
    ASSERT_TRUE(pw::PopUpOpen);
    area.setActiveSubWindow(sub1);
    QApplication::processEvents();
    EXPECT_FALSE(pw::PopUpOpen);
    EXPECT_EQ(area.focusWidget(), first->Viewer);
}

}  // namespace

namespace {

// A copy of the fixture book whose pages a test may rewrite.
class PageWindowCopyTest : public PageWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const QString& name : QDir(QString::fromStdString(kFixtures + "book")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QString::fromStdString(kFixtures + "book/") + name, dir.filePath(name)));
        folder = dir.path().toStdString() + "/";
        platform::files::SetProgramDir(folder);
        pagivox::shell::SetTitles(*pagivox::shell::ReadDescriptorFile(folder));
        form = std::make_unique<pw::TForm1>();
        form->resize(507, 382);
        form->show();
    }

    void Rewrite(const char* page, const char* title) {
        QFile f(dir.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        std::string text = std::string("<html><head><title>") + title + "</title></head><body>";
        for (int i = 0; i < 150; ++i) text += "<p>Rewritten line " + std::to_string(i) + "</p>";
        text += "</body></html>";
        f.write(text.c_str());
    }

    // Answers the font dialog once it is up: `answer` sets its values and closes it.
    void AnswerFontDialog(std::function<void(pagivox::settings::TFontForm&)> answer) {
        QTimer::singleShot(0, [this, answer] {
            auto* dialog = qobject_cast<pagivox::settings::TFontForm*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialogSeen = true;
            openedWithSize = dialog->FontSize();
            answer(*dialog);
        });
        // Should the dialog never be found, nothing is left waiting.
        QTimer::singleShot(5000, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
    }

    QTemporaryDir dir;
    std::string folder;
    bool dialogSeen = false;
    int openedWithSize = 0;
};

TEST_F(PageWindowCopyTest, FontDialogOkSetsTheViewerAndReloadsInPlace) {
    TypeInBox("6");
    form->Viewer->SetVertPosition(500);
    const htmlengine::TPosition place = form->Viewer->Position();
    Rewrite("P5.HTM", "Changed on disk");
    AnswerFontDialog([](pagivox::settings::TFontForm& d) {
        d.SetFontSize(20);
        d.accept();
    });
    QTest::mouseClick(form->ColorBtn, Qt::LeftButton);
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(openedWithSize, 13);  // the viewer's own size went in
    EXPECT_EQ(form->Viewer->DefFontSize(), 20);
    EXPECT_EQ(form->Viewer->DocumentTitle(), "Changed on disk");  // reloaded ...
    EXPECT_EQ(form->Viewer->Position(), place);                   // ... at the same place
    EXPECT_EQ(form->Viewer->History().Count(), 2);
}

TEST_F(PageWindowCopyTest, FontDialogCancelChangesNothing) {
    TypeInBox("6");
    Rewrite("P5.HTM", "Changed on disk");
    AnswerFontDialog([](pagivox::settings::TFontForm& d) {
        d.SetFontSize(20);
        d.reject();
    });
    QTest::mouseClick(form->ColorBtn, Qt::LeftButton);
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(form->Viewer->DefFontSize(), 13);
    EXPECT_EQ(form->Viewer->DocumentTitle(), "Own title 5");                     // not reloaded
    EXPECT_TRUE(form->findChildren<pagivox::settings::TFontForm*>().isEmpty());  // freed
}

TEST_F(PageWindowCopyTest, TurningToAPageThatIsAPipeReportsItAndStaysResponsive) {
    // P1.HTM is a named pipe nobody writes to: an ordinary open of it would never return, and
    // the window would never answer again. It is reported like a missing page instead.
    const std::string pipe = folder + "P1.HTM";
    ASSERT_TRUE(QFile::remove(QString::fromStdString(pipe)));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Should the open wait after all, a writer arriving from another thread releases it and the
    // test fails instead of hanging.
    std::promise<void> finished;
    std::thread release([pipe, done = finished.get_future()] {
        if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return;
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    QElapsedTimer clock;
    clock.start();
    form->Viewer->setFocus();
    services.ClearRecord();
    QTest::keyClick(form->Viewer, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_LT(clock.elapsed(), 4000);
    finished.set_value();
    release.join();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].text.find("Can't locate file: " + folder + "p1.htm"), std::string::npos)
        << services.messages[0].text;
    EXPECT_EQ(Shown(), "P0.HTM");                                       // the page shown stays
    QTest::keyClick(form->Viewer, Qt::Key_Right, Qt::ControlModifier);  // the window still answers
    EXPECT_EQ(Shown(), "P2.HTM");
}

}  // namespace
