// Inline pictures: attributes, sizing with placeholders and ALT text, drawing positions, borders
// of linked pictures, loading through the owner, and the print copy of a failed picture.
// Fixed metrics: Times New Roman 12 is 20 high with descent 4, advance 8.
#include <gtest/gtest.h>

#include <fstream>

#include <QTemporaryDir>

#include "support/text16.h"

#include "document_helpers.h"
#include "support/huge_bitmap.h"
#include "htmlengine/tokenizer.h"
#include "platform/image.h"
#include "platform/qt/qt_platform.h"

using namespace doctest_helpers;
using platform::DrawRecord;

namespace {

TEST(ImageAttributes, ReadFromTheTag) {
    struct Row {
        const char* align;  // nullptr: no ALIGN
        int border;         // -1: no BORDER
        const char* alt;
        int imageAlign;
        bool noBorder;
        bool hasAlt;
    };
    const Row rows[] = {
        {"top", -1, "a", iaTop, false, true},
        {"MiDDle", -1, "a", iaMiddle, false, true},  // any letter case
        {"absbottom", 0, "a", iaBottom, true, true},
        {"left", 2, "", iaBottom, false, false},  // an empty ALT is no ALT text
        {nullptr, -1, nullptr, iaBottom, false, false},
    };
    for (const Row& r : rows) {
        TAttributeList attrs;
        attrs.Add(SrcSy, 0, "pics/x.bmp");
        if (r.align) attrs.Add(AlignSy, 0, r.align);
        if (r.border >= 0) attrs.Add(BorderSy, r.border, "");
        if (r.alt) attrs.Add(AltSy, 0, r.alt);
        TSection s(0, BaseFont(), "", jLeft);
        s.AddText("ab");
        s.AddImage(attrs);
        ASSERT_EQ(s.Images->Count(), 1);
        const TImageObj* image = (*s.Images)[0];
        EXPECT_EQ(image->Pos, 2);
        EXPECT_EQ(testsupport::A(s.Buff), "ab\xFF");
        EXPECT_EQ(image->Source, std::optional<std::string>("pics/x.bmp"));
        EXPECT_EQ(image->ImageAlign, r.imageAlign) << (r.align ? r.align : "none");
        EXPECT_EQ(image->NoBorder, r.noBorder);
        EXPECT_EQ(image->Alt.has_value(), r.hasAlt);
        EXPECT_FALSE(image->Bitmap.has_value());  // not loaded until sized
    }
}

TEST(Placeholders, SharedPicturesHaveTheirSizes) {
    platform::qt::InstallImageDecoder();
    EXPECT_EQ(DefBitmap().Width(), 32);
    EXPECT_EQ(DefBitmap().Height(), 32);
    EXPECT_EQ(ErrorBitmap().Width(), 27);
    EXPECT_EQ(ErrorBitmap().Height(), 30);
}

struct SizeCase {
    const char* name;
    bool showImages;
    bool loads;  // the request gives a 40×20 bitmap
    const char* alt;
    int width;
    int height;
    bool errorPicture;
};

TEST(Sizing, PictureOrPlaceholderWidenedForAltText) {
    platform::qt::InstallImageDecoder();
    const SizeCase rows[] = {
        {"loaded", true, true, nullptr, 40, 22, false},  // 20 + 2
        {"loaded ALT unused", true, true, "pic", 40, 22, false},
        {"images off", false, true, nullptr, 32, 34, false},    // DefBitmap 32×32
        {"images off ALT", false, true, "pic", 60, 34, false},  // 32 + 3 × 8 + 4
        {"failed", true, false, nullptr, 27, 32, true},         // ErrorBitmap 27×30
        {"failed ALT", true, false, "pic", 55, 32, true},       // 27 + 24 + 4
        {"failed long ALT", true, false, "a picture", 27 + 72 + 4, 32, true},
    };
    for (const SizeCase& r : rows) {
        Doc d;
        d.list.ShowImages = r.showImages;
        int requests = 0;
        d.list.OnBitmapRequest = [&](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& b) {
            ++requests;
            if (r.loads) b = SolidBitmap(40, 20);
        };
        auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
        s->AddImage(std::make_unique<TImageObj>(
            0, std::string("x.bmp"), r.alt ? std::optional<std::string>(r.alt) : std::nullopt, iaBottom, false));
        TSection* sec = d.Add(std::move(s));
        d.LayOut(600);
        const TImageObj* image = (*sec->Images)[0];
        EXPECT_EQ(image->ImageWidth, r.width) << r.name;
        EXPECT_EQ(image->ImageHeight, r.height) << r.name;
        EXPECT_EQ(image->BitmapIsErrorBitmap, r.errorPicture) << r.name;
        EXPECT_EQ(image->MasterList, &d.list);
        EXPECT_EQ(requests, r.showImages ? 1 : 0) << r.name;
        d.LayOut(600);
        EXPECT_EQ(requests, r.showImages ? 1 : 0) << r.name << ": sized again without loading again";
    }
}

TEST(Sizing, SectionMaxWidthCoversItsWidestPicture) {
    Doc d;
    d.list.ShowImages = true;
    d.list.OnBitmapRequest = [](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& b) {
        b = SolidBitmap(700, 5);
    };
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    s->AddText("a ");
    s->AddImage(std::make_unique<TImageObj>(0, std::string("wide.bmp"), std::nullopt, iaBottom, false));
    d.Add(std::move(s));
    d.LayOut(600);
    EXPECT_EQ(d.maxWidth, 700);
    int mn = 0;
    int mx = 0;
    d.list.MinMaxWidth(d.canvas, mn, mx);
    EXPECT_EQ(mn, 700);       // the picture is one word
    EXPECT_EQ(mx, 16 + 700);  // "a " and the picture
}

struct DrawCase {
    const char* name;
    bool showImages;
    bool loads;  // the request gives a bitmap of bitmapW × bitmapH
    int bitmapW;
    int bitmapH;
    int align;
    bool link;
    bool noBorder;
    const char* alt;
    // Expected: where the bitmap is drawn and its size, the outline (none when right is 0),
    // the ALT text's start and baseline (none when altX is 0).
    int drawX, drawY, drawnW, drawnH;
    platform::Rect outline;
    int altX, altBaseline;
};

TEST(Drawing, PositionsBordersAndAltText) {
    platform::qt::InstallImageDecoder();
    const DrawCase rows[] = {
        // Bottom, 16×10: ImageHeight 12 needs no room; baseline 16; Yt = 16 − 12 + 1 = 5.
        {"bottom", true, true, 16, 10, iaBottom, false, false, nullptr, 10, 6, 16, 10, {}, 0, 0},
        // Top, 16×30: Yt = the text top 0.
        {"top", true, true, 16, 30, iaTop, false, false, nullptr, 10, 1, 16, 30, {}, 0, 0},
        // Middle, 16×30 (height 32): room 7 above; baseline 7 + 20 − 4 = 23;
        // Yt = 23 + 4 − 20 div 2 − 32 div 2 = 1.
        {"middle", true, true, 16, 30, iaMiddle, false, false, nullptr, 10, 2, 16, 30, {}, 0, 0},
        // A linked picture gets a border in the link colour around its box (10, 5)–(26, 17).
        {"linked", true, true, 16, 10, iaBottom, true, false, nullptr, 10, 6, 16, 10, {10, 5, 26, 17}, 0, 0},
        // BORDER=0 with images shown: no border.
        {"linked no border", true, true, 16, 10, iaBottom, true, true, nullptr, 10, 6, 16, 10, {}, 0, 0},
        // Images off: the 32×32 placeholder (height 34; room 34 − 16 = 18 above, baseline 34,
        // Yt 1) and the border comes back.
        {"linked no border off",
         false,
         true,
         0,
         0,
         iaBottom,
         true,
         true,
         nullptr,
         10,
         2,
         32,
         32,
         {10, 1, 42, 35},
         0,
         0},
        // Images off with ALT: width 60; Tm = 34 div 2 − 20 div 2 + 4 = 11; bottom: 34 − 11.
        {"alt off", false, true, 0, 0, iaBottom, false, false, "pic", 10, 2, 32, 32, {10, 1, 70, 35}, 44, 23},
        // Top alignment: Yt = 0, the ALT baseline is Yt + 34 − 11.
        {"alt off top", false, true, 0, 0, iaTop, false, false, "pic", 10, 1, 32, 32, {10, 0, 70, 34}, 44, 23},
        // Failed: the crossed-out 27×30 (height 32, room 16, baseline 32, Yt 1); ALT after 27 + 2;
        // Tm = 16 − 10 + 4 = 10, baseline 32 − 10.
        {"failed alt", true, false, 0, 0, iaBottom, false, false, "pic", 10, 2, 27, 30, {10, 1, 65, 33}, 39, 22},
        // Failed without ALT and no link: the picture only.
        {"failed", true, false, 0, 0, iaBottom, false, false, nullptr, 10, 2, 27, 30, {}, 0, 0},
    };
    for (const DrawCase& r : rows) {
        Doc d;
        d.list.ShowImages = r.showImages;
        d.list.FontColor = platform::clBlack;
        d.list.HotSpotColor = platform::clBlue;
        d.list.OnBitmapRequest = [&](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& b) {
            if (r.loads) b = SolidBitmap(r.bitmapW, r.bitmapH);
        };
        auto s = std::make_unique<TSection>(0, BaseFont(), r.link ? "go.htm" : "", jLeft);
        s->AddImage(std::make_unique<TImageObj>(
            0, std::string("x.bmp"), r.alt ? std::optional<std::string>(r.alt) : std::nullopt, r.align, r.noBorder));
        d.Add(std::move(s));
        d.LayOut(600);
        d.PaintAll();
        auto draws = d.canvas.RecordsOf(DrawRecord::Kind::Draw);
        ASSERT_EQ(draws.size(), 1u) << r.name;
        EXPECT_EQ(draws[0].x, r.drawX) << r.name;
        EXPECT_EQ(draws[0].y, r.drawY) << r.name;
        EXPECT_EQ(draws[0].bitmapWidth, r.drawnW) << r.name;
        EXPECT_EQ(draws[0].bitmapHeight, r.drawnH) << r.name;
        auto rects = d.canvas.RecordsOf(DrawRecord::Kind::Rectangle);
        if (r.outline.right == 0) {
            EXPECT_TRUE(rects.empty()) << r.name;
        } else {
            ASSERT_EQ(rects.size(), 1u) << r.name;
            EXPECT_EQ(rects[0].rect, r.outline) << r.name;
            EXPECT_EQ(rects[0].brushStyle, platform::BrushStyle::Clear) << r.name;
            EXPECT_EQ(rects[0].penColor, r.link ? platform::clBlue : platform::clBlack) << r.name;
        }
        auto texts = d.canvas.RecordsOf(DrawRecord::Kind::TextOut);
        if (r.altX == 0) {
            EXPECT_TRUE(texts.empty()) << r.name;
        } else {
            ASSERT_EQ(texts.size(), 1u) << r.name;
            EXPECT_EQ(texts[0].text, r.alt);
            EXPECT_EQ(texts[0].x, r.altX) << r.name;
            EXPECT_EQ(texts[0].y, r.altBaseline) << r.name;
        }
    }
}

TEST(Drawing, LinkedPictureIsAHotSpot) {
    Doc d;
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    s->AddText("ab");
    s->SetLink(TSection::LinkStart, "pic.htm", BaseFont());
    s->AddImage(std::make_unique<TImageObj>(0, std::string("x.bmp"), std::nullopt, iaBottom, false));
    d.Add(std::move(s));
    d.LayOut(600);
    std::string url;
    EXPECT_FALSE(d.list.UrlAt(d.canvas, 15, 5, url));      // on "b"
    EXPECT_TRUE(d.list.UrlAt(d.canvas, 16 + 20, 5, url));  // on the 32-wide placeholder
    EXPECT_EQ(url, "pic.htm");
    EXPECT_FALSE(d.list.UrlAt(d.canvas, 16 + 32, 5, url));  // right of it
}

TEST(PrintCopy, FailedPictureShowsTheCrossedOutPixelsWithoutAltText) {
    platform::qt::InstallImageDecoder();
    Doc d;
    d.list.ShowImages = true;
    d.list.OnBitmapRequest = [](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>&) {};
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    s->AddImage(std::make_unique<TImageObj>(0, std::string("gone.bmp"), std::string("pic"), iaBottom, false));
    d.Add(std::move(s));
    d.LayOut(600);

    auto copy = d.list.CreateCopy();
    copy->Printing = true;
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    copy->DoLayOut(canvas, 0, 600, maxWidth);
    auto* sec = dynamic_cast<TSection*>((*copy)[0]);
    const TImageObj* image = (*sec->Images)[0];
    EXPECT_FALSE(image->BitmapIsErrorBitmap);
    EXPECT_EQ(image->ImageWidth, 27);  // no room for the ALT text
    EXPECT_EQ(image->ImageHeight, 32);
    copy->Paint(canvas, platform::Rect{0, 0, 600, 1000}, 600, 10, 0);
    // Printing stretches the bitmap onto the page at its own size: Yt = 32 − 32 + 1.
    auto stretched = canvas.RecordsOf(DrawRecord::Kind::StretchDraw);
    ASSERT_EQ(stretched.size(), 1u);
    EXPECT_EQ(stretched[0].rect, (platform::Rect{10, 2, 37, 32}));
    EXPECT_TRUE(canvas.Texts().empty());
    EXPECT_TRUE(canvas.RecordsOf(DrawRecord::Kind::Rectangle).empty());
}

class FixtureOwner : public TDocumentOwner {
public:
    std::string ExpandLinkPath(const std::string& name) override {
        return std::string(PAGIVOX_FIXTURES) + "/engine/" + name;
    }
};

TEST(Loading, PicturesComeFromFilesOnceForEveryLetterCase) {
    platform::qt::InstallImageDecoder();
    FixtureOwner owner;
    TSectionList doc(&owner);
    doc.ShowImages = true;
    platform::FixedMetricsCanvas canvas;
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    s->AddImage(std::make_unique<TImageObj>(0, std::string("red4x3.bmp"), std::nullopt, iaBottom, false));
    s->AddImage(std::make_unique<TImageObj>(0, std::string("RED4X3.BMP"), std::nullopt, iaBottom, false));
    s->AddImage(std::make_unique<TImageObj>(0, std::string("none.bmp"), std::nullopt, iaBottom, false));
    TSection* sec = s.get();
    doc.AddSection(std::move(s));
    int maxWidth = 0;
    doc.DoLayOut(canvas, 0, 600, maxWidth);
    const TImageObj* a = (*sec->Images)[0];
    const TImageObj* b = (*sec->Images)[1];
    const TImageObj* c = (*sec->Images)[2];
    ASSERT_TRUE(a->Bitmap && b->Bitmap);
    EXPECT_EQ(a->ImageWidth, 4);
    EXPECT_EQ(a->ImageHeight, 5);
    EXPECT_TRUE(a->Bitmap->SharesWith(*b->Bitmap));
    EXPECT_EQ(a->Bitmap->Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // red, as 0xRRGGBB
    EXPECT_EQ(doc.BitmapCache.size(), 1u);
    EXPECT_TRUE(c->BitmapIsErrorBitmap);
    EXPECT_EQ(c->ImageWidth, 27);
}

class FolderOwner : public TDocumentOwner {
public:
    explicit FolderOwner(std::string folder) : folder_(std::move(folder)) {}
    std::string ExpandLinkPath(const std::string& name) override { return folder_ + "/" + name; }

private:
    std::string folder_;
};

// Pictures that claim to be huge in a few bytes each: the document holds at most its budget of
// pixel memory (256 MB); each picture past it is the crossed-out bulb, refused before its pixels
// are allocated. 5600 × 5600 pixels take 125,440,000 bytes, so two fit and the third does not.
TEST(Loading, PicturesBeyondTheDocumentsMemoryBudgetAreCrossedOut) {
    platform::qt::InstallImageDecoder();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        std::ofstream(folder + "/" + name, std::ios::binary) << pagivox::test::HugeRle8Bitmap(5600, 5600);
    ASSERT_EQ(pagivox::test::HugeRle8Bitmap(5600, 5600).size(), 1080u);
    FolderOwner owner(folder);
    TSectionList doc(&owner);
    doc.ShowImages = true;
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "A.BMP", "d.bmp"})
        s->AddImage(std::make_unique<TImageObj>(0, std::string(name), std::nullopt, iaBottom, false));
    TSection* sec = s.get();
    doc.AddSection(std::move(s));
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    doc.DoLayOut(canvas, 0, 600, maxWidth);
    struct Expect {
        bool crossedOut;
        int width;
    } expected[] = {
        {false, 5600},  // a: 125,440,000 bytes
        {false, 5600},  // b: 250,880,000 of 268,435,456
        {true, 27},     // c: would need 376,320,000
        {false, 5600},  // A.BMP is a's picture, shared: nothing more
        {true, 27},     // d: no more room either
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TImageObj* image = (*sec->Images)[i];
        EXPECT_EQ(image->BitmapIsErrorBitmap, expected[i].crossedOut);
        EXPECT_EQ(image->ImageWidth, expected[i].width);
    }
    EXPECT_EQ(doc.PictureBytes, 2 * platform::PixelBytes(5600, 5600));
    doc.Clear();  // the next page starts with the whole budget
    EXPECT_EQ(doc.PictureBytes, 0);
}

}  // namespace
