#pragma once
// TForm1: the page window. One page of the book in its own viewer, the bottom bar with the page
// navigation, the history button and panel, the about, search, colour, print and quit buttons
// and the status panel; the context menu; links, pop-up notes and printing.
//
// The window never reaches into the frame: what it asks of the frame goes through TPageFrame
// (pagewin/tpageframe.h), installed once with SetPageFrame. The frame reaches the window through
// the public members below (the controls carry the same names as their objectName).
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <tuple>
#include <vector>
#include <utility>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPrinter;
class QPrintDialog;
class QTimer;
class QToolButton;
class QFrame;

namespace htmlengine {
class TPageViewer;
}

namespace pagivox::pagewin {

class TpopUpForm;

// --- program-wide state shared by every page window ---

// Set after a link's status text has been written, so the status timer keeps it one more tick.
extern bool StatusHold;
// The pop-up note's state (PopUpOpen, popUpForm, ClosePopUp) is in pagewin/tpopupform.h.

// The print dialog: answers false when cancelled. The default is Qt's print dialog, set up by
// SetUpPrintDialog; tests install one that answers at once. An empty hook restores the default.
using PrintDialogHook = std::function<bool(QPrinter& printer)>;
void SetPrintDialog(PrintDialogHook hook);
// Pages 1 to 9999 allowed, the whole document chosen, "Pages from … to" offered (and honoured
// by PrintedPages); no selection or current-page choice.
void SetUpPrintDialog(QPrintDialog& dialog, QPrinter& printer);
// The printer pages the chosen range asks for: the range from the dialog, else 1 to 9999 (the
// printing stops by itself after the document's last page).
std::pair<int, int> PrintedPages(const QPrinter& printer);

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // --- data ---
    int CurrentPage = 0;
    // The name last loaded by cargarFileHTML, upper-cased (UTF-8). The search sets and
    // clears it too.
    std::string LoadedFile;
    htmlengine::TPageViewer* Viewer = nullptr;
    int LastPageNumber = 0;

    // --- operations ---
    // Loads the presentation page when the frame's LoadFirstPage is set.
    void cargaInicial();
    // "Load HTML file": loads a file (UTF-8 name) into the viewer. A file that is missing
    // or cannot be opened raises the viewer's EInOutError to the caller; the page shown stays.
    void cargarFileHTML(const std::string& name);
    // The title of CurrentPage from the title list (warning 106 and the page's own title when
    // the list has none).
    std::string titulo();
    // The page command of FirstPage, ButPrevPag, ButNextPag and LastPage; with any other sender
    // (the window itself, nullptr) it shows CurrentPage as the caller set it.
    void movePage(QObject* Sender);
    // CurrentPage := n; page box, buttons and caption follow, nothing is loaded.
    void actualizaNFile(int n);
    // Shows or hides the controls of an ordinary page window (hidden in an about window).
    // The frame's cambiaBotones does this.
    void ShowPageControls(bool visible);
    // Whether this is an about window (its page box hidden).
    bool IsAboutWindow() const;

    // --- status panel (UTF-8 text) ---
    void SetStatus(const std::string& text);
    std::string StatusText() const;

    // --- handlers ---
    void gotoPageKeyPress(int key);
    void HistChange();       // the viewer's history changed: caption, buttons and panel follow
    void Timer1Timer();      // the status panel's tick (StatusTimerRule)
    void Panel1MouseMove();  // the mouse over the status panel
    void FormActivate();
    // Moves the keyboard focus from the page to the page box or back (the bar's only stop).
    void TabBetweenPageAndBar(bool forward);
    void salirClick();      // "salir": close the window
    void HelpBtnClick();    // opens an about window
    void ButBuscarClick();  // "buscar": opens the search window

    void HotSpotChange(const std::string& SRC);
    void HotSpotClick(const std::string& SRC, bool& Handled);
    // A link's program: the question "Start a program" names the program found and its
    // arguments (unless the book's reader allowed it for good), and Start starts it.
    void StartLinkedProgram(const std::string& program, const std::vector<std::string>& args);
    // The status panel shows the zoom while it changes.
    void ZoomChange(int percent);
    // A followed link whose page is not there: a beep, and the reason in the status panel.
    void LinkNotFound(const std::string& message);

    void navBtnMouseUp(Qt::KeyboardModifiers Shift);  // back, or with Ctrl the history panel
    void construyeHistoria();                         // "build the history": fill LHist, oldest first
    void saltoHistoria();                             // "history jump": show the chosen line's page
    void cLOSE2bTNClick();                            // hide the history panel
    void LhistoryMouseDown(int x, int y);             // drag the history panel by its title
    void LhistoryMouseMove(int x, int y);
    void LhistoryMouseUp();

    void FormResize();
    void PopupMenu1Popup();  // the context menu opens: its items follow the window count
    void MNewClick();        // context menu: new window
    void MDuplicateClick();  // context menu: duplicate this window
    void MCascadeClick();    // context menu: cascade
    void MTileClick();       // context menu: tile
    void MiconsClick();      // context menu: arrange icons
    void MCloseClick();      // context menu: close the other windows
    void PrintBtnClick();
    void FontColorsClick();
    void ReloadClick();

    // --- controls (objectName = member name) ---
    QFrame* barra = nullptr;
    QToolButton* FirstPage = nullptr;   // first page
    QToolButton* ButPrevPag = nullptr;  // previous page ("botón página")
    QLineEdit* gotoPage = nullptr;      // the page number box
    QToolButton* ButNextPag = nullptr;  // next page
    QToolButton* LastPage = nullptr;    // last page
    QToolButton* navBtn = nullptr;      // back / history panel
    QToolButton* HelpBtn = nullptr;     // about
    QToolButton* ButBuscar = nullptr;   // "buscar": search
    QToolButton* ColorBtn = nullptr;    // fonts and colours
    QToolButton* PrintBtn = nullptr;    // print
    QLabel* Panel1 = nullptr;           // the status panel
    QToolButton* salir = nullptr;       // "salir": quit
    QWidget* Panel2 = nullptr;          // the viewer's holder
    QTimer* Timer1 = nullptr;

    QFrame* histWin = nullptr;         // the history panel
    QLabel* Lhistory = nullptr;        // the title, by which the panel is dragged
    QToolButton* cLOSE2bTN = nullptr;  // the history panel's close button
    QListWidget* LHist = nullptr;      // the pages seen, oldest first

    QMenu* PopupMenu1 = nullptr;    // the context menu and its items:
    QAction* MCopy = nullptr;       // copy the viewer's selection
    QAction* MNew = nullptr;        // new window
    QAction* MDuplicate = nullptr;  // duplicate
    QAction* MCascade = nullptr;    // cascade
    QAction* MTile = nullptr;       // tile
    QAction* Micons = nullptr;      // arrange icons
    QAction* MClose = nullptr;      // close the other windows

    // The designed size, which cascading and tiling start from.
    QSize sizeHint() const override { return QSize(507, 382); }

    // The window's place for the frame (its QMdiSubWindow when it has one, else itself).
    QWidget* Frame();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void obtieneCadenas();  // "get the strings": captions and hints from the string table
    void SetButtonStates();
    void ShowPageNumber();
    void SetCaption(const std::string& text);
    void CentreHistory();
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void AddHistoryLine(const std::string& entry);
    // Runs FormActivate whenever the MDI window around this one becomes the active one.
    void HookSubWindow();

    bool dragging_ = false;
    int dragX_ = 0;
    int dragY_ = 0;
    int dragMaxTop_ = 0;
    const QEvent* lastKey_ = nullptr;  // the key press the window has acted on
    std::tuple<unsigned long long, int, int> lastKeyStamp_{};
    bool shown_ = false;
    int historyCaptions_ = 0;  // captions HistChange has set
    QWidget* hookedSubWindow_ = nullptr;
};

}  // namespace pagivox::pagewin
