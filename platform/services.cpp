#include "platform/services.h"

namespace platform {
namespace {

// Until the application installs its services: no dialogs, every question answered Cancel.
class SilentServices : public WindowlessServices {
public:
    MsgResult MessageDlg(const std::string&, MsgType, unsigned buttons) override {
        return (buttons & mbOK) ? mbOK : mbCancel;
    }
};

SilentServices silent;
Services* current = &silent;

}  // namespace

Services& services() { return *current; }
void SetServices(Services* s) { current = s ? s : &silent; }

}  // namespace platform
