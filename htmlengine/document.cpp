#include "htmlengine/document.h"

#include <algorithm>

#include "htmlengine/floats.h"
#include "htmlengine/imagefiles.h"
#include "platform/errors.h"
#include "platform/text1252.h"

namespace htmlengine {

// ---------------------------------------------------------------------------------------------
// TCell

TCell::~TCell() = default;

void TCell::CreateCopy(TSectionList* AMasterList, const TCell& T) {
    for (const auto& block : T.Items) AddSection(block->CreateCopy(AMasterList));
}

void TCell::AddSection(std::unique_ptr<TSectionBase> Block) {
    if (!Block) return;
    Block->ParentSectionList = MasterList;
    TSectionBase* added = Block.get();
    Items.push_back(std::move(Block));
    added->UpdateFonts();
    if (tops_.size() == Items.size())
        tops_.push_back(tops_.back() + added->SectionHeight);
    else
        RefreshTops();
}

void TCell::ClearBlocks() {
    if (rare_) rare_->floats.clear();
    Items.clear();
    rare_.reset();
    tops_.assign(1, 0);
}

TCell::TRareParts& TCell::Rare() {
    if (!rare_) rare_ = std::make_unique<TRareParts>();
    return *rare_;
}

const std::vector<TCell::TPlacedFloat>& TCell::PlacedFloats() const {
    static const std::vector<TPlacedFloat> none;
    return rare_ ? rare_->floats : none;
}

void TCell::RefreshTops() {
    tops_.resize(Items.size() + 1);
    int top = 0;
    tops_[0] = 0;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        top += Items[i]->SectionHeight;
        tops_[i + 1] = top;
    }
}

int TCell::FirstBlockBelow(int relY) const {
    // tops_[i + 1] is the bottom of block i: the first bottom greater than relY.
    auto it = std::upper_bound(tops_.begin() + 1, tops_.end(), relY);
    return static_cast<int>(it - (tops_.begin() + 1));
}

namespace {

// Makes a cell's float layout the document's for the time the cell is laid out, and gives the
// outer one back (a table cell inside the cell has its own).
class FloatScope {
public:
    FloatScope(TSectionList* document, TFloatLayout& floats) : document_(document) {
        if (document_ != nullptr) outer_ = std::exchange(document_->LayoutFloats, &floats);
    }
    ~FloatScope() {
        if (document_ != nullptr) document_->LayoutFloats = outer_;
    }
    FloatScope(const FloatScope&) = delete;
    FloatScope& operator=(const FloatScope&) = delete;

private:
    TSectionList* document_;
    TFloatLayout* outer_ = nullptr;
};

}  // namespace

int TCell::DoLayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth) {
    if (MasterList == this) MasterList->LayoutErrors.clear();
    TFloatLayout floats(Width);
    int H = 0;
    MaxWidth = 0;
    {
        const FloatScope scope(MasterList, floats);
        std::size_t i = 0;
        while (i < Items.size()) {
            try {
                int ThisMax = 0;
                H += Items[i]->LayOut(Canvas, Y + H, Width, ThisMax);
                MaxWidth = std::max(MaxWidth, ThisMax);
                ++i;
            } catch (const platform::EProcessError& e) {
                if (MasterList) {
                    MasterList->LayoutErrors.push_back(e.Message());
                    ++MasterList->DroppedBlocks;
                }
                // The block leaves the document; it is kept alive until the cell is cleared
                // because anchors may still point at sections inside it.
                Rare().dropped.push_back(std::move(Items[i]));
                Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    RefreshTops();
    if (rare_) {
        rare_->floats.clear();
        rare_->floatBottom = 0;
    }
    if (!floats.Empty()) {
        std::vector<TPlacedFloat>& placed = Rare().floats;
        placed.reserve(floats.Floats().size());
        int reach = 0;
        for (const TFloatBox& f : floats.Floats()) {
            reach = std::max(reach, f.Bottom - Y);
            placed.push_back({f.Left, f.Top - Y, f.Right, f.Bottom - Y, reach, f.Section, f.Image});
            MaxWidth = std::max(MaxWidth, f.Right);
        }
        rare_->floatBottom = reach;
        H = std::max(H, reach);
    }
    return H;
}

bool TCell::MoveBy(int DY) {
    if (rare_ && !rare_->floats.empty()) return false;
    for (const auto& block : Items)
        if (!block->MovesWithDrawY()) return false;
    for (const auto& block : Items) block->DrawY += DY;
    return true;
}

std::pair<std::size_t, std::size_t> TCell::FloatsMeeting(int Top, int Bottom) const {
    // ReachBottom and Top never go down along the list: the first float that may reach below
    // Top, and the first that starts at or below Bottom.
    const std::vector<TPlacedFloat>& placed = PlacedFloats();
    auto first = std::upper_bound(placed.begin(), placed.end(), Top,
                                  [](int y, const TPlacedFloat& f) { return y < f.ReachBottom; });
    auto last = std::lower_bound(first, placed.end(), Bottom, [](const TPlacedFloat& f, int y) { return f.Top < y; });
    return {static_cast<std::size_t>(first - placed.begin()), static_cast<std::size_t>(last - placed.begin())};
}

int TCell::Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int ClipWidth, int X, int Y) {
    if (!TopsValid()) RefreshTops();
    // Blocks that end above the band are skipped by binary search; painting stops at the first
    // block that starts below it.
    const int first = FirstBlockBelow(ClipRect.top - Y - 1);
    for (std::size_t i = static_cast<std::size_t>(first); i < Items.size(); ++i) {
        const int y = Y + tops_[i];
        if (y >= ClipRect.bottom) break;
        Items[i]->Paint(Canvas, ClipRect, ClipWidth, X, y);
    }
    if (const std::vector<TPlacedFloat>& placed = PlacedFloats(); !placed.empty()) {
        const bool printClip = MasterList && MasterList->Printing && MasterList->PrintClip;
        const auto [from, to] = FloatsMeeting(ClipRect.top - Y, ClipRect.bottom - Y);
        for (std::size_t i = from; i < to; ++i) {
            const TPlacedFloat& f = placed[i];
            if (Y + f.Bottom <= ClipRect.top) continue;
            // A float that the page would cut is printed on the next page, as a line is; one
            // that starts the page is taller than it and is printed cut.
            if (printClip && Y + f.Bottom > ClipRect.bottom && Y + f.Top > ClipRect.top) continue;
            const TFontObj& run = *f.Section->FontAt(f.Image->Pos);
            Canvas.SelectFont(run.TheFont);
            f.Image->DrawFloat(Canvas, X + f.Left, Y + f.Top, run);
        }
    }
    return Y + LaidOutHeight();
}

bool TCell::UrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url) {
    if (!TopsValid()) RefreshTops();
    if (const std::vector<TPlacedFloat>& placed = PlacedFloats(); !placed.empty()) {
        const auto [from, to] = FloatsMeeting(Y, Y + 1);
        for (std::size_t i = from; i < to; ++i) {
            const TPlacedFloat& f = placed[i];
            const TImageObj& image = *f.Image;
            // The picture's box, without HSPACE and VSPACE.
            if (X < f.Left + image.HSpace || X >= f.Right - image.HSpace || Y < f.Top + image.VSpace ||
                Y >= f.Bottom - image.VSpace)
                continue;
            const TFontObj* run = f.Section->FontAt(image.Pos);
            if (!run->UrlTarget) return false;
            Url = *run->UrlTarget;
            return true;
        }
    }
    const int i = FirstBlockBelow(Y);
    if (i >= Count()) return false;
    return Items[static_cast<std::size_t>(i)]->UrlAt(Canvas, X, Y - tops_[static_cast<std::size_t>(i)], Url);
}

void TCell::MinMaxWidth(platform::Canvas& Canvas, int& Min, int& Max) {
    Min = 0;
    Max = 0;
    for (auto& block : Items) {
        int mn = 0;
        int mx = 0;
        block->MinMaxWidth(Canvas, mn, mx);
        Min = std::max(Min, mn);
        Max = std::max(Max, mx);
    }
}

void TCell::UpdateFonts() {
    for (auto& block : Items) block->UpdateFonts();
    RefreshTops();
}

TSectionBase* TCell::FindSectionAt(int Y, int& SectionTop, int& Index) const {
    // The tops are sorted, so the block is found by binary search; printing asks this once per
    // printed page, and a walk from the first block made printing a long page quadratic.
    if (TopsValid()) {
        const int i = FirstBlockBelow(Y);
        if (i >= Count()) return nullptr;
        SectionTop = tops_[static_cast<std::size_t>(i)];
        Index = i;
        return Items[static_cast<std::size_t>(i)].get();
    }
    int top = 0;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const int bottom = top + Items[i]->SectionHeight;
        if (bottom > Y) {
            SectionTop = top;
            Index = static_cast<int>(i);
            return Items[i].get();
        }
        top = bottom;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TSectionList

TSectionList::TSectionList(TDocumentOwner* Owner) : TCell(this), Owner(Owner) {}

TSectionList::~TSectionList() {
    // The blocks go before the arena their memory lies in.
    ClearBlocks();
}

std::unique_ptr<TSectionList> TSectionList::CreateCopy() const {
    auto copy = std::make_unique<TSectionList>(Owner);
    copy->ShowImages = ShowImages;
    copy->Printing = Printing;
    copy->PrintClip = PrintClip;
    copy->FontName = FontName;
    copy->FontSize = FontSize;
    copy->FontColor = FontColor;
    copy->HotSpotColor = HotSpotColor;
    copy->OnBitmapRequest = OnBitmapRequest;
    copy->Background = Background;
    const TBlockMemoryScope memory(&copy->arena_);
    copy->TCell::CreateCopy(copy.get(), *this);
    return copy;
}

void TSectionList::Clear() {
    ClearBlocks();
    arena_.Release();
    BackgroundBitmap.reset();
    BackgroundBitmapName.reset();
    BitmapCache.clear();
    PictureBytes = 0;
}

void TSectionList::SetFonts(const std::string& FontName, int FontSize, platform::TColor FontColor,
                            platform::TColor HotSpotColor, platform::TColor Background) {
    this->FontName = FontName;
    this->FontSize = FontSize;
    this->FontColor = FontColor;
    this->HotSpotColor = HotSpotColor;
    SetBackground(Background);
    UpdateFonts();
}

void TSectionList::SetBackground(platform::TColor Color) {
    Background = Color;
    if (OnBackgroundChange) OnBackgroundChange(this);
}

void TSectionList::SetBackgroundBitmap(const std::string& Name) {
    BackgroundBitmap.reset();
    BackgroundBitmapName = Name;
}

const platform::Bitmap* TSectionList::GetBackgroundBitmap() {
    if (ShowImages && BackgroundBitmapName && !BackgroundBitmap) {
        BackgroundBitmap = GetTheBitmap(BackgroundBitmapName);
        BackgroundBitmapName.reset();  // a failed load is not retried
    }
    return BackgroundBitmap ? &*BackgroundBitmap : nullptr;
}

std::optional<platform::Bitmap> TSectionList::GetTheBitmap(const std::optional<std::string>& Name) {
    if (!Name) return std::nullopt;
    // Names of any length are kept whole, so two long names never share an entry.
    const std::string key = platform::AsciiUpperCase(*Name);
    if (auto it = BitmapCache.find(key); it != BitmapCache.end()) return it->second;  // shares the pixels
    std::optional<platform::Bitmap> bitmap;
    const std::int64_t room = platform::kDocumentPictureBytes - PictureBytes;
    if (OnBitmapRequest) {
        OnBitmapRequest(Owner, *Name, bitmap);
    } else if (Owner) {
        bitmap = LoadImageFile(Owner->ExpandLinkPath(*Name), room);
    }
    if (bitmap && bitmap->Empty()) bitmap.reset();
    // Past the document's picture memory a picture is one that failed: the crossed-out bulb.
    if (bitmap && platform::PixelBytes(bitmap->Width(), bitmap->Height()) > room) bitmap.reset();
    if (bitmap) {
        PictureBytes += platform::PixelBytes(bitmap->Width(), bitmap->Height());
        BitmapCache.emplace(key, *bitmap);
    }
    return bitmap;
}

int TSectionList::HeightBefore(int N) const {
    const int limit = std::min(N, Count() - 1);
    int height = 0;
    for (int i = 0; i < limit; ++i) height += Items[static_cast<std::size_t>(i)]->SectionHeight;
    return height;
}

TSectionBase* TSectionList::FindLineTop(int Y, int& Top, int& Index) const {
    TSectionBase* block = FindSectionAt(Y, Top, Index);
    if (auto* section = dynamic_cast<TSection*>(block)) {
        int lineTop = 0;
        if (section->LineTopAt(Y - Top, lineTop)) Top += lineTop;
    }
    const std::vector<TPlacedFloat>& floats = PlacedFloats();
    if (floats.empty()) return block;
    if (block == nullptr) {
        // Below the text, a float may still reach down.
        if (Items.empty() || Y >= LaidOutHeight()) return nullptr;
        block = Items.back().get();
        Index = Count() - 1;
        Top = Y;
    }
    // A break inside a float moves up to its top; that top may lie inside an earlier float.
    for (bool moved = true; moved;) {
        moved = false;
        const auto [from, to] = FloatsMeeting(Top, Top);
        for (std::size_t i = to; i-- > from;) {
            if (floats[i].Top < Top && floats[i].Bottom > Top) {
                Top = floats[i].Top;
                moved = true;
            }
        }
    }
    return block;
}

}  // namespace htmlengine
