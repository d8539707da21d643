#pragma once
// Thallazgos: the search window. A small frameless window that stays on top of the others, with
// a title bar of its own by which it is dragged (the status text drags it too), a full layout
// (word, options, page range, buttons) and a compact one (only "Find again" and the hit
// counter). It searches the page files of a range and shows each hit in the frame's active page
// window as a marked copy of its page, scrolled to the hit's anchor.
//
// The window lives for the whole run; closing it only hides it. The hit list (the hidden list
// LFounds and the stepper beside it) and the layout survive hiding.
#include <QChar>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "search/core/marked_page.h"
#include "viewer/viewerhistory.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QModelIndex;
class QThread;
class QTimer;
class QToolButton;
class QTreeView;

namespace pagivox::pagewin {
class TForm1;
}

namespace pagivox::search {

class HitListModel;

class Thallazgos : public QWidget {
    Q_OBJECT
public:
    // The frame's active page window, the one searches and hits act on (nullptr when none).
    using PageWindowSource = std::function<pagewin::TForm1*()>;

    // FormCreate: the controls, the full layout and the texts of the current language. The
    // window starts hidden. `parent` is the frame (the window stays a top-level window of its
    // own); `activePageWindow` answers the frame's active page window.
    explicit Thallazgos(QWidget* parent = nullptr, PageWindowSource activePageWindow = {});
    ~Thallazgos() override;

    void SetActivePageWindow(PageWindowSource source) { activePageWindow_ = std::move(source); }

    // What a page window's search button asks: page boxes enabled, p1 := fromPage (the page
    // box's text), p2 := toPage, pall unticked, caption "Find Text", full layout, shown and
    // activated (activation then ticks pall).
    void OpenFor(const std::string& fromPage, int toPage);

    // --- handlers ---
    // The Find button: the search over the page range, then the first hit.
    void BuscarClick();
    // pall clicked (or ticked by code): when ticked, the range becomes the whole book.
    void pallClick();
    // A text change of p1 or p2: the range check, while the window is visible.
    void pagChange();
    // A character typed in p1 or p2: true when it passes (digits and control characters such as
    // backspace; every other character is dropped).
    static bool pagKeyPress(QChar key);
    // The word changed: the status line returns to "Find Text"; the hit list stays.
    void EfindChange();
    // The window became active.
    void FormActivate();
    void MaxWinClick();    // full layout
    void MinWinClick();    // compact layout, only with hits
    void CLoseBtnClick();  // hides the window
    // "Find again": the next hit (after the last one the first, with a beep), then shown.
    void ButNextPagClick();
    // Shows the selected hit in the active page window.
    void LFoundsClick();
    // The previous hit (Shift+F3, PrevBtn): before the first hit the last one, with a beep.
    void PrevHitClick();
    // A row of the results list clicked, double-clicked or entered: its hit, shown as stepping
    // shows it (a page row: the page's first hit).
    void ResultsActivated(const QModelIndex& index);
    // Back to where I was: the page window returns to the page and place it showed before the
    // first hit of the last search was shown.
    void BackClick();
    bool CanGoBack() const;
    // The counter: "Hit k of n" for the hit shown.
    std::string HitCounter() const;
    // A search runs away from the interface thread; its hits enter the results list page by page.
    bool Searching() const { return job_ != nullptr; }
    // Cancel: the search stops after the page it is reading; the hits found so far stay.
    void CancelClick();
    // Handles events until the running search has ended (at once when none runs).
    void WaitForSearch();

    // --- state ---
    // The word the last accepted search looked for, after conversion and trimming.
    const std::string& SearchWord() const { return searchWord_; }
    const HitStepper& Hits() const { return stepper_; }
    bool IsCompact() const { return compact_; }
    bool Dragging() const { return dragging_; }

    // --- controls (objectName = member name) ---
    QFrame* v = nullptr;                  // title bar and background
    QLabel* VER = nullptr;                // status line on the title bar
    QToolButton* MinBtn = nullptr;        // compact size
    QToolButton* MaxBtn = nullptr;        // full size
    QToolButton* cLOSE2bTN = nullptr;     // close
    QFrame* Panel2 = nullptr;             // the body
    QLineEdit* Efind = nullptr;           // the search word
    QCheckBox* MayMin = nullptr;          // "mayúsculas/minúsculas": match case
    QCheckBox* PalCom = nullptr;          // "palabra completa": whole words
    QCheckBox* SinAcentos = nullptr;      // "sin acentos": ignore accents, off at first
    QGroupBox* Gpag = nullptr;            // the page range
    QLabel* Label1 = nullptr;             // "From:"
    QLineEdit* p1 = nullptr;              // first page of the range
    QLabel* Label2 = nullptr;             // "to"
    QLineEdit* p2 = nullptr;              // last page of the range
    QCheckBox* pall = nullptr;            // all pages
    QLabel* numPag = nullptr;             // a label of the range box
    QPushButton* FindAgainBtn = nullptr;  // the cancel button (Esc)
    QPushButton* FindBtn = nullptr;       // the default button (Enter)
    QListWidget* LFounds = nullptr;       // the hit list, never shown
    QPushButton* PrevBtn = nullptr;       // the previous hit
    QTreeView* Results = nullptr;         // the results list, below the options
    QPushButton* BackBtn = nullptr;       // back to where I was
    QLabel* Counter = nullptr;            // "Hit k of n", or the pages searched while searching
    QPushButton* CancelBtn = nullptr;     // stops a running search
    HitListModel* ResultsModel = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void SetTexts();
    void SetStatus(const std::string& text);
    std::string Status() const;
    // The key preview: Enter, Esc and the page boxes' characters, before the control sees them.
    bool PreviewKey(QObject* watched, QKeyEvent* e);
    bool DragEvent(QEvent* e);
    pagewin::TForm1* ActivePageWindow() const;
    void ShowHit(pagewin::TForm1* window, const std::optional<HitStepper::Show>& shown);
    // Moves this window off the hit of `anchor` shown in `window`, when it covers it.
    void KeepOffTheHit(pagewin::TForm1* window, const std::string& anchor);

    // F3, Shift+F3 and Alt+Left in every page window.
    bool PageWindowKey(QObject* watched, QKeyEvent* e);
    void LayOut();
    // The place a page window showed before a search's first hit.
    struct Place {
        QPointer<pagewin::TForm1> window;
        std::string file;        // the viewer's CurrentFile
        std::string loadedFile;  // the window's LoadedFile
        int page = 0;
        htmlengine::TPosition position;
        bool set = false;
    };

    // The running search: what its thread has found and not yet handed over.
    struct Job;
    // At each turn of takeTimer_: takes what the thread has found into pending_ and hands part of
    // it over.
    void TakeFound();
    // Moves pending hits into the list for a few milliseconds (the rest waits for the next turn);
    // ends the search once the thread has ended and every hit is in the list.
    void HandOver();
    // The thread has ended.
    void SearchEnded();
    void EndSearch();

    PageWindowSource activePageWindow_;
    std::shared_ptr<Job> job_;
    QThread* worker_ = nullptr;
    QTimer* takeTimer_ = nullptr;
    std::optional<platform::Hourglass> hourglass_;
    std::vector<Hit> found_;    // the hits of the running search in the list so far
    std::vector<Hit> pending_;  // taken from the thread, from pendingAt_ on not yet in the list
    std::size_t pendingAt_ = 0;
    bool threadEnded_ = false;
    Place before_;
    bool placePending_ = false;  // the next hit shown is a search's first
    std::string shownPage_;      // LoadedFile of the page the last hit was shown in
    bool searched_ = false;      // the results list has been filled once
    HitStepper stepper_;
    std::string searchWord_;
    bool compact_ = false;
    bool centred_ = false;
    bool applyingRange_ = false;
    // The drag: the pointer and the window where it began (screen coordinates).
    bool dragging_ = false;
    QPoint dragPointer_;
    QPoint dragWindow_;
};

}  // namespace pagivox::search
