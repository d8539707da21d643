#include "shell/search_window.h"

namespace pagivox::shell {

// The search window is not part of the program yet: the frame runs without one.
search::Thallazgos* CreateSearchWindow(TMain*) { return nullptr; }
void DestroySearchWindow(search::Thallazgos*) {}
bool SearchWindowShown(const search::Thallazgos*) { return false; }
void HideSearchWindow(search::Thallazgos*) {}
void CloseSearchWindow(search::Thallazgos*) {}
void ShowSearchWindow(search::Thallazgos*, pagewin::TForm1*, const std::string&, int) {}

}  // namespace pagivox::shell
