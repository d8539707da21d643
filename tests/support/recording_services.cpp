/*
 * Implements the recorder: a call is written down before it is answered, so even a cancelled
 * dialog leaves its trace. Dialog answers come off the front of the queues the test filled, one
 * per call, and an empty queue gives a fixed answer. The lists keep growing until ClearRecord,
 * which leaves the queues alone.
 */
#include "support/recording_services.h"

namespace platform {

MsgResult RecordingServices::MessageDlg(const std::string& text, MsgType type, unsigned buttons) {
    calls.push_back(CallKind::MessageDlg);
    messages.push_back({text, type, buttons});
    if (!messageAnswers.empty()) {
        const MsgResult answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    // The order of this list decides: mbNo | mbCancel fails the tests for mbOK and mbYes and
    // answers mbNo.
    for (unsigned b : {mbOK, mbYes, mbNo, mbCancel})
        if (buttons & b) return b;
    return mbCancel;
}

void RecordingServices::Beep() {
    calls.push_back(CallKind::Beep);
    ++beeps;
}

void RecordingServices::BeginHourglass() {
    calls.push_back(CallKind::BeginHourglass);
    ++hourglassBegins;
    ++hourglassDepth;
    if (hourglassDepth > deepestHourglass) deepestHourglass = hourglassDepth;
}

void RecordingServices::EndHourglass() {
    calls.push_back(CallKind::EndHourglass);
    ++hourglassEnds;
    // There is no floor at zero: an end without a begin leaves -1, which a test expecting 0
    // notices.
    --hourglassDepth;
}

bool RecordingServices::ChooseColor(TColor& color) {
    calls.push_back(CallKind::ChooseColor);
    colorRequests.push_back(color);
    if (colorAnswers.empty()) return false;
    const std::optional<TColor> answer = colorAnswers.front();
    colorAnswers.pop_front();
    if (!answer) return false;
    color = *answer;
    return true;
}

// The question goes to programQuestions alone; it adds nothing to calls.
bool RecordingServices::AskStartProgram(const ProgramQuestion& question, bool& always) {
    programQuestions.push_back(question);
    // Both flags start false, so an empty queue declines and still gives always a defined value.
    ProgramAnswer answer;
    if (!programAnswers.empty()) {
        answer = programAnswers.front();
        programAnswers.pop_front();
    }
    always = answer.always;
    return answer.start;
}

void RecordingServices::StartProgram(const std::string& program, const std::vector<std::string>& args) {
    calls.push_back(CallKind::StartProgram);
    programs.push_back({program, args});
}

void RecordingServices::OpenDocument(const std::string& nativePath) {
    calls.push_back(CallKind::OpenDocument);
    documents.push_back(nativePath);
}

void RecordingServices::ClearRecord() {
    calls.clear();
    messages.clear();
    beeps = 0;
    hourglassBegins = 0;
    hourglassEnds = 0;
    hourglassDepth = 0;
    deepestHourglass = 0;
    colorRequests.clear();
    programs.clear();
    documents.clear();
    programQuestions.clear();
}

}  // namespace platform
