#include "htmlengine/page_text.h"

#include <algorithm>
#include <string_view>

#include "htmlengine/document.h"
#include "htmlengine/sections.h"
#include "htmlengine/tables.h"
#include "platform/text1252.h"

namespace htmlengine {
namespace {

constexpr char16_t kObjectCharacter = 0xFFFC;
constexpr unsigned char kPictureCharacter = 255;

// The line of Section that holds Buff offset B; the last line for an offset after them all.
const LineRec* LineHolding(const TSection& Section, int B) {
    if (Section.Lines.empty()) return nullptr;
    for (const LineRec& line : Section.Lines)
        if (B >= line.Start && B < line.Start + line.Ln) return &line;
    return &Section.Lines.back();
}

}  // namespace

TPageText::TPageText(const TSectionList& Document) {
    int headingLevel = 0;
    AddCell(Document, 0, headingLevel);
    // The line break after the last block is not part of the page.
    if (!text_.empty() && text_.back() == u'\n') text_.pop_back();
}

void TPageText::AddCell(const TCell& Cell, int X, int& HeadingLevel) {
    for (int i = 0; i < Cell.Count(); ++i) {
        TSectionBase* block = Cell[i];
        if (auto* heading = dynamic_cast<THeadingSpace*>(block)) {
            // A heading is the text between its opening gap and its closing one.
            HeadingLevel = HeadingLevel == 0 ? heading->HeadingLevel : 0;
        } else if (auto* section = dynamic_cast<TSection*>(block)) {
            AddSection(*section, X, HeadingLevel);
        } else if (auto* table = dynamic_cast<ThtmlTable*>(block)) {
            auto caption = [&] {
                if (!table->Caption || !table->Caption->Cell) return;
                // The caption's first block is a spacing gap, not a heading.
                TCell& cell = *table->Caption->Cell;
                int level = 0;
                for (int c = 0; c < cell.Count(); ++c)
                    if (auto* s = dynamic_cast<TSection*>(cell[c])) AddSection(*s, X + table->Indent, level);
            };
            if (table->CaptionOnTop) caption();
            const int inset = table->CellSpacing + table->CellPadding;
            for (const auto& row : table->Rows) {
                int colX = 0;
                for (std::size_t c = 0; c < row->Items.size(); ++c) {
                    const TCellObj& cell = *row->Items[c];
                    if (!cell.IsPlaceholder() && cell.Cell) {
                        int level = 0;
                        AddCell(*cell.Cell, X + table->BodyX + colX + inset, level);
                    }
                    if (c < table->ColWidths.size()) colX += table->ColWidths[c];
                }
            }
            if (!table->CaptionOnTop) caption();
        }
    }
}

void TPageText::AddSection(TSection& Section, int X, int HeadingLevel) {
    // Spaces at the end of a block are not read: the line break stands for them.
    int length = Section.Len();
    while (length > 0 && Section.Buff[static_cast<std::size_t>(length - 1)] == ' ') --length;
    if (length == 0) return;
    Piece piece;
    piece.Section = &Section;
    piece.Start = Length();
    piece.Length = length;
    piece.X = X;
    for (unsigned char c : std::string_view(Section.Buff).substr(0, static_cast<std::size_t>(length)))
        text_.push_back(c == kPictureCharacter ? kObjectCharacter
                                               : static_cast<char16_t>(platform::CodePoint1252(c)));
    // The links: runs with a target, neighbours with the same target joined.
    for (int p = 0; p < piece.Length;) {
        const TFontObj* run = Section.FontAt(p);
        const int n = std::max(1, std::min(Section.CharsToNextRun(p), piece.Length - p));
        if (run && run->UrlTarget) {
            if (!links_.empty() && links_.back().End == piece.Start + p && links_.back().Url == *run->UrlTarget)
                links_.back().End += n;
            else
                links_.push_back({piece.Start + p, piece.Start + p + n, *run->UrlTarget});
        }
        p += n;
    }
    if (HeadingLevel > 0) {
        if (!headings_.empty() && headings_.back().Level == HeadingLevel && headings_.back().End + 1 == piece.Start)
            headings_.back().End = piece.Start + piece.Length;
        else
            headings_.push_back({piece.Start, piece.Start + piece.Length, HeadingLevel});
    }
    pieces_.push_back(piece);
    text_.push_back(u'\n');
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
    const auto it = std::upper_bound(pieces_.begin(), pieces_.end(), Offset,
                                     [](int o, const Piece& p) { return o < p.Start; });
    if (it == pieces_.begin()) return -1;
    return static_cast<int>(it - pieces_.begin()) - 1;
}

bool TPageText::LineAt(int Offset, int& Start, int& End) const {
    const int p = PieceAt(Offset);
    if (p < 0) return false;
    const Piece& piece = pieces_[static_cast<std::size_t>(p)];
    const LineRec* line = LineHolding(*piece.Section, Offset - piece.Start);
    if (!line) {
        Start = piece.Start;
        End = std::min(Length(), piece.Start + piece.Length + 1);
        return true;
    }
    Start = piece.Start + line->Start;
    End = piece.Start + std::min(line->Start + line->Ln, piece.Length);
    if (End == piece.Start + piece.Length) End = std::min(Length(), End + 1);
    return true;
}

bool TPageText::RangeBox(platform::Canvas& Canvas, int Start, int End, platform::Rect& Box) const {
    if (End <= Start) return false;
    const int p = PieceAt(Start);
    if (p < 0) return false;
    const Piece& piece = pieces_[static_cast<std::size_t>(p)];
    TSection& section = *piece.Section;
    const int b = std::min(Start - piece.Start, piece.Length);
    const LineRec* line = LineHolding(section, b);
    if (!line) return false;
    const int e = std::clamp(End - piece.Start, b, std::min(line->Start + line->Ln, piece.Length));
    const int left = piece.X + line->LineIndent + section.TextWidth(Canvas, line->Start, b - line->Start, false);
    const int width = e > b ? section.TextWidth(Canvas, b, e - b, false) : 0;
    const int top = section.DrawY + line->Top + line->SpaceBefore;
    Box = platform::Rect{left, top, left + width, top + line->LineHt};
    return true;
}

int TPageText::OffsetAt(platform::Canvas& Canvas, int X, int Y) const {
    if (pieces_.empty()) return -1;
    // Among the blocks across Y, the one whose left edge is nearest left of X (table cells stand
    // side by side); between blocks, the next one down; below them all, the last.
    const Piece* best = nullptr;
    const Piece* below = nullptr;
    for (const Piece& piece : pieces_) {
        const TSection& s = *piece.Section;
        if (Y >= s.DrawY && Y < s.DrawY + std::max(1, s.SectionHeight)) {
            if (!best || (piece.X <= X && (best->X > X || piece.X > best->X))) best = &piece;
        } else if (!below && s.DrawY > Y) {
            below = &piece;
        }
    }
    if (!best) best = below;
    if (!best) best = &pieces_.back();
    TSection& section = *best->Section;
    if (section.Lines.empty()) return best->Start;
    const LineRec* line = &section.Lines.back();
    for (const LineRec& l : section.Lines)
        if (Y < section.DrawY + l.Top + l.Height()) {
            line = &l;
            break;
        }
    const int dx = X - best->X - line->LineIndent;
    const int n = dx <= 0 ? 0 : section.FindCountThatFits(Canvas, dx, line->Start, line->Ln);
    return best->Start + std::min(line->Start + n, best->Length);
}

}  // namespace htmlengine
