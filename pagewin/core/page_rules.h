#pragma once
// The rules the page window applies, kept apart from the widgets so they can be exercised
// without a window: page bounds and the page box, the key table, the status timer, link status
// texts and link clicks, the pop-up width, history lines, the history panel's drag rule and the
// bottom bar's layout. Texts are UTF-8.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagivox::pagewin {

// --- page navigation ---

struct PageButtons {
    bool prevEnabled;
    bool nextEnabled;
    bool operator==(const PageButtons&) const = default;
};
// Previous is off on the presentation page, next on the last page; both on otherwise.
PageButtons PageButtonStates(int currentPage, int lastPageNumber);

// Whether the page box takes a typed character: Enter (13), Backspace (8) and the digits.
bool PageBoxAcceptsKey(int key);

// The page number m for what the page box holds when Enter is pressed (its text is the shown
// number, m + 1). None for a text that is no number or a number outside 1 .. last + 1.
std::optional<int> PageFromBox(std::string_view boxText, int lastPageNumber);

// --- keys the window sees before its controls ---

// Key codes as the window hands them over (the classic virtual-key numbers).
enum : int {
    kKeyBack = 8,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeyLeft = 37,
    kKeyRight = 39,
    kKeyDelete = 46,
};

enum class WindowKeyCommand { None, HistoryBack, HideHistory, Search, Print, HistoryButton, NextPage, PrevPage };

struct WindowKeyState {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool pageBoxVisible = true;
    bool navEnabled = false;
    bool nextEnabled = false;
    bool prevEnabled = false;
};
// The command a key stands for. Letters and digits are given as their upper-case character.
WindowKeyCommand KeyCommand(int key, const WindowKeyState& state);

// --- status panel ---

enum class StatusTick { ReleaseHold, Keep, Clear };
// What the status timer does with the caption: a held text is kept one more tick (and the hold
// released); the hints of the page and search windows stay; everything else is cleared.
StatusTick StatusTimerRule(const std::string& caption, bool statusHold);

// The status text of a hovered link and the warning its page number may call for. `text` is
// none when the panel keeps what it shows (anchors, web addresses, the mouse leaving a link).
struct HoverStatus {
    std::optional<std::string> text;
    std::optional<std::string> warning;
};
HoverStatus HotSpotStatus(std::string_view src);

// The web or mail address a link target is (a scheme of two or more characters before its
// first colon, "file:" excepted; a ".pop" note never is one), or none.
std::optional<std::string> WebAddress(std::string_view src);

// --- link clicks ---

enum class LinkAction { Follow, Program, HelpFile, Multimedia, PopUp };
struct LinkClick {
    LinkAction action = LinkAction::Follow;
    std::string program;            // Program: the file-name part of the expanded name
    std::vector<std::string> args;  // Program: the parameters, split at spaces
    std::string path;               // HelpFile, Multimedia: the expanded name (DOS form)
    std::string note;               // PopUp: the note's text
};
// What a click on `src` does. `expand` turns a link name into the path the file layer opens
// (the viewer's ExpandLinkPath). A target with a scheme before its first colon (a web or mail
// address) is never run; a ".pop" target is a note whatever else it names.
LinkClick ClassifyLinkClick(const std::string& src, const std::function<std::string(const std::string&)>& expand);

// The width of a pop-up note's label for a target of `length` characters (".pop" included).
int PopUpWidth(std::size_t length);

// --- history panel ---

// The line of the history list for one history entry: the shown page number, a space and the
// page's title ("" when the title list has none). Throws EConvertError when the file name
// carries no page number.
std::string HistoryLine(const std::string& entry, const std::vector<std::string>& titles);
// The lines for a whole history (index 0 the page shown): oldest first, entries without a
// name (documents shown from memory) left out.
std::vector<std::string> HistoryLines(const std::vector<std::string>& history, const std::vector<std::string>& titles);
// The displayed number at the start of a history line ("5 Title" gives 5); none when it is not
// a number.
std::optional<int> HistoryLineNumber(std::string_view line);

struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};
// Where the dragged panel goes: `wanted` is its place with the grabbed point under the mouse;
// it is kept off the window's right edge (windowWidth is the outer width), above maxTop and
// snapped to 0 near the left and top edges.
Point DragHistoryPanel(Point wanted, int panelWidth, int panelHeight, int windowWidth, int maxTop);

// Rounded halves away from zero: the centred place of a panel in a client area.
int CentreIn(int clientSize, int panelSize);

// --- bottom bar ---

struct BarLayout {
    int salirLeft;
    int panel1Width;
    bool operator==(const BarLayout&) const = default;
};
// The quit button one pixel from the right end and the status panel up to five pixels before
// it; none when the window is too narrow (the bar stays as it is).
std::optional<BarLayout> LayOutBar(int clientWidth, int salirWidth, int panel1Left);

// --- context menu ---

struct MenuVisibility {
    bool duplicate;
    bool windowCommands;  // cascade, tile, arrange icons, close others
    bool operator==(const MenuVisibility&) const = default;
};
MenuVisibility ContextMenuItems(int pageWindowCount, bool aboutWindow);

}  // namespace pagivox::pagewin
