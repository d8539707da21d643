#include "htmlengine/document.h"

#include <algorithm>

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
    Items.clear();
    dropped_.reset();
    tops_.assign(1, 0);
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

int TCell::DoLayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth) {
    if (MasterList == this) MasterList->LayoutErrors.clear();
    int H = 0;
    MaxWidth = 0;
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
            // The block leaves the document; it is kept alive until the cell is cleared because
            // anchors may still point at sections inside it.
            if (!dropped_) dropped_ = std::make_unique<std::vector<std::unique_ptr<TSectionBase>>>();
            dropped_->push_back(std::move(Items[i]));
            Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    RefreshTops();
    return H;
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
    return Y + tops_.back();
}

bool TCell::UrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url) {
    if (!TopsValid()) RefreshTops();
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
    return block;
}

}  // namespace htmlengine
