#pragma once
// The text of a laid-out page in reading order, the text that copying the whole page gives:
// the text blocks top down (table cells row by row, left to right), one line break between
// blocks, an inline picture as the object character U+FFFC. Each character can be traced back
// to its block, so the page also answers where a character lies, which line holds it, and which
// links and headings the text has. The offsets count UTF-16 units, which for the characters of
// a page are characters.
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace htmlengine {

class TCell;
class TSectionBase;
class TSection;
class TSectionList;

class TPageText {
public:
    struct Link {
        int Start = 0;  // [Start, End) in Text()
        int End = 0;
        std::string Url;  // as the page wrote it (Windows-1252)
    };
    struct Heading {
        int Start = 0;
        int End = 0;
        int Level = 0;  // 1 … 6
    };

    TPageText() = default;
    // Reads a document that has been laid out; it must stay laid out (and alive) while the
    // geometry questions below are asked.
    explicit TPageText(const TSectionList& Document);

    const std::u16string& Text() const { return text_; }
    int Length() const { return static_cast<int>(text_.size()); }
    const std::vector<Link>& Links() const { return links_; }
    const std::vector<Heading>& Headings() const { return headings_; }
    // The link whose text holds Offset, or -1.
    int LinkAt(int Offset) const;

    // The offset of the first character of a block, or -1 when the block has no text here.
    int SectionStart(const TSectionBase* Section) const;

    // The laid-out line that holds Offset as [Start, End) (the line break after a block belongs
    // to the block's last line). False outside the text.
    bool LineAt(int Offset, int& Start, int& End) const;
    // The box of the characters [Start, End) of one line, in document pixels from the
    // document's left edge (the viewer adds its margin). The range is cut at the end of the line
    // that holds Start. False for an empty range or one outside the text.
    bool RangeBox(platform::Canvas& Canvas, int Start, int End, platform::Rect& Box) const;
    // The offset of the character nearest to a document point, or -1 on an empty page.
    int OffsetAt(platform::Canvas& Canvas, int X, int Y) const;

private:
    // One text block's characters in Text().
    struct Piece {
        TSection* Section = nullptr;
        int Start = 0;   // first character in Text(); the block's Buff offset 0
        int Length = 0;  // Buff characters (the line break after them is not counted)
        int X = 0;       // the block's left edge in the document
    };
    void AddCell(const TCell& Cell, int X, int& HeadingLevel);
    void AddSection(TSection& Section, int X, int HeadingLevel);
    // The piece that holds Offset (its trailing line break included), or -1.
    int PieceAt(int Offset) const;

    std::u16string text_;
    std::vector<Piece> pieces_;
    std::vector<Link> links_;
    std::vector<Heading> headings_;
};

}  // namespace htmlengine
