/*
 * Flattens a laid-out document into one string and answers questions about offsets in it. The
 * constructor walks the text boxes once, appending separators and characters to the string and
 * recording for each box a piece that maps its characters back to Buff offsets; links and headings
 * are gathered on the same walk. The other methods only read the result: PieceAt and BuffOf lead
 * from an offset to a Buff offset, and OffsetOfBuff leads back. The pieces keep plain section
 * pointers, which the line and box questions follow to the section's current Lines.
 */
#include "htmlengine/page_text.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "htmlengine/document.h"
#include "htmlengine/sections.h"
#include "htmlengine/tables.h"
#include "platform/encoding.h"

namespace htmlengine {
namespace {

// The line of Section that holds Buff offset B; the last line for an offset after them all.
const LineRec* LineHolding(const TSection& Section, int B) {
    // Callers must handle null: LineAt then treats the whole piece as one line, and RangeBox gives
    // up.
    if (Section.Lines.empty()) return nullptr;
    for (const LineRec& line : Section.Lines)
        if (B >= line.Start && B < line.Start + line.Ln) return &line;
    return &Section.Lines.back();
}

// The heading level of every text block that stands between a heading's opening gap and its
// closing one.
void CollectHeadings(const TCell& Cell, std::map<const TSection*, int>& Levels) {
    // Each heading gap flips this state: the first sets the level, the next resets it to 0
    // whatever level it carries itself. The recursion into table cells starts again from 0, so a
    // table inside a heading does not pass the level on to its cells.
    int level = 0;
    for (int i = 0; i < Cell.Count(); ++i) {
        TSectionBase* block = Cell[i];
        if (auto* heading = dynamic_cast<THeadingSpace*>(block)) {
            level = level == 0 ? heading->HeadingLevel : 0;
        } else if (auto* section = dynamic_cast<TSection*>(block)) {
            if (level > 0) Levels[section] = level;
        } else if (auto* table = dynamic_cast<ThtmlTable*>(block)) {
            // A caption begins with a spacing gap that is no heading; cells are their own.
            for (const auto& row : table->Rows)
                for (const TCellObj* cell : row->Items)
                    if (!cell->IsPlaceholder() && cell->Cell) CollectHeadings(*cell->Cell, Levels);
        }
    }
}

}  // namespace

TPageText::TPageText(TSectionList& Document) : boxes_(TextBoxes(Document)) {
    std::map<const TSection*, int> levels;
    CollectHeadings(Document, levels);
    for (std::size_t b = 0; b < boxes_.size(); ++b) {
        const TTextBox& box = boxes_[b];
        TSection& s = *box.Section;
        // What copying puts between this box and the one before (ASCII separators).
        if (b > 0)
            for (char c : box.Before) text_.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        Piece piece;
        piece.Section = &s;
        piece.Box = static_cast<int>(b);
        // Taken after the separators are appended, so they lie before Start and belong to no
        // piece's Buff. PieceAt counts them to the piece before.
        piece.Start = Length();
        piece.X = box.X;
        piece.Y = box.Y;
        // As the copy: the spaces that end a block are where its line broke (preformatted text
        // keeps them), a picture is its ALT text.
        int to = s.Len();
        if (!dynamic_cast<TPreFormated*>(&s))
            while (to > 0 && s.Buff[static_cast<std::size_t>(to - 1)] == ' ' && !s.ImageAt(to - 1)) --to;
        for (int p = 0; p < to; ++p) {
            if (const TImageObj* image = s.ImageAt(p)) {
                if (image->Alt) {
                    const std::u16string alt = platform::Utf8ToUtf16(*image->Alt);
                    text_ += alt;
                    // Every ALT character maps to the picture's single Buff offset: a three-letter
                    // ALT at offset 5 adds 5, 5, 5. Buff therefore never decreases, which the
                    // binary search in OffsetOfBuff depends on. A picture without ALT adds
                    // nothing.
                    piece.Buff.insert(piece.Buff.end(), alt.size(), p);
                }
                continue;
            }
            text_.push_back(s.Buff[static_cast<std::size_t>(p)]);
            piece.Buff.push_back(p);
        }
        piece.BuffEnd = to;
        // The links: characters whose run has a target, neighbours with the same target joined.
        for (int k = 0; k < piece.Length(); ++k) {
            const TFontObj* run = s.FontAt(piece.Buff[static_cast<std::size_t>(k)]);
            if (!run || !run->UrlTarget) continue;
            const int at = piece.Start + k;
            // A change of font inside a link starts a new run with the same target, so runs that
            // touch are joined here. A separator between two blocks leaves a gap in the offsets
            // and starts a new link.
            if (!links_.empty() && links_.back().End == at && links_.back().Url == *run->UrlTarget)
                ++links_.back().End;
            else
                links_.push_back({at, at + 1, *run->UrlTarget});
        }
        if (const auto it = levels.find(&s); it != levels.end() && piece.Length() > 0) {
            const int end = piece.Start + piece.Length();
            if (!headings_.empty() && headings_.back().Level == it->second && pieces_.size() > 0 &&
                headings_.back().End == pieces_.back().Start + pieces_.back().Length())
                headings_.back().End = end;
            else
                headings_.push_back({piece.Start, end, it->second});
        }
        // Added last, because the heading test above reads pieces_.back() as the box before this
        // one.
        pieces_.push_back(std::move(piece));
    }
}

std::vector<TPageText::Part> TPageText::Parts() const {
    std::vector<Part> parts;
    std::size_t h = 0;
    // A merge of two sorted lists with one extra round, in which l equals the link count and the
    // remaining headings are flushed. With headings at 0 and 20 and a link at 5, the result is
    // heading 0, link 0, heading 1.
    for (std::size_t l = 0; l <= links_.size(); ++l) {
        while (h < headings_.size() && (l == links_.size() || headings_[h].Start <= links_[l].Start))
            parts.push_back({true, static_cast<int>(h++)});
        if (l < links_.size()) parts.push_back({false, static_cast<int>(l)});
    }
    return parts;
}

int TPageText::PartOfLink(int Index) const {
    if (Index < 0 || Index >= static_cast<int>(links_.size())) return -1;
    // Counts with the same <= as Parts(), so that both agree when a heading and a link start
    // together.
    int before = 0;
    for (const Heading& h : headings_)
        if (h.Start <= links_[static_cast<std::size_t>(Index)].Start) ++before;
    return Index + before;
}

int TPageText::LinkAt(int Offset) const {
    for (std::size_t i = 0; i < links_.size(); ++i)
        if (Offset >= links_[i].Start && Offset < links_[i].End) return static_cast<int>(i);
    return -1;
}

int TPageText::SectionStart(const TSectionBase* Section) const {
    for (const Piece& piece : pieces_)
        if (piece.Section == Section) return piece.Start;
    return -1;
}

int TPageText::PieceAt(int Offset) const {
    if (Offset < 0 || Offset >= Length()) return -1;
    // Finds the first piece that starts after Offset and steps back one. With "ab", two separators
    // and "cd", the pieces start at 0 and 4, so offset 3 gives piece 0.
    const auto it =
        std::upper_bound(pieces_.begin(), pieces_.end(), Offset, [](int o, const Piece& p) { return o < p.Start; });
    if (it == pieces_.begin()) return -1;
    return static_cast<int>(it - pieces_.begin()) - 1;
}

int TPageText::BuffOf(const Piece& piece, int Offset) const {
    const int k = Offset - piece.Start;
    if (k < 0) return 0;
    if (k >= piece.Length()) return piece.BuffEnd;
    return piece.Buff[static_cast<std::size_t>(k)];
}

int TPageText::OffsetOfBuff(const Piece& piece, int B) const {
    // A Buff offset that was not read moves on to the next one that was: in 0, 1, 5, 5, 5, 6 both
    // 3 and 5 give index 2, the first ALT character.
    const auto it = std::lower_bound(piece.Buff.begin(), piece.Buff.end(), B);
    return piece.Start + static_cast<int>(it - piece.Buff.begin());
}

TTextPos TPageText::PosOf(int Offset) const {
    if (pieces_.empty()) return {};
    if (Offset >= Length()) return {pieces_.back().Box, pieces_.back().BuffEnd};
    // A negative offset is looked up as 0, and BuffOf then answers 0 for it.
    const int p = PieceAt(std::max(0, Offset));
    if (p < 0) return {pieces_.front().Box, 0};
    const Piece& piece = pieces_[static_cast<std::size_t>(p)];
    return {piece.Box, BuffOf(piece, Offset)};
}

int TPageText::OffsetOf(TTextPos Pos) const {
    for (const Piece& piece : pieces_)
        if (piece.Box == Pos.Box)
            return Pos.Offset >= piece.BuffEnd ? piece.Start + piece.Length() : OffsetOfBuff(piece, Pos.Offset);
    // No piece has this box: a box number past the end maps to the end of the text, a negative one
    // to its start.
    return Pos.Box >= static_cast<int>(boxes_.size()) ? Length() : 0;
}

bool TPageText::LineAt(int Offset, int& Start, int& End) const {
    const int p = PieceAt(Offset);
    if (p < 0) return false;
    const Piece& piece = pieces_[static_cast<std::size_t>(p)];
    // Reaches to the next piece's start, which takes in the separators between the two.
    const int pieceEnd =
        static_cast<std::size_t>(p) + 1 < pieces_.size() ? pieces_[static_cast<std::size_t>(p) + 1].Start : Length();
    const LineRec* line = LineHolding(*piece.Section, BuffOf(piece, Offset));
    if (!line) {
        Start = piece.Start;
        End = pieceEnd;
        return true;
    }
    Start = OffsetOfBuff(piece, line->Start);
    End = OffsetOfBuff(piece, line->Start + line->Ln);
    if (End >= piece.Start + piece.Length()) End = pieceEnd;
    // A line holding only characters that are not read (trailing spaces) still holds Offset.
    if (Start > Offset) Start = Offset;
    return true;
}

bool TPageText::RangeBox(platform::Canvas& Canvas, int Start, int End, platform::Rect& Box) const {
    if (End <= Start) return false;
    const int p = PieceAt(Start);
    if (p < 0) return false;
    const Piece& piece = pieces_[static_cast<std::size_t>(p)];
    TSection& section = *piece.Section;
    const int b = std::min(BuffOf(piece, Start), section.Len());
    const LineRec* line = LineHolding(section, b);
    if (!line) return false;
    // A picture's ALT text is the picture: its characters all stand for its one Buff character.
    int e = End >= piece.Start + piece.Length() ? piece.BuffEnd : BuffOf(piece, End);
    // Start and End inside one ALT text give the same Buff offset, so e moves one on to cover the
    // picture. When Start is on a separator, e stays at b and the box has no width.
    if (e == b && Start - piece.Start < piece.Length()) e = b + 1;
    e = std::clamp(e, b, std::min(line->Start + line->Ln, section.Len()));
    const int left = piece.X + line->LineIndent + section.TextWidth(Canvas, line->Start, b - line->Start, false);
    const int width = e > b ? section.TextWidth(Canvas, b, e - b, false) : 0;
    // Line tops count from the section's top. SpaceBefore is skipped, so the box covers the text
    // height LineHt without the room added above it.
    const int top = piece.Y + line->Top + line->SpaceBefore;
    Box = platform::Rect{left, top, left + width, top + line->LineHt};
    return true;
}

int TPageText::OffsetAt(platform::Canvas& Canvas, int X, int Y) const {
    // Each box has its piece, so no pieces means there are no boxes to search either.
    if (pieces_.empty()) return -1;
    return OffsetOf(TextPosAt(Canvas, boxes_, X, Y));
}

}  // namespace htmlengine
