#include "shell/search_window.h"

#include "search/thallazgos.h"
#include "shell/tmain.h"

namespace pagivox::shell {

search::Thallazgos* CreateSearchWindow(TMain* frame) {
    // A window of its own on top of the frame, working on whichever page window is active.
    return new search::Thallazgos(frame, [frame] { return frame->ActivePageWindow(); });
}

void DestroySearchWindow(search::Thallazgos* window) { delete window; }

bool SearchWindowShown(const search::Thallazgos* window) { return window && window->isVisible(); }

void HideSearchWindow(search::Thallazgos* window) {
    if (window) window->hide();
}

void CloseSearchWindow(search::Thallazgos* window) {
    if (window) window->close();
}

void ShowSearchWindow(search::Thallazgos* window, pagewin::TForm1*, const std::string& fromPage, int toPage) {
    if (window) window->OpenFor(fromPage, toPage);
}

}  // namespace pagivox::shell
