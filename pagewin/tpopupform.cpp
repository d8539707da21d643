/*
 * Builds, shows and closes the pop-up note. The constructor lays out the label first, since the
 * window's size follows from it, then centres the window and lets FormCreate add the hints and
 * accessible texts. Clicks, key releases and ClosePopUp all end in close(), and closeEvent then
 * clears the shared PopUpOpen and popUpForm. The constructor does not set those two, so whoever
 * opens a note has to.
 */
#include "pagewin/tpopupform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>

#include "pagewin/tform1.h"
#include "platform/qt/qt_platform.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::pagewin {

bool PopUpOpen = false;
QPointer<TpopUpForm> popUpForm;

void ClosePopUp() {
    // The QPointer reads null once its note is destroyed, so a call with no note open only resets
    // the flag.
    if (popUpForm) popUpForm->close();
    popUpForm = nullptr;
    PopUpOpen = false;
}

TpopUpForm::TpopUpForm(QWidget* owner, const std::string& text, int labelWidth)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("popUpForm");
    // Qt deletes the form after it closes, so no caller should delete it or keep a plain pointer
    // to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    rc = new QFrame(this);
    rc->setObjectName("rc");
    rc->setStyleSheet("QFrame#rc { background: white; border: 1px solid black; }");

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::PlainText);  // a note is publication data: never read as markup
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(10);
    Label1->setFont(font);
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(lp);
    Label1->setText(platform::qt::ToQString(text));
    Label1->installEventFilter(this);

    // The label wraps at its width and grows in height; the window is the label plus a margin
    // of five pixels all round, the outline covering the whole of it.
    Label1->setGeometry(5, 5, labelWidth, Label1->heightForWidth(labelWidth));
    // A label 200 wide and 48 high gives a window of 210 by 58.
    resize(Label1->width() + 10, Label1->height() + 10);
    rc->setGeometry(0, 0, width(), height());
    rc->lower();

    // The owner's screen is preferred, so on a desktop with several monitors the note appears
    // beside its page window.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    FormCreate();
}

TpopUpForm::~TpopUpForm() {
    // Deletion comes later than closing, so popUpForm may already hold a newer note, which must
    // stay recorded.
    if (popUpForm == this) popUpForm = nullptr;
}

// Runs last in the constructor because the accessible description is read back from Label1's text.
void TpopUpForm::FormCreate() {
    const QString hint = platform::qt::ToQString(shell::LoadText(kTextClickToClose));
    setToolTip(hint);
    Label1->setToolTip(hint);
    // A screen reader says "Pop-up window", the note, and how to close it.
    setAccessibleName(platform::qt::ToQString(shell::LoadText(kTextPopUpWindow)));
    setAccessibleDescription(Label1->text() + "\n" + platform::qt::ToQString(shell::LoadText(kTextPressKeyToClose)));
    setWindowTitle(accessibleName());
}

void TpopUpForm::LabelClicl() { close(); }

void TpopUpForm::mousePressEvent(QMouseEvent* e) {
    e->accept();
    LabelClicl();
}

void TpopUpForm::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Copy)) QGuiApplication::clipboard()->setText(Label1->text());
    e->accept();
}

void TpopUpForm::keyReleaseEvent(QKeyEvent* e) {
    e->accept();
    close();
}

bool TpopUpForm::eventFilter(QObject* watched, QEvent* e) {
    // The label covers nearly the whole window and receives the press first; returning true ends
    // the event here.
    if (watched == Label1 && e->type() == QEvent::MouseButtonPress) {
        LabelClicl();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TpopUpForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The note takes the keyboard, so that any key closes it.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TpopUpForm::closeEvent(QCloseEvent* e) {
    PopUpOpen = false;
    if (popUpForm == this) popUpForm = nullptr;
    e->accept();
}

}  // namespace pagivox::pagewin
