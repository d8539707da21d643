#include "pagewin/tpageframe.h"

#include "pagewin/tform1.h"

namespace pagivox::pagewin {

namespace {

// A page window on its own: the only window, loading the presentation page; the window
// commands have no frame to act on.
class StandaloneFrame : public TPageFrame {
public:
    int PageWindowCount() override { return 1; }
    bool LoadFirstPage() override { return true; }
    bool SplashVisible() override { return false; }
    bool SetupMode() override { return false; }
    void cambiaBotones(TForm1* window, bool visible) override { window->ShowPageControls(visible); }
    void CloseFrame() override {}
    void Acercade1Click() override {}
    void OpenClick() override {}
    void Duplica(int) override {}
    void Cascada1Click() override {}
    void Mosaico1Click() override {}
    void Ordenarconos1Click() override {}
    void Cerratodas1Click() override {}
    bool SearchWindowVisible() override { return false; }
    void CloseSearchWindow() override {}
    void OpenSearchWindow(TForm1*, const std::string&, int) override {}
};

StandaloneFrame& Standalone() {
    static StandaloneFrame frame;
    return frame;
}

TPageFrame* installed = nullptr;

}  // namespace

void SetPageFrame(TPageFrame* frame) { installed = frame; }

TPageFrame& PageFrame() { return installed ? *installed : Standalone(); }

}  // namespace pagivox::pagewin
