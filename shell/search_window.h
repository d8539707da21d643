#pragma once
// The frame's hold on the search window hallazgos: the few things the frame does with it,
// kept in one place so the frame needs no more of the window than this.
#include <string>

namespace pagivox::pagewin {
class TForm1;
}
namespace pagivox::search {
class Thallazgos;
}

namespace pagivox::shell {

class TMain;

// Creates the search window for the run, hidden, owned by the frame.
search::Thallazgos* CreateSearchWindow(TMain* frame);
void DestroySearchWindow(search::Thallazgos* window);
bool SearchWindowShown(const search::Thallazgos* window);
void HideSearchWindow(search::Thallazgos* window);
void CloseSearchWindow(search::Thallazgos* window);
// Opens it for `page`: page boxes enabled, from := fromPage, to := toPage, "all pages" unticked,
// caption "Find Text", full layout, shown.
void ShowSearchWindow(search::Thallazgos* window, pagewin::TForm1* page, const std::string& fromPage, int toPage);

}  // namespace pagivox::shell
