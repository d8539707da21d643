// The frame's commands around its book: opening another book (Ctrl+O and drops, each in a reader
// of its own), full screen, closing with Ctrl+Q, and what the frame remembers between runs (its
// geometry, the book's place, the recent list).
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "viewer/pageviewer.h"
#include "pagewin/tform1.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/text1252.h"
#include "book/book_finder.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "importer/qt/reader_import.h"
#include "shell/reader_arguments.h"
#include "shell/reader_settings.h"
#include "shell/tbookchooser.h"
#include "shell/tmain.h"

namespace pagivox::shell {
namespace {

TMain::ReaderLauncher& Launcher() {
    static TMain::ReaderLauncher launcher;
    return launcher;
}

std::string BookFolder() { return platform::files::ProgramDir(); }

// The book a drop names: its folder, PUB1.PUB or a page file, as a folder, or an EPUB file or a
// folder of HTML pages to import; none for anything else.
std::optional<std::string> DroppedBook(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        // An EPUB file or a folder of HTML pages: the new reader imports it as it starts.
        if (importer::qt::ReaderImports(url.toLocalFile().toStdString())) return url.toLocalFile().toStdString();
        try {
            const BookLocation where = LocateBook(url.toLocalFile().toStdString());
            if (IsBookFolder(where.folder)) return where.folder;
        } catch (const std::invalid_argument&) {
        }
    }
    return std::nullopt;
}

}  // namespace

void TMain::SetReaderLauncher(ReaderLauncher launcher) { Launcher() = std::move(launcher); }

void TMain::InstallReaderCommands() {
    if (options_.installerMode) return;
    setAcceptDrops(true);
    auto command = [this](const char* name, const QKeySequence& keys, void (TMain::*handler)()) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcut(keys);
        // The page windows inside the frame have the focus; the frame's commands work from them.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        addAction(action);
    };
    command("OpenBook", QKeySequence::Open, &TMain::OpenBookClick);
    command("QuitReader", QKeySequence(Qt::CTRL | Qt::Key_Q), &TMain::CloseFrame);
    command("FullScreen", QKeySequence(Qt::Key_F11), &TMain::ToggleFullScreen);
    // Zoom works on the active page window wherever its focus is (the page, the page box).
    auto zoom = [this](const char* name, const QList<QKeySequence>& keys, int step) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, step] {
            if (pagewin::TForm1* w = ActivePageWindow())
                step == 0 ? w->Viewer->SetZoom(100) : w->Viewer->ZoomStep(step);
        });
        addAction(action);
    };
    zoom("ZoomIn", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, 1);
    zoom("ZoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, -1);
    zoom("ZoomReset", {QKeySequence(Qt::CTRL | Qt::Key_0)}, 0);

    if (!options_.rememberSettings || !bookOpened_) return;
    // The book enters the recent list once the first page is up: writing the settings file can
    // wait on the disk. A frame closed before then adds it as it remembers its place.
    QTimer::singleShot(kRememberBookMs, this,
                       [this] { TReaderSettings().AddRecent(BookFolder(), BookTitle(BookFolder())); });
    const TReaderSettings settings;
    // A frame left maximised opens maximised, as it does the first time; one left at a place of
    // its own opens there.
    const QByteArray geometry = settings.FrameGeometry();
    if (!geometry.isEmpty() && !settings.FrameMaximised()) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        restoreGeometry(geometry);
    }
}

void TMain::OpenBookClick() {
    TBookChooser chooser(TBookChooser::DefaultSources(options_.programPath, options_.demoAlso), this);
    if (chooser.exec() != QDialog::Accepted || !chooser.Chosen()) return;
    StartReaderOn(chooser.Chosen()->folder);
}

void TMain::StartReaderOn(const std::string& folder) {
    const std::vector<std::string> args{folder};
    if (Launcher()) {
        Launcher()(options_.programPath, args);
        return;
    }
    QStringList arguments;
    for (const std::string& a : args) arguments << QString::fromStdString(a);
    QProcess::startDetached(QString::fromStdString(options_.programPath), arguments);
}

void TMain::ToggleFullScreen() {
    // Back from full screen the frame is maximised or not, as it was before.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

std::optional<int> TMain::RememberedPage() const {
    if (!options_.rememberSettings) return std::nullopt;
    const auto place = TReaderSettings().LastPlace(BookFolder());
    if (!place || place->page < 0 || place->page > LastPageNumber()) return std::nullopt;
    // A page that is no longer there opens the book at its first page.
    if (!platform::files::Resolve(BookFolder() + PageFileName(place->page))) return std::nullopt;
    return place->page;
}

void TMain::RestorePlace(pagewin::TForm1* window, int page) {
    const auto place = TReaderSettings().LastPlace(BookFolder());
    if (!window || !place || place->page != page) return;
    window->Viewer->SetPosition({place->block, place->offset});
}

void TMain::RememberPlace(pagewin::TForm1* window) {
    if (!options_.rememberSettings || !window || window->IsAboutWindow() || !bookOpened_) return;
    const htmlengine::TPosition at = window->Viewer->Position();
    TReaderSettings settings;
    settings.SetLastPlace(BookFolder(), {window->CurrentPage, at.Index, at.Offset});
    settings.AddRecent(BookFolder(), BookTitle(BookFolder()));
}

void TMain::PageWindowClosing(pagewin::TForm1* window) { RememberPlace(window); }

bool TMain::ProgramAlwaysAllowed(const std::string& program) {
    return options_.rememberSettings && TReaderSettings().ProgramAllowed(BookFolder(), program);
}

void TMain::AlwaysAllowProgram(const std::string& program) {
    if (options_.rememberSettings) TReaderSettings().AllowProgram(BookFolder(), program);
}

void TMain::RememberOnClose() {
    if (!options_.rememberSettings || options_.installerMode) return;
    // The window closed last is the one the user was reading in.
    RememberPlace(ActivePageWindow());
    // Without a window manager a maximised frame is one that covers the screen's room.
    const bool maximised =
        isMaximized() || isFullScreen() || (screen() && frameGeometry().contains(screen()->availableGeometry()));
    TReaderSettings settings;
    settings.SetFrameGeometry(saveGeometry());
    settings.SetFrameMaximised(maximised);
}

void TMain::dragEnterEvent(QDragEnterEvent* e) {
    if (DroppedBook(e->mimeData())) e->acceptProposedAction();
}

void TMain::dropEvent(QDropEvent* e) {
    const std::optional<std::string> folder = DroppedBook(e->mimeData());
    if (!folder) return;
    e->acceptProposedAction();
    StartReaderOn(*folder);
}

}  // namespace pagivox::shell
