/*
 * Lays out a fixed-size frameless dialog, fills in its texts and default folder, and runs one
 * installation at a time. InstalaClick keeps an Installer on its stack and calls Install, which
 * lets Qt deliver input through HandleWaitingInput, so clicks and close requests arrive before
 * InstalaClick has returned. cerrar and closeEvent therefore look at running_ first and ask the
 * Installer to cancel instead of closing. installed_ decides both the dialog's result and whether
 * Setup may run again.
 */
#include "installer/tinstala.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "installer/core/file_list.h"
#include "installer/core/freedesktop_menu.h"
#include "platform/qt/accessible_names.h"
#include "platform/qt/event_errors.h"
#include "platform/qt/qt_platform.h"
#include "platform/services.h"
#include "resources/embedded.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::installer {

using platform::qt::Guarded;

namespace {

QString Text(int n) { return platform::qt::ToQString(shell::LoadText(n)); }

// Paths are native UTF-8; only interface texts are Windows-1252.
QString FromNative(const std::string& path) { return QString::fromStdString(path); }
std::string ToNative(const QString& text) { return text.toStdString(); }

template <typename W>
W* Place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

}  // namespace

// A null manager or io is replaced by one the window creates and owns through ownManager_ or
// ownIo_; a given one is only borrowed. manager_ and io_ are the pointers used later in either
// case.
Tinstala::Tinstala(QWidget* owner, InstallSource source, ProgramManager* manager, TargetIo* io)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), source_(std::move(source)) {
    if (!manager) {
        ownManager_ = std::make_unique<FreedesktopProgramManager>(FreedesktopProgramManager::FromEnvironment());
        manager = ownManager_.get();
    }
    if (!io) {
        ownIo_ = std::make_unique<TargetIo>();
        io = ownIo_.get();
    }
    manager_ = manager;
    io_ = io;

    setObjectName("instala");
    setFixedSize(403, 183);
    setModal(true);

    panel_ = Place(new QFrame(this), "Panel1", 0, 0, 403, 183);
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_->setLineWidth(2);

    Image1 = Place(new QLabel(panel_), "Image1", 14, 11, 32, 32);
    std::string_view icon = pagivox::embedded::Find("pagivox-icon.png");
    QPixmap picture;
    picture.loadFromData(reinterpret_cast<const uchar*>(icon.data()), static_cast<uint>(icon.size()), "PNG");
    if (!picture.isNull()) Image1->setPixmap(picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    informa = Place(new QLabel(panel_), "informa", 59, 13, 330, 34);
    informa->setWordWrap(true);
    informa->setAutoFillBackground(true);
    QPalette look = informa->palette();
    look.setColor(QPalette::WindowText, Qt::blue);
    look.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    informa->setPalette(look);

    Label1 = Place(new QLabel(panel_), "Label1", 22, 61, 359, 16);
    Edit1 = Place(new QLineEdit(panel_), "Edit1", 22, 78, 359, 26);
    Instala = Place(new QPushButton(panel_), "Instala", 109, 119, 81, 25);
    Instala->setDefault(true);
    ButCerrar = Place(new QPushButton(panel_), "ButCerrar", 213, 119, 81, 25);
    // An auto-default button takes over the default role when it gets the focus; with that
    // switched off, Enter keeps standing for Instala.
    ButCerrar->setAutoDefault(false);
    infoCopy = Place(new QLabel(panel_), "infoCopy", 2, 183 - 2 - 22, 403 - 4, 22);
    infoCopy->setAlignment(Qt::AlignCenter);
    infoCopy->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // Stays hidden: it only carries the file names from FormCreate to InstalaClick, one per line.
    lista = new QPlainTextEdit(this);
    lista->setObjectName("lista");
    lista->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);

    for (QLabel* label : {informa, Label1, infoCopy}) label->setTextFormat(Qt::PlainText);

    connect(Instala, &QPushButton::clicked, this, [this] { Guarded([&] { InstalaClick(); }); });
    connect(ButCerrar, &QPushButton::clicked, this, [this] { Guarded([&] { cerrar(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([&] { Timer1Timer(); }); });

    FormCreate();
}

Tinstala::~Tinstala() = default;

void Tinstala::FormCreate() {
    Label1->setText(Text(kTextInstallPath));
    informa->setText(Text(kTextSetupPrompt));
    Instala->setText(Text(kTextSetup));
    ButCerrar->setText(Text(kTextSetupExit));
    setWindowTitle(Text(kTextProductName));
    // The folder box is named by its label; the window's prompt and the copying line are read
    // as its description and its status.
    platform::qt::SetAccessibleName(Edit1, Label1->text());
    Label1->setBuddy(Edit1);
    setAccessibleDescription(informa->text());
    platform::qt::SetAccessibleRole(infoCopy, QAccessible::StatusBar);
    Edit1->setText(FromNative(DefaultTargetFolder()));
    QStringList names;
    for (const std::string& name : MakeFileList(source_.folder, source_.programPath)) names << FromNative(name);
    lista->setPlainText(names.join('\n'));
}

void Tinstala::showEvent(QShowEvent* event) {
    if (QScreen* screen = this->screen()) {
        QRect area = screen->availableGeometry();
        // With a free area of 1920 x 1040 at the origin this is (959, 519) - (201, 91), so the
        // window's corner goes to (758, 428).
        move(area.center() - rect().center());
    }
    QDialog::showEvent(event);
}

// A text number of 0 empties the line. The colour is set on each call, so the red of the copying
// message does not linger on the next one.
void Tinstala::ShowProgress(int text, const QColor& color) {
    QPalette look = infoCopy->palette();
    look.setColor(QPalette::WindowText, color);
    infoCopy->setPalette(look);
    infoCopy->setText(text ? Text(text) : QString());
    platform::qt::AnnounceTextChange(infoCopy);
    // The window is not repainted while the files are copied; the line must be seen first.
    infoCopy->repaint();
}

void Tinstala::InstalaClick() {
    // The event loop runs inside Install, so a second request could get here before the first has
    // returned; after a success the window does not install again.
    if (running_ || installed_) return;
    Instala->setEnabled(false);
    Edit1->setEnabled(false);
    ButCerrar->setText(Text(kTextSetupCancel));

    Installer installer(source_, ListLines(ToNative(lista->toPlainText())), *manager_, *io_);
    installer.OnCopyStart = [this] { ShowProgress(417, Qt::red); };
    // Input is handled between the files and within long ones, so that Cancel is seen while the
    // button reads Cancel.
    installer.HandleWaitingInput = [] { QCoreApplication::processEvents(); };
    running_ = &installer;
    Installer::Result result = installer.Install(ToNative(Edit1->text()));
    running_ = nullptr;
    // A click that was still on its way while the last file was copied is meant for Cancel; it
    // must not reach the button once it reads Exit again.
    draining_ = true;
    // With running_ already null, cerrar would take such a late click as a request to close if
    // draining_ were not set.
    QCoreApplication::processEvents();
    draining_ = false;

    if (result == Installer::Result::Installed) {
        installed_ = true;
        ShowProgress(403, palette().color(QPalette::WindowText));
        ButCerrar->setText(Text(kTextSetupExit));
        informa->clear();
        Timer1->start();
    } else {
        CloseForFailure();
    }
    // Set by closeEvent during the copying. If the request came too late to stop the installation,
    // the dialog still ends as Accepted.
    if (closeWhenDone_) done(installed_ ? Accepted : Rejected);
}

// Despite its name it leaves the window open: after any result but Installed, the folder box and
// Setup can be used again for another attempt.
void Tinstala::CloseForFailure() {
    Instala->setEnabled(true);
    ButCerrar->setText(Text(kTextExit));
    ButCerrar->setEnabled(true);
    Edit1->setEnabled(true);
    // "Please wait" would stay on the line after the boxes have told the failure.
    ShowProgress(0, palette().color(QPalette::WindowText));
}

// Also reached by Esc, through reject. During the installation it only asks for the cancel and
// returns; InstalaClick resets the buttons once Install has come back.
void Tinstala::cerrar() {
    if (draining_) return;
    if (running_) {
        running_->Cancel();
        platform::services().Beep();
        ShowProgress(426, palette().color(QPalette::WindowText));
        return;
    }
    Timer1->stop();
    done(installed_ ? Accepted : Rejected);
}

void Tinstala::reject() { cerrar(); }

// Unlike in cerrar, a close request during the installation is remembered. The event is refused
// because InstalaClick is still running on this object; it calls done itself at the end.
void Tinstala::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The installation stops after the file being copied, then the window closes.
        closeWhenDone_ = true;
        running_->Cancel();
        event->ignore();
        return;
    }
    Timer1->stop();
    QDialog::closeEvent(event);
}

// Runs only after a successful installation: each second it raises the window and switches the
// final message on or off, one second shown and one hidden.
void Tinstala::Timer1Timer() {
    raise();
    infoCopy->setVisible(!infoCopy->isVisible());
}

}  // namespace pagivox::installer
