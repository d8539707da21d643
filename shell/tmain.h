#pragma once
// TMain: the reader's frame window. An MDI frame (QMainWindow + QMdiArea) whose children are the
// page windows (TForm1). It runs the start-up, owns the program-wide flags, covers its client
// area with the splash picture for a while, shows the book's title as its caption, asks before
// the program closes and copies the hint of the control under the mouse into the status panel
// of the active page window. The window commands (new, duplicate, about, cascade, tile, arrange
// icons, close the others) are its operations; page windows reach them through TPageFrame.
//
// In installer mode the frame is the backdrop of the installer window instead.
#include <QList>
#include <QMainWindow>
#include <functional>
#include <QSize>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pagewin/tpageframe.h"

class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTimer;

namespace pagivox::pagewin {
class TForm1;
}
namespace pagivox::search {
class Thallazgos;
}

namespace pagivox::shell {

class TMain : public QMainWindow, public pagewin::TPageFrame {
    Q_OBJECT
public:
    // The frame's designed client size, its size when it is not maximised.
    static constexpr QSize kDesignedSize{456, 374};
    // How long a window manager is given to maximise the frame after it is first shown.
    static constexpr int kWindowManagerGraceMs = 300;
    // A first page of at most this size is read as the frame starts (StartFromEventLoop).
    static constexpr std::uintmax_t kStartAtOnceBytes = 256 * 1024;
    // How long after the start the book enters the recent list (a write of the settings file).
    static constexpr int kRememberBookMs = 1000;
    // How long a large first page waits for the frame's first paint at most.
    static constexpr int kFirstPaintWaitMs = 1000;

    struct Options {
        // How long the splash covers the client area.
        int splashMs = 3000;
        // The program runs as the installer of its book (SETUP.EXE, SETUP or --setup).
        bool installerMode = false;
        // The program file itself (what the installer copies as the reader).
        std::string programPath;
        // Keeps the frame's place and the place read in the book between runs (the reader's own
        // settings file); off for frames made by tests that do not ask for it.
        bool rememberSettings = false;
        // Where else the demo book may be (a build's source tree), for the window "Open a book".
        std::vector<std::string> demoAlso;
    };

    // FormCreate: installs the hint handler, reads the descriptor and the entity table
    // (inicializa), sets LoadFirstPage, lays the splash over the client area, maximises.
    // Installs itself as the page windows' frame and as Main().
    explicit TMain(Options options);
    TMain() : TMain(Options{}) {}
    ~TMain() override;

    // The rest of the start-up after the frame exists: the first page window Form1 on the presentation page, or on
    // `page` when one is given.
    void Start(std::optional<int> page = std::nullopt);
    // Start, for a frame just shown. A first page of at most kStartAtOnceBytes is read at once,
    // before the frame's first paint. A larger one is read from the event loop: the frame and the
    // splash are painted first (by then the frame has its maximised size), so the page is laid out
    // once, for the size its window keeps.
    void StartFromEventLoop(std::optional<int> page = std::nullopt);

    // --- program-wide state ---
    // Numbers the page windows the window commands create ("form" + WindowCounter).
    int WindowCounter = 0;
    // Set for the rest of the run when a hint could not be copied into a status panel.
    bool HintsOff = false;
    // Whether a page window being created loads the presentation page.
    bool LoadFirstPage() override { return loadFirstPage_; }
    void SetLoadFirstPage(bool value) { loadFirstPage_ = value; }
    // The book's titles and last page number (kept by book/descriptor for every window).
    const std::vector<std::string>& Titles() const;
    int LastPageNumber() const;
    // False when the descriptor was missing and the program has been asked to end.
    bool BookOpened() const { return bookOpened_; }

    // --- operations ---
    // Reads the descriptor (warning 291 and the end of the program when it is missing).
    void inicializa();
    // Bits per pixel of the frame's screen.
    int colorDepth() const;
    // A search word in the form page sources write it (character references).
    std::string convierteCarExtendidos(const std::string& s) const;
    // Copies the application's current hint into the active page window's status panel.
    void HintToStatus();
    // The application's current hint (UTF-8): the hint of the control under the mouse.
    const std::string& CurrentHint() const { return currentHint_; }
    // Makes `hint` the current hint; HintToStatus runs when it changed.
    void SetCurrentHint(const std::string& hint);
    bool IsInstallerMode() const { return options_.installerMode; }

    // The frame's own events.
    void FormPaint();
    void FormResize();
    void StartPending();  // the waiting Start, once
    void Timer1Timer();   // the splash timer ran out: hide the splash, show the pages
    // The close question; true when the frame may close.
    bool FormCloseQuery();

    // --- window commands ---
    void OpenClick() override;
    void Duplica(int n) override;        // "duplicates": a new page window on page n
    void Acercade1Click() override;      // "acerca de": opens an about window
    void Cascada1Click() override;       // cascade the page windows
    void Mosaico1Click() override;       // tile ("mosaic") the page windows
    void Ordenarconos1Click() override;  // "ordenar íconos": line up the minimised windows
    void Cerratodas1Click() override;    // "cerrar todas": close every page window but the active one
    void cambiaBotones(pagewin::TForm1* window,
                       bool visible) override;  // "change buttons": show or hide its page controls

    // --- page windows ---
    // The open page windows, in the order they were created.
    QList<pagewin::TForm1*> PageWindows() const;
    // The page window the frame's commands and the search window work on (the current MDI
    // child, also while another top-level window has the focus); nullptr when there is none.
    pagewin::TForm1* ActivePageWindow() const;

    // --- the rest of what page windows ask of the frame ---
    int PageWindowCount() override;
    bool SplashVisible() override;
    bool SetupMode() override { return options_.installerMode; }
    void CloseFrame() override;
    bool SearchWindowVisible() override;
    void CloseSearchWindow() override;
    void OpenSearchWindow(pagewin::TForm1* window, const std::string& fromPage, int toPage) override;

    // --- opening other books, what is remembered (tmain_books.cpp) ---
    // Ctrl+O: the window "Open a book"; a book chosen there opens in a reader of its own.
    void OpenBookClick();
    // Starts a new reader process on the book (one frame is one book).
    void StartReaderOn(const std::string& folder);
    // Starts the reader programs of OpenBookClick and of books dropped on the frame; tests
    // install one that records. An empty hook restores QProcess's detached start.
    using ReaderLauncher = std::function<void(const std::string& program, const std::vector<std::string>& args)>;
    static void SetReaderLauncher(ReaderLauncher launcher);
    // F11: full screen and back.
    void ToggleFullScreen();
    // The place of `window` becomes the place the book opens at next time.
    void RememberPlace(pagewin::TForm1* window);
    void PageWindowClosing(pagewin::TForm1* window) override;
    // The programs allowed for good, per book, in the reader's settings.
    bool ProgramAlwaysAllowed(const std::string& program) override;
    void AlwaysAllowProgram(const std::string& program) override;
    // The page the book opens at when none was named: the one last read, if it still exists.
    std::optional<int> RememberedPage() const;

    // --- controls (objectName = member name) ---
    QFrame* barra = nullptr;         // the line under the caption
    QMdiArea* ClientArea = nullptr;  // where the page windows live
    QWidget* setBack = nullptr;      // splash and installer backdrop, over the client area
    QLabel* PRESpANEL = nullptr;     // the splash picture, centred in setBack
    QLabel* NOFILEBMP = nullptr;     // hidden; holds the search-marker picture
    QTimer* Timer1 = nullptr;        // ends the splash
    // The about pages (Windows-1252 HTML), English and Spanish.
    std::string enMemo;
    std::string spMemo;
    // The search window; lives for the whole run, hidden until a page window opens it.
    search::Thallazgos* hallazgos = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // The frame's own shortcuts (Ctrl+O, Ctrl+Q, F11), drops and remembered geometry.
    void InstallReaderCommands();
    void RestorePlace(pagewin::TForm1* window, int page);
    void RememberOnClose();
    // Creates a page window in the client area; `name` is its objectName. Throws what its
    // creation throws.
    pagewin::TForm1* CreatePageWindow(const QString& name);
    QMdiSubWindow* SubWindowOf(const pagewin::TForm1* window) const;
    void RunInstallerMode();
    void LoadMarkerPicture();
    // Without a window manager nobody carries out the maximised state: the frame takes the
    // screen's room itself.
    void MaximiseWithoutWindowManager();
    // A frame restored from maximised to a place outside the screen's room goes to its designed
    // size, centred.
    void KeepRestoredFrameOnScreen();
    // While a modal dialog is up, the windows a window manager minimised come back.
    void KeepModalDialogInSight();

    Options options_;
    bool loadFirstPage_ = false;
    // A Start waiting for the frame's first paint (StartFromEventLoop), and its page.
    bool pendingStart_ = false;
    std::optional<int> pendingPage_;
    bool bookOpened_ = false;
    bool creatingPageWindow_ = false;
    bool markerWarned_ = false;
    bool installerStarted_ = false;
    bool closeAnswered_ = false;
    bool shownOnce_ = false;
    std::string currentHint_;
};

// The frame of the running program (nullptr before it exists and after it is gone).
TMain* Main();

}  // namespace pagivox::shell
