/*
 * Sizes and draws the inline pictures of a section and supplies the placeholder bulbs. A picture
 * is built from its tag's attributes, then SetSize loads its bitmap and works out two sizes: what
 * is drawn (DrawWidth, DrawHeight) and the room taken in the layout (ImageWidth, ImageHeight).
 * Draw and DrawFloat only find positions from these and hand over to DrawAt, so SetSize has to
 * come first. SetSize also stores the section list in MasterList, from which DrawAt reads the
 * colours and the ShowImages and Printing switches. Lists keep their pictures sorted by Pos, and
 * sections without pictures share one empty list.
 */
#include "htmlengine/images.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "htmlengine/document.h"
#include "htmlengine/floats.h"
#include "htmlengine/tokenizer.h"
#include "platform/encoding.h"
#include "platform/image.h"
#include "platform/text1252.h"
#include "resources/embedded.h"

namespace htmlengine {

namespace {

// WIDTH, HEIGHT, HSPACE and VSPACE are kept within this many pixels, so that no sum or product
// of them can overflow.
constexpr int MaxPictureSide = 16384;

int GivenPixels(const TAttribute& a) {
    // A percentage is not a size in pixels; zero or less is no size.
    if (a.Value <= 0 || a.Percent) return 0;
    return std::min(a.Value, MaxPictureSide);
}

constexpr std::uint32_t Argb(std::uint32_t rgb) { return 0xFF000000u | rgb; }

// A bulb drawn in code: used only while the compiled-in picture cannot be decoded (no decoder
// installed yet), so the placeholder keeps the size that layout depends on.
platform::Bitmap DrawnBulb(int width, int height, std::uint32_t background, std::uint32_t glass, bool crossed) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, Argb(background));
    // Drops points outside the bitmap, so the shapes below may run over its edges without writing
    // past the pixel vector.
    auto set = [&](int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = Argb(c);
    };
    // For 32 × 32 the centre is (16, 12) and the radius 10. The black rim is where the squared
    // distance lies from 81 to 100, and the grey base fills rows 22 to 26.
    const int cx = width / 2;
    const int cy = height * 2 / 5;
    const int r = std::min(width, height) / 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= r * r) set(x, y, d >= (r - 1) * (r - 1) ? 0x000000 : glass);
        }
    }
    for (int y = cy + r; y < cy + r + height / 6; ++y)
        for (int x = cx - r / 2; x <= cx + r / 2; ++x) set(x, y, 0x808080);
    if (crossed) {
        for (int i = 0; i < std::min(width, height); ++i) {
            set(i, i * height / width, 0xFF0000);
            set(width - 1 - i, i * height / width, 0xFF0000);
        }
    }
    return platform::Bitmap(width, height, std::move(pixels));
}

// Both drawn bulbs are made along with this object, so Loaded has something to return even when
// decoding fails.
struct SharedPictures {
    std::optional<platform::Bitmap> def;
    std::optional<platform::Bitmap> error;
    platform::Bitmap drawnDef = DrawnBulb(32, 32, 0xC0C0C0, 0xFFFFFF, false);
    platform::Bitmap drawnError = DrawnBulb(27, 30, 0xFFFFFF, 0xFFFF00, true);
};

SharedPictures& Pictures() {
    static SharedPictures pictures;
    return pictures;
}

// An empty slot is tried again at each call, so a decoder installed later still takes effect; once
// filled, the slot is kept. Both possible results live in the static SharedPictures, so the
// reference stays valid, but a later call may return a different bitmap.
const platform::Bitmap& Loaded(std::optional<platform::Bitmap>& slot, const char* resource,
                               const platform::Bitmap& drawn) {
    if (!slot) {
        const std::string_view bytes = pagivox::embedded::Find(resource);
        if (!bytes.empty()) slot = platform::DecodeImage(bytes);
    }
    return slot ? *slot : drawn;
}

}  // namespace

const platform::Bitmap& DefBitmap() {
    auto& p = Pictures();
    return Loaded(p.def, "defbitmap.bmp", p.drawnDef);
}

const platform::Bitmap& ErrorBitmap() {
    auto& p = Pictures();
    return Loaded(p.error, "errorbitmap.bmp", p.drawnError);
}

// Attributes are taken in order, so a repeated one overrides the earlier value. LEFT and RIGHT set
// only Float and leave ImageAlign at its default, as an unknown ALIGN word does.
TImageObj::TImageObj(int Pos, const TAttributeList& Attributes) : Pos(Pos) {
    for (const TAttribute& a : Attributes) {
        switch (a.Which) {
            case SrcSy: Source = a.Text; break;
            case AltSy:
                // An empty ALT="" is no ALT text.
                if (a.Text.empty())
                    Alt.reset();
                else
                    Alt = a.Text;
                break;
            case AlignSy: {
                const std::string align = platform::AsciiUpperCase(a.Text);
                if (align == "TOP")
                    ImageAlign = iaTop;
                else if (align == "MIDDLE")
                    ImageAlign = iaMiddle;
                else if (align == "LEFT")
                    Float = fsLeft;
                else if (align == "RIGHT")
                    Float = fsRight;
                break;
            }
            case BorderSy: NoBorder = a.Value == 0; break;
            case WidthSy: GivenWidth = GivenPixels(a); break;
            case HeightSy: GivenHeight = GivenPixels(a); break;
            // HSPACE and VSPACE are clamped from below too, because a negative value would make
            // the room smaller than the picture.
            case HSpaceSy: HSpace = std::clamp(a.Value, 0, MaxPictureSide); break;
            case VSpaceSy: VSpace = std::clamp(a.Value, 0, MaxPictureSide); break;
            default: break;
        }
    }
}

TImageObj::TImageObj(int Pos, std::optional<std::string> Source, std::optional<std::string> Alt, int ImageAlign,
                     bool NoBorder)
    : Pos(Pos), Source(std::move(Source)), Alt(std::move(Alt)), ImageAlign(ImageAlign), NoBorder(NoBorder) {
    // The parameter Alt hides the member and has been moved from, so the test has to go through
    // this->.
    if (this->Alt && this->Alt->empty()) this->Alt.reset();
}

// The constructor passes on five values and the rest are assigned one by one, so a new field must
// be added here or the copy silently gets its default. MasterList stays null until the copy is
// sized itself.
std::unique_ptr<TImageObj> TImageObj::CreateCopy() const {
    auto copy = std::make_unique<TImageObj>(Pos, Source, Alt, ImageAlign, NoBorder);
    copy->ImageHeight = ImageHeight;
    copy->ImageWidth = ImageWidth;
    copy->GivenWidth = GivenWidth;
    copy->GivenHeight = GivenHeight;
    copy->HSpace = HSpace;
    copy->VSpace = VSpace;
    copy->Float = Float;
    copy->DrawWidth = DrawWidth;
    copy->DrawHeight = DrawHeight;
    copy->FloatX = FloatX;
    copy->FloatY = FloatY;
    // A new bitmap sharing the pixels: the copy never holds the shared ErrorBitmap itself.
    copy->Bitmap = Bitmap;
    // With the flag off, SetSize and DrawAt treat a copied error bulb as an ordinary picture, and
    // since Bitmap is set, SetSize does not load it again.
    copy->BitmapIsErrorBitmap = false;
    return copy;
}

// Falls back to DefBitmap also when images are on but no bitmap has been loaded yet.
const platform::Bitmap& TImageObj::Shown(bool showImages) const {
    return (showImages && Bitmap) ? *Bitmap : DefBitmap();
}

void TImageObj::SetSize(TSectionList& List, platform::Canvas& Canvas, const TMyFont& Font) {
    MasterList = &List;
    const bool S = List.ShowImages;
    // Loading is tried once: a failure stores the error bulb in Bitmap, so later sizings skip this
    // block. With images off nothing is loaded.
    if (S && !Bitmap) {
        Bitmap = List.GetTheBitmap(Source);
        if (!Bitmap) {
            Bitmap = ErrorBitmap();
            BitmapIsErrorBitmap = true;
        }
    }
    const platform::Bitmap& P = Shown(S);
    const bool placeholder = !S || BitmapIsErrorBitmap;
    // Example: a 200 × 100 picture with WIDTH=50 gets h = 100 × 50 / 200 = 25 and then w = 50, so
    // ImageHeight is 27 before VSPACE. At most one of the two scaling steps runs, since each needs
    // the other side to be missing.
    int w = P.Width();
    int h = P.Height();
    // A picture given one side keeps its proportions; a placeholder has none to keep, so it
    // takes what is given and keeps its own size for the rest.
    if (!placeholder && GivenWidth > 0 && GivenHeight == 0 && w > 0)
        h = std::min(MulDiv(h, GivenWidth, w), MaxPictureSide);
    if (!placeholder && GivenHeight > 0 && GivenWidth == 0 && h > 0)
        w = std::min(MulDiv(w, GivenHeight, h), MaxPictureSide);
    if (GivenWidth > 0) w = GivenWidth;
    if (GivenHeight > 0) h = GivenHeight;
    DrawWidth = w;
    DrawHeight = h;
    ImageHeight = h + 2;
    ImageWidth = w;
    if (Alt && placeholder) {
        // The font must be selected before the text is measured. A 32-pixel bulb with ALT text 40
        // pixels wide takes 32 + 40 + 4 = 76; DrawWidth stays 32, because it covers the bulb
        // alone.
        Canvas.SelectFont(Font);
        // A given size holds the ALT text (it is clipped to it); else the room grows for it.
        if (GivenWidth == 0) ImageWidth += Canvas.TextExtent(platform::Utf8ToUtf16(*Alt)) + 4;
        if (GivenHeight == 0) ImageHeight = std::max(ImageHeight, Canvas.GetTextMetrics().height);
    }
    ImageWidth += 2 * HSpace;
    ImageHeight += 2 * VSpace;
}

void TImageObj::Draw(platform::Canvas& Canvas, int X, int TopY, int Baseline, const TFontObj& Run) {
    int Yt = 0;
    switch (ImageAlign) {
        case iaTop: Yt = TopY; break;
        // Baseline + Descent is the bottom of the text, and half of tmHeight above it is the
        // middle of the line, on which the room is centred. The bottom case below puts the room's
        // last pixel row on the baseline.
        case iaMiddle: Yt = Baseline + Run.Descent - Run.tmHeight / 2 - ImageHeight / 2; break;
        default: Yt = Baseline - ImageHeight + 1; break;
    }
    const int boxHeight = ImageHeight - 2 * VSpace;
    // Tm is how far the ALT baseline lies above the bottom of the box when the text is centred in
    // it. With a box of 34, tmHeight 16 and Descent 3 it is 17 - 8 + 3 = 12.
    const int Tm = boxHeight / 2 - Run.tmHeight / 2 + Run.Descent;
    const int textBaseline = ImageAlign == iaBottom ? Baseline - VSpace - Tm : Yt + VSpace + boxHeight - Tm;
    DrawAt(Canvas, X, Yt, textBaseline, Run);
}

void TImageObj::DrawFloat(platform::Canvas& Canvas, int X, int Y, const TFontObj& Run) {
    const int boxHeight = ImageHeight - 2 * VSpace;
    const int Tm = boxHeight / 2 - Run.tmHeight / 2 + Run.Descent;
    DrawAt(Canvas, X, Y, Y + VSpace + boxHeight - Tm, Run);
}

void TImageObj::DrawAt(platform::Canvas& Canvas, int X, int Yt, int TextBaseline, const TFontObj& Run) {
    // Without a MasterList, as in a copy that has not been sized, images count as off and the
    // default bulb is drawn.
    const bool S = MasterList && MasterList->ShowImages;
    const bool printing = MasterList && MasterList->Printing;
    const platform::Bitmap& P = Shown(S);
    const bool isError = S && Bitmap && BitmapIsErrorBitmap;
    const bool placeholder = !S || isError;
    const bool sized = GivenWidth > 0 || GivenHeight > 0;
    // The brush is made clear before the Rectangle calls, which frame a box whose picture is
    // already drawn.
    Canvas.SetBrush(Canvas.BrushColor(), platform::BrushStyle::Clear);

    // The picture's box: its room without HSPACE and VSPACE.
    const int bx = X + HSpace;
    const int by = Yt + VSpace;
    const platform::Rect box{bx, by, bx + ImageWidth - 2 * HSpace, by + ImageHeight - 2 * VSpace};

    int w = DrawWidth;
    int h = DrawHeight;
    if (placeholder) {
        // The bulb keeps its own size, made smaller (in proportion) only to fit a smaller box.
        w = P.Width();
        h = P.Height();
        if (sized && (DrawWidth < w || DrawHeight < h) && w > 0 && h > 0) {
            // Cross-multiplying compares DrawWidth / w with DrawHeight / h without rounding; the
            // tighter side sets the scale. A 32 × 32 bulb in a 16 × 8 box compares 512 with 256,
            // so the height decides and it becomes 8 × 8.
            if (static_cast<long long>(DrawWidth) * h < static_cast<long long>(DrawHeight) * w) {
                h = MulDiv(h, DrawWidth, w);
                w = DrawWidth;
            } else {
                w = MulDiv(w, DrawHeight, h);
                h = DrawHeight;
            }
        }
    }
    if (!P.Empty() && w > 0 && h > 0) {
        // Starting at by + 1 leaves free the upper of the two pixels that SetSize added to the
        // height. Printing takes the stretching path even at the picture's own size.
        if (!printing && w == P.Width() && h == P.Height())
            Canvas.Draw(bx, by + 1, P);
        else
            Canvas.StretchDraw(platform::Rect{bx, by + 1, bx + w, by + 1 + h}, P);
    }

    const platform::TColor fontColor = MasterList ? MasterList->FontColor : Canvas.Font().color;
    const platform::TColor hotSpotColor = MasterList ? MasterList->HotSpotColor : Canvas.Font().color;
    if (placeholder && (Alt || sized)) {
        Canvas.SetPen(Run.UrlTarget ? hotSpotColor : fontColor);
        if (Alt) {
            const std::u16string alt = platform::Utf8ToUtf16(*Alt);
            // The text starts 2 pixels after the bulb, using half of the 4 that SetSize added. It
            // is clipped only when a size was given, since otherwise the box has grown to hold it.
            Canvas.TextOut(bx + w + 2, TextBaseline, alt.data(), static_cast<int>(alt.size()), sized ? &box : nullptr);
        }
        Canvas.Rectangle(box);
    } else if (Run.UrlTarget && !(S && NoBorder && !isError)) {
        // Reached for a linked picture that got no frame above. BORDER=0 removes this frame only
        // from a real picture being shown, so linked placeholders stay marked.
        Canvas.SetPen(hotSpotColor);
        Canvas.Rectangle(box);
    }
}

namespace {

TImageList& SharedEmptyList() {
    // Made outside any document's arena, since it outlives them all.
    static TImageList* list = [] {
        const TBlockMemoryScope heap(nullptr);
        return new TImageList;
    }();
    return *list;
}

}  // namespace

// Many TImageListPtr objects can point at the shared empty list at once, so it is recognised by
// its address and never deleted. Adding a picture through one of them would make it appear in each
// of the others.
void TImageListDeleter::operator()(TImageList* List) const {
    if (List != &SharedEmptyList()) delete List;
}

TImageListPtr NoImages() { return TImageListPtr(&SharedEmptyList()); }

TImageListPtr CopyImages(const TImageList& List) {
    if (List.Count() == 0) return NoImages();
    // Ownership moves from a plain unique_ptr to one with TImageListDeleter, which deletes this
    // list normally because it is not the shared one.
    return TImageListPtr(List.CreateCopy().release());
}

std::unique_ptr<TImageList> TImageList::CreateCopy() const {
    auto copy = std::make_unique<TImageList>();
    copy->Items.reserve(Items.size());
    for (const auto& image : Items) copy->Items.push_back(image->CreateCopy());
    return copy;
}

// The binary search relies on Items being sorted by Pos. Add only appends, so pictures must be
// added in rising order of Pos. With pictures at 3 and 8, FirstFrom(4) is 1 and FirstFrom(9) is 2,
// which equals Count().
int TImageList::FirstFrom(int P) const {
    auto it = std::lower_bound(Items.begin(), Items.end(), P,
                               [](const std::unique_ptr<TImageObj>& image, int p) { return image->Pos < p; });
    return static_cast<int>(it - Items.begin());
}

TImageObj* TImageList::At(int P) const {
    const int i = FirstFrom(P);
    if (i < Count() && Items[static_cast<std::size_t>(i)]->Pos == P) return Items[static_cast<std::size_t>(i)].get();
    return nullptr;
}

}  // namespace htmlengine
