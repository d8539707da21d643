#pragma once
// TpopUpForm: the pop-up note a ".pop" link opens. A small borderless white window on top of
// the others, centred on the screen, holding the note's text as plain text. A click on it or
// the release of any key closes it; at most one note is open at a time (PopUpOpen, popUpForm).
#include <QWidget>
#include <string>

class QFrame;
class QLabel;

namespace pagivox::pagewin {

class TpopUpForm : public QWidget {
    Q_OBJECT
public:
    // `text` is the note (UTF-8), `labelWidth` the width its label wraps at.
    TpopUpForm(QWidget* owner, const std::string& text, int labelWidth);
    ~TpopUpForm() override;

    QFrame* rc = nullptr;
    QLabel* Label1 = nullptr;

    void LabelClicl();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
};

}  // namespace pagivox::pagewin
