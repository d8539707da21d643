#pragma once
// Message boxes, the beep, the hourglass, the colour dialog and starting programs. One object
// for the whole program; tests install a recording one that answers dialogs from a script.
#include <string>
#include <vector>

#include "platform/color.h"

namespace platform {

enum class MsgType { Warning, Error, Information, Confirmation };

// The question asked before a page starts a program: its texts (Windows-1252), with the full
// path of the program and its arguments already in `text`.
struct ProgramQuestion {
    std::string title;
    std::string text;
    std::string always;  // the check box: allow this program for good
    std::string start;
    std::string cancel;
};
enum MsgButton : unsigned { mbOK = 1, mbYes = 2, mbNo = 4, mbCancel = 8 };
// The button the user chose (one of MsgButton); mbCancel when the box was closed.
using MsgResult = unsigned;

class Services {
public:
    virtual ~Services() = default;
    // Text is UTF-8 and is always shown as plain text.
    virtual MsgResult MessageDlg(const std::string& text, MsgType type, unsigned buttons) = 0;
    virtual void Beep() = 0;
    virtual void BeginHourglass() = 0;
    virtual void EndHourglass() = 0;
    // The colour dialog; false when cancelled.
    virtual bool ChooseColor(TColor& color) = 0;
    // Starts a program directly, never through a shell. The result is not examined. Program and
    // arguments are UTF-8 as they come from pages; a bare name is looked up in
    // ProgramDir, then on PATH, also without a trailing ".exe".
    virtual void StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
    // Hands a file to the desktop's default application (help files, multimedia).
    virtual void OpenDocument(const std::string& nativePath) = 0;
    // Asks whether to start a program, Cancel being the default: true for Start, with `always`
    // telling whether the check box was ticked. Without a window to ask in the answer is Cancel.
    virtual bool AskStartProgram(const ProgramQuestion& question, bool& always) {
        always = false;
        return false;
    }
};

// The base of services for work without windows (the tool, an unattended install, the checker):
// no beep, no hourglass, no dialogs, no programs started. What a message box does is the
// subclass's decision.
class WindowlessServices : public Services {
public:
    void Beep() override {}
    void BeginHourglass() override {}
    void EndHourglass() override {}
    bool ChooseColor(TColor&) override { return false; }
    void StartProgram(const std::string&, const std::vector<std::string>&) override {}
    void OpenDocument(const std::string&) override {}
};

Services& services();
// Installs the services object (not owned); nullptr restores the silent default.
void SetServices(Services* s);

// Installs a services object for the life of the scope and puts the previous one back after.
class ScopedServices {
public:
    explicit ScopedServices(Services& s) : previous_(&services()) { SetServices(&s); }
    ~ScopedServices() { SetServices(previous_); }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services* previous_;
};

// Shows or hides the hourglass for the life of the object, also on the error path.
class Hourglass {
public:
    Hourglass() { services().BeginHourglass(); }
    ~Hourglass() { services().EndHourglass(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace platform
