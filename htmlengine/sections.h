#pragma once
// The blocks of a document: TSectionBase and its kinds that are not tables — text sections
// (TSection), preformatted lines, list and definition items, paragraph and heading gaps and the
// horizontal rule. Coordinates and heights are document pixels in plain ints (no 16-bit cut).
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "htmlengine/block_memory.h"
#include "htmlengine/fonts.h"
#include "htmlengine/images.h"
#include "platform/canvas.h"

namespace htmlengine {

class TAttributeList;
class TSectionList;

// A block of the document. LayOut, Paint, UrlAt, MinMaxWidth, UpdateFonts and CreateCopy are
// what layout, painting, hit testing, font changes and printing ask of every kind.
class TSectionBase : public TBlockAllocated {
public:
    TSectionBase() = default;
    virtual ~TSectionBase() = default;
    TSectionBase(const TSectionBase&) = delete;
    TSectionBase& operator=(const TSectionBase&) = delete;

    // A deep copy whose document is AMasterList (the print copy).
    virtual std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const;
    // Lays the block out with its top at document position Y in Width; returns the height (also
    // kept in SectionHeight); MaxWidth receives the width the block really occupies.
    virtual int LayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth);
    // Paints the block with its top-left at (X, Y) when it meets ClipRect vertically; returns
    // Y + SectionHeight. ClipWidth is the width available to the block (preformatted text clips).
    virtual int Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int ClipWidth, int X, int Y);
    // X, Y relative to the block's top-left; true with the address when a link lies there.
    virtual bool UrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url);
    // Re-reads face, size and colours from the document, then UpdateHeight.
    virtual void UpdateFonts();
    // Recomputes a height that depends only on the document's base font size.
    virtual void UpdateHeight();
    // Narrowest width the block can be laid out in, and the width it needs without breaking.
    virtual void MinMaxWidth(platform::Canvas& Canvas, int& Min, int& Max);
    // Whether a layout further down would change nothing but DrawY (not so for a table, whose
    // rows and cells have positions of their own).
    virtual bool MovesWithDrawY() const { return true; }

    TSectionList* ParentSectionList = nullptr;  // the document; set by TCell::AddSection
    int SectionHeight = 0;
    // The Y of the last LayOut of a text section or table, of the last Paint of a space or rule;
    // the viewer scrolls to an anchor by its section's DrawY.
    int DrawY = 0;

protected:
    // The part of CreateCopy every kind shares.
    void CopyBaseFrom(const TSectionBase& T) { SectionHeight = T.SectionHeight; }
};

// One laid-out line of a text section.
struct LineRec {
    int Start = 0;        // offset of the line's first character in Buff
    int SpaceBefore = 0;  // room above the text for pictures that rise above it
    int SpaceAfter = 0;   // room below the text for pictures that hang below it
    int LineHt = 0;       // the greatest FontHeight of the runs in the line
    int Ln = 0;           // characters in the line, trailing spaces included
    int Descent = 0;      // Descent of the run that gave LineHt
    int LineIndent = 0;   // x of the line's first character from the block's left edge
    int Top = 0;          // y of the line's top from the section's top (sum of the lines above)

    int Height() const { return SpaceBefore + LineHt + SpaceAfter; }
};

enum TListType : int { ltNone = 0, ltNumbered = 1, ltBullet = 2, ltDefinition = 3 };
// The marker a list's or an item's TYPE asks for; lsDefault draws the marker as lists without a
// TYPE always had it (a bullet in the level's colour, a decimal number).
enum TListStyle : int {
    lsDefault = 0,
    lsDisc = 1,
    lsCircle = 2,
    lsSquare = 3,
    lsDecimal = 4,     // 1, 2, 3
    lsLowerAlpha = 5,  // a, b, c
    lsUpperAlpha = 6,  // A, B, C
    lsLowerRoman = 7,  // i, ii, iii
    lsUpperRoman = 8,  // I, II, III
};
// The name of a marker style as the dump writes it ("disc", "circle", "square", "1", "a", "A",
// "i", "I"); empty for lsDefault.
const char* ListStyleName(int Style);
// The marker text of a numbered item (the number and a full stop) in a list style: letters count
// a … z, aa, ab …; roman numerals go up to 3999; any other number is written in digits.
std::string ListMarkerText(int Number, int Style);
enum TJustify : int { jLeft = 1, jCenter = 2, jRight = 3 };

// A text section: text with font runs, links and inline pictures (each picture is one
// character U+00FF in Buff).
//
// Buff is UTF-16: every position, length and offset of a section (font runs, pictures, lines)
// counts UTF-16 units, so a character beyond U+FFFF takes two positions (lines never end
// between them: they end only after a space or a picture, or at the end of a word). Text for
// other code (copying a selection, dumps) is Buff as it stands; platform/encoding converts it
// to UTF-8 (Utf16ToUtf8) and Qt takes it without a conversion.
class TSection : public TSectionBase {
public:
    // Url: the link open when the section starts (empty: none). Style is the parser's current
    // style set, added to the first run's font.
    TSection(int Level, const TMyFont& Font, const std::string& Url, int Justify, TFontStyles Style = 0);

    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const override;
    int LayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth) override;
    int Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int ClipWidth, int X, int Y) override;
    bool UrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url) override;
    void UpdateFonts() override;
    void MinMaxWidth(platform::Canvas& Canvas, int& Min, int& Max) override;
    // Appends text; a leading space is dropped after a space or at the start.
    virtual void AddText(std::u16string_view S);
    // The same for UTF-8 text (code that builds a section from the system's texts).
    void AddText(const std::string& Utf8);

    // Starts a new font run at the end of the text (or changes the last one when no text
    // followed it); a run started inside a link stays in the link.
    void ChangeFont(const TMyFont& Font, TFontStyles Style = 0);
    enum TLinkKind : int { LinkEnd = 60, LinkStart = 61 };
    // ChangeFont, then the newest run's link becomes Url (LinkStart) or none (LinkEnd).
    void SetLink(int Kind, const std::string& Url, const TMyFont& Font, TFontStyles Style = 0);
    // An inline picture at the end of the text.
    void AddImage(const TAttributeList& Attributes);
    void AddImage(std::unique_ptr<TImageObj> Image);  // Image->Pos is set to Len

    // The top of the line containing Y (relative to the section); false with Top = the total
    // height when Y lies below the last line.
    bool LineTopAt(int Y, int& Top) const;

    // Width of N characters from From; StripTrailing leaves trailing spaces out (at least one
    // character stays).
    int TextWidth(platform::Canvas& Canvas, int From, int N, bool StripTrailing);
    // How many characters from From fit in Width, never more than Max.
    int FindCountThatFits(platform::Canvas& Canvas, int Width, int From, int Max);

    // Look-ups by character position.
    TFontObj* FontAt(int P) const;
    int CharsToNextRun(int P) const;
    TImageObj* ImageAt(int P) const { return Images->At(P); }
    int CharsToNextImage(int P) const;  // 0 when a picture is at P; 9999 when none follows

    int Len() const { return static_cast<int>(Buff.size()); }

    // A line longer than LongLine characters is painted from marks of its x positions, so a
    // band costs the glyphs that meet it rather than the whole line (one word of megabytes).
    // Lines up to that length are drawn whole, run by run.
    static constexpr int LongLine = 4096;
    // Characters between two marks inside a run.
    static constexpr int MarkStep = 256;

    std::pmr::u16string Buff{BlockMemory()};
    std::unique_ptr<TFontList> Fonts;
    TImageListPtr Images;
    int ListLevel = 0;
    int Indent = 0;  // ListLevel × 35
    int ListNumber = 0;
    int ListType = ltNone;
    std::pmr::vector<LineRec> Lines{BlockMemory()};
    TMyFont ListFont;  // the first run's font; draws the numbers of a numbered item
    int ListStyle = lsDefault;
    // A list item with no text still lays out one line, which shows its marker.
    bool KeepsMarkerLine = false;
    int Justify = jLeft;
    // TFloatSide: the section starts below the floating pictures on that side (BR CLEAR).
    int ClearBefore = 0;

protected:
    // For CreateCopy of the kinds derived from TSection.
    TSection(const TSection& T, TSectionList* AMasterList);
    void MeasureFonts(platform::Canvas& Canvas);
    void SizeImages(platform::Canvas& Canvas, int* MaxImageWidth);
    // Gap: room above the first line (clearing floats). Floating pictures are placed in the
    // document's float layout as their lines are made; lines beside floats are narrowed.
    void BreakLines(platform::Canvas& Canvas, int Width, int Gap);
    // Left and Right: the room floats take at the line's sides; Gap: room above the line.
    void FinishLine(platform::Canvas& Canvas, int P, int N, int Width, int Left, int Right, int Gap);
    // The width of the first word from P, floating pictures before it left out.
    int FirstWordWidth(platform::Canvas& Canvas, int P);
    // True when the text so far ends in a space, or starts, once floating pictures at its end are
    // left out: a space added then is dropped.
    bool EndsAtSpace() const;
    // Index of the line containing Y (relative to the section) with its top; -1 below the last.
    int FindLineAt(int Y, int& Top) const;
    void DrawLine(platform::Canvas& Canvas, const LineRec& Line, int XX, int Baseline, int TextTop, int X,
                  int ClipWidth, int LineTop);
    void DrawMarker(platform::Canvas& Canvas, const LineRec& Line, int XX, int Yb);

    struct LineMark {
        int Pos = 0;  // offset in Buff: a run's start, a picture, or MarkStep characters further
        int X = 0;    // x at Pos from the line's first character
    };
    struct LongLineMarks {
        int Start = 0;  // the line's Start, by which a painted line finds its marks
        std::vector<LineMark> Marks;
    };
    // Made by the layout that made the lines (ordered by Start, as the lines are), with its
    // canvas; LayOut drops them with the lines.
    // Made for the first long line, which few sections have.
    std::unique_ptr<std::vector<LongLineMarks>> LongLines;
    const std::vector<LineMark>& MarksOf(platform::Canvas& Canvas, const LineRec& Line);
    void MakeMarks(platform::Canvas& Canvas, const LineRec& Line, std::vector<LineMark>& Marks);
    void DrawLongLine(platform::Canvas& Canvas, const LineRec& Line, int XX, int Baseline, int TextTop, int X,
                      int ClipWidth, int LineTop, const platform::Rect& ClipRect);
};

// One line of preformatted text: never wraps, is clipped to the width it is given when painted.
class TPreFormated : public TSection {
public:
    TPreFormated(int Level, const TMyFont& Font, const std::string& Url, int Justify, TFontStyles Style = 0);

    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const override;
    int LayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth) override;
    void MinMaxWidth(platform::Canvas& Canvas, int& Min, int& Max) override;
    // An empty text becomes one space; spaces are kept as they are.
    void AddText(std::u16string_view S) override;
    using TSection::AddText;

protected:
    TPreFormated(const TPreFormated& T, TSectionList* AMasterList) : TSection(T, AMasterList) {}
};

class TUListItem : public TSection {
public:
    TUListItem(int Level, const TMyFont& Font, const std::string& Url, TFontStyles Style = 0);
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const override;

protected:
    TUListItem(const TUListItem& T, TSectionList* AMasterList) : TSection(T, AMasterList) {}
};

class TDListItem : public TUListItem {
public:
    TDListItem(int Level, const TMyFont& Font, const std::string& Url, TFontStyles Style = 0);
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const override;

protected:
    TDListItem(const TDListItem& T, TSectionList* AMasterList) : TUListItem(T, AMasterList) {}
};

class TOListItem : public TUListItem {
public:
    TOListItem(int Level, int Number, const TMyFont& Font, const std::string& Url, TFontStyles Style = 0);
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const override;

protected:
    TOListItem(const TOListItem& T, TSectionList* AMasterList) : TUListItem(T, AMasterList) {}
};

// The gap of a paragraph: 14 twelfths of the base font size.
class TParagraphSpace : public TSectionBase {
public:
    TParagraphSpace() = default;
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const override;
    void UpdateHeight() override;
};

// The gap before and after a heading, by its level.
class THeadingSpace : public TSectionBase {
public:
    explicit THeadingSpace(int HeadingLevel) : HeadingLevel(HeadingLevel) {}
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const override;
    void UpdateHeight() override;

    int HeadingLevel = 0;
};

// A horizontal rule: engraved on a button-face or picture background, else a line in the text
// colour. The HR tag may give it a thickness (SIZE), a length in pixels or percent (WIDTH), a
// place for a shorter rule (ALIGN, centred by default) and a flat look (NOSHADE).
class THorzLine : public TSectionBase {
public:
    THorzLine() = default;
    explicit THorzLine(const TAttributeList& Attributes);
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* AMasterList) const override;
    int LayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth) override;
    int Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int ClipWidth, int X, int Y) override;
    void UpdateHeight() override;

    // True when the tag gave any of the attributes below (the plain rule is drawn as before).
    bool HasAttributes() const { return Size > 0 || WidthPx > 0 || WidthPercent > 0 || Align != 0 || NoShade; }

    int LineWidth = 0;          // the width of the last layout
    int Size = 0;               // thickness in pixels; 0: the plain rule's
    int WidthPx = 0;            // length in pixels; 0: none given
    int WidthPercent = 0;       // length in percent of the room between the margins; 0: none given
    int Align = 0;              // 1 left, 2 centre, 3 right; 0: none given (centre)
    bool NoShade = false;       // a solid bar in the text colour
    int RuleLeft = 0;           // from the last layout: x of the rule's left end from the block's left
    int RuleLength = 0;         // and its length
    bool BesideFloats = false;  // the last layout shortened it beside floating pictures
};

// Rounded scaling a × b / c: to the nearest integer, halves away from zero (0 when c is 0).
int MulDiv(int a, int b, int c);

}  // namespace htmlengine
