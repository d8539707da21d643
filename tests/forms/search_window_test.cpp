// The search window driven as a user would (offscreen): its layouts, dragging by the title bar
// and the status text, the keys, the range boxes, and a search over a small book whose hits are
// shown in a page window's viewer. A recording frame stands in for TMain; recording services
// count the beeps and answer the warning boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <fstream>
#include <memory>

#include "viewer/pageviewer.h"
#include "pagewin/tform1.h"
#include "pagewin/tpageframe.h"
#include "platform/files.h"
#include "platform/qt/qt_platform.h"
#include "support/recording_services.h"
#include "platform/text1252.h"
#include "search/hit_list_model.h"
#include "search/hit_placement.h"
#include "search/thallazgos.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pw = pagivox::pagewin;
using pagivox::search::Thallazgos;
using pagivox::shell::LoadText;

namespace {

const QString kBook = PAGIVOX_FIXTURES "/searchwin/book";

std::string S(const QString& q) { return platform::qt::FromQString(q); }

// What the page window and the search window asked of the frame.
class SearchFrame : public pw::TPageFrame {
public:
    Thallazgos* search = nullptr;
    std::vector<std::string> calls;

    int PageWindowCount() override { return 1; }
    bool LoadFirstPage() override { return true; }
    bool SplashVisible() override { return false; }
    bool SetupMode() override { return false; }
    void cambiaBotones(pw::TForm1* window, bool visible) override {
        calls.push_back(visible ? "cambiaBotones(true)" : "cambiaBotones(false)");
        window->ShowPageControls(visible);
    }
    void CloseFrame() override {}
    void Acercade1Click() override {}
    void OpenClick() override {}
    void Duplica(int) override {}
    void Cascada1Click() override {}
    void Mosaico1Click() override {}
    void Ordenarconos1Click() override {}
    void Cerratodas1Click() override {}
    bool SearchWindowVisible() override { return search && search->isVisible(); }
    void CloseSearchWindow() override {
        if (search) search->hide();
    }
    void OpenSearchWindow(pw::TForm1*, const std::string& fromPage, int toPage) override {
        calls.push_back("OpenSearchWindow");
        if (search) search->OpenFor(fromPage, toPage);
    }
};

// Recording services that also note whether the hourglass was showing when each box came up.
struct HourglassAwareServices : platform::RecordingServices {
    std::vector<int> hourglassAtMessage;
    platform::MsgResult MessageDlg(const std::string& text, platform::MsgType type, unsigned buttons) override {
        hourglassAtMessage.push_back(hourglassDepth);
        return RecordingServices::MessageDlg(text, type, buttons);
    }
};

class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const QString& name : QDir(kBook).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(kBook + "/" + name, dir.filePath(name)));
        folder = S(dir.path()) + "/";
        platform::files::SetProgramDir(folder);
        auto titles = pagivox::shell::ReadDescriptorFile(folder);
        ASSERT_TRUE(titles);
        pagivox::shell::SetTitles(*titles);
        pw::SetPageFrame(&frame);

        form = std::make_unique<pw::TForm1>();
        form->resize(507, 382);
        form->show();
        // Counts the documents the viewer shows, so a test can tell a rebuilt page from a scroll.
        auto histChange = form->Viewer->OnHistoryChange;
        form->Viewer->OnHistoryChange = [this, histChange](htmlengine::TPageViewer* v) {
            ++documentsShown;
            if (histChange) histChange(v);
        };

        win = std::make_unique<Thallazgos>(nullptr, [this] { return activeWindow ? form.get() : nullptr; });
        frame.search = win.get();
        QApplication::processEvents();
    }

    void TearDown() override {
        win.reset();
        form.reset();
        pw::SetPageFrame(nullptr);
    }

    // The page window's search button, then the window's activation.
    void Open() {
        QTest::mouseClick(form->ButBuscar, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    }

    void Search(const char* word) {
        win->Efind->setText(word);
        QTest::mouseClick(win->FindBtn, Qt::LeftButton);
        win->WaitForSearch();
    }

    std::vector<std::string> ListLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < win->LFounds->count(); ++i) lines.push_back(S(win->LFounds->item(i)->text()));
        return lines;
    }

    std::string Label() const { return S(win->numPag->text()); }
    // numPag's text for hit `hit` of page number `page`.
    static std::string Pag(int page, int hit) {
        return LoadText(kTextPag) + std::to_string(page) + LoadText(kTextSlash) + std::to_string(hit);
    }
    std::string PagePath(int j) const { return platform::AnsiUpperCase(folder + "p" + std::to_string(j) + ".htm"); }

    // A mouse event as a user's hand makes it on `w` at local point `at`.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    QTemporaryDir dir;
    std::string folder;
    SearchFrame frame;
    HourglassAwareServices services;
    platform::ScopedServices scoped{services};
    std::unique_ptr<pw::TForm1> form;
    std::unique_ptr<Thallazgos> win;
    bool activeWindow = true;
    int documentsShown = 0;
};

TEST_F(SearchWindowTest, CreatedHiddenFramelessOnTopWithTheTableTexts) {
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(win->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(win->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(S(win->VER->text()), LoadText(kTextFindText));
    EXPECT_EQ(S(win->MayMin->text()), LoadText(kTextMatchCase));
    EXPECT_EQ(S(win->PalCom->text()), LoadText(kTextWholeWords));
    EXPECT_EQ(S(win->Gpag->title()), LoadText(kTextPages));
    EXPECT_EQ(S(win->Label1->text()), LoadText(kTextFrom));
    EXPECT_EQ(S(win->Label2->text()), LoadText(kTextTo));
    EXPECT_EQ(S(win->pall->text()), LoadText(kTextAll));
    EXPECT_EQ(S(win->FindBtn->text()), LoadText(kTextFind));
    EXPECT_EQ(S(win->FindAgainBtn->text()), LoadText(kTextFindAgain));
    EXPECT_EQ(S(win->cLOSE2bTN->toolTip()), LoadText(kTextClose));
    EXPECT_EQ(S(win->MaxBtn->toolTip()), LoadText(kTextMaximize));
    EXPECT_EQ(S(win->MinBtn->toolTip()), LoadText(kTextMinimize));
    EXPECT_EQ(S(win->numPag->toolTip()), LoadText(kTextPageAndWord));
    EXPECT_EQ(win->Efind->maxLength(), 80);
    EXPECT_FALSE(win->FindAgainBtn->isEnabled());
    // Every control is found by its name.
    for (const char* name : {"v", "VER", "MinBtn", "MaxBtn", "cLOSE2bTN", "Panel2", "Efind", "MayMin", "PalCom", "Gpag",
                             "p1", "p2", "pall", "numPag", "FindAgainBtn", "FindBtn", "LFounds"})
        EXPECT_NE(win->findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(SearchWindowTest, OpeningFromThePageWindowTicksAllPagesOnActivation) {
    form->gotoPage->setText("3");
    Open();
    EXPECT_EQ(frame.calls, std::vector<std::string>{"OpenSearchWindow"});
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(S(win->windowTitle()), "Find Text");
    // Opened with 3..5 and all pages unticked; activation ticks it: the whole book.
    EXPECT_TRUE(win->pall->isChecked());
    EXPECT_EQ(S(win->p1->text()), "1");
    EXPECT_EQ(S(win->p2->text()), "5");
    EXPECT_TRUE(win->p1->isEnabled());
    EXPECT_TRUE(win->Efind->hasFocus());
    EXPECT_FALSE(win->IsCompact());
}

TEST_F(SearchWindowTest, FullAndCompactLayouts) {
    struct Geometry {
        int windowHeight, bodyHeight;
        QPoint findAgain, numPag;
        bool efindShown;
    };
    auto now = [&] {
        return Geometry{win->height(), win->Panel2->height(), win->FindAgainBtn->pos(), win->numPag->pos(),
                        !win->Efind->isHidden()};
    };
    auto expect = [&](const Geometry& want, const char* what) {
        Geometry got = now();
        EXPECT_EQ(got.windowHeight, want.windowHeight) << what;
        EXPECT_EQ(got.bodyHeight, want.bodyHeight) << what;
        EXPECT_EQ(got.findAgain, want.findAgain) << what;
        EXPECT_EQ(got.numPag, want.numPag) << what;
        EXPECT_EQ(got.efindShown, want.efindShown) << what;
    };
    const Geometry full{164, 144, {213, 108}, {9, 113}, true};
    // Compact: button at the word box's left, 5 from the top; counter right-aligned under the
    // word box (9 + 357 - 93 = 273) at 5 + 5; body 5 + 26 + 5 = 36; window 36 + 20 = 56.
    const Geometry compact{56, 36, {9, 5}, {273, 10}, false};
    // Once a search has run the full layout holds the results list below the options (220 high),
    // and under it the row of the back button and the counter: body 144 + 226 + 24 + 8 = 402.
    const Geometry fullWithResults{422, 402, {213, 108}, {9, 113}, true};

    Open();
    expect(full, "opened");
    QTest::mouseClick(win->MinBtn, Qt::LeftButton);
    expect(full, "compact refused without hits");
    EXPECT_FALSE(win->IsCompact());

    Search("casa");
    ASSERT_GT(win->LFounds->count(), 0);
    expect(fullWithResults, "after a search");
    EXPECT_TRUE(win->Results->isVisible());
    QTest::mouseClick(win->MinBtn, Qt::LeftButton);
    expect(compact, "compact");
    EXPECT_FALSE(win->Results->isVisible());
    EXPECT_TRUE(win->IsCompact());
    EXPECT_TRUE(win->FindAgainBtn->isVisible());
    EXPECT_TRUE(win->numPag->isVisible());
    EXPECT_GE(win->FindBtn->y(), win->Panel2->height());  // cut off by the compact body

    QTest::mouseClick(win->MaxBtn, Qt::LeftButton);
    expect(fullWithResults, "full again");

    // Hiding keeps the layout and the list; the page window's button reopens in full layout.
    QTest::mouseClick(win->MinBtn, Qt::LeftButton);
    QTest::mouseClick(win->cLOSE2bTN, Qt::LeftButton);
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(win->IsCompact());
    EXPECT_GT(win->LFounds->count(), 0);
    Open();
    expect(fullWithResults, "reopened");
}

// The search window stays on top, so it moves off a hit it would cover: to the nearest place
// above, below or beside it, on the screen, at its own size; never when it covers nothing.
TEST(HitPlacement, NearestPlaceOffTheHitOnTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        const char* what;
        QRect window, hit;
        QPoint expected;
    };
    const Case cases[] = {
        {"not covering: stays", QRect(450, 430, 380, 164), QRect(0, 100, 1000, 20), QPoint(450, 430)},
        // hit 500..519: below at 520 + 8 = 528 is 98 away, above at 500 - 8 - 164 = 328 is 102
        {"over a line in the middle: the nearer side", QRect(450, 430, 380, 164), QRect(0, 500, 1280, 20),
         QPoint(450, 528)},
        // above would leave the screen (top 40 - 8 - 164 < 0): below it, 40 + 20 + 8 = 68
        {"hit near the top: below", QRect(450, 0, 380, 164), QRect(0, 40, 1280, 20), QPoint(450, 68)},
        // hit 900..919 with the window below it: below is off the screen, above is 900 - 8 - 164
        {"hit near the bottom: above", QRect(450, 860, 380, 164), QRect(0, 900, 1280, 20), QPoint(450, 728)},
        // a narrow hit as tall as the screen: beside it; right at 660 + 8 = 668 is 218 away,
        // left at 600 - 8 - 380 = 212 is 238
        {"narrow and tall: beside", QRect(450, 430, 380, 164), QRect(600, 0, 60, 1024), QPoint(668, 430)},
        // nothing avoids a hit as large as the screen: it keeps its place, on the screen
        {"whole screen: stays", QRect(450, 430, 380, 164), screen, QPoint(450, 430)},
    };
    for (const Case& c : cases) {
        const QPoint got = pagivox::search::PlaceAwayFromHit(c.window, c.hit, screen);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_TRUE(screen.contains(QRect(got, c.window.size()))) << c.what;
    }
}

// The band of a hit is the line of its own marker, also when several hits share one paragraph
// (the markers of a block go in the order of their numbers); a name that is not a hit gives its
// whole block.
TEST_F(SearchWindowTest, HitBandIsTheLineOfTheHitsMarker) {
    std::string filler;
    for (int i = 0; i < 40; ++i) filler += "palabra" + std::to_string(i) + " ";
    const std::string marker = "<IMG SRC=\"wf_.BMP\"><B>casa</B></A>";
    form->Viewer->LoadFromBuffer("<p>Arriba.</p><p><a name=Found0>" + marker + " " + filler + "<a name=Found1>" +
                                 marker + " " + filler + "<a name=Found2>" + marker +
                                 "</p><p><a name=otra>Otra</a> cosa.</p>");
    using pagivox::search::HitBand;
    const auto first = HitBand(*form->Viewer, "Found0");
    const auto second = HitBand(*form->Viewer, "#Found1");
    const auto third = HitBand(*form->Viewer, "found2");
    const auto other = HitBand(*form->Viewer, "otra");
    ASSERT_TRUE(first && second && third && other);
    EXPECT_LT(first->second, second->first + 1);  // each on a line below the one before
    EXPECT_LT(second->second, third->first + 1);
    const int line = first->second - first->first;
    EXPECT_GT(line, 0);
    EXPECT_EQ(second->second - second->first, line);
    EXPECT_EQ(third->second - third->first, line);
    EXPECT_GT(other->second, other->first);
    EXPECT_GT(other->first, third->second - 1);
    EXPECT_FALSE(HitBand(*form->Viewer, "Found3").has_value());
}

// A hit shown under the search window: the window moves off it and keeps its size.
TEST_F(SearchWindowTest, MovesOffTheHitItShows) {
    Open();
    Search("casa");
    ASSERT_GT(win->LFounds->count(), 0);
    const auto band = pagivox::search::HitBand(*form->Viewer, "Found0");
    ASSERT_TRUE(band.has_value());
    QWidget* view = form->Viewer->ScrollBox()->viewport();
    auto hitOnScreen = [&] {
        const int scrolled = form->Viewer->VertPosition();
        return QRect(view->mapToGlobal(QPoint(0, band->first - scrolled)),
                     QSize(view->width(), band->second - band->first));
    };
    EXPECT_GT(band->second, band->first);
    EXPECT_LT(band->second - band->first, 60);  // one line, not the whole page

    // Put the page window so that the hit lies under the middle of the search window.
    const QSize size = win->size();
    form->move(form->pos() + (win->frameGeometry().center() - hitOnScreen().center()));
    QApplication::processEvents();
    ASSERT_TRUE(win->frameGeometry().intersects(hitOnScreen()));

    win->LFoundsClick();
    EXPECT_FALSE(win->frameGeometry().intersects(hitOnScreen()));
    EXPECT_EQ(win->size(), size);
    EXPECT_TRUE(win->screen()->availableGeometry().contains(win->frameGeometry()));
    // Shown again, the hit is in sight: the window stays.
    const QPoint placed = win->pos();
    win->LFoundsClick();
    EXPECT_EQ(win->pos(), placed);
}

TEST_F(SearchWindowTest, DragsByTheBarAndByTheStatusText) {
    Open();
    for (QWidget* handle : {static_cast<QWidget*>(win->v), static_cast<QWidget*>(win->VER)}) {
        SCOPED_TRACE(handle->objectName().toStdString());
        const QPoint start = win->pos();
        Mouse(handle, QEvent::MouseButtonPress, {40, 6}, Qt::LeftButton);
        EXPECT_TRUE(win->Dragging());
        Mouse(handle, QEvent::MouseMove, {70, 26}, Qt::LeftButton);
        EXPECT_EQ(win->pos(), start + QPoint(30, 20));
        // The next move is measured in the moved control: the grabbed point stays under the
        // pointer.
        Mouse(handle, QEvent::MouseMove, {30, 0}, Qt::LeftButton);
        EXPECT_EQ(win->pos(), start + QPoint(20, 14));
        Mouse(handle, QEvent::MouseButtonRelease, {30, 0}, Qt::NoButton);
        EXPECT_FALSE(win->Dragging());
        Mouse(handle, QEvent::MouseMove, {90, 40}, Qt::NoButton);
        EXPECT_EQ(win->pos(), start + QPoint(20, 14)) << "moves without a drag do nothing";
    }

    // Moving over the body or the bar's buttons ends a drag.
    for (QWidget* over : {static_cast<QWidget*>(win->Panel2), static_cast<QWidget*>(win->cLOSE2bTN)}) {
        Mouse(win->v, QEvent::MouseButtonPress, {40, 6}, Qt::LeftButton);
        ASSERT_TRUE(win->Dragging());
        Mouse(over, QEvent::MouseMove, {5, 5}, Qt::NoButton);
        EXPECT_FALSE(win->Dragging()) << over->objectName().toStdString();
    }
}

TEST_F(SearchWindowTest, SearchShowsTheFirstHitAndStepsThroughTheBook) {
    Open();
    const int before = documentsShown;
    Search("casa");
    // The occurrence inside the link tag (offset 60) is no hit; P4.HTM, in the range, is missing.
    EXPECT_EQ(ListLines(),
              (std::vector<std::string>{"Capitulo uno / " + LoadText(kTextPageNo) + "2", "    70", "    3930",
                                        "Capitulo tres / " + LoadText(kTextPageNo) + "4", "    53"}));
    EXPECT_EQ(S(win->VER->text()), LoadText(kTextFounds) + "3");
    EXPECT_EQ(win->SearchWord(), "casa");
    EXPECT_EQ(services.beeps, 1);  // the missing page
    EXPECT_EQ(services.hourglassDepth, 0);
    EXPECT_GT(services.hourglassBegins, 0);
    EXPECT_TRUE(win->FindAgainBtn->isEnabled());

    // The first hit at once: page 2's marked copy in the viewer, the window on page 2.
    EXPECT_EQ(Label(), Pag(2, 1));
    EXPECT_TRUE(win->numPag->isVisible());
    EXPECT_EQ(win->LFounds->currentRow(), 1);
    EXPECT_EQ(documentsShown, before + 1);
    // Shown from memory, as its page: the page's file is the viewer's file and enters the history.
    EXPECT_EQ(form->Viewer->CurrentFile(), folder + "P1.HTM");
    ASSERT_GE(form->Viewer->History().Count(), 1);
    EXPECT_EQ(form->Viewer->History()[0].FileName, folder + "P1.HTM");
    EXPECT_EQ(form->LoadedFile, PagePath(1));
    EXPECT_EQ(form->CurrentPage, 1);
    EXPECT_EQ(S(form->gotoPage->text()), "2");
    EXPECT_EQ(S(form->windowTitle()), "Capitulo uno");
    EXPECT_TRUE(form->Viewer->ScrollToAnchor("Found1"));
    form->Viewer->ScrollToAnchor("Found0");
    const int firstY = form->Viewer->VertPosition();

    struct Step {
        int page, hit;
        int documents;  // documents shown so far by the stepping
        int beeps;
    };
    const Step steps[] = {
        {2, 2, 0, 1},  // same page: scrolled only
        {4, 1, 1, 1},  // page 4 built
        {2, 1, 2, 2},  // past the last hit: a beep, page 2 built again since page 4 was on show
        {2, 2, 2, 2},
    };
    const int start = documentsShown;
    for (const Step& step : steps) {
        SCOPED_TRACE(Pag(step.page, step.hit));
        QTest::mouseClick(win->FindAgainBtn, Qt::LeftButton);
        EXPECT_EQ(Label(), Pag(step.page, step.hit));
        EXPECT_EQ(documentsShown - start, step.documents);
        EXPECT_EQ(services.beeps, step.beeps);
    }
    // The second hit of page 2 lies far down the page: the view went there.
    EXPECT_GT(form->Viewer->VertPosition(), firstY + 300);
    EXPECT_EQ(form->CurrentPage, 1);
    EXPECT_EQ(win->LFounds->currentRow(), 2);
}

TEST_F(SearchWindowTest, MarkedCopyKeepsThePageCaseAndNamesEveryHit) {
    Open();
    win->PalCom->setChecked(true);
    Search("CASA");
    ASSERT_EQ(win->LFounds->count(), 5);
    // Page 2's copy holds Found0 and Found1; no third anchor.
    EXPECT_TRUE(form->Viewer->ScrollToAnchor("#Found0"));
    EXPECT_TRUE(form->Viewer->ScrollToAnchor("#Found1"));
    EXPECT_FALSE(form->Viewer->ScrollToAnchor("#Found2"));

    win->MayMin->setChecked(true);
    Search("CASA");
    EXPECT_EQ(ListLines().size(), 2u);  // only the upper-case one on page 2
    EXPECT_EQ(Label(), Pag(2, 1));
}

TEST_F(SearchWindowTest, KeysEnterSearchesEscPressStepsEscReleaseCloses) {
    Open();
    win->Efind->setFocus();
    QTest::keyClicks(win->Efind, "casa");
    EXPECT_EQ(win->LFounds->count(), 0);
    QTest::keyClick(win->Efind, Qt::Key_Return);
    win->WaitForSearch();
    EXPECT_EQ(win->LFounds->count(), 5);
    EXPECT_EQ(Label(), Pag(2, 1));

    QTest::keyPress(win->Efind, Qt::Key_Escape);
    EXPECT_EQ(Label(), Pag(2, 2));
    EXPECT_TRUE(win->isVisible());
    // A held Esc repeats its press; only the real release closes.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), true);
    QApplication::sendEvent(win->Efind, &repeat);
    EXPECT_TRUE(win->isVisible());
    QTest::keyRelease(win->Efind, Qt::Key_Escape);
    EXPECT_FALSE(win->isVisible());

    // Without hits Esc still closes, and shows nothing.
    Open();
    win->Efind->setText("zzz");
    QTest::keyClick(win->Efind, Qt::Key_Enter);
    win->WaitForSearch();
    EXPECT_EQ(S(win->VER->text()), LoadText(kTextNotFound));
    const int shown = documentsShown;
    QTest::keyPress(win->Efind, Qt::Key_Escape);
    EXPECT_EQ(documentsShown, shown);
    QTest::keyRelease(win->Efind, Qt::Key_Escape);
    EXPECT_FALSE(win->isVisible());
}

TEST_F(SearchWindowTest, WordRefusedBelowTwoCharactersKeepsTheList) {
    Open();
    Search("casa");
    const auto lines = ListLines();
    services.ClearRecord();
    struct Case {
        const char* word;
        bool refused;
    };
    // An ampersand is looked for as "&amp;", five characters: accepted, and no page holds it.
    const Case cases[] = {{"a", true}, {"  b  ", true}, {"", true}, {"qx", false}, {"&", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        services.ClearRecord();
        win->Efind->setText("casa");
        Search("casa");
        services.ClearRecord();
        Search(c.word);
        if (c.refused) {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0].text, LoadText(kTextWordTooShort));
            EXPECT_EQ(services.messages[0].type, platform::MsgType::Warning);
            // The refusal is no long work: the box comes up with the normal cursor.
            EXPECT_EQ(services.hourglassAtMessage.back(), 0);
            EXPECT_EQ(ListLines(), lines);
            EXPECT_EQ(win->SearchWord(), "casa");
            EXPECT_EQ(S(win->VER->text()), LoadText(kTextFindText));
        } else {
            EXPECT_TRUE(services.messages.empty());
            EXPECT_EQ(S(win->VER->text()), LoadText(kTextNotFound));
            EXPECT_EQ(win->LFounds->count(), 0);
            EXPECT_FALSE(win->FindAgainBtn->isEnabled());
            EXPECT_FALSE(win->numPag->isVisible());
        }
    }
    EXPECT_EQ(win->SearchWord(), "&amp;");
}

TEST_F(SearchWindowTest, EmptyPageBoxTakesTheFocusAndNothingElse) {
    Open();
    Search("casa");
    const auto lines = ListLines();
    for (QLineEdit* box : {win->p1, win->p2}) {
        SCOPED_TRACE(box->objectName().toStdString());
        win->p1->setText("1");
        win->p2->setText("5");
        box->clear();
        form->LoadedFile = "KEPT";
        Search("chica");
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(ListLines(), lines);
        EXPECT_EQ(form->LoadedFile, "KEPT");
    }
}

TEST_F(SearchWindowTest, RangeBoxes) {
    Open();
    // pagKeyPress: digits and backspace pass; everything else is dropped.
    win->p1->clear();
    win->p1->setFocus();
    QTest::keyClicks(win->p1, "2x-");
    EXPECT_EQ(S(win->p1->text()), "2");
    EXPECT_FALSE(win->pall->isChecked());  // 2..5 is not the whole book
    QTest::keyClick(win->p1, Qt::Key_Backspace);
    EXPECT_EQ(S(win->p1->text()), "");
    QTest::keyClick(win->p1, Qt::Key_Tab);  // not a character typed: it still moves on
    EXPECT_TRUE(win->p2->hasFocus());
    // Delete types no character (X11 gives it the text DEL, 127): it still edits the box. With
    // p2 empty the range is not checked, so p1 may hold 25 for a moment.
    win->p2->clear();
    win->p1->setText("25");
    win->p1->setCursorPosition(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(win->p1, &del);
    EXPECT_EQ(S(win->p1->text()), "5");

    struct Case {
        const char *p1, *p2;  // typed into p1, then p2
        const char *wantP1, *wantP2;
        bool all;
        const char* focus;
    };
    // The book has pages 1 to 5.
    const Case cases[] = {
        {"2", "4", "2", "4", false, ""},   {"1", "5", "1", "5", true, ""},
        {"2", "9", "2", "5", false, "p2"},  // past the last page: p2 := 5
        {"2", "0", "2", "5", false, "p2"},  // below the first
        {"7", "3", "1", "3", false, "p1"},  // p1 outside the book: p1 := 1
        {"0", "9", "1", "5", true, "p2"},   // both corrected, which makes the whole book
        {"4", "2", "4", "2", false, ""},    // first > last is accepted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.p1) + ".." + c.p2);
        win->Efind->setFocus();
        win->p1->setText(c.p1);
        win->p2->setText(c.p2);
        EXPECT_EQ(S(win->p1->text()), c.wantP1);
        EXPECT_EQ(S(win->p2->text()), c.wantP2);
        EXPECT_EQ(win->pall->isChecked(), c.all);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string(), *c.focus ? c.focus : "Efind");
    }

    // First page after the last: nothing found.
    win->p1->setText("4");
    win->p2->setText("2");
    Search("casa");
    EXPECT_EQ(S(win->VER->text()), LoadText(kTextNotFound));

    // Ticking all pages writes the whole range; unticking leaves it.
    win->p1->setText("2");
    win->p2->setText("3");
    QTest::mouseClick(win->pall, Qt::LeftButton);
    EXPECT_EQ(S(win->p1->text()), "1");
    EXPECT_EQ(S(win->p2->text()), "5");
    QTest::mouseClick(win->pall, Qt::LeftButton);
    EXPECT_FALSE(win->pall->isChecked());
    EXPECT_EQ(S(win->p2->text()), "5");
}

TEST_F(SearchWindowTest, RangeLimitsWhichPagesAreSearched) {
    Open();
    win->p1->setText("3");
    win->p2->setText("4");
    Search("casa");
    EXPECT_EQ(ListLines().size(), 2u);  // page 4 only
    EXPECT_EQ(services.beeps, 0);       // the missing page 5 is outside the range
    EXPECT_EQ(Label(), Pag(4, 1));
    EXPECT_EQ(form->CurrentPage, 3);
}

TEST_F(SearchWindowTest, EditingTheWordRestoresTheStatusAndKeepsTheList) {
    Open();
    Search("casa");
    win->Efind->setText("cas");
    EXPECT_EQ(S(win->VER->text()), LoadText(kTextFindText));
    EXPECT_EQ(win->LFounds->count(), 5);
    QTest::mouseClick(win->FindAgainBtn, Qt::LeftButton);
    EXPECT_EQ(Label(), Pag(2, 2));
}

TEST_F(SearchWindowTest, ActivationEnablesFindAgainOnlyWithHitsAndHidesTheCounter) {
    Open();
    win->FormActivate();
    EXPECT_FALSE(win->FindAgainBtn->isEnabled());
    Search("casa");
    EXPECT_TRUE(win->numPag->isVisible());
    win->pall->setChecked(false);
    win->FormActivate();
    EXPECT_TRUE(win->FindAgainBtn->isEnabled());
    EXPECT_FALSE(win->numPag->isVisible());
    EXPECT_TRUE(win->pall->isChecked());
}

TEST_F(SearchWindowTest, NewSearchBuildsItsFirstPageAfresh) {
    Open();
    Search("casa");
    // The user reloads page 2 normally: the marked copy is gone, but LoadedFile names page 2.
    form->cargarFileHTML(folder + "P1.HTM");
    ASSERT_FALSE(form->Viewer->ScrollToAnchor("Found0"));
    QTest::mouseClick(win->FindAgainBtn, Qt::LeftButton);
    EXPECT_FALSE(form->Viewer->ScrollToAnchor("Found1")) << "same page: no copy built, the view stays";
    EXPECT_EQ(Label(), Pag(2, 2));

    // The marked copy of the page shown plainly is built again (the history does not change: it is
    // the same page).
    Search("casa");
    EXPECT_TRUE(form->Viewer->ScrollToAnchor("Found1"));
}

TEST_F(SearchWindowTest, PageMissingWhenItsHitIsShownBeepsAndLeavesTheViewer) {
    Open();
    Search("casa");
    ASSERT_TRUE(QFile::remove(dir.filePath("P3.HTM")));
    QTest::mouseClick(win->FindAgainBtn, Qt::LeftButton);  // 2 / 2, same page
    services.ClearRecord();
    const int shown = documentsShown;
    const std::string label = Label();

    QTest::mouseClick(win->FindAgainBtn, Qt::LeftButton);  // page 4's hit: its file is gone
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(documentsShown, shown);
    EXPECT_TRUE(form->Viewer->ScrollToAnchor("Found1"));  // page 2's copy still on show
    EXPECT_EQ(form->LoadedFile, PagePath(1));
    EXPECT_EQ(form->CurrentPage, 1);
    EXPECT_EQ(Label(), label);

    // The next step wraps to page 2, whose copy is still on show: scrolled only.
    QTest::mouseClick(win->FindAgainBtn, Qt::LeftButton);
    EXPECT_EQ(services.beeps, 2);
    EXPECT_EQ(documentsShown, shown);
    EXPECT_EQ(Label(), Pag(2, 1));
}

TEST_F(SearchWindowTest, NoActivePageWindowBeeps) {
    Open();
    activeWindow = false;
    Search("casa");
    EXPECT_EQ(win->LFounds->count(), 5);
    EXPECT_EQ(services.beeps, 2);  // the missing page and the hit that has nowhere to go
    EXPECT_FALSE(win->numPag->isVisible());
    EXPECT_EQ(form->CurrentPage, 0);
    QTest::mouseClick(win->FindAgainBtn, Qt::LeftButton);
    EXPECT_EQ(services.beeps, 3);
    win->LFoundsClick();
    EXPECT_EQ(services.beeps, 4);

    activeWindow = true;
    QTest::mouseClick(win->FindAgainBtn, Qt::LeftButton);
    EXPECT_EQ(Label(), Pag(2, 1));
}

TEST_F(SearchWindowTest, ShowingAHitInAnAboutWindowMakesItAnOrdinaryOne) {
    Open();
    frame.cambiaBotones(form.get(), false);
    ASSERT_TRUE(form->ButPrevPag->isHidden());
    frame.calls.clear();
    Search("casa");
    EXPECT_EQ(frame.calls, std::vector<std::string>{"cambiaBotones(true)"});
    EXPECT_FALSE(form->ButPrevPag->isHidden());
    EXPECT_EQ(form->CurrentPage, 1);
}

TEST_F(SearchWindowTest, NotFoundStatusMakesAHitClickDoNothing) {
    Open();
    Search("zzzz");
    EXPECT_EQ(S(win->VER->text()), LoadText(kTextNotFound));
    EXPECT_FALSE(win->FindAgainBtn->isEnabled());
    const int shown = documentsShown;
    win->LFoundsClick();
    EXPECT_EQ(documentsShown, shown);
    EXPECT_EQ(services.beeps, 1);  // only the missing page of the search
}

}  // namespace

TEST_F(SearchWindowTest, ReopeningSelectsTheLastWordSoTypingReplacesIt) {
    Open();
    QTest::keyClicks(win->Efind, "casa");
    QTest::mouseClick(win->FindBtn, Qt::LeftButton);
    win->WaitForSearch();
    QTest::mouseClick(win->cLOSE2bTN, Qt::LeftButton);
    ASSERT_FALSE(win->isVisible());
    // Back in the page window, then the search button again.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Open();
    // The word of the last search is still there, selected: a new word typed takes its place.
    EXPECT_TRUE(win->Efind->hasFocus());
    EXPECT_EQ(S(win->Efind->selectedText()), "casa");
    QTest::keyClicks(win->Efind, "luz");
    EXPECT_EQ(S(win->Efind->text()), "luz");
}

// --- the results list, previous and next, back to where the reader was ---

namespace {
struct RowText {
    std::string text, hit;  // the snippet, and the part of it the hit takes
};
RowText RowOf(const QAbstractItemModel& model, const QModelIndex& i) {
    using pagivox::search::HitListModel;
    const std::u32string text = model.data(i).toString().toStdU32String();
    const auto at = static_cast<std::size_t>(model.data(i, HitListModel::SnippetAtRole).toInt());
    const auto length = static_cast<std::size_t>(model.data(i, HitListModel::SnippetLengthRole).toInt());
    auto utf8 = [](const std::u32string& t) { return QString::fromStdU32String(t).toStdString(); };
    return {utf8(text), utf8(text.substr(at, length))};
}
}  // namespace

TEST_F(SearchWindowTest, ResultsListGroupsHitsUnderPagesAndShowsTheRowChosen) {
    Open();
    Search("casa");
    const QAbstractItemModel& model = *win->ResultsModel;
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex page2 = model.index(0, 0), page4 = model.index(1, 0);
    EXPECT_EQ(S(model.data(page2).toString()), "Capitulo uno / " + LoadText(kTextPageNo) + "2  (2)");
    EXPECT_EQ(S(model.data(page4).toString()), "Capitulo tres / " + LoadText(kTextPageNo) + "4  (1)");
    ASSERT_EQ(model.rowCount(page2), 2);
    ASSERT_EQ(model.rowCount(page4), 1);
    // The text around each hit as the page shows it: no tags, no title, the hit where it is.
    const RowText first = RowOf(model, model.index(0, 0, page2));
    EXPECT_EQ(first.hit, "casa");
    EXPECT_EQ(first.text.rfind("La casa grande. Linea de relleno numero 0", 0), 0u) << first.text;
    const RowText second = RowOf(model, model.index(1, 0, page2));
    EXPECT_EQ(second.hit, "CASA");
    EXPECT_NE(second.text.find("alta. Otra CASA al final."), std::string::npos) << second.text;
    EXPECT_EQ(RowOf(model, model.index(0, 0, page4)).text, "Una Casa chica.");
    EXPECT_TRUE(win->Results->isExpanded(page2));

    // A click on a row shows its hit exactly as stepping does.
    QTreeView* view = win->Results;
    const QModelIndex last = model.index(0, 0, page4);
    view->scrollTo(last);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(last).center());
    EXPECT_EQ(Label(), Pag(4, 1));
    EXPECT_EQ(form->LoadedFile, PagePath(3));
    EXPECT_EQ(form->CurrentPage, 3);
    EXPECT_TRUE(form->Viewer->ScrollToAnchor("Found0"));
    EXPECT_EQ(S(win->Counter->text()), LoadText(kTextHit) + "3" + LoadText(kTextOf) + "3");

    // Enter on a row: page 2's second hit, its marked copy scrolled to that hit.
    view->setCurrentIndex(model.index(1, 0, page2));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(Label(), Pag(2, 2));
    EXPECT_EQ(form->LoadedFile, PagePath(1));
    EXPECT_GT(form->Viewer->VertPosition(), 0);
    EXPECT_EQ(win->Hits().SelectedHit(), 1);

    // A click on a page's row: that page's first hit.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(page4).center());
    EXPECT_EQ(Label(), Pag(4, 1));
    // Stepping moves the list's selection along.
    QTest::mouseClick(win->FindAgainBtn, Qt::LeftButton);
    EXPECT_EQ(Label(), Pag(2, 1));
    EXPECT_EQ(view->currentIndex(), model.index(0, 0, page2));
    EXPECT_TRUE(view->selectionModel()->isSelected(model.index(0, 0, page2)));
    EXPECT_FALSE(view->selectionModel()->isSelected(page4));
}

// What the windows show of a hit: the page window's page, place and label, the counter, and the
// row chosen in the list.
struct HitOnShow {
    std::string label, loadedFile, counter;
    int page = 0, scrolled = 0;
    QModelIndex row;
    bool operator==(const HitOnShow&) const = default;
};

// A click, a double click and Enter on a hit's row each show it exactly as stepping to it does,
// from whichever hit was on show before.
TEST_F(SearchWindowTest, ARowClickedDoubleClickedOrEnteredShowsItsHitAsSteppingDoes) {
    Open();
    Search("casa");
    QTreeView* view = win->Results;
    const QAbstractItemModel& model = *win->ResultsModel;
    auto now = [&] {
        return HitOnShow{Label(),
                         form->LoadedFile,
                         S(win->Counter->text()),
                         form->CurrentPage,
                         form->Viewer->VertPosition(),
                         view->currentIndex()};
    };
    // Stepping: hit k after k presses of F3 from the first.
    std::vector<HitOnShow> stepped;
    for (int k = 0; k < 3; ++k) {
        stepped.push_back(now());
        QTest::keyClick(form->Viewer, Qt::Key_F3);
    }
    ASSERT_EQ(stepped[1].label, Pag(2, 2));
    ASSERT_GT(stepped[1].scrolled, 0);

    enum class Way { Click, DoubleClick, Enter };
    for (Way way : {Way::Click, Way::DoubleClick, Way::Enter}) {
        for (int k = 0; k < 3; ++k) {
            // Another hit on show first: the one after k.
            win->ResultsActivated(win->ResultsModel->IndexOfHit((k + 1) % 3));
            const QModelIndex row = win->ResultsModel->IndexOfHit(k);
            view->scrollTo(row);
            const QPoint at = view->visualRect(row).center();
            switch (way) {
                case Way::Click: QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at); break;
                case Way::DoubleClick:
                    // As a hand makes it: a click, then the second press, which arrives as the
                    // double click, and its release.
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
                    break;
                case Way::Enter:
                    view->setCurrentIndex(row);
                    QTest::keyClick(view, Qt::Key_Return);
                    break;
            }
            EXPECT_EQ(now(), stepped[static_cast<std::size_t>(k)]) << "way " << static_cast<int>(way) << ", hit " << k;
            EXPECT_EQ(win->Hits().SelectedHit(), k);
            EXPECT_EQ(model.data(view->currentIndex(), pagivox::search::HitListModel::HitIndexRole).toInt(), k);
        }
    }
    // A double click on a page's row shows its first hit, and the page's rows stay open.
    const QModelIndex page4 = model.index(1, 0);
    const QPoint at = view->visualRect(page4).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Label(), stepped[2].label);
    EXPECT_EQ(form->LoadedFile, stepped[2].loadedFile);
    EXPECT_TRUE(view->isExpanded(page4));
}

TEST_F(SearchWindowTest, F3AndShiftF3StepAcrossPagesFromThePageWindowAndWrap) {
    Open();
    Search("casa");
    ASSERT_EQ(Label(), Pag(2, 1));
    const int beeps = services.beeps;
    auto counter = [&] { return S(win->Counter->text()); };
    auto hitOf = [](int k) { return LoadText(kTextHit) + std::to_string(k) + LoadText(kTextOf) + "3"; };
    EXPECT_EQ(counter(), hitOf(1));

    struct Step {
        QWidget* where;
        Qt::KeyboardModifiers shift;
        std::string label;
        int hit;
        int beeps;
    };
    const std::vector<Step> steps{
        {form->Viewer, Qt::NoModifier, Pag(2, 2), 2, 0},
        {form->Viewer, Qt::NoModifier, Pag(4, 1), 3, 0},
        {form->Viewer, Qt::NoModifier, Pag(2, 1), 1, 1},     // past the last: the first, a beep
        {form->Viewer, Qt::ShiftModifier, Pag(4, 1), 3, 2},  // before the first: the last, a beep
        {form->gotoPage, Qt::ShiftModifier, Pag(2, 2), 2, 2},
        {win->Efind, Qt::NoModifier, Pag(4, 1), 3, 2},  // the search window's own F3
    };
    for (const Step& step : steps) {
        QTest::keyClick(step.where, Qt::Key_F3, step.shift);
        EXPECT_EQ(Label(), step.label) << step.where->objectName().toStdString();
        EXPECT_EQ(counter(), hitOf(step.hit));
        EXPECT_EQ(services.beeps - beeps, step.beeps);
    }
    EXPECT_EQ(form->LoadedFile, PagePath(3));
    // The Previous button steps back like Shift+F3.
    QTest::mouseClick(win->PrevBtn, Qt::LeftButton);
    EXPECT_EQ(Label(), Pag(2, 2));
    EXPECT_EQ(form->LoadedFile, PagePath(1));
    EXPECT_TRUE(form->Viewer->ScrollToAnchor("Found1"));
}

TEST_F(SearchWindowTest, BackReturnsToThePlaceBeforeTheFirstHitAndKeepsTheHistory) {
    // The reader is on a long page of no hits, scrolled down.
    {
        std::ofstream page(folder + "long.htm");
        page << "<html><body>";
        for (int i = 0; i < 80; ++i) page << "<p>Linea " << i << " sin la palabra buscada.</p>\n";
        page << "</body></html>";
    }
    form->cargarFileHTML(folder + "long.htm");
    form->actualizaNFile(0);
    form->Viewer->SetVertPosition(600);
    const auto where = form->Viewer->Position();
    ASSERT_GT(form->Viewer->VertPosition(), 0);

    Open();
    EXPECT_FALSE(win->BackBtn->isEnabled());
    Search("casa");
    QTest::keyClick(form->Viewer, Qt::Key_F3);
    QTest::keyClick(form->Viewer, Qt::Key_F3);
    ASSERT_EQ(Label(), Pag(4, 1));
    // Every marked page entered the history as its page, after the page the reader was on.
    const auto& history = form->Viewer->History();
    ASSERT_GE(history.Count(), 3);
    EXPECT_EQ(history[0].FileName, folder + "P3.HTM");
    EXPECT_EQ(history[1].FileName, folder + "P1.HTM");
    EXPECT_EQ(history[2].FileName, folder + "long.htm");
    EXPECT_EQ(history[2].Position, where);

    ASSERT_TRUE(win->BackBtn->isEnabled());
    QTest::mouseClick(win->BackBtn, Qt::LeftButton);
    EXPECT_EQ(form->Viewer->CurrentFile(), folder + "long.htm");
    EXPECT_EQ(form->Viewer->Position(), where);
    EXPECT_EQ(form->CurrentPage, 0);
    EXPECT_FALSE(form->Viewer->ScrollToAnchor("Found0"));

    // The next hit is built afresh; Alt+Left in the page window, with a hit on show, returns too.
    QTest::keyClick(form->Viewer, Qt::Key_F3);
    EXPECT_EQ(Label(), Pag(2, 1));
    EXPECT_TRUE(form->Viewer->ScrollToAnchor("Found0"));
    QTest::keyClick(form->Viewer, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(form->Viewer->CurrentFile(), folder + "long.htm");
    EXPECT_EQ(form->Viewer->Position(), where);

    // A new search remembers the place anew: now page 3, where the reader is.
    form->cargarFileHTML(folder + "P2.HTM");
    form->actualizaNFile(2);
    Search("casa");
    QTest::mouseClick(win->BackBtn, Qt::LeftButton);
    EXPECT_EQ(form->Viewer->CurrentFile(), folder + "P2.HTM");
    EXPECT_EQ(form->CurrentPage, 2);
}

// A long search runs away from the interface thread: the click returns at once, the list fills
// page by page, Cancel stops it with the hits found so far, and a search run to its end finds
// exactly what the search of the core finds, in page order.
TEST_F(SearchWindowTest, LongSearchRunsInTheBackgroundAndCancelKeepsWhatWasFound) {
    QTemporaryDir big;
    ASSERT_TRUE(big.isValid());
    const std::string book = S(big.path()) + "/";
    constexpr int kPages = 4000;
    {
        std::ofstream pub(book + "PUB1.PUB");
        pub << "Big\n";
        for (int j = 0; j < kPages; ++j) pub << "Page " << j + 1 << "\n";
    }
    for (int j = 0; j < kPages; ++j) {
        std::ofstream page(book + "P" + std::to_string(j) + ".HTM");
        page << "<html><body><p>Texto de la pagina " << j << ": una casa";
        if (j % 3 == 0) page << " y otra casa";
        page << ".</p></body></html>";
    }
    platform::files::SetProgramDir(book);
    pagivox::shell::SetTitles(*pagivox::shell::ReadDescriptorFile(book));
    Open();
    ASSERT_EQ(S(win->p2->text()), std::to_string(kPages));

    win->Efind->setText("casa");
    QTest::mouseClick(win->FindBtn, Qt::LeftButton);
    EXPECT_TRUE(win->Searching()) << "the click does not wait for the pages";
    EXPECT_TRUE(win->CancelBtn->isVisible());
    QTest::mouseClick(win->CancelBtn, Qt::LeftButton);
    win->WaitForSearch();
    EXPECT_FALSE(win->CancelBtn->isVisible());
    const int kept = win->Hits().HitCount();
    EXPECT_LT(kept, kPages + (kPages + 2) / 3);
    EXPECT_EQ(win->ResultsModel->HitCount(), kept);
    EXPECT_EQ(services.hourglassDepth, 0);

    // Run to the end: the same hits as the core's own search, in page order, and the first shown.
    win->Efind->setText("casa");
    QTest::mouseClick(win->FindBtn, Qt::LeftButton);
    win->WaitForSearch();
    pagivox::search::SearchInput input;
    input.word = "casa";
    input.p1 = "1";
    input.p2 = std::to_string(kPages);
    const auto expected = pagivox::search::BuscarClick(input, book);
    ASSERT_EQ(expected.hits.size(), static_cast<std::size_t>(kPages + (kPages + 2) / 3));
    EXPECT_EQ(win->Hits().AllHits(), expected.hits);
    EXPECT_EQ(win->ResultsModel->HitCount(), static_cast<int>(expected.hits.size()));
    EXPECT_EQ(win->ResultsModel->rowCount(), kPages);
    // The hidden list, filled a part at a time, holds the core's lines: each page's header once.
    EXPECT_EQ(ListLines(), pagivox::search::HitListLines(expected.hits, pagivox::shell::Titles()));
    EXPECT_EQ(S(win->VER->text()), expected.status);
    EXPECT_EQ(Label(), Pag(1, 1));
}

// A search that gives way to a new one shows nothing of its own: the page window reads one page,
// the new search's first hit.
TEST_F(SearchWindowTest, ASearchThatGivesWayToANewOneShowsNoneOfItsHits) {
    Open();
    win->Efind->setText("casa");
    QTest::mouseClick(win->FindBtn, Qt::LeftButton);
    ASSERT_TRUE(win->Searching());
    const int shown = documentsShown;
    win->Efind->setText("chica");
    QTest::mouseClick(win->FindBtn, Qt::LeftButton);
    win->WaitForSearch();
    EXPECT_EQ(documentsShown - shown, 1);
    EXPECT_EQ(Label(), Pag(4, 1));
    EXPECT_EQ(win->Hits().HitCount(), 1);
}
