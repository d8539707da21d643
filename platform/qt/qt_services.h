#pragma once
// The services of the running program on the desktop: Qt's message box (always plain text),
// the beep, the wait cursor, the colour dialog, starting programs without a shell and handing
// documents to the desktop's default application.
#include <QMessageBox>
#include <vector>

#include "platform/services.h"

namespace platform::qt {

class QtServices : public Services {
public:
    MsgResult MessageDlg(const std::string& text, MsgType type, unsigned buttons) override;
    void Beep() override;
    void BeginHourglass() override;
    void EndHourglass() override;
    bool ChooseColor(TColor& color) override;
    void StartProgram(const std::string& program, const std::vector<std::string>& args) override;
    bool AskStartProgram(const ProgramQuestion& question, bool& always) override;
    void OpenDocument(const std::string& nativePath) override;

private:
    // For each hourglass begun and not yet ended, whether it set the wait cursor.
    std::vector<bool> hourglasses_;
};

// The box MessageDlg shows, before it is shown (tests look at it without a modal loop).
// The caller owns it.
QMessageBox* MakeMessageBox(const std::string& text, MsgType type, unsigned buttons, QWidget* parent);
// The button of a finished box as MsgResult (mbCancel when it was closed without one).
MsgResult ResultOf(const QMessageBox& box);

}  // namespace platform::qt
