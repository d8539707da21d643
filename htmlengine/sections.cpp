#include "htmlengine/sections.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "htmlengine/document.h"
#include "htmlengine/floats.h"
#include "htmlengine/tokenizer.h"
#include "platform/encoding.h"

namespace htmlengine {

namespace {

constexpr char16_t PictureChar = 0xFF;
constexpr int NoPicture = 9999;  // characters to the next picture when none follows
constexpr int ListIndentStep = 35;

bool IsBreak(char16_t c) { return c == ' ' || c == PictureChar; }

// How far lowered and raised text moves: a third of the line's ascent.
int ShiftOf(const LineRec& Line) { return (Line.LineHt - Line.Descent) / 3; }

// The baseline offset of a run's text in a line: down for SUB, up for SUP.
int RunShift(const TFontObj& Run, const LineRec& Line) {
    switch (Run.TheFont.Shift) {
        case TMyFont::Lowered: return ShiftOf(Line);
        case TMyFont::Raised: return -ShiftOf(Line);
        default: return 0;
    }
}

}  // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t q = product / c;
    const std::int64_t r = product % c;
    // Halves go away from zero.
    if (2 * std::llabs(r) >= std::llabs(static_cast<std::int64_t>(c))) q += ((product < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

const char* ListStyleName(int Style) {
    switch (Style) {
        case lsDisc: return "disc";
        case lsCircle: return "circle";
        case lsSquare: return "square";
        case lsDecimal: return "1";
        case lsLowerAlpha: return "a";
        case lsUpperAlpha: return "A";
        case lsLowerRoman: return "i";
        case lsUpperRoman: return "I";
        default: return "";
    }
}

namespace {

// 1 a, 26 z, 27 aa: the letters count like digits without a zero.
std::string AlphaNumber(int Number, char First) {
    std::string text;
    for (int n = Number; n > 0; n = (n - 1) / 26) text.insert(text.begin(), static_cast<char>(First + (n - 1) % 26));
    return text;
}

std::string RomanNumber(int Number, bool Upper) {
    struct Digit {
        int value;
        const char* lower;
        const char* upper;
    };
    static constexpr Digit digits[] = {{1000, "m", "M"}, {900, "cm", "CM"}, {500, "d", "D"}, {400, "cd", "CD"},
                                       {100, "c", "C"},  {90, "xc", "XC"},  {50, "l", "L"},  {40, "xl", "XL"},
                                       {10, "x", "X"},   {9, "ix", "IX"},   {5, "v", "V"},   {4, "iv", "IV"},
                                       {1, "i", "I"}};
    std::string text;
    for (const Digit& d : digits)
        for (; Number >= d.value; Number -= d.value) text += Upper ? d.upper : d.lower;
    return text;
}

}  // namespace

std::string ListMarkerText(int Number, int Style) {
    std::string text;
    if ((Style == lsLowerAlpha || Style == lsUpperAlpha) && Number > 0) {
        text = AlphaNumber(Number, Style == lsLowerAlpha ? 'a' : 'A');
    } else if ((Style == lsLowerRoman || Style == lsUpperRoman) && Number > 0 && Number < 4000) {
        text = RomanNumber(Number, Style == lsUpperRoman);
    } else {
        // Digits, cut to seven characters with the full stop as they always were.
        text = std::to_string(Number) + ".";
        if (text.size() > 7) text.resize(7);
        return text;
    }
    return text + ".";
}

// ---------------------------------------------------------------------------------------------
// TSectionBase

std::unique_ptr<TSectionBase> TSectionBase::CreateCopy(TSectionList*) const {
    auto copy = std::make_unique<TSectionBase>();
    copy->CopyBaseFrom(*this);
    return copy;
}

int TSectionBase::LayOut(platform::Canvas&, int, int Width, int& MaxWidth) {
    MaxWidth = Width;
    return SectionHeight;
}

int TSectionBase::Paint(platform::Canvas&, const platform::Rect&, int, int, int Y) {
    DrawY = Y;
    return Y + SectionHeight;
}

bool TSectionBase::UrlAt(platform::Canvas&, int, int, std::string&) { return false; }

void TSectionBase::UpdateFonts() { UpdateHeight(); }

void TSectionBase::UpdateHeight() {}

void TSectionBase::MinMaxWidth(platform::Canvas&, int& Min, int& Max) {
    Min = 0;
    Max = 0;
}

// ---------------------------------------------------------------------------------------------
// TSection: construction

TSection::TSection(int Level, const TMyFont& Font, const std::string& Url, int Justify, TFontStyles Style)
    : Fonts(std::make_unique<TFontList>()),
      Images(NoImages()),
      ListLevel(Level),
      Indent(Level * ListIndentStep),
      Justify(Justify) {
    auto run = std::make_unique<TFontObj>(0, Font);
    run->TheFont.AddStyle(Style);
    if (!Url.empty()) run->UrlTarget = Url;
    ListFont = run->TheFont;
    Fonts->Add(std::move(run));
}

TSection::TSection(const TSection& T, TSectionList*)
    : Buff(T.Buff, BlockMemory()),
      Fonts(T.Fonts->CreateCopy()),
      Images(CopyImages(*T.Images)),
      ListLevel(T.ListLevel),
      Indent(T.Indent),
      ListNumber(T.ListNumber),
      ListType(T.ListType),
      ListFont(T.ListFont),
      ListStyle(T.ListStyle),
      KeepsMarkerLine(T.KeepsMarkerLine),
      Justify(T.Justify),
      ClearBefore(T.ClearBefore) {
    // The copy is laid out again, so it starts without lines.
    CopyBaseFrom(T);
}

std::unique_ptr<TSectionBase> TSection::CreateCopy(TSectionList* AMasterList) const {
    return std::unique_ptr<TSectionBase>(new TSection(*this, AMasterList));
}

void TSection::AddText(std::u16string_view S) {
    // Sections hold any amount of text: nothing is dropped past a size.
    if (S.empty()) return;
    std::size_t from = 0;
    if (S[0] == ' ' && EndsAtSpace()) from = 1;
    Buff.append(S.substr(from));
}

bool TSection::EndsAtSpace() const {
    if (Buff.empty() || Buff.back() == ' ') return true;
    if (Buff.back() != PictureChar) return false;
    // A floating picture stands outside the text: the space before it (or the start) counts.
    int i = Len() - 1;
    for (; i >= 0 && Buff[static_cast<std::size_t>(i)] == PictureChar; --i) {
        const TImageObj* image = ImageAt(i);
        if (image == nullptr || !image->Floats()) return false;
    }
    return i < 0 || Buff[static_cast<std::size_t>(i)] == ' ';
}

void TSection::AddText(const std::string& Utf8) { AddText(platform::Utf8ToUtf16(Utf8)); }

void TSection::ChangeFont(const TMyFont& Font, TFontStyles Style) {
    TFontObj* last = Fonts->Last();
    TFontObj* run = last;
    if (last->Pos == Len()) {
        // No text since the last run started: that run takes the new font and keeps its link.
        last->TheFont = Font;
    } else {
        auto fresh = std::make_unique<TFontObj>(Len(), Font);
        fresh->UrlTarget = last->UrlTarget;  // a run started inside a link stays in the link
        run = fresh.get();
        Fonts->Add(std::move(fresh));
    }
    run->TheFont.AddStyle(Style);
}

void TSection::SetLink(int Kind, const std::string& Url, const TMyFont& Font, TFontStyles Style) {
    ChangeFont(Font, Style);
    TFontObj* last = Fonts->Last();
    if (Kind == LinkStart)
        last->UrlTarget = Url;
    else
        last->UrlTarget.reset();
}

void TSection::AddImage(const TAttributeList& Attributes) { AddImage(std::make_unique<TImageObj>(Len(), Attributes)); }

void TSection::AddImage(std::unique_ptr<TImageObj> Image) {
    Image->Pos = Len();
    if (Images->Count() == 0) Images = TImageListPtr(new TImageList);
    Images->Add(std::move(Image));
    AddText(std::u16string_view(&PictureChar, 1));
}

void TSection::UpdateFonts() {
    if (ParentSectionList) {
        for (auto& run : Fonts->Items) run->UpdateFont(*ParentSectionList);
        ListFont.UpdateFont(*ParentSectionList, ParentSectionList->FontColor);
    }
    TSectionBase::UpdateFonts();
}

// ---------------------------------------------------------------------------------------------
// Look-ups by position

TFontObj* TSection::FontAt(int P) const { return (*Fonts)[Fonts->IndexAt(P)]; }

int TSection::CharsToNextRun(int P) const {
    const int next = Fonts->IndexAt(P) + 1;
    if (next < Fonts->Count()) {
        const int pos = (*Fonts)[next]->Pos;
        if (pos > P) return pos - P;
    }
    return Len() - P;
}

int TSection::CharsToNextImage(int P) const {
    const int i = Images->FirstFrom(P);
    if (i >= Images->Count()) return NoPicture;
    return (*Images)[i]->Pos - P;
}

// ---------------------------------------------------------------------------------------------
// Measuring

void TSection::MeasureFonts(platform::Canvas& Canvas) {
    for (auto& run : Fonts->Items) run->Measure(Canvas);
}

void TSection::SizeImages(platform::Canvas& Canvas, int* MaxImageWidth) {
    if (!ParentSectionList) return;
    for (auto& image : Images->Items) {
        image->SetSize(*ParentSectionList, Canvas, FontAt(image->Pos)->TheFont);
        if (MaxImageWidth) *MaxImageWidth = std::max(*MaxImageWidth, image->ImageWidth);
    }
}

int TSection::TextWidth(platform::Canvas& Canvas, int From, int N, bool StripTrailing) {
    N = std::min(N, Len() - From);
    if (StripTrailing)
        while (N > 1 && Buff[static_cast<std::size_t>(From + N - 1)] == ' ') --N;
    int width = 0;
    int P = From;
    // The pictures are met in order: the next one is followed along instead of looked up.
    int next = Images->FirstFrom(P);
    while (N > 0) {
        const int toImage = next < Images->Count() ? (*Images)[next]->Pos - P : NoPicture;
        if (toImage == 0) {
            width += (*Images)[next]->InlineWidth();
            ++next;
            ++P;
            --N;
            continue;
        }
        TFontObj* run = FontAt(P);
        Canvas.SelectFont(run->TheFont);
        const int C = std::min({CharsToNextRun(P), toImage, N});
        width += Canvas.TextExtent(Buff.data() + P, C) - run->Overhang;
        P += C;
        N -= C;
    }
    return width;
}

int TSection::FindCountThatFits(platform::Canvas& Canvas, int Width, int From, int Max) {
    int count = 0;
    int used = 0;
    int P = From;
    int next = Images->FirstFrom(P);
    while (P < Len()) {
        TFontObj* run = FontAt(P);
        Canvas.SelectFont(run->TheFont);
        const int V = run->Overhang;
        const int toImage = next < Images->Count() ? (*Images)[next]->Pos - P : NoPicture;
        if (toImage == 0) {
            used += (*Images)[next]->InlineWidth();
            if (used > Width) return count;
            if (count + 1 >= Max) return Max;
            ++count;
            ++P;
            ++next;
            continue;
        }
        // Measuring past what may be taken cannot change the answer, and keeps every search
        // local to the line.
        const int T = std::min({CharsToNextRun(P), toImage, Max - count});
        const int room = Width - used;
        auto fits = [&](int n) { return Canvas.TextExtent(Buff.data() + P, n) - V <= room; };
        // The largest prefix that fits: probe lengths 1, 2, 4 … to bound it, then halve the
        // interval, so a long run costs about log(k) measurements of the k characters taken.
        // low always fits (0 trivially); high never does (T + 1 stands for "past the piece").
        int low = 0;
        int high = T + 1;
        for (int probe = 1; probe <= T; probe *= 2) {
            if (!fits(probe)) {
                high = probe;
                break;
            }
            low = probe;
        }
        while (high - low > 1) {
            const int mid = low + (high - low) / 2;
            if (fits(mid))
                low = mid;
            else
                high = mid;
        }
        const int k = low;
        if (count + k >= Max) return Max;
        count += k;
        if (k < T) return count;
        used += Canvas.TextExtent(Buff.data() + P, k) - V;
        P += k;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Layout

int TSection::LayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth) {
    DrawY = Y;
    SectionHeight = 0;
    Lines.clear();
    LongLines.reset();
    TFloatLayout* floats = ParentSectionList ? ParentSectionList->LayoutFloats : nullptr;
    // BR CLEAR: the section starts below the floats on its side.
    const int gap = (ClearBefore != 0 && floats && !floats->Empty()) ? floats->ClearY(ClearBefore, Y) - Y : 0;
    if (Buff.empty()) {
        MaxWidth = 0;
        SectionHeight = gap;
        if (KeepsMarkerLine) {
            MeasureFonts(Canvas);
            LineRec line;
            line.LineHt = Fonts->Last()->FontHeight;
            line.Descent = Fonts->Last()->Descent;
            line.SpaceBefore = gap;
            int left = 0;
            int right = 0;
            if (floats != nullptr && !floats->Empty()) floats->Margins(Y + gap, line.LineHt, left, right);
            line.LineIndent = Indent + left;
            Lines.push_back(line);
            SectionHeight = line.Height();
        }
        return SectionHeight;
    }
    MeasureFonts(Canvas);
    MaxWidth = Width;
    SizeImages(Canvas, &MaxWidth);
    BreakLines(Canvas, Width, gap);
    return SectionHeight;
}

int TSection::FirstWordWidth(platform::Canvas& Canvas, int P) {
    auto at = [&](int i) { return Buff[static_cast<std::size_t>(i)]; };
    auto floating = [&](int i) {
        const TImageObj* image = at(i) == PictureChar ? ImageAt(i) : nullptr;
        return image != nullptr && image->Floats();
    };
    const int n = Len();
    int from = P;
    while (from < n && floating(from)) ++from;
    int to = from;
    while (to < n && !IsBreak(at(to))) ++to;
    // A word is followed by the spaces or picture that end it; a picture alone is its own word.
    if (to == from && to < n) ++to;
    return to > from ? TextWidth(Canvas, from, to - from, true) : 0;
}

void TSection::BreakLines(platform::Canvas& Canvas, int Width, int Gap) {
    TFloatLayout* floats = ParentSectionList ? ParentSectionList->LayoutFloats : nullptr;
    bool hasFloating = false;
    for (const auto& image : Images->Items)
        if (image->Floats()) {
            hasFloating = true;
            break;
        }
    // A section outside any cell's layout still keeps its floats out of its lines.
    std::optional<TFloatLayout> own;
    if (floats == nullptr && hasFloating) floats = &own.emplace(Width);
    if (floats != nullptr && !hasFloating && floats->Empty()) floats = nullptr;  // lines as without floats
    std::size_t nextImage = 0;                                                   // the first picture not yet passed
    auto place = [&](TImageObj& image, int y) {
        const TFloatBox& box = floats->Place(image.Float, y, image.ImageWidth, image.ImageHeight, this, &image);
        image.FloatX = box.Left;
        image.FloatY = box.Top;
    };

    const int Last = Len() - 1;
    int P = 0;
    int gap = Gap;
    auto at = [&](int i) { return Buff[static_cast<std::size_t>(i)]; };
    while (true) {
        const int R = Last - P + 1;
        if (R <= 0) break;
        int left = 0;
        int right = 0;
        if (floats != nullptr) {
            int lineY = DrawY + SectionHeight + gap;
            // Floating pictures that start the line are placed first, level with it.
            for (int q = P; nextImage < Images->Items.size(); ++q) {
                TImageObj& image = *Images->Items[nextImage];
                if (image.Pos != q || !image.Floats()) break;
                place(image, lineY);
                ++nextImage;
            }
            const int h = FontAt(P)->FontHeight;
            for (;;) {
                floats->Margins(lineY, h, left, right);
                if (left == 0 && right == 0) break;
                // A line with no room for its first word goes down past the float that ends first.
                if (FirstWordWidth(Canvas, P) <= Width - Indent - left - right) break;
                const int below = floats->NextBottom(lineY, h);
                if (below <= lineY) break;
                gap += below - lineY;
                lineY = below;
            }
        }
        int N = std::max(1, FindCountThatFits(Canvas, Width - Indent - left - right, P, R));
        if (N < R) {
            const int E = P + N - 1;
            if (at(E) == ' ') {
                // Spaces at the break belong to the line they end.
                while (N < R && at(P + N) == ' ') ++N;
            } else if (at(E + 1) == PictureChar) {
                // A line may end right before a picture.
            } else {
                int i = E;
                while (i > P && !IsBreak(at(i))) --i;
                if (i > P) {
                    N = i - P + 1;  // the line ends with the space or picture found
                } else {
                    // One word longer than the line: it stays whole and overflows.
                    int j = E;
                    while (j < Last && !IsBreak(at(j + 1))) ++j;
                    while (j < Last && at(j + 1) == ' ') ++j;
                    N = j - P + 1;
                }
            }
        } else {
            N = R;
        }
        FinishLine(Canvas, P, N, Width, left, right, gap);
        gap = 0;
        if (floats != nullptr) {
            // Floating pictures met inside the line go below it, where the next line starts.
            for (; nextImage < Images->Items.size() && Images->Items[nextImage]->Pos < P + N; ++nextImage) {
                TImageObj& image = *Images->Items[nextImage];
                if (image.Floats()) place(image, DrawY + SectionHeight);
            }
        }
        P += N;
    }
}

void TSection::FinishLine(platform::Canvas& Canvas, int P, int N, int Width, int Left, int Right, int Gap) {
    LineRec line;
    line.Start = P;
    line.Ln = N;
    // A line that holds only floating pictures (and spaces) takes no height.
    bool onlyFloats = false;
    if (Images->Count() > 0) {
        bool anyFloat = false;
        bool content = false;
        int next = Images->FirstFrom(P);
        for (int i = P; i < P + N && !content; ++i) {
            if (Buff[static_cast<std::size_t>(i)] == ' ') continue;
            if (next < Images->Count() && (*Images)[next]->Pos == i && (*Images)[next]->Floats()) {
                anyFloat = true;
                ++next;
            } else {
                content = true;
            }
        }
        onlyFloats = anyFloat && !content;
    }
    // Line height: the tallest run overlapping the line; D is the descent of the last run.
    int D = 0;
    bool shifted = false;
    const int firstRun = Fonts->IndexAt(P);
    for (int r = firstRun; r < Fonts->Count() && !onlyFloats; ++r) {
        const TFontObj* run = (*Fonts)[r];
        if (r > firstRun && run->Pos >= P + N) break;
        if (run->FontHeight > line.LineHt) {
            line.LineHt = run->FontHeight;
            line.Descent = run->Descent;
        }
        D = run->Descent;
        shifted = shifted || run->TheFont.Shift != TMyFont::NoShift;
    }
    // Lowered and raised text (SUB, SUP) moves by a third of the line's ascent; the line grows
    // by what it then reaches above the ascent or below the descent.
    if (shifted) {
        const int shift = ShiftOf(line);
        for (int r = firstRun; r < Fonts->Count(); ++r) {
            const TFontObj* run = (*Fonts)[r];
            if (r > firstRun && run->Pos >= P + N) break;
            if (run->TheFont.Shift == TMyFont::Raised)
                line.SpaceBefore =
                    std::max(line.SpaceBefore, shift + run->FontHeight - run->Descent - (line.LineHt - line.Descent));
            else if (run->TheFont.Shift == TMyFont::Lowered)
                line.SpaceAfter = std::max(line.SpaceAfter, shift + run->Descent - line.Descent);
        }
    }
    // Room for pictures that rise above or hang below the text.
    for (int i = Images->FirstFrom(P); i < Images->Count() && (*Images)[i]->Pos < P + N; ++i) {
        const TImageObj* image = (*Images)[i];
        if (image->Floats()) continue;
        const int H = image->ImageHeight;
        switch (image->ImageAlign) {
            case iaTop: line.SpaceAfter = std::max(line.SpaceAfter, H - line.LineHt); break;
            case iaMiddle: {
                const int half = (H - line.LineHt) / 2 + 1;
                line.SpaceBefore = std::max(line.SpaceBefore, half);
                line.SpaceAfter = std::max(line.SpaceAfter, half);
                break;
            }
            default: line.SpaceBefore = std::max(line.SpaceBefore, H - (line.LineHt - D)); break;
        }
    }
    line.SpaceBefore += Gap;
    // Centred and right-aligned lines use the full width between the floats (not the list
    // indent), without their trailing spaces.
    switch (Justify) {
        case jCenter: line.LineIndent = Left + (Width - Left - Right - TextWidth(Canvas, P, N, true)) / 2; break;
        case jRight: line.LineIndent = Width - Right - TextWidth(Canvas, P, N, true); break;
        default: line.LineIndent = Indent + Left; break;
    }
    line.Top = SectionHeight;
    SectionHeight += line.Height();
    Lines.push_back(line);
    // A long line is measured once here, on the canvas that measured its breaks, rather than by
    // the first paint: a band far along a word of megabytes then costs only its own glyphs.
    if (N > LongLine) {
        if (!LongLines) LongLines = std::make_unique<std::vector<LongLineMarks>>();
        MakeMarks(Canvas, line, LongLines->emplace_back(LongLineMarks{P, {}}).Marks);
    }
}

void TSection::MinMaxWidth(platform::Canvas& Canvas, int& Min, int& Max) {
    MeasureFonts(Canvas);
    SizeImages(Canvas, nullptr);
    Max = TextWidth(Canvas, 0, Len(), false) + Indent;
    Min = 0;
    if (Buff.empty()) return;
    // The widest space-free word; pictures inside a word count with their width.
    const int n = Len();
    int i = 0;
    while (i < n) {
        while (i < n && Buff[static_cast<std::size_t>(i)] == ' ') ++i;
        int j = i;
        while (j < n && Buff[static_cast<std::size_t>(j)] != ' ') ++j;
        if (j > i) Min = std::max(Min, TextWidth(Canvas, i, j - i, false));
        i = j;
    }
    // A floating picture needs its own width, and its text flows beside it.
    for (const auto& image : Images->Items)
        if (image->Floats()) {
            Min = std::max(Min, image->ImageWidth);
            Max += image->ImageWidth;
        }
    Min += Indent;
}

// ---------------------------------------------------------------------------------------------
// Painting and hit testing

int TSection::FindLineAt(int Y, int& Top) const {
    // The first line whose bottom lies below Y: the last one starting at or above Y, unless Y
    // lies below it. Lines are found by binary search so a long section costs what the lines
    // asked about cost.
    auto it = std::upper_bound(Lines.begin(), Lines.end(), Y, [](int y, const LineRec& line) { return y < line.Top; });
    std::size_t i = it == Lines.begin() ? 0 : static_cast<std::size_t>(it - Lines.begin()) - 1;
    while (i < Lines.size() && Lines[i].Top + Lines[i].Height() <= Y) ++i;
    if (i >= Lines.size()) {
        Top = Lines.empty() ? 0 : Lines.back().Top + Lines.back().Height();
        return -1;
    }
    Top = Lines[i].Top;
    return static_cast<int>(i);
}

bool TSection::LineTopAt(int Y, int& Top) const { return FindLineAt(Y, Top) >= 0; }

int TSection::Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int ClipWidth, int X, int Y) {
    const int result = Y + SectionHeight;
    if (result < ClipRect.top || Y >= ClipRect.bottom || Lines.empty()) return result;
    const bool printClip = ParentSectionList && ParentSectionList->Printing && ParentSectionList->PrintClip;
    // Lines wholly above the band are not visited, so a long section costs what its visible
    // lines cost.
    int top = 0;
    const int first = FindLineAt(ClipRect.top - Y, top);
    if (first < 0) return result;
    int y = Y + top;
    for (std::size_t i = static_cast<std::size_t>(first); i < Lines.size(); ++i) {
        const LineRec& line = Lines[i];
        if (printClip && y + line.Height() > ClipRect.bottom) break;  // printed on the next page
        if (y >= ClipRect.bottom) break;
        const int lineTop = y;
        y += line.SpaceBefore + line.LineHt;
        const int baseline = y - line.Descent;
        const int XX = X + line.LineIndent;
        if (i == 0) DrawMarker(Canvas, line, XX, y);
        if (line.Ln > LongLine)
            DrawLongLine(Canvas, line, XX, baseline, y - line.LineHt, X, ClipWidth, lineTop, ClipRect);
        else
            DrawLine(Canvas, line, XX, baseline, y - line.LineHt, X, ClipWidth, lineTop);
        y += line.SpaceAfter;
    }
    return result;
}

void TSection::DrawLine(platform::Canvas& Canvas, const LineRec& Line, int XX, int Baseline, int TextTop, int X,
                        int ClipWidth, int LineTop) {
    const bool clipped = dynamic_cast<const TPreFormated*>(this) != nullptr;
    const platform::Rect clip{X, LineTop, X + ClipWidth, TextTop + Line.LineHt};
    int P = Line.Start;
    int remaining = std::min(Line.Ln, Len() - P);
    while (remaining > 0) {
        TFontObj* run = FontAt(P);
        Canvas.SelectFont(run->TheFont);
        const int V = run->Overhang;
        if (TImageObj* image = ImageAt(P)) {
            // A floating picture is drawn by its cell, beside the lines.
            if (!image->Floats()) image->Draw(Canvas, XX, TextTop, Baseline, *run);
            XX += image->InlineWidth();
            ++P;
            --remaining;
            continue;
        }
        const int C = std::min({remaining, CharsToNextRun(P), CharsToNextImage(P)});
        Canvas.TextOut(XX - V / 2, Baseline + RunShift(*run, Line), Buff.data() + P, C, clipped ? &clip : nullptr);
        XX += Canvas.TextExtent(Buff.data() + P, C) - V;
        P += C;
        remaining -= C;
    }
}

const std::vector<TSection::LineMark>& TSection::MarksOf(platform::Canvas& Canvas, const LineRec& Line) {
    // Layout made the marks of every long line, in the order of the lines.
    if (!LongLines) LongLines = std::make_unique<std::vector<LongLineMarks>>();
    auto it = std::lower_bound(LongLines->begin(), LongLines->end(), Line.Start,
                               [](const LongLineMarks& l, int start) { return l.Start < start; });
    if (it == LongLines->end() || it->Start != Line.Start) {
        it = LongLines->insert(it, LongLineMarks{Line.Start, {}});
        MakeMarks(Canvas, Line, it->Marks);
    }
    return it->Marks;
}

void TSection::MakeMarks(platform::Canvas& Canvas, const LineRec& Line, std::vector<LineMark>& marks) {
    // The same walk as DrawLine, run by run and picture by picture, with a mark at the start of
    // each and every MarkStep characters inside a run. Widths add up character by character, so
    // the x of a mark is the width of what precedes it on the line.
    const int end = Line.Start + std::min(Line.Ln, Len() - Line.Start);
    int x = 0;
    int P = Line.Start;
    while (P < end) {
        marks.push_back({P, x});
        if (TImageObj* image = ImageAt(P)) {
            x += image->InlineWidth();
            ++P;
            continue;
        }
        TFontObj* run = FontAt(P);
        Canvas.SelectFont(run->TheFont);
        const int runEnd = P + std::min({end - P, CharsToNextRun(P), CharsToNextImage(P)});
        int w = 0;
        for (int q = P; q < runEnd;) {
            int n = std::min(MarkStep, runEnd - q);
            // A mark never splits a surrogate pair.
            if (q + n < runEnd && (Buff[static_cast<std::size_t>(q) + static_cast<std::size_t>(n)] & 0xFC00) == 0xDC00)
                ++n;
            w += Canvas.TextExtent(Buff.data() + q, n);
            q += n;
            if (q < runEnd) marks.push_back({q, x + w});
        }
        x += w - run->Overhang;
        P = runEnd;
    }
    marks.push_back({end, x});
}

void TSection::DrawLongLine(platform::Canvas& Canvas, const LineRec& Line, int XX, int Baseline, int TextTop, int X,
                            int ClipWidth, int LineTop, const platform::Rect& ClipRect) {
    const bool clipped = dynamic_cast<const TPreFormated*>(this) != nullptr;
    const platform::Rect clip{X, LineTop, X + ClipWidth, TextTop + Line.LineHt};
    const std::vector<LineMark>& marks = MarksOf(Canvas, Line);
    // Glyphs may reach past their advance (italics, overhang): pieces a little outside the
    // clip are drawn too.
    const int slack = 2 * Line.LineHt + 16;
    const int left = ClipRect.left - XX - slack;
    const int right = ClipRect.right - XX + slack;
    // The last piece starting at or left of the clip's left edge.
    auto it = std::upper_bound(marks.begin(), marks.end() - 1, left, [](int x, const LineMark& m) { return x < m.X; });
    std::size_t k = it == marks.begin() ? 0 : static_cast<std::size_t>(it - marks.begin()) - 1;
    for (; k + 1 < marks.size() && marks[k].X < right; ++k) {
        if (marks[k + 1].X <= left) continue;  // ends left of the clip: the line's last piece
        const int P = marks[k].Pos;
        const int C = marks[k + 1].Pos - P;
        TFontObj* run = FontAt(P);
        Canvas.SelectFont(run->TheFont);
        if (TImageObj* image = ImageAt(P)) {
            if (!image->Floats()) image->Draw(Canvas, XX + marks[k].X, TextTop, Baseline, *run);
            continue;
        }
        Canvas.TextOut(XX + marks[k].X - run->Overhang / 2, Baseline + RunShift(*run, Line), Buff.data() + P, C,
                       clipped ? &clip : nullptr);
    }
}

void TSection::DrawMarker(platform::Canvas& Canvas, const LineRec& Line, int XX, int Yb) {
    if (!ParentSectionList) return;
    const TSectionList& doc = *ParentSectionList;
    static constexpr platform::TColor levelColors[] = {platform::clRed, platform::clNavy, platform::clMaroon,
                                                       platform::clRed, platform::clNavy, platform::clMaroon};
    const bool plainBackground = doc.Background == platform::clBtnFace || doc.Background == platform::clWindow;
    if (ListType == ltNumbered) {
        const std::string digits = ListMarkerText(ListNumber, ListStyle);
        const std::u16string number(digits.begin(), digits.end());
        Canvas.SelectFont(ListFont);
        const int w = Canvas.TextExtent(number);
        Canvas.TextOut(XX - 5 - w, Yb - Line.Descent, number);
    } else if (ListType == ltBullet && ListStyle != lsDefault) {
        // A disc, circle or square in the level's colour (the text colour on other backgrounds).
        const int mid = Yb - Line.LineHt / 2;
        const platform::Rect box{XX - 10, mid - 2, XX - 5, mid + 3};
        const platform::TColor color =
            plainBackground && ListLevel >= 0 && ListLevel < 6 ? levelColors[ListLevel] : doc.FontColor;
        Canvas.SetPen(color);
        if (ListStyle == lsCircle) {
            Canvas.SetBrush(Canvas.BrushColor(), platform::BrushStyle::Clear);
            Canvas.Ellipse(box);
        } else {
            Canvas.SetBrush(color, platform::BrushStyle::Solid);
            if (ListStyle == lsSquare)
                Canvas.Rectangle(box);
            else
                Canvas.Ellipse(box);
        }
        Canvas.SetBrush(doc.Background, platform::BrushStyle::Solid);
        Canvas.SetPen(doc.FontColor);
    } else if (ListType == ltBullet) {
        const int mid = Yb - Line.LineHt / 2;
        const platform::Rect box{XX - 10, mid - 2, XX - 5, mid + 3};
        if (plainBackground) {
            if (ListLevel >= 0 && ListLevel < 6) {
                Canvas.SetPen(levelColors[ListLevel]);
                Canvas.SetBrush(levelColors[ListLevel], platform::BrushStyle::Solid);
            } else {
                // Deeper levels keep the canvas's colours but are still filled: a picture drawn
                // earlier may have left the brush hollow.
                Canvas.SetBrush(Canvas.BrushColor(), platform::BrushStyle::Solid);
            }
            Canvas.Ellipse(box);
        } else {
            Canvas.SetPen(doc.FontColor);
            Canvas.SetBrush(Canvas.BrushColor(), platform::BrushStyle::Clear);
            Canvas.Ellipse(box);
        }
        Canvas.SetBrush(doc.Background, platform::BrushStyle::Solid);
        Canvas.SetPen(doc.FontColor);
    }
}

bool TSection::UrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url) {
    int top = 0;
    const int index = FindLineAt(Y, top);
    if (index < 0) return false;
    const LineRec& line = Lines[static_cast<std::size_t>(index)];
    if (X < line.LineIndent) return false;
    const int N = FindCountThatFits(Canvas, X - line.LineIndent, line.Start, line.Ln);
    if (N >= line.Ln) return false;
    // The character under the point (a picture counts as one character of its run).
    const TFontObj* run = FontAt(line.Start + N);
    if (!run->UrlTarget) return false;
    Url = *run->UrlTarget;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Preformatted lines

TPreFormated::TPreFormated(int Level, const TMyFont& Font, const std::string& Url, int Justify, TFontStyles Style)
    : TSection(Level, Font, Url, Justify, Style) {}

std::unique_ptr<TSectionBase> TPreFormated::CreateCopy(TSectionList* AMasterList) const {
    return std::unique_ptr<TSectionBase>(new TPreFormated(*this, AMasterList));
}

void TPreFormated::AddText(std::u16string_view S) { Buff.append(S.empty() ? std::u16string_view(u" ") : S); }

int TPreFormated::LayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth) {
    // Never wraps: laid out in a width no line reaches.
    TSection::LayOut(Canvas, Y, 32000, MaxWidth);
    int Min = 0;
    int Max = 0;
    MinMaxWidth(Canvas, Min, Max);
    MaxWidth = Max;
    return SectionHeight;
}

void TPreFormated::MinMaxWidth(platform::Canvas& Canvas, int& Min, int& Max) {
    MeasureFonts(Canvas);
    SizeImages(Canvas, nullptr);
    Max = TextWidth(Canvas, 0, Len(), false) + Indent;  // trailing spaces count
    Min = std::min(500, Max);
}

// ---------------------------------------------------------------------------------------------
// List and definition items

TUListItem::TUListItem(int Level, const TMyFont& Font, const std::string& Url, TFontStyles Style)
    : TSection(Level, Font, Url, jLeft, Style) {
    ListType = ltBullet;
}

std::unique_ptr<TSectionBase> TUListItem::CreateCopy(TSectionList* AMasterList) const {
    return std::unique_ptr<TSectionBase>(new TUListItem(*this, AMasterList));
}

TDListItem::TDListItem(int Level, const TMyFont& Font, const std::string& Url, TFontStyles Style)
    : TUListItem(Level, Font, Url, Style) {
    ListType = ltDefinition;
}

std::unique_ptr<TSectionBase> TDListItem::CreateCopy(TSectionList* AMasterList) const {
    return std::unique_ptr<TSectionBase>(new TDListItem(*this, AMasterList));
}

TOListItem::TOListItem(int Level, int Number, const TMyFont& Font, const std::string& Url, TFontStyles Style)
    : TUListItem(Level, Font, Url, Style) {
    ListNumber = Number;
    ListType = ltNumbered;
}

std::unique_ptr<TSectionBase> TOListItem::CreateCopy(TSectionList* AMasterList) const {
    return std::unique_ptr<TSectionBase>(new TOListItem(*this, AMasterList));
}

}  // namespace htmlengine
