/*
 * Turns fonts and colours given to the dialog into selected list entries, and those entries back
 * into values. The constructor builds both lists before it selects anything, because the setters
 * store an index found by FindEntry. The getters read the entry at that index, so a name comes
 * back in the list's spelling: "arial" may return as "Arial".
 */
#include "settings/core/font_settings.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/text1252.h"

namespace pagivox::settings {
namespace {

constexpr std::string_view kEnglishSample =
    "<center><h1>Heading</h1></center><ul>Some normal text.<li><a href=NoWhere>First HotSpot "
    "Item</a><li><b>Bold Text</b><li><i>Italicized Text</i></ul><hr>";
// Windows-1252: \xED is "í".
constexpr std::string_view kSpanishSample =
    "<center><h1>T\xED"
    "tulo</h1></center><ul>Texto normal.<li><a href=NoWhere>Primer v\xED"
    "nculo</a><li><b>Texto en negrita</b><li><i>Texto en cursiva</i></ul><hr>";
// Text 99 in Spanish, as the string table gives it (UTF-8).
constexpr std::string_view kSpanishName = "espa\xC3\xB1ol";

}  // namespace

std::vector<std::string> FontListEntries(std::vector<std::string> screenFonts) {
    // The limit counts UTF-8 bytes, so an accented letter uses up two of the 31.
    std::erase_if(screenFonts, [](const std::string& n) { return n.empty() || n.size() > kMaxFontName; });
    if (FindEntry(screenFonts, kFallbackFont) < 0) screenFonts.emplace_back(kFallbackFont);
    // Ties of letter case are ordered by their bytes, so the list is the same on every run.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(screenFonts.size());
    // The key is made before n is emptied: std::move only casts, and the string is taken inside
    // emplace_back.
    for (auto& n : screenFonts) keyed.emplace_back(platform::AnsiLowerCase(n), std::move(n));
    std::sort(keyed.begin(), keyed.end());
    // unique compares neighbours only, hence the sort first. It keeps the first of a run: of
    // "Arial" and "ARIAL" the latter stays, as capitals have lower byte values.
    keyed.erase(
        std::unique(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        keyed.end());
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& k : keyed) names.push_back(std::move(k.second));
    return names;
}

int FindEntry(const std::vector<std::string>& list, std::string_view text) {
    const std::string wanted = platform::AnsiLowerCase(text);
    // Entries of another byte length never match, which also spares converting them.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].size() == text.size() && platform::AnsiLowerCase(list[i]) == wanted) return static_cast<int>(i);
    return -1;
}

int HeldFontSize(int size) { return std::clamp(size, kMinFontSize, kMaxFontSize); }

// 8 bits give exactly 256 colours, so 9 is the first depth above that.
bool OffersColorChoice(int colorDepth) { return colorDepth >= 9; }

std::string_view SamplePage(std::string_view text99) {
    return text99 == kSpanishName ? kSpanishSample : kEnglishSample;
}

// TakeSaved comes last, so that Reset's values include the selections just made.
TFontSettings::TFontSettings(std::vector<std::string> screenFonts)
    : fonts_(FontListEntries(std::move(screenFonts))), backs_(kBackgroundIdents.begin(), kBackgroundIdents.end()) {
    SetFontName("Times New Roman");
    SetBackground(platform::clBtnFace);
    TakeSaved();
}

void TFontSettings::SetFontName(const std::string& name) {
    sampleFontName_ = std::string(platform::Utf8Prefix(name, kMaxFontName));
    fontIndex_ = FindEntry(fonts_, sampleFontName_);
    if (fontIndex_ < 0) fontIndex_ = FindEntry(fonts_, kFallbackFont);
}

// Entries are only appended, so earlier indexes stay valid: the first new colour after the 19
// initial ones gets index 19.
void TFontSettings::SetBackground(platform::TColor color) {
    const std::string text = platform::ColorToString(color).substr(0, kMaxBackgroundText);
    backIndex_ = FindEntry(backs_, text);
    if (backIndex_ < 0) {
        backs_.push_back(text);
        backIndex_ = static_cast<int>(backs_.size()) - 1;
    }
}

std::string TFontSettings::FontName() const {
    if (fontIndex_ < 0) return std::string(kFallbackFont);
    return std::string(platform::Utf8Prefix(fonts_[static_cast<std::size_t>(fontIndex_)], kMaxFontName));
}

platform::TColor TFontSettings::Background() const {
    if (backIndex_ < 0) return platform::clBtnFace;
    return platform::StringToColor(backs_[static_cast<std::size_t>(backIndex_)]);
}

// The order must follow TFontValues' fields; two swapped colours would still compile.
TFontValues TFontSettings::Values() const {
    return {FontName(), FontColor(), FontSize(), HotSpotColor(), Background()};
}

}  // namespace pagivox::settings
