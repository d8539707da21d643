// The page window's rules without a window: page bounds, the page box, the key table, the
// status timer, link texts and clicks, note widths, history lines, dragging and the bar.
#include <gtest/gtest.h>

#include "pagewin/core/page_rules.h"
#include "platform/errors.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pw = pagivox::pagewin;
using pagivox::shell::LoadText;

TEST(PageRules, ButtonStates) {
    struct Case {
        int current, last;
        pw::PageButtons want;
    } cases[] = {
        {0, 0, {false, false}},  // one-page book: both off
        {0, 5, {false, true}},
        {3, 5, {true, true}},
        {5, 5, {true, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pw::PageButtonStates(c.current, c.last), c.want) << c.current << " of " << c.last;
}

TEST(PageRules, PageBoxEntry) {
    struct Case {
        const char* text;
        std::optional<int> want;
    } cases[] = {
        {"1", 0},             // the presentation page
        {"8", 7},             // the last page (last = 7)
        {"0", std::nullopt},  // below the first shown number
        {"9", std::nullopt},  // last + 2 as shown: one past the last page
        {"", std::nullopt},   // empty box
        {"99999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pw::PageFromBox(c.text, 7), c.want) << '"' << c.text << '"';
    EXPECT_TRUE(pw::PageBoxAcceptsKey('0'));
    EXPECT_TRUE(pw::PageBoxAcceptsKey(pw::kKeyBack));
    EXPECT_TRUE(pw::PageBoxAcceptsKey(pw::kKeyEnter));
    EXPECT_FALSE(pw::PageBoxAcceptsKey('a'));
    EXPECT_FALSE(pw::PageBoxAcceptsKey('-'));
}

TEST(PageRules, KeyTable) {
    using C = pw::WindowKeyCommand;
    pw::WindowKeyState ctrl;
    ctrl.ctrl = true;
    ctrl.navEnabled = ctrl.nextEnabled = ctrl.prevEnabled = true;
    pw::WindowKeyState ctrlShift = ctrl;
    ctrlShift.shift = true;
    pw::WindowKeyState about = ctrl;  // page box hidden
    about.pageBoxVisible = false;
    pw::WindowKeyState lastPage = ctrl;
    lastPage.nextEnabled = false;
    pw::WindowKeyState none;
    struct Case {
        int key;
        pw::WindowKeyState state;
        C want;
    } cases[] = {
        {pw::kKeyBack, none, C::HistoryBack},
        {pw::kKeyBack, ctrlShift, C::HistoryBack},  // any shift state
        {pw::kKeyEscape, none, C::HideHistory},
        {'F', ctrl, C::Search},
        {pw::kKeyDelete, ctrl, C::Search},
        {'F', about, C::None},
        {'F', ctrlShift, C::None},  // Ctrl alone only
        {'F', none, C::None},
        {'P', ctrl, C::Print},
        {'2', about, C::Print},  // printing needs no page box
        {'H', ctrl, C::HistoryButton},
        {pw::kKeyRight, ctrl, C::NextPage},
        {pw::kKeyRight, lastPage, C::None},  // on the last page
        {pw::kKeyRight, about, C::None},     // page box hidden
        {pw::kKeyLeft, ctrl, C::PrevPage},
        {pw::kKeyLeft, none, C::None},
    };
    for (const auto& c : cases) EXPECT_EQ(pw::KeyCommand(c.key, c.state), c.want) << "key " << c.key;
    pw::WindowKeyState navOff = ctrl;
    navOff.navEnabled = false;
    EXPECT_EQ(pw::KeyCommand('H', navOff), C::None);
}

TEST(PageRules, StatusTimer) {
    using T = pw::StatusTick;
    EXPECT_EQ(pw::StatusTimerRule("Go to page 5", true), T::ReleaseHold);
    EXPECT_EQ(pw::StatusTimerRule("Go to page 5", false), T::Clear);
    EXPECT_EQ(pw::StatusTimerRule(LoadText(kTextPressKeyToClose), false), T::Keep);
    EXPECT_EQ(pw::StatusTimerRule(LoadText(kTextFirstPageHint), false), T::Keep);
    EXPECT_EQ(pw::StatusTimerRule(LoadText(kTextHistoryHideHint), false), T::Keep);
    EXPECT_EQ(pw::StatusTimerRule(LoadText(kTextClose), false), T::Keep);
    EXPECT_EQ(pw::StatusTimerRule("New window", false), T::Clear);  // a menu hint is not kept
}

TEST(PageRules, HoverTexts) {
    struct Case {
        const char* src;
        std::optional<std::string> text;
        bool warns;
    } cases[] = {
        {"p4.htm", "Go to page 5", false},
        {"p4.htm#notes", "Go to page 5", false},                // the anchor changes nothing
        {"#notes", std::nullopt, false},                        // same page: panel unchanged
        {"http://example.org/", "http://example.org/", false},  // an address is shown as it stands
        {"mailto:ann@example.org", "mailto:ann@example.org", false},
        {"A note: see this.pop", "Pop-up window", false},  // a colon in a note
        {"", std::nullopt, false},
        {"index.htm", "", true},  // no number after the first character
        {".htm", "Go to .htm", false},
        {"c:\\tools\\calc.exe", "Start calc.exe", false},
        {"notepad.EXE PUB1.PUB", "Start notepad.EXE PUB1.PUB", false},
        {"manual.hlp", "Start manual.hlp", false},
        {"A short note.pop", "Pop-up window", false},
    };
    for (const auto& c : cases) {
        const pw::HoverStatus s = pw::HotSpotStatus(c.src);
        EXPECT_EQ(s.text, c.text) << c.src;
        EXPECT_EQ(s.warning.has_value(), c.warns) << c.src;
    }
    EXPECT_EQ(*pw::HotSpotStatus("index.htm").warning, "index.htm is an invalid hyperlink.");
}

TEST(PageRules, LinkClicks) {
    auto expand = [](const std::string& name) { return "/book/" + name; };
    using A = pw::LinkAction;

    pw::LinkClick run = pw::ClassifyLinkClick("notepad.exe PUB1.PUB", expand);
    EXPECT_EQ(run.action, A::Program);
    EXPECT_EQ(run.program, "notepad.exe");  // the name alone, so the launcher searches for it
    EXPECT_EQ(run.args, (std::vector<std::string>{"PUB1.PUB"}));

    pw::LinkClick two = pw::ClassifyLinkClick("view.EXE  a.txt b.txt", expand);
    EXPECT_EQ(two.action, A::Program);
    EXPECT_EQ(two.args, (std::vector<std::string>{"a.txt", "b.txt"}));

    pw::LinkClick drive = pw::ClassifyLinkClick("c:\\bin\\tool.exe", [](const std::string& n) { return n; });
    EXPECT_EQ(drive.action, A::Program);
    EXPECT_EQ(drive.program, "tool.exe");

    struct Case {
        const char* src;
        A want;
    } cases[] = {
        {"p3.htm", A::Follow},
        {"#top", A::Follow},
        {"http://example.org/run.exe", A::Follow},  // a scheme before the colon: never run
        {"mailto:someone@example.org", A::Follow},
        {"file:run.exe", A::Program},  // "file:" names a file
        {"manual.hlp", A::HelpFile},
        {"song.wav", A::Multimedia},
        {"clip.AVI", A::Multimedia},
        {"tune.mid", A::Multimedia},
        {"A note.pop", A::PopUp},
        {"Note: see page 3.pop", A::PopUp},  // the colon skips the program step only
    };
    for (const auto& c : cases) EXPECT_EQ(pw::ClassifyLinkClick(c.src, expand).action, c.want) << c.src;
    EXPECT_EQ(pw::ClassifyLinkClick("Note: see page 3.pop", expand).note, "Note: see page 3");
    EXPECT_EQ(pw::ClassifyLinkClick("manual.hlp", expand).path, "/book/manual.hlp");
}

TEST(PageRules, PopUpWidths) {
    struct Case {
        std::size_t length;
        int width;
    } cases[] = {{0, 100}, {49, 100}, {50, 150}, {53, 150}, {99, 150}, {100, 200}, {400, 200}};
    for (const auto& c : cases) EXPECT_EQ(pw::PopUpWidth(c.length), c.width) << c.length;
}

TEST(PageRules, HistoryLines) {
    const std::vector<std::string> titles{"Book", "Cover", "One", "Two", "Three", "Four"};
    // The viewer's history after pages 1, 2, 5 and 3: index 0 is the page shown.
    const std::vector<std::string> history{"/b/P2.HTM", "/b/P4.HTM", "/b/P1.HTM", "/b/P0.HTM"};
    EXPECT_EQ(pw::HistoryLines(history, titles), (std::vector<std::string>{"1 Cover", "2 One", "5 Four", "3 Two"}));
    // A document shown from memory has no name and no line; a page without a title keeps its number.
    EXPECT_EQ(pw::HistoryLines({"", "/b/p9.htm"}, titles), (std::vector<std::string>{"10 "}));
    EXPECT_THROW(pw::HistoryLine("/b/index.htm", titles), platform::EConvertError);
    EXPECT_EQ(pw::HistoryLineNumber("12 Twelve pages"), 12);
    EXPECT_EQ(pw::HistoryLineNumber("x y"), std::nullopt);
}

TEST(PageRules, DragHistoryPanel) {
    // Panel 260 x 159 in a window 507 wide; maxTop = bar top (352 - 30 = 322) - 2 = 320.
    struct Case {
        pw::Point wanted, want;
    } cases[] = {
        {{100, 100}, {100, 100}}, {{14, 100}, {0, 100}},     // within 15 of the left edge: snaps to 0
        {{15, 100}, {15, 100}},   {{100, 14}, {100, 0}},     // and at the top
        {{-40, -40}, {0, 0}},     {{100, 170}, {100, 161}},  // 320 - 159: two pixels above the bar
        {{218, 50}, {237, 50}},                              // past 507 - 260 - 30 = 217: set to 507 - 260 - 10 = 237
        {{217, 50}, {217, 50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pw::DragHistoryPanel(c.wanted, 260, 159, 507, 320), c.want) << c.wanted.x << "," << c.wanted.y;
    }
}

TEST(PageRules, CentringRoundsHalvesAway) {
    EXPECT_EQ(pw::CentreIn(507, 260), 124);  // 253.5 - 130 = 123.5 -> 124
    EXPECT_EQ(pw::CentreIn(506, 260), 123);
    EXPECT_EQ(pw::CentreIn(100, 159), -30);  // -29.5 -> -30
}

TEST(PageRules, BarLayout) {
    // salir 37 wide, Panel1 at 320.
    EXPECT_EQ(pw::LayOutBar(507, 37, 320), (pw::BarLayout{469, 144}));  // 507-37-1; 469-320-5
    EXPECT_EQ(pw::LayOutBar(358, 37, 320), (pw::BarLayout{320, 0}));    // just fits
    EXPECT_EQ(pw::LayOutBar(357, 37, 320), std::nullopt);               // past the status panel
}

TEST(PageRules, ContextMenu) {
    EXPECT_EQ(pw::ContextMenuItems(1, false), (pw::MenuVisibility{true, false}));
    EXPECT_EQ(pw::ContextMenuItems(2, false), (pw::MenuVisibility{true, true}));
    EXPECT_EQ(pw::ContextMenuItems(2, true), (pw::MenuVisibility{false, true}));
}
