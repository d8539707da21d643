/*
 * Shows the pages seen as a list and goes back to the one chosen. navBtnMouseUp rebuilds LHist
 * from the viewer's history and shows or hides the panel; a choice in the list reaches
 * saltoHistoria, which reads the page number back from the row's text and has movePage load it.
 * THistoryTitle passes its mouse events to the form, whose press, move and release handlers drag
 * the panel.
 */
#include "pagewin/history_panel.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>
#include <optional>

#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"
#include "pagewin/core/page_rules.h"
#include "pagewin/tform1.h"
#include "pagewin/tpageframe.h"
#include "pagewin/tpopupform.h"
#include "platform/qt/accessible_names.h"
#include "platform/qt/qt_platform.h"
#include "viewer/pageviewer.h"

using namespace pagivox::texts;

namespace pagivox::pagewin {

void THistoryTitle::mousePressEvent(QMouseEvent* e) {
    form_->LhistoryMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}

void THistoryTitle::mouseMoveEvent(QMouseEvent* e) {
    form_->LhistoryMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void THistoryTitle::mouseReleaseEvent(QMouseEvent*) { form_->LhistoryMouseUp(); }

// --- history panel ----------------------------------------------------------------------------

void TForm1::navBtnMouseUp(Qt::KeyboardModifiers Shift) {
    const bool ctrlAlone = (Shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    if (!ctrlAlone) {
        Viewer->SetHistoryIndex(Viewer->HistoryIndex() + 1);
        return;
    }
    ClosePopUp();
    if (PageFrame().SearchWindowVisible()) PageFrame().CloseSearchWindow();
    construyeHistoria();
    if (LHist->count() > 0) LHist->setCurrentRow(LHist->count() - 1);
    CentreHistory();
    histWin->setVisible(histWin->isHidden());
    if (!histWin->isHidden()) {
        histWin->raise();
        LHist->setFocus(Qt::OtherFocusReason);
        platform::qt::SetControlHint(navBtn, platform::qt::ToQString(shell::LoadText(kTextHistoryHideHint)));
    } else {
        platform::qt::SetControlHint(navBtn, platform::qt::ToQString(shell::LoadText(kTextHistoryShowHint)));
    }
}

void TForm1::AddHistoryLine(const std::string& entry) {
    LHist->addItem(platform::qt::ToQString(HistoryLine(entry, shell::Titles())));
}

// An entry without a page number makes HistoryLine throw; the error also leaves navBtnMouseUp,
// before the panel is moved or toggled.
void TForm1::construyeHistoria() {
    LHist->clear();
    const auto& history = Viewer->History();
    // Oldest first; a line that cannot be read leaves the list as far as it got.
    for (int i = history.Count() - 1; i >= 0; --i) {
        const std::string& name = history[i].FileName;
        if (name.empty()) continue;
        AddHistoryLine(name);
    }
}

void TForm1::saltoHistoria() {
    QListWidgetItem* item = LHist->currentItem();
    if (!item) return;
    const std::optional<int> d = HistoryLineNumber(platform::qt::FromQString(item->text()));
    if (!d) return;
    // A shown 5 is page 4. It must be set first: movePage gets no button as its sender, so it
    // loads CurrentPage as it stands and leaves the panel open.
    CurrentPage = *d - 1;
    movePage(this);
    if (Viewer->History().Count() > 0 && !Viewer->History()[0].FileName.empty())
        AddHistoryLine(Viewer->History()[0].FileName);
}

void TForm1::cLOSE2bTNClick() { histWin->hide(); }

// FormResize calls this too, so a resize can put a dragged panel back in the middle.
void TForm1::CentreHistory() {
    histWin->move(CentreIn(width(), histWin->width()), CentreIn(height(), histWin->height()));
}

void TForm1::LhistoryMouseDown(int x, int y) {
    dragging_ = true;
    dragMaxTop_ = barra->y() - 2;
    dragX_ = x;
    dragY_ = y;
}

void TForm1::LhistoryMouseMove(int x, int y) {
    if (!dragging_) return;
    // x and y are relative to the title, which moves along with the panel, so the distance from
    // the grabbed point is what the panel still has to travel: grabbed at 10 and now at 14 means 4
    // to the right.
    const Point wanted{histWin->x() + (x - dragX_), histWin->y() + (y - dragY_)};
    const Point p = DragHistoryPanel(wanted, histWin->width(), histWin->height(), Frame()->width(), dragMaxTop_);
    histWin->move(p.x, p.y);
}

void TForm1::LhistoryMouseUp() { dragging_ = false; }

}  // namespace pagivox::pagewin
