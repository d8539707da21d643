#pragma once
// The rules of the font and colour dialog, kept apart from its widgets: which fonts and
// background colours its lists offer, how a value given to the dialog selects an entry, what
// the dialog hands back, the colours of its two grids, the sample page of each language and
// when free colour choice is offered. Texts are UTF-8.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"

namespace pagivox::settings {

// The five values the dialog edits, in the order a page window hands them over.
struct TFontValues {
    std::string FontName;
    platform::TColor FontColor = platform::clBtnText;
    int FontSize = 12;
    platform::TColor HotSpotColor = platform::clBlue;
    platform::TColor Background = platform::clBtnFace;
    bool operator==(const TFontValues&) const = default;
};

// Font face names are at most this long; longer names are cut.
constexpr std::size_t kMaxFontName = 31;
// A background's text form is cut to this length before it is looked up.
constexpr std::size_t kMaxBackgroundText = 80;
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 24;
// The entry selected when a font name is not offered.
constexpr std::string_view kFallbackFont = "System";

// The background list as it starts: the basic colours, then three system colours.
constexpr std::array<std::string_view, 19> kBackgroundIdents = {
    "clBlack", "clMaroon", "clGreen",      "clOlive",  "clNavy",   "clPurple", "clTeal",
    "clGray",  "clSilver", "clRed",        "clLime",   "clYellow", "clBlue",   "clFuchsia",
    "clAqua",  "clWhite",  "clBackground", "clWindow", "clBtnFace"};

// The cells of a colour grid, row by row (8 columns, 2 rows): the first eight and the last eight
// of the twenty static colours of the display's system palette.
constexpr int kGridColumns = 8;
constexpr int kGridRows = 2;
constexpr std::array<platform::TColor, 16> kGridColors = {
    platform::clBlack, platform::clMaroon,  platform::clGreen, platform::clOlive, platform::clNavy, platform::clPurple,
    platform::clTeal,  platform::clSilver,  platform::clGray,  platform::clRed,   platform::clLime, platform::clYellow,
    platform::clBlue,  platform::clFuchsia, platform::clAqua,  platform::clWhite};

// The font list: the screen's families sorted as the list sorts (letter case ignored), each
// name once. Names that do not fit a face name (more than 31 characters) are left out, since the
// dialog could not hand them back whole; "System" is always offered, so the fallback always
// finds its entry.
std::vector<std::string> FontListEntries(std::vector<std::string> screenFonts);

// The index of text in a list, letter case ignored (as the lists look entries up); -1 if absent.
int FindEntry(const std::vector<std::string>& list, std::string_view text);

// The size as the size box holds it.
int HeldFontSize(int size);

// Free colour choice (the three small buttons) needs more than 256 colours.
bool OffersColorChoice(int colorDepth);

// The sample page for the interface language: Spanish when text 99 reads "español", else English.
std::string_view SamplePage(std::string_view text99);

// The dialog's state: the two lists with their selections, the plain fields and the values
// saved when the dialog is shown. It starts as a new sample viewer does (Times New Roman, 12
// points, button-text, blue, button-face), so every value is defined before the setters run.
class TFontSettings {
public:
    explicit TFontSettings(std::vector<std::string> screenFonts = {});

    const std::vector<std::string>& FontEntries() const { return fonts_; }
    const std::vector<std::string>& BackEntries() const { return backs_; }
    // The selected entries (-1 when none).
    int FontIndex() const { return fontIndex_; }
    int BackIndex() const { return backIndex_; }

    // The name cut to 31 characters selects its entry, else the "System" entry. The name the
    // sample is drawn with is the cut name in either case.
    void SetFontName(const std::string& name);
    const std::string& SampleFontName() const { return sampleFontName_; }
    void SetFontSize(int size) { fontSize_ = HeldFontSize(size); }
    void SetFontColor(platform::TColor color) { fontColor_ = color; }
    void SetHotSpotColor(platform::TColor color) { hotSpotColor_ = color; }
    // Selects the colour's text form, appending it to the list when it is not there yet.
    void SetBackground(platform::TColor color);

    // The selected font entry (at most 31 characters).
    std::string FontName() const;
    int FontSize() const { return fontSize_; }
    platform::TColor FontColor() const { return fontColor_; }
    platform::TColor HotSpotColor() const { return hotSpotColor_; }
    // The selected background entry turned back into a colour.
    platform::TColor Background() const;
    TFontValues Values() const;

    // The values as they are now become the ones Reset brings back.
    void TakeSaved() { saved_ = Values(); }
    const TFontValues& Saved() const { return saved_; }

private:
    std::vector<std::string> fonts_;
    std::vector<std::string> backs_;
    int fontIndex_ = -1;
    int backIndex_ = -1;
    std::string sampleFontName_;
    int fontSize_ = 12;
    platform::TColor fontColor_ = platform::clBtnText;
    platform::TColor hotSpotColor_ = platform::clBlue;
    TFontValues saved_;
};

}  // namespace pagivox::settings
