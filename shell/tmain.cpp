#include "shell/tmain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "viewer/pageviewer.h"
#include "installer/run_installer.h"
#include "pagewin/tform1.h"
#include "platform/qt/event_errors.h"
#include "platform/color.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/qt/qt_image_decoder.h"
#include "platform/qt/qt_platform.h"
#include "platform/services.h"
#include "resources/embedded.h"
#include "search/thallazgos.h"
#include "book/descriptor.h"
#include "book/entities.h"
#include "book/strings.h"
#include "book/text_ids.h"
#include "shell/frame_geometry.h"

using namespace pagivox::texts;

namespace pagivox::shell {

using platform::qt::Guarded;

namespace {

TMain* theMain = nullptr;

QString Q(const std::string& text1252) { return platform::qt::ToQString(text1252); }

void Warn(const std::string& text) {
    platform::services().MessageDlg(text, platform::MsgType::Warning, platform::mbOK);
}

// A position computed with a division, rounded to the nearest whole number, halves away from 0.
int Centre(int outer, int inner) { return static_cast<int>(std::lround(outer / 2.0 - inner / 2.0)); }

QPixmap EmbeddedPicture(const char* name) {
    return QPixmap::fromImage(platform::qt::ReadPicture(embedded::Find(name)));
}

// The hint a widget carries: its own "hint" property, status tip or tool tip, else that of the
// nearest parent that has one (as a control without a hint shows its container's).
std::string HintOf(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant hint = w->property("hint");
        if (hint.isValid() && !hint.toString().isEmpty()) return platform::qt::FromQString(hint.toString());
        if (!w->statusTip().isEmpty()) return platform::qt::FromQString(w->statusTip());
        if (!w->toolTip().isEmpty()) return platform::qt::FromQString(w->toolTip());
        if (w->isWindow()) break;
    }
    return {};
}

// Whether `w` is a control of a page window itself (a window it opens, such as a pop-up note,
// is a window of its own).
bool InsidePageWindow(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const pagewin::TForm1*>(w)) return true;
        if (w->isWindow()) return false;
    }
    return false;
}

}  // namespace

TMain* Main() { return theMain; }

TMain::TMain(Options options) : options_(std::move(options)) {
    setObjectName("Main");
    resize(kDesignedSize);
    theMain = this;
    pagewin::SetPageFrame(this);

    // --- controls ---
    auto* client = new QWidget(this);
    client->setObjectName("client");
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    barra = new QFrame(client);
    barra->setObjectName("barra");
    barra->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    barra->setFixedHeight(1);
    layout->addWidget(barra);
    ClientArea = new QMdiArea(client);
    ClientArea->setObjectName("ClientArea");
    ClientArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ClientArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(ClientArea);
    setCentralWidget(client);

    setBack = new QWidget(client);
    setBack->setObjectName("setBack");
    setBack->setAutoFillBackground(true);
    PRESpANEL = new QLabel(setBack);
    PRESpANEL->setObjectName("PRESpANEL");
    // A splash of no time is never seen: its picture is not decoded.
    if (options_.splashMs > 0) PRESpANEL->setPixmap(EmbeddedPicture("splash.png"));
    PRESpANEL->resize(PRESpANEL->pixmap().isNull() ? QSize(320, 240) : PRESpANEL->pixmap().size());
    auto* infoCopy = new QLabel(setBack);
    infoCopy->setObjectName("infoCopy");
    infoCopy->setTextFormat(Qt::PlainText);
    infoCopy->hide();
    NOFILEBMP = new QLabel(this);
    NOFILEBMP->setObjectName("NOFILEBMP");
    NOFILEBMP->hide();

    enMemo = std::string(embedded::Find("about_en.htm"));
    spMemo = std::string(embedded::Find("about_es.htm"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(std::max(0, options_.splashMs));
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([&] { Timer1Timer(); }); });

    // --- FormCreate ---
    qApp->installEventFilter(this);  // HintToStatus: the hint of the control under the mouse
    inicializa();
    loadFirstPage_ = true;
    client->installEventFilter(this);  // setBack follows the client area
    setBack->setGeometry(client->rect());
    setBack->raise();
    FormResize();
    // The place the frame takes when it is not maximised (a window manager restores it there).
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        setGeometry(NormalFrameGeometry(kDesignedSize, primary->availableGeometry(), QMargins()));
    setWindowState(windowState() | Qt::WindowMaximized);
    InstallReaderCommands();
    Timer1->start();
}

TMain::~TMain() {
    qApp->removeEventFilter(this);
    // Page windows go with the frame; while they go they must not ask it anything.
    if (theMain == this) theMain = nullptr;
    pagewin::SetPageFrame(nullptr);
    delete ClientArea;
    ClientArea = nullptr;
    delete hallazgos;
    hallazgos = nullptr;
}

void TMain::inicializa() {
    bookOpened_ = shell::LoadTitles();
    if (!bookOpened_) {
        // The program ends: main() sees BookOpened() false and starts no main loop.
        Warn(LoadText(kTextNoDescriptor));
    }
    shell::EntityTable();  // built once, now
}

void TMain::Start(std::optional<int> page) {
    if (!bookOpened_) return;
    // A page named on the command line is shown the way a duplicate window shows its page; so is
    // the page last read when the book was closed.
    const bool remembered = !page && RememberedPage();
    if (remembered) page = RememberedPage();
    // The window is made without its page, which is read once the window is shown at its size:
    // a large page is laid out once, not once for the size it is made with and again for each
    // size it takes on the way.
    loadFirstPage_ = false;
    try {
        pagewin::TForm1* first = CreatePageWindow("Form1");
        if (!page) {
            loadFirstPage_ = true;
            Guarded([&] { first->cargaInicial(); });
        } else {
            first->actualizaNFile(*page);
            first->movePage(first);
            if (remembered) RestorePlace(first, *page);
        }
    } catch (const std::exception& e) {
        Warn(e.what());
    }
    loadFirstPage_ = true;
}

void TMain::StartFromEventLoop(std::optional<int> page) {
    // A first page that lays out in a few milliseconds is read at once, so the frame's first
    // paint shows it; should the frame take another size meanwhile, laying it out again costs as
    // little. A large one waits until the frame and the splash have been painted.
    const std::optional<int> first = page ? page : RememberedPage();
    const std::string file = platform::files::ProgramDir() + (first ? PageFileName(*first) : std::string("p0.htm"));
    const std::optional<std::string> found = platform::files::Resolve(file);
    std::error_code ec;
    const std::uintmax_t bytes = found ? std::filesystem::file_size(*found, ec) : 0;
    if (!bookOpened_ || (found && !ec && bytes <= kStartAtOnceBytes)) {
        Start(page);
        return;
    }
    // The frame's first paint (eventFilter) starts it, from the event loop once that paint is on
    // the screen; a frame that is never painted (minimised, say) starts after kFirstPaintWaitMs.
    pendingStart_ = true;
    pendingPage_ = page;
    QTimer::singleShot(kFirstPaintWaitMs, this, [this] { StartPending(); });
}

void TMain::StartPending() {
    if (!pendingStart_) return;
    pendingStart_ = false;
    Start(pendingPage_);
}

const std::vector<std::string>& TMain::Titles() const { return shell::Titles(); }

int TMain::LastPageNumber() const { return shell::LastPageNumber(); }

int TMain::colorDepth() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->depth() : 24;
}

std::string TMain::convierteCarExtendidos(const std::string& s) const { return shell::convierteCarExtendidos(s); }

// --- hints ------------------------------------------------------------------------------------

void TMain::SetCurrentHint(const std::string& hint) {
    if (hint == currentHint_) return;
    currentHint_ = hint;
    HintToStatus();
}

void TMain::HintToStatus() {
    if (HintsOff) return;
    pagewin::TForm1* window = ActivePageWindow();
    if (!window) return;
    try {
        if (!window->Panel1) throw std::runtime_error("no status panel");
        window->SetStatus(currentHint_);
    } catch (const std::exception&) {
        platform::services().Beep();
        HintsOff = true;
    }
}

bool TMain::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            if (watched->isWidgetType()) SetCurrentHint(HintOf(static_cast<QWidget*>(watched)));
            break;
        case QEvent::Leave:
            // The mouse went to the parent (or to a sibling, whose Enter follows).
            if (watched->isWidgetType()) {
                auto* w = static_cast<QWidget*>(watched);
                SetCurrentHint(w->isWindow() ? std::string() : HintOf(w->parentWidget()));
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            // The splash ends at the first click or key.
            if (!options_.installerMode && SplashVisible() && Timer1->isActive()) Timer1Timer();
            break;
        case QEvent::StatusTip:
            // Menu items tell their hints this way.
            if (qobject_cast<QMenu*>(watched))
                SetCurrentHint(platform::qt::FromQString(static_cast<QStatusTipEvent*>(e)->tip()));
            break;
        case QEvent::ToolTip:
            // Page windows show their hints in the status panel only.
            if (watched->isWidgetType() && InsidePageWindow(static_cast<QWidget*>(watched))) return true;
            break;
        case QEvent::WindowStateChange:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                static_cast<QWidget*>(watched)->isMinimized() && QApplication::activeModalWidget())
                QTimer::singleShot(0, this, [this] { KeepModalDialogInSight(); });
            break;
        case QEvent::Paint:
            // A window manager may show the frame well after the first rounds of the event loop:
            // the large first page waits for the frame's first paint.
            if (pendingStart_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
                QTimer::singleShot(0, this, [this] { StartPending(); });
            break;
        case QEvent::Resize:
            if (watched == centralWidget()) {
                setBack->setGeometry(centralWidget()->rect());
                FormResize();
            }
            break;
        default: break;
    }
    return QMainWindow::eventFilter(watched, e);
}

// --- the frame's own events ---------------------------------------------------------------------

void TMain::FormResize() {
    if (!setBack || !PRESpANEL) return;
    PRESpANEL->move(Centre(setBack->width(), PRESpANEL->width()), Centre(setBack->height(), PRESpANEL->height()));
}

void TMain::Timer1Timer() {
    setBack->hide();
    Timer1->stop();
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    // Windows that opened under the splash get their caption now.
    for (pagewin::TForm1* w : PageWindows())
        if (!w->IsAboutWindow() && w->windowTitle().isEmpty()) w->setWindowTitle(Q(w->titulo()));
}

void TMain::FormPaint() {
    if (WindowCounter > 1) return;
    if (options_.installerMode) {
        if (installerStarted_) return;
        installerStarted_ = true;
        // The installer runs its own modal loop; it must not run inside a paint.
        QTimer::singleShot(0, this, [this] { RunInstallerMode(); });
        return;
    }
    if (!Titles().empty()) setWindowTitle(Q(Titles()[0]));
    LoadMarkerPicture();
}

void TMain::LoadMarkerPicture() {
    if (!NOFILEBMP->pixmap().isNull() || markerWarned_) return;
    const std::string path = platform::files::ProgramDir() + "wf_.bmp";
    try {
        const std::optional<std::string> found = platform::files::Resolve(path);
        const std::string bytes = platform::files::ReadFile(found ? *found : path);
        const QPixmap picture = QPixmap::fromImage(platform::qt::ReadPicture(bytes));
        NOFILEBMP->setPixmap(picture);
        NOFILEBMP->adjustSize();
    } catch (const std::exception& e) {
        // Said once in a run: every later paint would say it again.
        markerWarned_ = true;
        Warn(e.what());
    }
}

void TMain::RunInstallerMode() {
    PRESpANEL->hide();
    Timer1->stop();
    setBack->show();
    setBack->raise();
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, true);
    if (wasVisible) show();
    installer::RunInstaller(setBack, {platform::files::ProgramDir(), options_.programPath});
    closeAnswered_ = true;
    close();
    QCoreApplication::quit();
}

bool TMain::FormCloseQuery() {
    return platform::services().MessageDlg(LoadText(kTextConfirmClose), platform::MsgType::Warning,
                                           platform::mbYes | platform::mbCancel) == platform::mbYes;
}

void TMain::paintEvent(QPaintEvent* e) {
    QMainWindow::paintEvent(e);
    FormPaint();
}

void TMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // A window manager maximises the frame once it is mapped; give it that time before taking
    // the screen's room by hand. Doing so at once would make the whole screen the frame's normal
    // place, to which the window manager then restores it.
    if (!shownOnce_) QTimer::singleShot(kWindowManagerGraceMs, this, [this] { MaximiseWithoutWindowManager(); });
    shownOnce_ = true;
    // The client area covers the frame, so the frame itself may see no paint of its own.
    QTimer::singleShot(0, this, [this] { FormPaint(); });
}

void TMain::MaximiseWithoutWindowManager() {
    if (!windowState().testFlag(Qt::WindowMaximized) || isMinimized() || !screen() || !windowHandle()) return;
    // With a window manager the frame has a border around it, or the maximised size already.
    if (windowHandle()->frameMargins() != QMargins()) return;
    const QRect room = screen()->availableGeometry();
    if (width() < room.width() && height() < room.height()) setGeometry(room);
}

void TMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    if (!before.testFlag(Qt::WindowMaximized) || windowState() != Qt::WindowNoState) return;
    // Restored from maximised: a place that leaves the room of the screen (the title bar above
    // its edge, say) becomes the designed window, centred. The window manager may still be
    // moving the frame, so this waits for its events.
    QTimer::singleShot(0, this, [this] { KeepRestoredFrameOnScreen(); });
}

void TMain::KeepRestoredFrameOnScreen() {
    if (windowState() != Qt::WindowNoState || !screen()) return;
    const QRect room = screen()->availableGeometry();
    if (FrameFits(frameGeometry(), room)) return;
    const QMargins around(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                          frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    setGeometry(NormalFrameGeometry(kDesignedSize, room, around));
}

void TMain::KeepModalDialogInSight() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // A window manager may offer to minimise a modal dialog and then hides its owners with it,
    // which leaves no window of the program to come back to: nothing is minimised while it is up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    modal->raise();
    modal->activateWindow();
}

void TMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TMain::closeEvent(QCloseEvent* e) {
    if (!options_.installerMode && !closeAnswered_ && !FormCloseQuery()) {
        e->ignore();
        return;
    }
    closeAnswered_ = false;
    e->accept();
    RememberOnClose();
    if (hallazgos) hallazgos->hide();
    QCoreApplication::quit();
}

void TMain::CloseFrame() { close(); }

// --- page windows -------------------------------------------------------------------------------

QList<pagewin::TForm1*> TMain::PageWindows() const {
    QList<pagewin::TForm1*> windows;
    if (!ClientArea) return windows;
    for (QMdiSubWindow* sub : ClientArea->subWindowList(QMdiArea::CreationOrder)) {
        // A closed window waits for its deletion hidden; it no longer counts.
        if (sub->isHidden()) continue;
        if (auto* form = qobject_cast<pagewin::TForm1*>(sub->widget())) windows.append(form);
    }
    return windows;
}

pagewin::TForm1* TMain::ActivePageWindow() const {
    if (!ClientArea) return nullptr;
    if (QMdiSubWindow* sub = ClientArea->currentSubWindow(); sub && !sub->isHidden())
        if (auto* form = qobject_cast<pagewin::TForm1*>(sub->widget())) return form;
    // None current (the frame never was active): the topmost one.
    const QList<QMdiSubWindow*> stack = ClientArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (!(*it)->isHidden())
            if (auto* form = qobject_cast<pagewin::TForm1*>((*it)->widget())) return form;
    return nullptr;
}

int TMain::PageWindowCount() { return static_cast<int>(PageWindows().size()) + (creatingPageWindow_ ? 1 : 0); }

bool TMain::SplashVisible() { return setBack && !setBack->isHidden(); }

QMdiSubWindow* TMain::SubWindowOf(const pagewin::TForm1* window) const {
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

pagewin::TForm1* TMain::CreatePageWindow(const QString& name) {
    // While it is being made the new window already counts, so it knows whether it is the only
    // one.
    creatingPageWindow_ = true;
    pagewin::TForm1* form = nullptr;
    try {
        form = new pagewin::TForm1(nullptr);
    } catch (...) {
        creatingPageWindow_ = false;
        throw;
    }
    creatingPageWindow_ = false;
    form->setObjectName(name);
    QMdiSubWindow* sub = ClientArea->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setObjectName(name + "Frame");
    // The window's own size is its designed client size; the frame and title bar come around it.
    const QMargins around = sub->contentsMargins();
    sub->resize(form->width() + around.left() + around.right(), form->height() + around.top() + around.bottom());
    sub->show();
    if (SplashVisible()) setBack->raise();
    return form;
}

void TMain::cambiaBotones(pagewin::TForm1* window, bool visible) {
    if (window) window->ShowPageControls(visible);
}

// --- window commands ----------------------------------------------------------------------------

void TMain::OpenClick() {
    try {
        CreatePageWindow("form" + QString::number(WindowCounter));
        ++WindowCounter;
    } catch (const std::exception&) {
        Warn(LoadText(kTextNoCaption));
    }
}

void TMain::Duplica(int n) {
    loadFirstPage_ = false;
    try {
        pagewin::TForm1* window = CreatePageWindow("form" + QString::number(WindowCounter));
        ++WindowCounter;
        window->actualizaNFile(n);
        window->movePage(window);
    } catch (const std::exception&) {
        Warn(LoadText(kTextNoCaption));
    }
    loadFirstPage_ = true;
}

void TMain::Acercade1Click() {
    const std::string& page = CurrentLanguage() == Language::Spanish ? spMemo : enMemo;
    pagewin::TForm1* window = nullptr;
    loadFirstPage_ = false;
    try {
        window = CreatePageWindow("form" + QString::number(WindowCounter));
        window->setWindowTitle(Q(LoadText(kTextAboutThe) + LoadText(kTextProductName)));
        ++WindowCounter;
    } catch (const std::exception&) {
        loadFirstPage_ = true;
        Warn(LoadText(kTextNoCaption));
        return;
    }
    loadFirstPage_ = true;
    cambiaBotones(window, false);
    window->FormResize();
    window->Viewer->SetDefBackground(platform::clBtnFace);
    window->Viewer->LoadFromBuffer(page);
}

void TMain::Cascada1Click() {
    // Qt cascades in the area's activation order (the order of creation) and leaves the stack as
    // it is, so an older active window would stay in front at the first place, over the title
    // bars of the others. Cascaded in stacking order, every window goes to its place: the bottom
    // one first, the active one last and in front.
    const QMdiArea::WindowOrder order = ClientArea->activationOrder();
    ClientArea->setActivationOrder(QMdiArea::StackingOrder);
    ClientArea->cascadeSubWindows();
    ClientArea->setActivationOrder(order);
}

void TMain::Mosaico1Click() {
    // The classic MDI tile: rows = the whole square root of the count, columns = count / rows,
    // and the last column takes the windows left over, so that two or three windows stand side
    // by side. The active window takes the first place; minimised ones keep a band at the bottom.
    // Held weakly: the pass below lets events run, and a window may go meanwhile.
    QList<QPointer<QMdiSubWindow>> tiles;
    int iconBand = 0;
    const QList<QMdiSubWindow*> stack = ClientArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        QMdiSubWindow* sub = *it;
        if (sub->isHidden()) continue;
        if (sub->isMinimized())
            iconBand = std::max(iconBand, sub->height());
        else
            tiles.append(sub);
    }
    if (tiles.isEmpty()) return;
    for (const QPointer<QMdiSubWindow>& sub : tiles)
        if (sub->isMaximized()) sub->showNormal();
    const int count = static_cast<int>(tiles.size());
    const int rows = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count))));
    const int columns = count / rows;
    // Scroll bars that leave once the windows fit make the area larger: a second pass fills it.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize room = ClientArea->viewport()->size();
        const int height = room.height() - iconBand > 0 ? room.height() - iconBand : room.height();
        const int width = room.width() / columns;
        int placed = 0;
        for (int column = 0; column < columns; ++column) {
            const int inColumn = column == columns - 1 ? count - placed : rows;
            const int cell = height / inColumn;
            for (int row = 0; row < inColumn; ++row, ++placed)
                if (tiles[placed]) tiles[placed]->setGeometry(column * width, row * cell, width, cell);
        }
        QCoreApplication::processEvents();
        if (ClientArea->viewport()->size() == room) break;
    }
}

void TMain::Ordenarconos1Click() {
    // The minimised windows line up along the bottom of the client area, left to right, in the
    // order they were created.
    int left = 0;
    int row = 0;
    for (QMdiSubWindow* sub : ClientArea->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isHidden() || !sub->isMinimized()) continue;
        const QSize size = sub->size();
        if (left > 0 && left + size.width() > ClientArea->viewport()->width()) {
            left = 0;
            ++row;
        }
        sub->move(left, ClientArea->viewport()->height() - (row + 1) * size.height());
        left += size.width();
    }
}

void TMain::Cerratodas1Click() {
    const QList<pagewin::TForm1*> windows = PageWindows();
    if (windows.size() < 2) return;
    pagewin::TForm1* keep = ActivePageWindow();
    // The others close from the bottom of the window stack upwards.
    for (QMdiSubWindow* sub : ClientArea->subWindowList(QMdiArea::StackingOrder)) {
        auto* form = qobject_cast<pagewin::TForm1*>(sub->widget());
        if (!form || form == keep || sub->isHidden()) continue;
        sub->close();
    }
}

// --- the search window --------------------------------------------------------------------------

bool TMain::SearchWindowVisible() { return hallazgos && hallazgos->isVisible(); }

void TMain::CloseSearchWindow() {
    if (hallazgos) hallazgos->close();
}

// Page boxes enabled, from := fromPage, to := toPage, "all pages" unticked, caption "Find Text",
// full layout, shown.
void TMain::OpenSearchWindow(pagewin::TForm1*, const std::string& fromPage, int toPage) {
    // The search window is a window of its own on top of the frame, working on whichever page
    // window is active; it is made when it is first asked for, and kept.
    if (!hallazgos) hallazgos = new search::Thallazgos(this, [this] { return ActivePageWindow(); });
    hallazgos->OpenFor(fromPage, toPage);
}

}  // namespace pagivox::shell
