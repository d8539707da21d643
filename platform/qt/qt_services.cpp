#include "platform/qt/qt_services.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>
#include <QWindow>
#include <algorithm>

#include "platform/files.h"
#include "platform/qt/qt_platform.h"

namespace platform::qt {
namespace {

struct ButtonMap {
    unsigned ours;
    QMessageBox::StandardButton qt;
};
constexpr ButtonMap kButtons[] = {
    {mbOK, QMessageBox::Ok},
    {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},
    {mbCancel, QMessageBox::Cancel},
};

QMessageBox::Icon IconOf(MsgType type) {
    switch (type) {
        case MsgType::Warning: return QMessageBox::Warning;
        case MsgType::Error: return QMessageBox::Critical;
        case MsgType::Information: return QMessageBox::Information;
        case MsgType::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString CaptionOf(MsgType type) {
    switch (type) {
        case MsgType::Warning: return QStringLiteral("Warning");
        case MsgType::Error: return QStringLiteral("Error");
        case MsgType::Information: return QStringLiteral("Information");
        case MsgType::Confirmation: return QStringLiteral("Confirm");
    }
    return QString();
}

}  // namespace

QMessageBox* MakeMessageBox(const std::string& text, MsgType type, unsigned buttons, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setIcon(IconOf(type));
    box->setWindowTitle(CaptionOf(type));
    // Texts from a publication must never be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQString(text));
    // A screen reader reads a dialog's description when it opens: the message itself.
    box->setAccessibleDescription(box->text());
    QMessageBox::StandardButtons qtButtons;
    QMessageBox::StandardButton first = QMessageBox::NoButton;
    for (const auto& b : kButtons) {
        if (!(buttons & b.ours)) continue;
        qtButtons |= b.qt;
        if (first == QMessageBox::NoButton) first = b.qt;
    }
    if (qtButtons == QMessageBox::NoButton) {
        qtButtons = QMessageBox::Ok;
        first = QMessageBox::Ok;
    }
    box->setStandardButtons(qtButtons);
    box->setDefaultButton(first);
    if (buttons & mbCancel) box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

MsgResult ResultOf(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked) return mbCancel;
    const QMessageBox::StandardButton which = box.standardButton(const_cast<QAbstractButton*>(clicked));
    for (const auto& b : kButtons)
        if (b.qt == which) return b.ours;
    return mbCancel;
}

MsgResult QtServices::MessageDlg(const std::string& text, MsgType type, unsigned buttons) {
    std::unique_ptr<QMessageBox> box(MakeMessageBox(text, type, buttons, QApplication::activeWindow()));
    box->exec();
    return ResultOf(*box);
}

void QtServices::Beep() { QApplication::beep(); }

void QtServices::BeginHourglass() {
    // The wait cursor shows only over the program's windows. While none is on the screen (the
    // first page is read before the window manager has mapped the frame) it could not be seen,
    // and setting it would still load it from the cursor theme and tell the display server.
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    const bool seen = std::any_of(windows.begin(), windows.end(), [](const QWindow* w) { return w->isExposed(); });
    hourglasses_.push_back(seen);
    if (seen) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtServices::EndHourglass() {
    if (hourglasses_.empty()) return;
    const bool set = hourglasses_.back();
    hourglasses_.pop_back();
    if (set) QGuiApplication::restoreOverrideCursor();
}

bool QtServices::ChooseColor(TColor& color) {
    const QColor chosen = QColorDialog::getColor(ToQColor(color), QApplication::activeWindow());
    if (!chosen.isValid()) return false;
    color = FromQColor(chosen);
    return true;
}

void QtServices::StartProgram(const std::string& program, const std::vector<std::string>& args) {
    // Exactly what the question before the start names: the real program file and these
    // arguments, with no shell between.
    const auto start = files::ResolveProgramStart(program, args);
    if (!start) return;
    QStringList arguments;
    for (const auto& a : start->args) arguments << QString::fromStdString(a);
    QProcess::startDetached(QString::fromStdString(start->program), arguments,
                            QString::fromStdString(files::ProgramDir()));
}

bool QtServices::AskStartProgram(const ProgramQuestion& question, bool& always) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(ToQString(question.title));
    box.setTextFormat(Qt::PlainText);  // the path and arguments come from the page
    box.setText(ToQString(question.text));
    auto* check = new QCheckBox(ToQString(question.always), &box);
    box.setCheckBox(check);
    QPushButton* start = box.addButton(ToQString(question.start), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(ToQString(question.cancel), QMessageBox::RejectRole);
    start->setObjectName("Start");
    cancel->setObjectName("Cancel");
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    always = check->isChecked();
    return box.clickedButton() == start;
}

void QtServices::OpenDocument(const std::string& nativePath) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(nativePath)));
}

}  // namespace platform::qt
