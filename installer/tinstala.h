#pragma once
// The installer window: the folder to install into, Setup and Exit, and one line telling how
// the installation goes. The steps themselves are installer::Installer's.
#include <QDialog>
#include <memory>

#include "installer/core/installer.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace pagivox::installer {

class Tinstala : public QDialog {
    Q_OBJECT

public:
    // `manager` and `io` default to the desktop's menu and the real file system; when given
    // they must outlive the window.
    Tinstala(QWidget* owner, InstallSource source, ProgramManager* manager = nullptr, TargetIo* io = nullptr);
    ~Tinstala() override;

    // Whether the book has been installed by this window.
    bool Installed() const { return installed_; }

    void InstalaClick();  // "instala": install
    void cerrar();        // "cerrar": close (or cancel the copying)
    void Timer1Timer();   // shows the copy progress

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void ShowProgress(int text, const QColor& color);
    void CloseForFailure();

    InstallSource source_;
    std::unique_ptr<ProgramManager> ownManager_;
    std::unique_ptr<TargetIo> ownIo_;
    ProgramManager* manager_;
    TargetIo* io_;
    Installer* running_ = nullptr;  // the installation under way, for Cancel
    bool installed_ = false;
    bool closeWhenDone_ = false;
    bool draining_ = false;  // input waiting when the installation ended is being let through

    QFrame* panel_;
    QLabel* Image1;   // the picture
    QLabel* informa;  // "informs": the prompt line
    QLabel* Label1;
    QLineEdit* Edit1;        // the target folder
    QPushButton* Instala;    // "install"
    QPushButton* ButCerrar;  // "close"
    QLabel* infoCopy;        // the copy progress line
    QPlainTextEdit* lista;   // "list": the files copied
    QTimer* Timer1;
};

}  // namespace pagivox::installer
