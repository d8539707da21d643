/*
 * Turns plain values into decisions for the page window; no function here touches a widget or
 * keeps state between calls. TForm1 collects key codes, captions, link targets and sizes, calls
 * the matching rule and carries out the answer. Pages count from 0 internally and from 1 where the
 * user sees them, so PageFromBox subtracts one and HistoryLine adds one, while HistoryLineNumber
 * returns the shown number as it is.
 */
#include "pagewin/core/page_rules.h"

#include <algorithm>
#include <cctype>

#include "htmlengine/links.h"
#include "platform/errors.h"
#include "platform/text1252.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::pagewin {

namespace {

bool ContainsNoCase(std::string_view text, std::string_view upperWord) {
    return platform::AsciiUpperCase(text).find(upperWord) != std::string::npos;
}

using htmlengine::links::FileNamePart;

}  // namespace

PageButtons PageButtonStates(int currentPage, int lastPageNumber) {
    return {currentPage != 0, currentPage != lastPageNumber};
}

bool PageBoxAcceptsKey(int key) { return key == kKeyEnter || key == kKeyBack || (key >= '0' && key <= '9'); }

std::optional<int> PageFromBox(std::string_view boxText, int lastPageNumber) {
    int shown = 0;
    try {
        shown = shell::StrToInt(boxText);
    } catch (const platform::EConvertError&) {
        return std::nullopt;
    }
    // With lastPageNumber 40, "41" gives page 40, while "42" and "0" give none.
    const int m = shown - 1;
    if (m < 0 || m > lastPageNumber) return std::nullopt;
    return m;
}

// The order of the tests matters. Backspace and Esc are decided before any modifier is looked at,
// Alt+Left comes before the line that lets only plain Ctrl through, and everything below that line
// relies on Ctrl being held alone.
WindowKeyCommand KeyCommand(int key, const WindowKeyState& s) {
    if (key == kKeyBack) return WindowKeyCommand::HistoryBack;
    if (key == kKeyEscape) return WindowKeyCommand::HideHistory;
    // Alt+Left goes back as browsers do, like the history button's plain click.
    if (key == kKeyLeft && s.alt && !s.ctrl && !s.shift) return WindowKeyCommand::HistoryBack;
    if (!s.ctrl || s.shift || s.alt) return WindowKeyCommand::None;
    if ((key == 'F' || key == kKeyDelete) && s.pageBoxVisible) return WindowKeyCommand::Search;
    // Printing has no pageBoxVisible test, so it also works in an about window, where the page box
    // is hidden.
    if (key == 'P' || key == '2') return WindowKeyCommand::Print;
    if (key == 'H' && s.pageBoxVisible && s.navEnabled) return WindowKeyCommand::HistoryButton;
    if (key == kKeyRight && s.pageBoxVisible && s.nextEnabled) return WindowKeyCommand::NextPage;
    if (key == kKeyLeft && s.pageBoxVisible && s.prevEnabled) return WindowKeyCommand::PrevPage;
    return WindowKeyCommand::None;
}

StatusTick StatusTimerRule(const std::string& caption, bool statusHold) {
    // The hold outranks the caption. With one page window and its three-second timer, a held text
    // that matches no hint loses its hold at the first tick and is cleared at the second, so it
    // stays three to six seconds.
    if (statusHold) return StatusTick::ReleaseHold;
    if (caption == shell::LoadText(kTextPressKeyToClose)) return StatusTick::Keep;
    for (int n = kTextFirstPageHint; n <= kTextHistoryHideHint; ++n)
        if (caption == shell::LoadText(n)) return StatusTick::Keep;
    // The search window's texts from kTextClose on, and the numbers after them up to 270 that
    // have no text (so an empty caption is kept too).
    for (int n = kTextClose; n <= 270; ++n)
        if (caption == shell::LoadText(n)) return StatusTick::Keep;
    return StatusTick::Clear;
}

std::optional<std::string> WebAddress(std::string_view src) {
    const auto colon = src.find(':');
    // A scheme is a letter followed by letters, digits, "+", "-" or "."; one letter alone is a
    // drive. A note (".pop") may hold a colon and stays a note.
    const bool note = src.size() >= 4 && platform::AsciiUpperCase(src.substr(src.size() - 4)) == ".POP";
    if (!htmlengine::links::IsWebAddress(src) || colon == std::string_view::npos || note) return std::nullopt;
    const std::string scheme = platform::AsciiUpperCase(src.substr(0, colon));
    // A colon in first place would leave scheme empty; scheme[0] is then the terminating zero,
    // which is no letter, so the target is refused.
    if (scheme == "FILE" || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
    for (const char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    return std::string(src);
}

// The first match wins, so a web address ending in .htm is shown whole instead of being read as a
// page link.
HoverStatus HotSpotStatus(std::string_view src) {
    // A web or mail address is shown as it stands; a click copies it.
    if (auto address = WebAddress(src)) return {std::move(address), std::nullopt};
    const std::string e = src.size() >= 3 ? platform::AsciiUpperCase(src.substr(src.size() - 3)) : std::string();
    if (ContainsNoCase(src, ".EXE") || e == "HLP")
        return {shell::LoadText(kTextStart) + FileNamePart(src), std::nullopt};
    if (e == "POP") return {shell::LoadText(kTextPopUpWindow), std::nullopt};
    if (ContainsNoCase(src, ".HTM")) {
        shell::PageLinkStatus status = shell::ExtraePNUM(src);
        return {std::move(status.text), std::move(status.warning)};
    }
    return {};
}

// Fills just the fields that belong to the kind found; the others stay empty. An action left at
// Follow makes HotSpotClick report the click as not handled.
LinkClick ClassifyLinkClick(const std::string& src, const std::function<std::string(const std::string&)>& expand) {
    htmlengine::links::LinkTarget target = htmlengine::links::ClassifyLink(src, expand);
    LinkClick click;
    switch (target.kind) {
        case htmlengine::links::LinkKind::Program:
            click.action = LinkAction::Program;
            click.program = std::move(target.program);
            click.args = std::move(target.args);
            break;
        case htmlengine::links::LinkKind::HelpFile:
            click.action = LinkAction::HelpFile;
            click.path = std::move(target.file);
            break;
        case htmlengine::links::LinkKind::Multimedia:
            click.action = LinkAction::Multimedia;
            click.path = std::move(target.file);
            break;
        case htmlengine::links::LinkKind::PopUp:
            click.action = LinkAction::PopUp;
            click.note = std::move(target.note);
            break;
        // The viewer follows the rest itself (or knows to do nothing).
        case htmlengine::links::LinkKind::Page:
        case htmlengine::links::LinkKind::ThisPage:
        case htmlengine::links::LinkKind::WebAddress:
        case htmlengine::links::LinkKind::Nothing: break;
    }
    return click;
}

// A target of 49 characters gives 100, one of 50 gives 150 and one of 100 gives 200.
int PopUpWidth(std::size_t length) {
    if (length < 50) return 100;
    if (length < 100) return 150;
    return 200;
}

// titles is indexed by the shown number: page 4 becomes "5 " followed by titles[5]. Testing n >= 0
// first keeps a negative number from turning into a huge index in the cast.
std::string HistoryLine(const std::string& entry, const std::vector<std::string>& titles) {
    const int n = shell::nameToNum(entry) + 1;
    std::string line = std::to_string(n) + " ";
    // A page without a title line still gets its number, so the list stays usable.
    if (n >= 0 && static_cast<std::size_t>(n) < titles.size()) line += titles[static_cast<std::size_t>(n)];
    return line;
}

std::vector<std::string> HistoryLines(const std::vector<std::string>& history, const std::vector<std::string>& titles) {
    std::vector<std::string> lines;
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (!it->empty()) lines.push_back(HistoryLine(*it, titles));
    return lines;
}

std::optional<int> HistoryLineNumber(std::string_view line) {
    const auto space = line.find(' ');
    try {
        return shell::StrToInt(line.substr(0, space));
    } catch (const platform::EConvertError&) {
        return std::nullopt;
    }
}

// In a window 507 wide, a panel of 260 dragged past x = 217 jumps to 237, ten pixels from the
// right edge. The top and left tests come last, so a window too small for the panel puts it at 0
// instead of a negative place.
Point DragHistoryPanel(Point p, int panelWidth, int panelHeight, int windowWidth, int maxTop) {
    if (p.x > windowWidth - panelWidth - 30) p.x = windowWidth - panelWidth - 10;
    if (p.y > maxTop - panelHeight) p.y = maxTop - panelHeight;
    if (p.y < 15) p.y = 0;
    if (p.x < 15) p.x = 0;
    return p;
}

int CentreIn(int clientSize, int panelSize) {
    // clientSize / 2 - panelSize / 2 == (clientSize - panelSize) / 2, rounded half away from 0.
    const int d = clientSize - panelSize;
    return d >= 0 ? (d + 1) / 2 : -((-d + 1) / 2);
}

// Width 507, salirWidth 37 and panel1Left 320 give a left of 469 and a panel width of 144. With l
// from 320 to 324 the quit button still fits, and max holds the panel's width at 0 instead of
// letting it go negative.
std::optional<BarLayout> LayOutBar(int clientWidth, int salirWidth, int panel1Left) {
    const int l = clientWidth - salirWidth - 1;
    if (l < panel1Left) return std::nullopt;
    return BarLayout{l, std::max(0, l - panel1Left - 5)};
}

MenuVisibility ContextMenuItems(int pageWindowCount, bool aboutWindow) { return {!aboutWindow, pageWindowCount > 1}; }

}  // namespace pagivox::pagewin
