#include "htmlengine/images.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "htmlengine/document.h"
#include "htmlengine/tokenizer.h"
#include "platform/encoding.h"
#include "platform/image.h"
#include "platform/text1252.h"
#include "resources/embedded.h"

namespace htmlengine {

namespace {

constexpr std::uint32_t Argb(std::uint32_t rgb) { return 0xFF000000u | rgb; }

// A bulb drawn in code: used only while the compiled-in picture cannot be decoded (no decoder
// installed yet), so the placeholder keeps the size that layout depends on.
platform::Bitmap DrawnBulb(int width, int height, std::uint32_t background, std::uint32_t glass, bool crossed) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, Argb(background));
    auto set = [&](int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = Argb(c);
    };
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
                break;
            }
            case BorderSy: NoBorder = a.Value == 0; break;
            default: break;
        }
    }
}

TImageObj::TImageObj(int Pos, std::optional<std::string> Source, std::optional<std::string> Alt, int ImageAlign,
                     bool NoBorder)
    : Pos(Pos), Source(std::move(Source)), Alt(std::move(Alt)), ImageAlign(ImageAlign), NoBorder(NoBorder) {
    if (this->Alt && this->Alt->empty()) this->Alt.reset();
}

std::unique_ptr<TImageObj> TImageObj::CreateCopy() const {
    auto copy = std::make_unique<TImageObj>(Pos, Source, Alt, ImageAlign, NoBorder);
    copy->ImageHeight = ImageHeight;
    copy->ImageWidth = ImageWidth;
    // A new bitmap sharing the pixels: the copy never holds the shared ErrorBitmap itself.
    copy->Bitmap = Bitmap;
    copy->BitmapIsErrorBitmap = false;
    return copy;
}

const platform::Bitmap& TImageObj::Shown(bool showImages) const {
    return (showImages && Bitmap) ? *Bitmap : DefBitmap();
}

void TImageObj::SetSize(TSectionList& List, platform::Canvas& Canvas, const TMyFont& Font) {
    MasterList = &List;
    const bool S = List.ShowImages;
    if (S && !Bitmap) {
        Bitmap = List.GetTheBitmap(Source);
        if (!Bitmap) {
            Bitmap = ErrorBitmap();
            BitmapIsErrorBitmap = true;
        }
    }
    const platform::Bitmap& P = Shown(S);
    ImageHeight = P.Height() + 2;
    ImageWidth = P.Width();
    if (Alt && (!S || BitmapIsErrorBitmap)) {
        Canvas.SelectFont(Font);
        ImageWidth += Canvas.TextExtent(platform::Utf8ToUtf16(*Alt)) + 4;
        ImageHeight = std::max(ImageHeight, Canvas.GetTextMetrics().height);
    }
}

void TImageObj::Draw(platform::Canvas& Canvas, int X, int TopY, int Baseline, const TFontObj& Run) {
    const bool S = MasterList && MasterList->ShowImages;
    const bool printing = MasterList && MasterList->Printing;
    const platform::Bitmap& P = Shown(S);
    const bool isError = S && Bitmap && BitmapIsErrorBitmap;
    Canvas.SetBrush(Canvas.BrushColor(), platform::BrushStyle::Clear);

    int Yt = 0;
    switch (ImageAlign) {
        case iaTop: Yt = TopY; break;
        case iaMiddle: Yt = Baseline + Run.Descent - Run.tmHeight / 2 - ImageHeight / 2; break;
        default: Yt = Baseline - ImageHeight + 1; break;
    }

    if (!P.Empty()) {
        if (!printing)
            Canvas.Draw(X, Yt + 1, P);
        else
            Canvas.StretchDraw(platform::Rect{X, Yt + 1, X + P.Width(), Yt + 1 + P.Height()}, P);
    }

    const platform::TColor fontColor = MasterList ? MasterList->FontColor : Canvas.Font().color;
    const platform::TColor hotSpotColor = MasterList ? MasterList->HotSpotColor : Canvas.Font().color;
    const platform::Rect box{X, Yt, X + ImageWidth, Yt + ImageHeight};
    if (Alt && (!S || isError)) {
        Canvas.SetPen(Run.UrlTarget ? hotSpotColor : fontColor);
        const int Tm = ImageHeight / 2 - Run.tmHeight / 2 + Run.Descent;
        const int textBaseline = ImageAlign == iaBottom ? Baseline - Tm : Yt + ImageHeight - Tm;
        Canvas.TextOut(X + P.Width() + 2, textBaseline, platform::Utf8ToUtf16(*Alt));
        Canvas.Rectangle(box);
    } else if (Run.UrlTarget && !(S && NoBorder && !isError)) {
        Canvas.SetPen(hotSpotColor);
        Canvas.Rectangle(box);
    }
}

std::unique_ptr<TImageList> TImageList::CreateCopy() const {
    auto copy = std::make_unique<TImageList>();
    copy->Items.reserve(Items.size());
    for (const auto& image : Items) copy->Items.push_back(image->CreateCopy());
    return copy;
}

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
