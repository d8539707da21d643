#pragma once
// TpopUpForm: the pop-up note a ".pop" link opens. A small borderless white window on top of
// the others, centred on the screen, holding the note's text as plain text. A click on it or
// the release of any key closes it; at most one note is open at a time (PopUpOpen, popUpForm).
#include <QPointer>
#include <QWidget>
#include <string>

class QFrame;
class QLabel;

namespace pagivox::pagewin {

class TpopUpForm;

// --- the one note of the program, whichever page window opened it ---

// Whether a pop-up note is open, and the note itself (nullptr when none).
extern bool PopUpOpen;
extern QPointer<TpopUpForm> popUpForm;
// Closes the open pop-up note, if any. Every command that changes the page or opens another
// window calls it first.
void ClosePopUp();

class TpopUpForm : public QWidget {
    Q_OBJECT
public:
    // `text` is the note (UTF-8), `labelWidth` the width its label wraps at.
    TpopUpForm(QWidget* owner, const std::string& text, int labelWidth);
    ~TpopUpForm() override;

    QFrame* rc = nullptr;      // the note's frame
    QLabel* Label1 = nullptr;  // the note's text

    void LabelClicl();  // (sic, "LabelClick") a click on the note closes it

protected:
    void mousePressEvent(QMouseEvent* e) override;
    // Ctrl+C copies the note's text before the key's release closes it.
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
};

}  // namespace pagivox::pagewin
