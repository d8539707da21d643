/*
 * Turns a laid-out document into a flat list of text boxes and works out selections from that
 * list. TextBoxes walks blocks and tables through Collector, adding up the heights, column widths
 * and indents that layout left behind, so the document must be laid out first and the list rebuilt
 * after a new layout. The boxes point at the document's own sections and hold no text of theirs.
 * TextPosAt turns a point into a position, WordAt widens a position to a word, and SelectedText
 * and SelectionRects turn two positions into text or rectangles. DocumentText runs the same steps
 * over the whole list.
 */
#include "htmlengine/selection.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "htmlengine/document.h"
#include "htmlengine/sections.h"
#include "htmlengine/tables.h"
#include "platform/encoding.h"
#include "platform/text1252.h"

namespace htmlengine {
namespace {

// A section's width is unbounded where nothing else limits it (the document's own blocks).
constexpr int kOpenWidth = INT_MAX / 4;

bool IsGap(const TSectionBase* block) {
    return dynamic_cast<const TParagraphSpace*>(block) || dynamic_cast<const THeadingSpace*>(block) ||
           dynamic_cast<const THorzLine*>(block);
}

// Holds in pending_ the separator owed to the next box: empty until the first box is added, then a
// line break, an empty line or a tab. Cell and Table call each other for nested tables, so one
// separator carries across the levels.
class Collector {
public:
    explicit Collector(std::vector<TTextBox>& out) : out_(out) {}

    void Cell(TCell& cell, int X, int Y, int Width) {
        int y = Y;
        for (int i = 0; i < cell.Count(); ++i) {
            TSectionBase* block = cell[i];
            if (auto* section = dynamic_cast<TSection*>(block)) {
                // An empty section gets no box, but its height still counts in y below, or the
                // boxes after it would sit too high.
                if (section->Len() > 0) Add(section, X, y, Width);
            } else if (auto* table = dynamic_cast<ThtmlTable*>(block)) {
                Table(*table, X, y);
            } else if (IsGap(block) && pending_ == "\n") {
                // Only a single line break grows. Several gaps in a row therefore give one empty
                // line, a gap before the first box gives nothing, and a tab survives a cell that
                // opens with a gap.
                pending_ = "\n\n";
            }
            y += block->SectionHeight;
        }
    }

private:
    void Add(TSection* section, int X, int Y, int Width) {
        out_.push_back({section, X, Y, Width, out_.empty() ? std::string() : pending_});
        pending_ = "\n";
    }

    void Table(ThtmlTable& table, int X, int Y) {
        int topY = Y;
        if (table.CaptionOnTop) {
            Cell(*table.Caption->Cell, X + table.Indent, Y, table.TableWidth);
            topY = Y + table.CaptionHeight;
        }
        // These match the offsets PaintRow uses, so boxes lie on the painted text. With spacing 3,
        // padding 2 and a cell 100 wide, the text starts 5 in and is 100 - 7 = 93 wide, ending at
        // 98.
        const int inset = table.CellSpacing + table.CellPadding;
        const int frame = 2 * table.CellPadding + table.CellSpacing;
        int rowY = topY;
        for (const auto& row : table.Rows) {
            bool firstCell = true;
            int colX = X + table.BodyX;
            for (std::size_t i = 0; i < row->Items.size(); ++i) {
                TCellObj& cell = *row->Items[i];
                // A spanning cell is taken once, where it starts; its placeholders are passed
                // over. A skipped cell leaves no tab either, so a row of a, a cell without
                // content, and c has one tab between a and c.
                if (!cell.IsPlaceholder() && cell.HasContent()) {
                    if (!out_.empty()) pending_ = firstCell ? "\n" : "\t";
                    firstCell = false;
                    Cell(*cell.Cell, colX + inset, rowY + inset + cell.YIndent, cell.Wd - frame);
                }
                // Skipped cells move the column on too, which keeps later cells at their painted
                // place.
                if (i < table.ColWidths.size()) colX += table.ColWidths[i];
            }
            rowY += row->RowHeight;
        }
        // Replaces a tab left waiting when the last cell added no box, so text after the table
        // starts a new line.
        if (!out_.empty()) pending_ = "\n";
        if (!table.CaptionOnTop)
            Cell(*table.Caption->Cell, X + table.Indent, topY + table.TableHeight, table.TableWidth);
    }

    std::vector<TTextBox>& out_;
    std::string pending_;
};

// The text of characters [From, To) of a section: pictures as their ALT text, the rest as it
// stands.
std::string SectionText(const TSection& s, int From, int To) {
    std::string text;
    for (int p = From; p < To;) {
        if (const TImageObj* image = s.ImageAt(p)) {
            if (image->Alt) text += *image->Alt;
            ++p;
            continue;
        }
        // The step is at least 1, so the loop advances even if the distance comes back as 0.
        const int next = std::min(To, p + std::max(1, s.CharsToNextImage(p)));
        text += platform::Utf16ToUtf8(
            std::u16string_view(s.Buff).substr(static_cast<std::size_t>(p), static_cast<std::size_t>(next - p)));
        p = next;
    }
    return text;
}

bool IsPreformatted(const TSection& s) { return dynamic_cast<const TPreFormated*>(&s) != nullptr; }

// False outside the section, which is what ends WordAt's loops at both ends. The plain hyphen is
// not listed, so a hyphenated word stays whole, while an apostrophe splits one.
bool IsWordChar(const TSection& s, int p) {
    if (p < 0 || p >= s.Len() || s.ImageAt(p)) return false;
    const char16_t c = s.Buff[static_cast<std::size_t>(p)];
    if (c == u' ' || c == 0xA0) return false;
    static constexpr std::u16string_view kPunctuation =
        u".,;:!?()[]{}\"'<>/\\|\u201C\u201D\u2018\u2019\u00AB\u00BB\u00BF\u00A1\u2026\u2013\u2014";
    return kPunctuation.find(c) == std::u16string_view::npos;
}

// The line of a section that holds Y (relative to the section), the nearest one outside them.
const LineRec& LineAt(const TSection& s, int Y) {
    for (const LineRec& line : s.Lines)
        if (Y < line.Top + line.Height()) return line;
    // Needs at least one line; TextPosAt checks for that before calling.
    return s.Lines.back();
}

}  // namespace

std::vector<TTextBox> TextBoxes(TSectionList& Document) {
    std::vector<TTextBox> boxes;
    // The open width is a quarter of INT_MAX, so adding a box's X to it in TextPosAt does not
    // overflow.
    Collector(boxes).Cell(Document, 0, 0, kOpenWidth);
    return boxes;
}

TTextPos TextPosAt(platform::Canvas& Canvas, const std::vector<TTextBox>& Boxes, int X, int Y) {
    if (Boxes.empty()) return {};
    // The boxes beside the point's height; of those, the one nearest across.
    int best = -1;
    long bestDistance = 0;
    for (std::size_t i = 0; i < Boxes.size(); ++i) {
        const TTextBox& b = Boxes[i];
        if (Y < b.Y || Y >= b.Y + b.Section->SectionHeight) continue;
        // For a box at 10 that is 100 wide, X = 4 gives 6, X = 109 gives 0 and X = 110 gives 1. On
        // a tie the earlier box stays.
        const long distance = X < b.X ? b.X - X : X >= b.X + b.Width ? X - (b.X + b.Width) + 1 : 0;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    if (best < 0) {
        for (std::size_t i = 0; i < Boxes.size(); ++i)
            if (Boxes[i].Y > Y) return {static_cast<int>(i), 0};
        return {static_cast<int>(Boxes.size()) - 1, Boxes.back().Section->Len()};
    }
    const TTextBox& b = Boxes[static_cast<std::size_t>(best)];
    TSection& s = *b.Section;
    if (s.Lines.empty()) return {best, 0};
    const LineRec& line = LineAt(s, Y - b.Y);
    const int x = X - b.X - line.LineIndent;
    if (x <= 0) return {best, line.Start};
    int n = s.FindCountThatFits(Canvas, x, line.Start, line.Ln);
    // Past the middle of the next character the position moves behind it: with edges at 20 and 30,
    // x = 25 stays before it and x = 26 goes after.
    if (n < line.Ln) {
        const int before = n > 0 ? s.TextWidth(Canvas, line.Start, n, false) : 0;
        const int after = s.TextWidth(Canvas, line.Start, n + 1, false);
        if (x - before > (after - before) / 2) ++n;
    }
    return {best, line.Start + n};
}

std::pair<TTextPos, TTextPos> WordAt(const std::vector<TTextBox>& Boxes, TTextPos P) {
    if (P.Box < 0 || P.Box >= static_cast<int>(Boxes.size())) return {P, P};
    const TSection& s = *Boxes[static_cast<std::size_t>(P.Box)].Section;
    int from = P.Offset;
    // A position just after a word (the click fell on its right half) belongs to it.
    if (!IsWordChar(s, from) && IsWordChar(s, from - 1)) --from;
    if (!IsWordChar(s, from)) return {P, P};
    int to = from;
    while (IsWordChar(s, from - 1)) --from;
    while (IsWordChar(s, to)) ++to;
    return {{P.Box, from}, {P.Box, to}};
}

std::pair<TTextPos, TTextPos> WholeText(const std::vector<TTextBox>& Boxes) {
    if (Boxes.empty()) return {};
    return {{0, 0}, {static_cast<int>(Boxes.size()) - 1, Boxes.back().Section->Len()}};
}

std::string SelectedText(const std::vector<TTextBox>& Boxes, TTextPos From, TTextPos To) {
    if (To < From) std::swap(From, To);
    std::string text;
    // With no boxes this is -1, so the loop is skipped and the text is empty, although WholeText
    // names box 0.
    const int last = std::min(To.Box, static_cast<int>(Boxes.size()) - 1);
    for (int b = std::max(0, From.Box); b <= last; ++b) {
        const TSection& s = *Boxes[static_cast<std::size_t>(b)].Section;
        const int from = b == From.Box ? std::clamp(From.Offset, 0, s.Len()) : 0;
        // Only a range that reaches the section's end is trimmed below, and trimming stops at a
        // picture, whose ALT text must stay.
        int to = b == To.Box ? std::clamp(To.Offset, 0, s.Len()) : s.Len();
        // The spaces that end a section are where its line broke, not text; preformatted text
        // keeps them.
        if (to == s.Len() && !IsPreformatted(s))
            while (to > from && s.Buff[static_cast<std::size_t>(to - 1)] == ' ' && !s.ImageAt(to - 1)) --to;
        if (b != From.Box) text += Boxes[static_cast<std::size_t>(b)].Before;
        text += SectionText(s, from, to);
    }
    return text;
}

std::vector<platform::Rect> SelectionRects(platform::Canvas& Canvas, const std::vector<TTextBox>& Boxes, TTextPos From,
                                           TTextPos To) {
    if (To < From) std::swap(From, To);
    std::vector<platform::Rect> rects;
    const int last = std::min(To.Box, static_cast<int>(Boxes.size()) - 1);
    for (int b = std::max(0, From.Box); b <= last; ++b) {
        const TTextBox& box = Boxes[static_cast<std::size_t>(b)];
        TSection& s = *box.Section;
        // Offsets need no clamping here, because each is cut to the line's own range below.
        const int from = b == From.Box ? From.Offset : 0;
        const int to = b == To.Box ? To.Offset : s.Len();
        for (const LineRec& line : s.Lines) {
            const int start = std::max(from, line.Start);
            const int end = std::min(to, line.Start + line.Ln);
            if (start >= end) continue;
            // Both edges are measured from the line's start, as in TextPosAt, so the rectangle
            // meets the positions a click finds.
            const int x1 =
                line.LineIndent + (start > line.Start ? s.TextWidth(Canvas, line.Start, start - line.Start, false) : 0);
            const int x2 = line.LineIndent + s.TextWidth(Canvas, line.Start, end - line.Start, false);
            rects.push_back({box.X + x1, box.Y + line.Top, box.X + x2, box.Y + line.Top + line.Height()});
        }
    }
    return rects;
}

std::string DocumentText(TSectionList& Document) {
    const std::vector<TTextBox> boxes = TextBoxes(Document);
    const auto [from, to] = WholeText(boxes);
    return SelectedText(boxes, from, to);
}

}  // namespace htmlengine
