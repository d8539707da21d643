#include "platform/services.h"

namespace platform {
namespace {

// Until the application installs its services: no dialogs, every question answered Cancel.
class SilentServices : public Services {
public:
    MsgResult MessageDlg(const std::string&, MsgType, unsigned buttons) override {
        return (buttons & mbOK) ? mbOK : mbCancel;
    }
    void Beep() override {}
    void BeginHourglass() override {}
    void EndHourglass() override {}
    bool ChooseColor(TColor&) override { return false; }
    void StartProgram(const std::string&, const std::vector<std::string>&) override {}
    void OpenDocument(const std::string&) override {}
};

SilentServices silent;
Services* current = &silent;

}  // namespace

Services& services() { return *current; }
void SetServices(Services* s) { current = s ? s : &silent; }

}  // namespace platform
