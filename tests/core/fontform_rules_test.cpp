// The font and colour dialog's rules without a window: the font list, how a font name and a
// background colour select their entries, the size range, the values saved for Reset, the grid
// colours, the sample of each language and when free colour choice is offered.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/color.h"
#include "settings/core/font_settings.h"

using namespace pagivox::settings;
using platform::TColor;

namespace {

const std::vector<std::string> kScreen = {"Times New Roman", "arial", "Courier New", "Liberation Serif", "DejaVu Sans"};

TEST(FontListEntries, SortedLetterCaseIgnoredWithSystemAddedOnce) {
    EXPECT_EQ(FontListEntries(kScreen), (std::vector<std::string>{"arial", "Courier New", "DejaVu Sans",
                                                                  "Liberation Serif", "System", "Times New Roman"}));
    // A screen that has it (in another case) keeps its own entry; the same name twice is listed
    // once; empty names and names longer than a face name can be are left out.
    const std::string tooLong(32, 'x');
    const std::string longest(31, 'y');
    EXPECT_EQ(FontListEntries({"system", "Zeta", "zeta", "", tooLong, longest, "Alpha"}),
              (std::vector<std::string>{"Alpha", "system", longest, "Zeta"}));
    EXPECT_EQ(FontListEntries({}), (std::vector<std::string>{"System"}));
}

TEST(FontSettings, FontNameSelectsItsEntryOrSystem) {
    const std::string name40 = "Courier New" + std::string(29, '!');  // cut to 31: "Courier New" + 20 "!"
    struct Case {
        std::string given;
        std::string selected;  // what FontName hands back
        std::string sample;    // what the sample is drawn with
    } cases[] = {
        {"Times New Roman", "Times New Roman", "Times New Roman"},
        {"TIMES NEW ROMAN", "Times New Roman", "TIMES NEW ROMAN"},  // looked up letter case ignored
        {"Arial", "arial", "Arial"},
        {"No Such Face", "System", "No Such Face"},  // the fallback; the sample keeps the name
        {"", "System", ""},
        {name40, "System", name40.substr(0, 31)},
    };
    for (const Case& c : cases) {
        TFontSettings s(kScreen);
        s.SetFontName(c.given);
        EXPECT_EQ(s.FontName(), c.selected) << c.given;
        EXPECT_EQ(s.SampleFontName(), c.sample) << c.given;
        EXPECT_EQ(s.FontEntries()[static_cast<std::size_t>(s.FontIndex())], c.selected) << c.given;
    }
}

TEST(FontSettings, LongNameIsCutBeforeTheLookUp) {
    const std::string face31(31, 'f');
    TFontSettings s({face31});
    s.SetFontName(face31 + "tail");
    EXPECT_EQ(s.FontName(), face31);
    EXPECT_EQ(s.SampleFontName(), face31);
}

TEST(FontSettings, StartsLikeANewSampleViewer) {
    const TFontSettings s(kScreen);
    EXPECT_EQ(s.Values(),
              (TFontValues{"Times New Roman", platform::clBtnText, 12, platform::clBlue, platform::clBtnFace}));
    EXPECT_EQ(s.BackEntries().size(), 19u);
    EXPECT_EQ(s.BackEntries()[static_cast<std::size_t>(s.BackIndex())], "clBtnFace");
}

TEST(FontSettings, BackgroundListEntriesAreTheirColoursTextForms) {
    const TFontSettings s;
    for (const std::string& entry : s.BackEntries()) {
        const TColor c = platform::StringToColor(entry);
        EXPECT_EQ(platform::ColorToString(c), entry);
        // RGB colours, or one of the three system colours offered.
        EXPECT_TRUE(c >= 0 || c == platform::clBackground || c == platform::clWindow || c == platform::clBtnFace)
            << entry;
    }
}

TEST(FontSettings, BackgroundSelectsOrAppendsItsTextForm) {
    TFontSettings s;
    struct Step {
        TColor color;
        std::string selected;
        std::size_t count;  // entries in the list afterwards
    } steps[] = {
        {platform::clRed, "clRed", 19},
        {platform::clWindow, "clWindow", 19},
        {0x00336699, "$00336699", 20},  // no identifier: appended in hex form
        {platform::clAqua, "clAqua", 20},
        {0x00336699, "$00336699", 20},               // the appended entry is found again, not doubled
        {0x00FFFFFE, "$00fffffe", 21},               // a second one goes after the first
        {platform::clBtnShadow, "clBtnShadow", 22},  // a system colour outside the list: its identifier
    };
    for (const Step& step : steps) {
        s.SetBackground(step.color);
        ASSERT_EQ(s.BackEntries().size(), step.count) << step.selected;
        EXPECT_EQ(s.BackEntries()[static_cast<std::size_t>(s.BackIndex())], step.selected);
        EXPECT_EQ(s.Background(), step.color) << step.selected;
    }
    EXPECT_EQ(s.BackEntries()[19], "$00336699");
    EXPECT_EQ(s.BackEntries()[20], "$00fffffe");
}

TEST(FontSettings, SizeIsHeldWithinTheBoxRange) {
    const std::array<std::array<int, 2>, 7> cases = {{{3, 6}, {5, 6}, {6, 6}, {12, 12}, {24, 24}, {25, 24}, {-1, 6}}};
    for (const auto& [given, held] : cases) {
        TFontSettings s;
        s.SetFontSize(given);
        EXPECT_EQ(s.FontSize(), held) << given;
    }
}

TEST(FontSettings, SavedValuesStayWhileTheValuesChange) {
    TFontSettings s(kScreen);
    s.SetFontName("No Such Face");
    s.SetFontColor(platform::clGreen);
    s.SetFontSize(13);
    s.SetHotSpotColor(platform::clPurple);
    s.SetBackground(0x00010203);
    s.TakeSaved();
    // The font saved is the entry selected, which is what OK would hand back.
    const TFontValues shown{"System", platform::clGreen, 13, platform::clPurple, 0x00010203};
    EXPECT_EQ(s.Saved(), shown);

    s.SetFontName("Courier New");
    s.SetFontColor(platform::clRed);
    s.SetFontSize(20);
    s.SetHotSpotColor(platform::clLime);
    s.SetBackground(platform::clYellow);
    EXPECT_EQ(s.Values(), (TFontValues{"Courier New", platform::clRed, 20, platform::clLime, platform::clYellow}));
    EXPECT_EQ(s.Saved(), shown);
}

TEST(GridColors, FirstAndLastEightOfTheTwentyStaticColours) {
    // The display's twenty static palette entries, as 00BBGGRR.
    constexpr std::array<TColor, 20> staticPalette = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
        0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(kGridColors[static_cast<std::size_t>(i)], staticPalette[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(kGridColors[static_cast<std::size_t>(i + 8)], staticPalette[static_cast<std::size_t>(i + 12)]) << i;
    }
}

TEST(SamplePage, ChosenByText99) {
    const std::string_view spanish = SamplePage("espa\xC3\xB1ol");  // text 99 as UTF-8
    EXPECT_NE(spanish.find("<h1>T\xED"
                           "tulo</h1>"),
              std::string_view::npos);
    EXPECT_NE(spanish.find("Texto normal."), std::string_view::npos);
    for (std::string_view other : {"english", "", "espa\xF1ol", "Espa\xC3\xB1ol"}) {
        const std::string_view sample = SamplePage(other);
        EXPECT_NE(sample.find("<h1>Heading</h1>"), std::string_view::npos) << other;
        EXPECT_NE(sample.find("<a href=NoWhere>First HotSpot Item</a>"), std::string_view::npos) << other;
    }
}

TEST(ColorChoice, OfferedAboveTwoHundredFiftySixColours) {
    for (int depth : {1, 4, 8}) EXPECT_FALSE(OffersColorChoice(depth)) << depth;
    for (int depth : {9, 15, 16, 24, 32}) EXPECT_TRUE(OffersColorChoice(depth)) << depth;
}

}  // namespace
