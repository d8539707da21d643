#pragma once
// Services for tests: every call is recorded, and the dialogs answer from a script instead of
// waiting for a user, so no test ever blocks on a modal box.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace platform {

class RecordingServices : public Services {
public:
    struct Message {
        std::string text;
        MsgType type;
        unsigned buttons;
    };
    struct Program {
        std::string program;
        std::vector<std::string> args;
    };
    enum class CallKind { MessageDlg, Beep, BeginHourglass, EndHourglass, ChooseColor, StartProgram, OpenDocument };

    MsgResult MessageDlg(const std::string& text, MsgType type, unsigned buttons) override;
    void Beep() override;
    void BeginHourglass() override;
    void EndHourglass() override;
    bool ChooseColor(TColor& color) override;
    void StartProgram(const std::string& program, const std::vector<std::string>& args) override;
    void OpenDocument(const std::string& nativePath) override;
    bool AskStartProgram(const ProgramQuestion& question, bool& always) override;

    // Script: the answers of the next program questions (Start?, the check box ticked?). When
    // it is empty the question is cancelled.
    struct ProgramAnswer {
        bool start = false;
        bool always = false;
    };
    std::deque<ProgramAnswer> programAnswers;
    std::vector<ProgramQuestion> programQuestions;

    // Script: the answers of the next message boxes, in order. When it is empty a box answers
    // its first button (the lowest of mbOK, mbYes, mbNo, mbCancel it shows).
    std::deque<MsgResult> messageAnswers;
    // Script: the next colour dialogs; a value is chosen and confirmed, none cancels. When it is
    // empty the dialog is cancelled.
    std::deque<std::optional<TColor>> colorAnswers;

    // What was asked, in order.
    std::vector<CallKind> calls;
    std::vector<Message> messages;
    int beeps = 0;
    int hourglassBegins = 0;
    int hourglassEnds = 0;
    int hourglassDepth = 0;             // begins minus ends now
    int deepestHourglass = 0;           // the most begins open at once
    std::vector<TColor> colorRequests;  // the colour each colour dialog opened with
    std::vector<Program> programs;
    std::vector<std::string> documents;

    // Forgets the record (the scripts stay).
    void ClearRecord();
};

}  // namespace platform
