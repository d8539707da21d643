#pragma once
// Fonts of a document: TMyFont (a font whose size is kept in twelfths of the document's base
// size), TFontObj (one font run of a text section) and TFontList (the runs of a section).
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "htmlengine/block_memory.h"
#include "platform/canvas.h"

namespace htmlengine {

class TSectionList;

// The largest base font size (points) a document is laid out with: heading scales and line heights
// of larger sizes would overflow the layout's 32-bit arithmetic.
constexpr int MaxFontSize = 1000;

// The style set that every new font run receives on top of its font (bold, italic, underline,
// struck out).
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// A platform font plus its size in twelfths of the document's base size. Assigning one TMyFont
// to another copies NormalSize and FixedFace with the font's own properties.
class TMyFont : public platform::FontSpec {
public:
    TMyFont() = default;
    explicit TMyFont(const platform::FontSpec& spec) : platform::FontSpec(spec) {}

    int NormalSize = 12;     // twelfths of the document's FontSize (12 = the base size)
    bool FixedFace = false;  // UpdateFont keeps the face (monospaced text)
    bool OwnFace = false;    // UpdateFont keeps the face a FONT tag gave
    bool OwnColor = false;   // UpdateFont keeps the colour a FONT tag gave
    // SUB and SUP: the text is drawn lowered or raised by a third of its line's ascent.
    enum TShift : int { NoShift = 0, Lowered = 1, Raised = 2 };
    int Shift = NoShift;

    const platform::FontSpec& Spec() const { return *this; }
    TFontStyles Style() const;
    void AddStyle(TFontStyles styles);
    void SetStyle(TFontStyles styles);

    // NormalSize := Twelfths; point size := Twelfths × FontSize / 12, rounded to nearest.
    void SetNormalSize(const TSectionList& List, int Twelfths);
    // Face from the document (unless FixedFace or OwnFace), size from NormalSize, colour as given
    // (unless OwnColor).
    void UpdateFont(const TSectionList& List, platform::TColor Colour);
};

// The link of a run, or none, with the reading of a std::optional<std::string>. Only the runs
// inside links have one, so it is kept behind a pointer: a run outside a link, the common kind,
// costs 8 bytes for it instead of an optional string's 40.
class TLinkTarget {
public:
    TLinkTarget() = default;
    TLinkTarget(const TLinkTarget& Other) : url_(Other.url_ ? std::make_unique<std::string>(*Other.url_) : nullptr) {}
    TLinkTarget& operator=(const TLinkTarget& Other) {
        if (this != &Other) url_ = Other.url_ ? std::make_unique<std::string>(*Other.url_) : nullptr;
        return *this;
    }
    TLinkTarget(TLinkTarget&&) noexcept = default;
    TLinkTarget& operator=(TLinkTarget&&) noexcept = default;
    ~TLinkTarget() = default;
    TLinkTarget& operator=(const std::string& Url) {
        url_ = std::make_unique<std::string>(Url);
        return *this;
    }

    bool has_value() const { return url_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const std::string& operator*() const { return *url_; }
    void reset() { url_.reset(); }
    std::optional<std::string> Optional() const { return url_ ? std::optional<std::string>(*url_) : std::nullopt; }
    friend bool operator==(const TLinkTarget& Link, const std::optional<std::string>& Url) {
        return Link.has_value() == Url.has_value() && (!Url || *Link == *Url);
    }

private:
    std::unique_ptr<std::string> url_;
};

// One font run: the characters from Pos up to the next run's Pos (or the end of the text).
class TFontObj : public TBlockAllocated {
public:
    TFontObj(int Pos, const TMyFont& Font);
    TFontObj(const TFontObj& T) = default;  // copies Pos, font, link and metrics

    int Pos = 0;
    TMyFont TheFont;
    // Metrics of TheFont on the canvas it was last measured with (every layout and MinMaxWidth
    // measures its runs first, so a font change is always picked up).
    int FontHeight = 0;  // character height plus external leading
    int tmHeight = 0;    // character height
    int Overhang = 0;    // extra width that synthesized bold or italic adds to every extent
    int Descent = 0;
    TLinkTarget UrlTarget;  // none: not a link

    void Measure(platform::Canvas& Canvas);
    // Colour HotSpotColor for a link, else FontColor; then the font follows the document.
    void UpdateFont(const TSectionList& List);
};

// The runs of a section, ordered by Pos; never empty once the section is constructed.
class TFontList : public TBlockAllocated {
public:
    TFontList() = default;
    TFontList(const TFontList&) = delete;
    TFontList& operator=(const TFontList&) = delete;

    std::unique_ptr<TFontList> CreateCopy() const;

    int Count() const { return static_cast<int>(Items.size()); }
    TFontObj* operator[](int i) const { return Items[static_cast<std::size_t>(i)].get(); }
    TFontObj* Last() const { return Items.back().get(); }
    void Add(std::unique_ptr<TFontObj> Run) { Items.push_back(std::move(Run)); }

    // Index of the last run whose Pos ≤ P (0 when P lies before every run).
    int IndexAt(int P) const;

    std::pmr::vector<std::unique_ptr<TFontObj>> Items{BlockMemory()};
};

}  // namespace htmlengine
