#pragma once
// The text of a laid-out page as one string, exactly the text that selecting and copying the
// whole page gives (htmlengine/selection.h: blocks in reading order, the separators between
// them, pictures as their ALT text), with each character traced back to its place in the
// document. From that the page answers where a character lies, which line holds it, which links
// and headings the text has, and how an offset and a selection position convert. Offsets count
// UTF-16 units, which for the characters of a page are characters.
#include <string>
#include <vector>

#include "htmlengine/selection.h"
#include "platform/canvas.h"

namespace htmlengine {

class TCell;
class TSection;
class TSectionBase;
class TSectionList;

class TPageText {
public:
    struct Link {
        int Start = 0;  // [Start, End) in Text()
        int End = 0;
        std::string Url;  // as the page wrote it (UTF-8)
    };
    struct Heading {
        int Start = 0;
        int End = 0;
        int Level = 0;  // 1 … 6
    };

    TPageText() = default;
    // Reads a document that has been laid out; it must stay laid out (and alive) while the
    // geometry questions below are asked.
    explicit TPageText(TSectionList& Document);

    const std::u16string& Text() const { return text_; }
    int Length() const { return static_cast<int>(text_.size()); }
    const std::vector<Link>& Links() const { return links_; }
    const std::vector<Heading>& Headings() const { return headings_; }
    // The links and headings together in reading order (a heading before a link that starts
    // where it starts): what assistive technology lists as the page's parts.
    struct Part {
        bool IsHeading = false;
        int Index = 0;  // into Headings() or Links()
    };
    std::vector<Part> Parts() const;
    // The place of link Index among Parts().
    int PartOfLink(int Index) const;
    // The link whose text holds Offset, or -1.
    int LinkAt(int Offset) const;
    // The offset of the first character of a block, or -1 when the block has no text here.
    int SectionStart(const TSectionBase* Section) const;

    // Offsets and the selection's positions (box and character of the section), both ways.
    TTextPos PosOf(int Offset) const;
    int OffsetOf(TTextPos Pos) const;

    // The laid-out line that holds Offset as [Start, End) (the separator after a block belongs
    // to the block's last line). False outside the text.
    bool LineAt(int Offset, int& Start, int& End) const;
    // The box of the characters [Start, End) of one line, in document pixels from the
    // document's left edge (the viewer adds its margin). The range is cut at the end of the line
    // that holds Start. False for an empty range or one outside the text.
    bool RangeBox(platform::Canvas& Canvas, int Start, int End, platform::Rect& Box) const;
    // The offset of the character nearest to a document point, or -1 on an empty page.
    int OffsetAt(platform::Canvas& Canvas, int X, int Y) const;

private:
    // One text box's characters in Text().
    struct Piece {
        TSection* Section = nullptr;
        int Box = 0;
        int Start = 0;  // first character in Text()
        int X = 0;      // the block's left edge and top in the document
        int Y = 0;
        std::vector<int> Buff;  // for each character, its offset in the section's Buff
        int BuffEnd = 0;        // the Buff offset after the last character read
        int Length() const { return static_cast<int>(Buff.size()); }
    };
    // The piece that holds Offset (the separator after it included), or -1.
    int PieceAt(int Offset) const;
    // The Buff offset of Offset inside a piece (BuffEnd after its characters).
    int BuffOf(const Piece& piece, int Offset) const;
    // The first offset of a piece whose Buff offset is at or after B.
    int OffsetOfBuff(const Piece& piece, int B) const;

    std::vector<TTextBox> boxes_;
    std::u16string text_;
    std::vector<Piece> pieces_;
    std::vector<Link> links_;
    std::vector<Heading> headings_;
};

}  // namespace htmlengine
