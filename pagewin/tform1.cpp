#include "pagewin/tform1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "viewer/pageviewer.h"
#include "pagewin/core/page_rules.h"
#include "pagewin/history_panel.h"
#include "pagewin/tpageframe.h"
#include "pagewin/tpopupform.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/qt/accessible_names.h"
#include "platform/qt/event_errors.h"
#include "platform/qt/qt_image_decoder.h"
#include "platform/qt/qt_platform.h"
#include "platform/services.h"
#include "platform/text1252.h"
#include "resources/embedded.h"
#include "settings/tfontform.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::pagewin {

using platform::qt::Guarded;

bool StatusHold = false;

namespace {

PrintDialogHook& PrintDialog() {
    static PrintDialogHook hook;
    return hook;
}

// Every print starts from the whole document, whatever range the print before chose.
void ChooseWholeDocument(QPrinter& printer) {
    printer.setFromTo(1, 1);
    printer.setPrintRange(QPrinter::AllPages);
}

bool RunPrintDialog(QPrinter& printer, QWidget* owner) {
    if (PrintDialog()) {
        ChooseWholeDocument(printer);
        return PrintDialog()(printer);
    }
    QPrintDialog dialog(&printer, owner);
    SetUpPrintDialog(dialog, printer);
    return dialog.exec() == QDialog::Accepted;
}

QString Q(const std::string& text1252) { return platform::qt::ToQString(text1252); }

QIcon Glyph(const char* name) {
    return QIcon(QPixmap::fromImage(platform::qt::ReadPicture(pagivox::embedded::Find(name))));
}

QFont MsSansSerif(int points, bool bold = false) {
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// The classic virtual-key number of a Qt key, for the window's key table.
int KeyCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Backspace: return kKeyBack;
        case Qt::Key_Return:
        case Qt::Key_Enter: return kKeyEnter;
        case Qt::Key_Escape: return kKeyEscape;
        case Qt::Key_Left: return kKeyLeft;
        case Qt::Key_Right: return kKeyRight;
        case Qt::Key_Delete: return kKeyDelete;
        default: break;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    return 0;
}

}  // namespace

void SetPrintDialog(PrintDialogHook hook) { PrintDialog() = std::move(hook); }

void SetUpPrintDialog(QPrintDialog& dialog, QPrinter& printer) {
    dialog.setMinMax(1, 9999);
    ChooseWholeDocument(printer);
    // A range the user chooses is honoured. Qt's dialog offers "Pages from … to" even when the
    // page range is switched off, and then hands it to the print server only, so a PDF file
    // would get every page: the range is ours to print.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
}

std::pair<int, int> PrintedPages(const QPrinter& printer) {
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        return {printer.fromPage(), std::max(printer.fromPage(), printer.toPage())};
    return {1, 9999};
}

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName("Form1");
    resize(507, 382);
    FormCreate();
}

TForm1::~TForm1() {
    // A note owned by this window goes with it.
    if (popUpForm && popUpForm->parent() == this) ClosePopUp();
}

void TForm1::FormCreate() {
    // The window draws from the classic palette throughout, whatever the desktop's theme: the
    // bar's glyphs and fixed colours are made for it, and its button face is the grey of the
    // pages (and of the about page) beside it.
    setPalette(platform::qt::ClassicPalette());
    // Painted by the window itself: inside an MDI window the background would otherwise be the
    // MDI window's, in the desktop's colours.
    setAutoFillBackground(true);

    // --- the bottom bar and its controls ---
    barra = new QFrame(this);
    barra->setObjectName("barra");
    barra->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    barra->setLineWidth(1);

    auto button = [this](const char* name, int left, int width, const char* glyph) {
        auto* b = new QToolButton(barra);
        b->setObjectName(name);
        b->setGeometry(left, 2, width, 26);
        b->setAutoRaise(true);
        b->setIcon(Glyph(glyph));
        b->setIconSize(QSize(20, 20));
        // Reached with Tab (never by a click, which leaves the keys with the page).
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    FirstPage = button("FirstPage", 1, 33, "glyph_first.png");
    ButPrevPag = button("ButPrevPag", 34, 33, "glyph_prev.png");
    gotoPage = new QLineEdit(barra);
    gotoPage->setObjectName("gotoPage");
    gotoPage->setGeometry(69, 3, 36, 24);
    gotoPage->setFont(MsSansSerif(8, true));
    gotoPage->setAlignment(Qt::AlignCenter);
    ButNextPag = button("ButNextPag", 106, 33, "glyph_next.png");
    LastPage = button("LastPage", 139, 33, "glyph_last.png");
    navBtn = button("navBtn", 174, 38, "glyph_history.png");
    navBtn->setEnabled(false);
    HelpBtn = button("HelpBtn", 214, 25, "glyph_about.png");
    ButBuscar = button("ButBuscar", 239, 25, "glyph_search.png");
    ColorBtn = button("ColorBtn", 264, 25, "glyph_colours.png");
    PrintBtn = button("PrintBtn", 289, 25, "glyph_print.png");
    Panel1 = new QLabel(barra);
    Panel1->setObjectName("Panel1");
    Panel1->setTextFormat(Qt::PlainText);  // link targets and titles are shown as they stand
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(320, 2, 33, 26);
    Panel1->setFont(MsSansSerif(8));
    Panel1->setMouseTracking(true);
    // The status texts (link targets, page titles, search results) are announced as a status bar.
    platform::qt::SetAccessibleRole(Panel1, QAccessible::StatusBar);
    {
        QPalette p = Panel1->palette();
        // Navy: the classic highlight colour.
        p.setColor(QPalette::WindowText, p.color(QPalette::Active, QPalette::Highlight));
        Panel1->setPalette(p);
    }
    salir = button("salir", 370, 37, "glyph_quit.png");

    connect(FirstPage, &QToolButton::clicked, this, [this] { Guarded([&] { movePage(FirstPage); }); });
    connect(ButPrevPag, &QToolButton::clicked, this, [this] { Guarded([&] { movePage(ButPrevPag); }); });
    connect(ButNextPag, &QToolButton::clicked, this, [this] { Guarded([&] { movePage(ButNextPag); }); });
    connect(LastPage, &QToolButton::clicked, this, [this] { Guarded([&] { movePage(LastPage); }); });
    connect(HelpBtn, &QToolButton::clicked, this, [this] { Guarded([&] { HelpBtnClick(); }); });
    connect(ButBuscar, &QToolButton::clicked, this, [this] { Guarded([&] { ButBuscarClick(); }); });
    connect(ColorBtn, &QToolButton::clicked, this, [this] { Guarded([&] { FontColorsClick(); }); });
    connect(PrintBtn, &QToolButton::clicked, this, [this] { Guarded([&] { PrintBtnClick(); }); });
    connect(salir, &QToolButton::clicked, this, [this] { Guarded([&] { salirClick(); }); });
    navBtn->installEventFilter(this);
    Panel1->installEventFilter(this);

    // --- Panel2 and the viewer ---
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Viewer = new htmlengine::TPageViewer(Panel2);
    Viewer->setObjectName("Viewer");
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Viewer);
    Viewer->OnHotSpotCovered = [this](htmlengine::TPageViewer*, const std::string& SRC) { HotSpotChange(SRC); };
    Viewer->OnHotSpotClick = [this](htmlengine::TPageViewer*, const std::string& SRC, bool& Handled) {
        HotSpotClick(SRC, Handled);
    };
    Viewer->OnHistoryChange = [this](htmlengine::TPageViewer*) { HistChange(); };
    Viewer->OnZoomChange = [this](htmlengine::TPageViewer*, int percent) { ZoomChange(percent); };
    Viewer->OnLinkNotFound = [this](htmlengine::TPageViewer*, const std::string& message) { LinkNotFound(message); };
    Viewer->SetViewImages(true);
    Viewer->SetHistoryMaxCount(24);
    Viewer->SetDefFontSize(13);

    // --- the history panel, floating above the viewer ---
    histWin = new QFrame(this);
    histWin->setObjectName("histWin");
    histWin->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    histWin->setAutoFillBackground(true);
    histWin->resize(260, 159);
    platform::qt::SetAccessibleRole(histWin, QAccessible::Pane);
    Lhistory = new THistoryTitle(this, histWin);
    Lhistory->setObjectName("Lhistory");
    Lhistory->setTextFormat(Qt::PlainText);
    Lhistory->setGeometry(1, 2, 254, 14);
    Lhistory->setAutoFillBackground(true);
    Lhistory->setFont(MsSansSerif(8, true));
    {
        QPalette p = Lhistory->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::WindowText, p.color(QPalette::Active, QPalette::HighlightedText));
        Lhistory->setPalette(p);
    }
    cLOSE2bTN = new QToolButton(histWin);
    cLOSE2bTN->setObjectName("cLOSE2bTN");
    cLOSE2bTN->setGeometry(240, 2, 18, 14);
    cLOSE2bTN->setText("x");
    cLOSE2bTN->setFocusPolicy(Qt::NoFocus);
    connect(cLOSE2bTN, &QToolButton::clicked, this, [this] { cLOSE2bTNClick(); });
    LHist = new QListWidget(histWin);
    LHist->setObjectName("LHist");
    LHist->setGeometry(2, 18, 256, 138);
    LHist->setFont(MsSansSerif(10));
    LHist->setUniformItemSizes(true);
    LHist->setStyleSheet("QListWidget::item { height: 16px; }");
    LHist->installEventFilter(this);
    LHist->viewport()->installEventFilter(this);
    histWin->hide();

    // --- the context menu ---
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    MCopy = PopupMenu1->addAction(QString());
    MCopy->setObjectName("MCopy");
    connect(MCopy, &QAction::triggered, this, [this] { Viewer->CopyToClipboard(); });
    PopupMenu1->addSeparator();
    auto item = [this](const char* name, const char* hint, void (TForm1::*handler)()) {
        auto* a = PopupMenu1->addAction(QString());
        a->setObjectName(name);
        if (hint) a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        return a;
    };
    MNew = item("MNew", "New window", &TForm1::MNewClick);
    MDuplicate = item("MDuplicate", nullptr, &TForm1::MDuplicateClick);
    MCascade = item("MCascade", "Arrange windows in cascade", &TForm1::MCascadeClick);
    MTile = item("MTile", "Tile windows", &TForm1::MTileClick);
    Micons = item("Micons", "Arrange icons of minimized windows", &TForm1::MiconsClick);
    MClose = item("MClose", "Close all another windows", &TForm1::MCloseClick);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    // Key preview: the window sees every key before the control that has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(Viewer);

    obtieneCadenas();
    LastPageNumber = shell::LastPageNumber();
    if (PageFrame().PageWindowCount() <= 1) gotoPage->setText("1");
    resizeEvent(nullptr);
    // A presentation page that cannot be shown is reported the way any uncaught error is, and
    // the window is made all the same, its viewer and caption as they were.
    Guarded([&] { cargaInicial(); });
}

void TForm1::obtieneCadenas() {
    auto hint = [](QWidget* w, int n) { platform::qt::SetControlHint(w, Q(shell::LoadText(n))); };
    hint(FirstPage, 1);
    hint(ButPrevPag, 2);
    hint(gotoPage, 3);
    hint(ButNextPag, 4);
    hint(LastPage, 5);
    hint(PrintBtn, 6);
    hint(ButBuscar, 7);
    hint(ColorBtn, 8);
    hint(salir, 9);
    hint(HelpBtn, 10);
    hint(navBtn, 11);
    Lhistory->setText(Q(shell::LoadText(kTextHistoryCaption)));
    hint(cLOSE2bTN, 258);
    for (QWidget* w : std::initializer_list<QWidget*>{histWin, LHist, Lhistory})
        platform::qt::SetAccessibleName(w, Lhistory->text());
    platform::qt::SetAccessibleName(Panel1, Q(shell::LoadText(kTextStatusPanel)));
    platform::qt::SetAccessibleName(barra, Q(shell::LoadText(kTextPageBar)));
    MNew->setText(Q(shell::LoadText(kTextNewWindow)));
    MCascade->setText(Q(shell::LoadText(kTextCascade)));
    MTile->setText(Q(shell::LoadText(kTextTile)));
    Micons->setText(Q(shell::LoadText(kTextArrangeIcons)));
    MClose->setText(Q(shell::LoadText(kTextCloseWindows)));
    MDuplicate->setText(Q(shell::LoadText(kTextDuplicateWindow)));
    MCopy->setText(Q(shell::LoadText(kTextCopy)));
}

QWidget* TForm1::Frame() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

// --- loading and the page shown ---------------------------------------------------------------

void TForm1::cargaInicial() {
    if (!PageFrame().LoadFirstPage()) return;
    cargarFileHTML(platform::files::ProgramDir() + "p0.htm");
    CurrentPage = 0;
    if (!PageFrame().SplashVisible()) SetCaption(titulo());
    SetButtonStates();
}

void TForm1::cargarFileHTML(const std::string& name) {
    // A page that is missing or cannot be read (a folder, a named pipe, no permission) makes the
    // viewer throw EInOutError with the page's name; the page shown stays.
    Viewer->LoadFromFile(name);
    LoadedFile = platform::AnsiUpperCase(name);
    if (Viewer->History().Count() > 1) navBtn->setEnabled(true);
}

std::string TForm1::titulo() {
    try {
        return shell::TitleAt(CurrentPage + 1);
    } catch (const std::out_of_range&) {
        platform::services().MessageDlg(shell::LoadText(kTextAddPageTitle), platform::MsgType::Warning, platform::mbOK);
        return Viewer->DocumentTitle();
    }
}

void TForm1::SetCaption(const std::string& text) {
    setWindowTitle(Q(text));
    // The MDI window around this one copies a title only when it is not empty, but an empty
    // title line is this page's title as much as any other.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setWindowTitle(windowTitle());
}

void TForm1::SetButtonStates() {
    const PageButtons b = PageButtonStates(CurrentPage, LastPageNumber);
    ButPrevPag->setEnabled(b.prevEnabled);
    ButNextPag->setEnabled(b.nextEnabled);
}

void TForm1::ShowPageNumber() { gotoPage->setText(QString::number(CurrentPage + 1)); }

void TForm1::movePage(QObject* Sender) {
    if (PageFrame().PageWindowCount() > 1 && IsAboutWindow()) {
        // An about window asked for a page while other windows show pages: it goes away.
        if (Frame()->close()) return;
    }
    ClosePopUp();
    int step = 0;
    if (Sender == ButNextPag) step = 1;
    if (Sender == ButPrevPag) step = -1;
    if (Sender == LastPage) CurrentPage = LastPageNumber;
    if (Sender == FirstPage) {
        CurrentPage = 0;
        PageFrame().cambiaBotones(this, true);
    }
    if (Sender == FirstPage || Sender == ButPrevPag || Sender == ButNextPag || Sender == LastPage) histWin->hide();
    CurrentPage += step;
    ShowPageNumber();
    SetButtonStates();
    const int captionsBefore = historyCaptions_;
    cargarFileHTML(platform::files::ProgramDir() + shell::PageFileName(CurrentPage));
    // The load's history change has set the caption already (a missing title warns once).
    if (historyCaptions_ == captionsBefore) SetCaption(titulo());
}

void TForm1::actualizaNFile(int n) {
    CurrentPage = n;
    ShowPageNumber();
    SetButtonStates();
    SetCaption(titulo());
}

void TForm1::ShowPageControls(bool visible) {
    for (QWidget* w : {static_cast<QWidget*>(ButPrevPag), static_cast<QWidget*>(ButNextPag),
                       static_cast<QWidget*>(gotoPage), static_cast<QWidget*>(LastPage), static_cast<QWidget*>(navBtn),
                       static_cast<QWidget*>(ButBuscar), static_cast<QWidget*>(HelpBtn)})
        w->setVisible(visible);
    MDuplicate->setVisible(visible);
}

bool TForm1::IsAboutWindow() const { return gotoPage->isHidden(); }

void TForm1::HistChange() {
    if (ButPrevPag->isHidden() || PageFrame().SearchWindowVisible()) return;
    try {
        CurrentPage = shell::HistChangePageNumber(Viewer->CurrentFile());
    } catch (const platform::EConvertError& e) {
        // A file outside the page-file naming has no number: the bar keeps what it shows.
        platform::services().MessageDlg(e.what(), platform::MsgType::Warning, platform::mbOK);
        return;
    }
    ShowPageNumber();
    SetButtonStates();
    ++historyCaptions_;
    SetCaption(titulo());
    // A page reached by a link also makes a history worth going back through.
    if (Viewer->History().Count() > 1) navBtn->setEnabled(true);
}

// --- page box and keys ------------------------------------------------------------------------

void TForm1::gotoPageKeyPress(int key) {
    if (key != kKeyEnter) return;
    histWin->hide();
    const std::optional<int> m = PageFromBox(platform::qt::FromQString(gotoPage->text()), LastPageNumber);
    if (!m) {
        platform::services().Beep();
        ShowPageNumber();
        return;
    }
    CurrentPage = *m;
    movePage(this);
}

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    WindowKeyState state;
    state.ctrl = shift.testFlag(Qt::ControlModifier);
    state.shift = shift.testFlag(Qt::ShiftModifier);
    state.alt = shift.testFlag(Qt::AltModifier);
    state.pageBoxVisible = !IsAboutWindow();
    state.navEnabled = navBtn->isEnabled();
    state.nextEnabled = ButNextPag->isEnabled();
    state.prevEnabled = ButPrevPag->isEnabled();
    switch (KeyCommand(key, state)) {
        case WindowKeyCommand::None: return false;
        case WindowKeyCommand::HistoryBack: Viewer->SetHistoryIndex(Viewer->HistoryIndex() + 1); break;
        case WindowKeyCommand::HideHistory:
            histWin->hide();
            // Esc also gives the keys back to the page, from the page box or the history list.
            Viewer->setFocus(Qt::OtherFocusReason);
            break;
        case WindowKeyCommand::Search: ButBuscarClick(); break;
        case WindowKeyCommand::Print: PrintBtnClick(); break;
        case WindowKeyCommand::HistoryButton: navBtnMouseUp(Qt::NoModifier); break;
        case WindowKeyCommand::NextPage: movePage(ButNextPag); break;
        case WindowKeyCommand::PrevPage: movePage(ButPrevPag); break;
    }
    return true;
}

// --- status panel -----------------------------------------------------------------------------

void TForm1::SetStatus(const std::string& text) {
    const QString shown = Q(text);
    if (shown == Panel1->text()) return;
    Panel1->setText(shown);
    if (!shown.isEmpty()) platform::qt::AnnounceTextChange(Panel1);
}

std::string TForm1::StatusText() const { return platform::qt::FromQString(Panel1->text()); }

void TForm1::Timer1Timer() {
    switch (StatusTimerRule(StatusText(), StatusHold)) {
        case StatusTick::ReleaseHold: StatusHold = false; break;
        case StatusTick::Keep: break;
        case StatusTick::Clear: Panel1->clear(); break;
    }
}

void TForm1::Panel1MouseMove() { Panel1->clear(); }

void TForm1::TabBetweenPageAndBar(bool forward) {
    QWidget* focused = QApplication::focusWidget();
    // In the page, Tab goes from link to link first; after the last one it leaves for the bar.
    if (focused == Viewer && Viewer->TabToLink(forward)) return;
    // The bar's controls, left to right, as far as they can be used now.
    std::vector<QWidget*> stops{Viewer};
    for (QWidget* w : std::initializer_list<QWidget*>{FirstPage, ButPrevPag, gotoPage, ButNextPag, LastPage, navBtn,
                                                      HelpBtn, ButBuscar, ColorBtn, PrintBtn, salir})
        if (w->isVisibleTo(this) && w->isEnabled()) stops.push_back(w);
    const auto at = std::find(stops.begin(), stops.end(), focused);
    std::size_t next = 0;
    if (at == stops.end())
        next = forward ? 0 : stops.size() - 1;
    else
        next = (static_cast<std::size_t>(at - stops.begin()) + (forward ? 1 : stops.size() - 1)) % stops.size();
    stops[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TForm1::FormActivate() {
    ClosePopUp();
    Viewer->setFocus(Qt::OtherFocusReason);
    // An MDI window that becomes active puts the focus back where it was after telling us;
    // the viewer takes it once that is done.
    QTimer::singleShot(0, Viewer, [viewer = QPointer<QWidget>(Viewer)] {
        if (viewer && viewer->window()->isActiveWindow()) viewer->setFocus(Qt::OtherFocusReason);
    });
}

void TForm1::salirClick() { PageFrame().CloseFrame(); }

void TForm1::HelpBtnClick() {
    ClosePopUp();
    PageFrame().Acercade1Click();
}

void TForm1::ButBuscarClick() {
    histWin->hide();
    ClosePopUp();
    PageFrame().OpenSearchWindow(this, platform::qt::FromQString(gotoPage->text()), LastPageNumber + 1);
}

// --- links and notes --------------------------------------------------------------------------

void TForm1::HotSpotChange(const std::string& SRC) {
    // A page link without a number is told in the status panel, in the warning's own words: a
    // box on a mere hover would stop the mouse on every such link it crosses. The box is kept
    // for a click on it (HotSpotClick).
    const HoverStatus status = HotSpotStatus(SRC);
    if (status.warning)
        SetStatus(*status.warning);
    else if (status.text)
        SetStatus(*status.text);
    StatusHold = true;
}

void TForm1::LinkNotFound(const std::string& message) {
    platform::services().Beep();
    SetStatus(message);
    StatusHold = true;
}

void TForm1::HotSpotClick(const std::string& SRC, bool& Handled) {
    ClosePopUp();
    Handled = false;
    if (const std::optional<std::string> address = WebAddress(SRC)) {
        // Not followed: the reader opens nothing from the web. The address goes to the
        // clipboard, for the user's own browser or mail program.
        Handled = true;
        QGuiApplication::clipboard()->setText(Q(*address));
        SetStatus(shell::LoadText(kTextAddressCopied) + *address);
        StatusHold = true;
        return;
    }
    if (const HoverStatus status = HotSpotStatus(SRC); status.warning)
        platform::services().MessageDlg(*status.warning, platform::MsgType::Warning, platform::mbOK);
    const LinkClick click =
        ClassifyLinkClick(SRC, [this](const std::string& name) { return Viewer->ExpandLinkPath(name); });
    switch (click.action) {
        case LinkAction::Follow: break;
        case LinkAction::Program:
            Handled = true;
            StartLinkedProgram(click.program, click.args);
            break;
        case LinkAction::HelpFile:
        case LinkAction::Multimedia:
            // Both go to the desktop's application for that kind of file.
            Handled = true;
            platform::services().OpenDocument(platform::files::NativePath(click.path));
            break;
        case LinkAction::PopUp: break;
    }
    if (!click.note.empty() || click.action == LinkAction::PopUp) {
        Handled = true;
        histWin->hide();
        if (PageFrame().SearchWindowVisible()) PageFrame().CloseSearchWindow();
        auto* note = new TpopUpForm(this, click.note, PopUpWidth(SRC.size()));
        popUpForm = note;
        PopUpOpen = true;
        note->show();
        SetStatus(shell::LoadText(kTextPressKeyToClose));
    }
}

void TForm1::StartLinkedProgram(const std::string& program, const std::vector<std::string>& args) {
    // The question names exactly what the launcher starts for this link: the program file found
    // (links resolved) and the arguments it receives. A link that may start nothing starts
    // nothing, as before.
    const std::optional<platform::files::ProgramStart> start = platform::files::ResolveProgramStart(program, args);
    if (!start) return;
    if (!PageFrame().ProgramAlwaysAllowed(start->program)) {
        std::string text =
            shell::LoadText(kTextStartProgramText) + "\n\n" + start->program + "\n\n" + shell::LoadText(kTextArguments);
        if (start->args.empty()) text += shell::LoadText(kTextNoArguments);
        for (std::size_t i = 0; i < start->args.size(); ++i) text += (i ? " " : "") + start->args[i];
        const platform::ProgramQuestion question{shell::LoadText(kTextStartProgramCaption), text,
                                                 shell::LoadText(kTextAlwaysAllow), shell::LoadText(kTextStartProgram),
                                                 shell::LoadText(kTextCancelProgram)};
        bool always = false;
        if (!platform::services().AskStartProgram(question, always)) return;
        if (always) PageFrame().AlwaysAllowProgram(start->program);
    }
    // The services resolve the link's program and arguments the same way and start that.
    platform::services().StartProgram(program, args);
}

void TForm1::ZoomChange(int percent) {
    SetStatus(shell::LoadText(kTextZoom) + std::to_string(percent) + " %");
    StatusHold = true;
}

// --- bar layout, context menu, printing, colours ----------------------------------------------

void TForm1::FormResize() {
    const std::optional<BarLayout> bar = LayOutBar(width(), salir->width(), Panel1->x());
    if (!bar) return;
    salir->move(bar->salirLeft, salir->y());
    Panel1->resize(bar->panel1Width, Panel1->height());
    CentreHistory();
}

void TForm1::PopupMenu1Popup() {
    const MenuVisibility v = ContextMenuItems(PageFrame().PageWindowCount(), IsAboutWindow());
    MDuplicate->setVisible(v.duplicate);
    for (QAction* a : {MCascade, MTile, Micons, MClose}) a->setVisible(v.windowCommands);
    MCopy->setEnabled(Viewer->HasSelection());
}

void TForm1::MNewClick() {
    PageFrame().OpenClick();
    PageFrame().Cascada1Click();
}

void TForm1::MDuplicateClick() {
    PageFrame().Duplica(CurrentPage);
    PageFrame().Cascada1Click();
}

void TForm1::MCascadeClick() { PageFrame().Cascada1Click(); }
void TForm1::MTileClick() { PageFrame().Mosaico1Click(); }
void TForm1::MiconsClick() { PageFrame().Ordenarconos1Click(); }
void TForm1::MCloseClick() { PageFrame().Cerratodas1Click(); }

void TForm1::PrintBtnClick() {
    ClosePopUp();
    QPrinter& printer = htmlengine::Printer();
    // The job, and a PDF's Title, are named after the page as its caption names it.
    printer.setDocName(windowTitle());
    if (!RunPrintDialog(printer, this)) return;
    const auto [from, to] = PrintedPages(printer);
    Viewer->Print(from, to, printer);
}

void TForm1::FontColorsClick() {
    ClosePopUp();
    // The dialog hands the viewer's five values over, and back on OK; it is freed in every case.
    const int depth = screen() ? screen()->depth() : 24;
    if (settings::TFontForm::Edit(*Viewer, depth, this)) ReloadClick();
}

void TForm1::ReloadClick() {
    const htmlengine::TPosition place = Viewer->Position();
    const std::string file = Viewer->CurrentFile();
    if (!file.empty()) Viewer->LoadFromFile(file);
    Viewer->SetPosition(place);
}

// --- events -----------------------------------------------------------------------------------

void TForm1::resizeEvent(QResizeEvent*) {
    barra->setGeometry(0, height() - 30, width(), 30);
    Panel2->setGeometry(0, 0, width(), std::max(0, height() - 30));
    histWin->raise();
    FormResize();
}

bool TForm1::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange) HookSubWindow();
    if (e->type() == QEvent::StatusTip) {
        // The frame's hint handler copies the hint of the control under the mouse into the
        // status panel; the event goes no further, so no status bar of the frame repeats it.
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress && QApplication::focusWidget() == this) {
        auto* key = static_cast<QKeyEvent*>(e);
        Guarded([&] { FormKeyDown(KeyCode(key->key()), key->modifiers()); });
    }
    return QWidget::event(e);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    // Keys in the open context menu are the menu's own.
    if (watched == PopupMenu1) return false;
    switch (e->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(e);
            // Tab and Shift+Tab go between the page and the bar and never leave the window.
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                TabBetweenPageAndBar(key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier));
                return true;
            }
            // Enter on a bar button presses it, as Space does (the history button acts on its own
            // release of the mouse, so both keys are handled here for it).
            if (auto* b = qobject_cast<QToolButton*>(watched);
                b && b->parent() == barra && b->isEnabled() && key->modifiers() == Qt::NoModifier &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                 (b == navBtn && key->key() == Qt::Key_Space))) {
                if (b == navBtn)
                    Guarded([&] { navBtnMouseUp(Qt::NoModifier); });
                else
                    b->click();
                return true;
            }
            // A key nobody takes travels up through the parents; the window acts on it once.
            const auto stamp = std::make_tuple(key->timestamp(), key->key(), key->modifiers().toInt());
            if (key != lastKey_ || stamp != lastKeyStamp_) {
                lastKey_ = key;
                lastKeyStamp_ = stamp;
                Guarded([&] { FormKeyDown(KeyCode(key->key()), key->modifiers()); });
            }
            if (watched == gotoPage) {
                const int code = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? kKeyEnter
                                 : key->key() == Qt::Key_Backspace                           ? kKeyBack
                                 : key->text().size() == 1                                   ? key->text()[0].unicode()
                                                                                             : 0;
                // Characters other than digits never reach the box; keys without a character
                // (arrows, Home, Delete, whose text under X11 is the control character DEL)
                // move in it as usual.
                const bool control = code < 32 || code == 127;
                if (code == 0 || (control && code != kKeyEnter && code != kKeyBack)) return false;
                if (!PageBoxAcceptsKey(code)) return true;
                if (code == kKeyEnter) {
                    Guarded([&] { gotoPageKeyPress(kKeyEnter); });
                    // The number is taken (or refused): the keys are the page's again.
                    Viewer->setFocus(Qt::OtherFocusReason);
                    return true;
                }
            }
            return false;
        }
        case QEvent::KeyRelease:
            lastKey_ = nullptr;
            if (watched == LHist) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) Guarded([&] { saltoHistoria(); });
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (watched == LHist->viewport()) {
                Guarded([&] { saltoHistoria(); });
            } else if (watched == navBtn && navBtn->isEnabled()) {
                auto* m = static_cast<QMouseEvent*>(e);
                if (navBtn->rect().contains(m->position().toPoint())) Guarded([&] { navBtnMouseUp(m->modifiers()); });
            }
            return false;
        case QEvent::MouseMove:
            if (watched == Panel1) Panel1MouseMove();
            return false;
        default: return false;
    }
}

void TForm1::closeEvent(QCloseEvent* e) {
    if (PageFrame().SetupMode() || PageFrame().PageWindowCount() > 1) {
        if (!PageFrame().SetupMode()) PageFrame().PageWindowClosing(this);
        e->accept();
        return;
    }
    // The only page window stays; closing it is closing the book, which the frame asks about.
    e->ignore();
    PageFrame().CloseFrame();
}

void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    HookSubWindow();
    if (shown_) return;
    shown_ = true;
    // The first page window fills the frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && PageFrame().PageWindowCount() <= 1)
        sub->showMaximized();
}

void TForm1::HookSubWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || sub == hookedSubWindow_) return;
    hookedSubWindow_ = sub;
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this, sub](Qt::WindowStates before, Qt::WindowStates now) {
        if (sub == parentWidget() && now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
            FormActivate();
    });
}

void TForm1::contextMenuEvent(QContextMenuEvent* e) {
    PopupMenu1->popup(e->globalPos());
    e->accept();
}

}  // namespace pagivox::pagewin
