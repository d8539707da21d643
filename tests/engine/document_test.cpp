// The construction interface, look-ups by position, the block list and its layout errors, the
// picture cache, the background and the print copy.
#include <gtest/gtest.h>

#include "support/text16.h"

#include "document_helpers.h"
#include "platform/errors.h"
#include "support/recording_services.h"

using namespace doctest_helpers;

namespace {

// Builds sections and documents by hand, without the parser, and checks the state they end up in.
// Sections are filled through AddText, ChangeFont, SetLink and AddImage, which must run in reading
// order because each acts at the current end of the text. The document then takes ownership of the
// blocks, applies its fonts, lays them out from top to bottom and answers look-ups by height.
// Later tests cover pictures requested through a handler or the owner, and a copy that has to
// stand without its original.
TEST(Construction, SectionStartsWithOneRunCarryingStyleAndLink) {
    TMyFont font = BaseFont();
    font.italic = true;
    TSection s(2, font, "a.htm", jRight, fsBold);
    ASSERT_EQ(s.Fonts->Count(), 1);
    const TFontObj* run = (*s.Fonts)[0];
    EXPECT_EQ(run->Pos, 0);
    EXPECT_TRUE(run->TheFont.bold);    // the current style is added
    EXPECT_TRUE(run->TheFont.italic);  // the font's own style stays
    EXPECT_EQ(run->UrlTarget, std::optional<std::string>("a.htm"));
    EXPECT_TRUE(s.ListFont.bold);
    EXPECT_EQ(s.ListLevel, 2);
    // The indent is 35 pixels a level, so level 2 gives 70; the list item at level 1 in the print
    // copy test has 35.
    EXPECT_EQ(s.Indent, 70);
    EXPECT_EQ(s.ListType, ltNone);
    EXPECT_EQ(s.Justify, jRight);
    EXPECT_TRUE(s.Lines.empty());
    // An empty address given to the constructor means no link, whereas SetLink with an empty
    // address does start one.
    TSection noLink(0, font, "", jLeft);
    EXPECT_FALSE((*noLink.Fonts)[0]->UrlTarget.has_value());
}

TEST(Construction, AddTextCollapsesSpacesAcrossCallsAndKeepsAnyLength) {
    struct Row {
        std::vector<std::string> pieces;
        std::string text;
    };
    const Row rows[] = {
        {{"a ", " b"}, "a b"},    // the second leading space goes
        {{" a"}, "a"},            // a leading space in an empty section goes
        {{"a", " b"}, "a b"},     // a space after text stays
        {{"a ", "  b"}, "a  b"},  // only one space is removed
        {{"", "x", ""}, "x"},     // empty texts add nothing
    };
    // Each row gets a new section, since whether a leading space survives depends on what earlier
    // calls left at the end of Buff.
    for (const Row& row : rows) {
        TSection s(0, BaseFont(), "", jLeft);
        for (const auto& p : row.pieces) s.AddText(p);
        EXPECT_EQ(testsupport::A(s.Buff), row.text);
    }
    // No size limit: 300 pieces of 100 characters are all kept.
    TSection big(0, BaseFont(), "", jLeft);
    // Each piece begins with a letter, so no space is removed and the length is exactly 300 × 100.
    for (int i = 0; i < 300; ++i) big.AddText(std::string(99, 'x') + " ");
    EXPECT_EQ(big.Len(), 30000);
}

TEST(Construction, ChangeFontAndLinks) {
    TSection s(0, BaseFont(), "", jLeft);
    TMyFont bold = BaseFont();
    bold.bold = true;
    TMyFont big = BaseFont();
    big.NormalSize = 24;
    s.AddText("plain ");
    // Two changes with no text between leave one run with the second font.
    s.ChangeFont(bold);
    s.ChangeFont(big);
    ASSERT_EQ(s.Fonts->Count(), 2);
    // "plain " has six characters, so both font changes fall at position 6. The second font
    // replaces the first as a whole, which is why bold is gone too.
    EXPECT_EQ(s.Fonts->Last()->Pos, 6);
    EXPECT_EQ(s.Fonts->Last()->TheFont.NormalSize, 24);
    EXPECT_FALSE(s.Fonts->Last()->TheFont.bold);

    s.AddText("big ");
    s.SetLink(TSection::LinkStart, "p2.htm", BaseFont());
    s.AddText("link ");
    s.ChangeFont(bold, fsItalic);  // a run started inside a link stays in it
    s.AddText("bold ");
    s.SetLink(TSection::LinkEnd, "", BaseFont());
    s.AddText("after");
    // The runs start at 0, 6, 10, 15 and 20: "big " is four characters long, "link " and "bold "
    // five each.
    ASSERT_EQ(s.Fonts->Count(), 5);
    EXPECT_EQ((*s.Fonts)[2]->Pos, 10);
    EXPECT_EQ((*s.Fonts)[2]->UrlTarget, std::optional<std::string>("p2.htm"));
    EXPECT_EQ((*s.Fonts)[3]->UrlTarget, std::optional<std::string>("p2.htm"));
    EXPECT_TRUE((*s.Fonts)[3]->TheFont.italic);
    // The link end clears only the newest run.
    EXPECT_FALSE((*s.Fonts)[4]->UrlTarget.has_value());
    EXPECT_EQ((*s.Fonts)[3]->UrlTarget, std::optional<std::string>("p2.htm"));
    // A link with an empty address is still a link.
    s.SetLink(TSection::LinkStart, "", BaseFont());
    // The optional tells the two cases apart: no value means no link, an empty string means a link
    // without an address. Code that tests only for an empty string would confuse them.
    EXPECT_EQ(s.Fonts->Last()->UrlTarget, std::optional<std::string>(""));
}

TEST(Construction, LookupsByPosition) {
    TSection s(0, BaseFont(), "", jLeft);
    s.AddText("ab");
    // A picture takes one character in the text, the byte FF, so that pictures and letters share
    // one count of positions.
    s.AddImage(std::make_unique<TImageObj>(0, std::string("x.bmp"), std::nullopt, iaBottom, false));
    TMyFont bold = BaseFont();
    bold.bold = true;
    s.ChangeFont(bold);
    s.AddText("cd");
    s.AddImage(std::make_unique<TImageObj>(0, std::string("y.bmp"), std::nullopt, iaTop, false));
    // Text: a b ÿ c d ÿ; runs at 0 and 3; pictures at 2 and 5.
    ASSERT_EQ(testsupport::A(s.Buff),
              "ab\xFF"
              "cd\xFF");
    struct Row {
        int p;
        int runPos;
        int toRun;
        int toImage;
        bool image;
    };
    // Distances count from p itself, so a position that holds a picture is 0 away from it. In the
    // last run the distance goes to the end of the text: from 3 it is 6 − 3 = 3, from 5 it is 1.
    const Row rows[] = {
        {0, 0, 3, 2, false},
        {2, 0, 1, 0, true},
        {3, 3, 3, 2, false},
        {5, 3, 1, 0, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(s.FontAt(r.p)->Pos, r.runPos) << r.p;
        EXPECT_EQ(s.CharsToNextRun(r.p), r.toRun) << r.p;
        EXPECT_EQ(s.CharsToNextImage(r.p), r.toImage) << r.p;
        EXPECT_EQ(s.ImageAt(r.p) != nullptr, r.image) << r.p;
    }
    TSection plain(0, BaseFont(), "", jLeft);
    plain.AddText("abc");
    // With no picture ahead the distance is 9999 and not the end of the text, so a caller has to
    // take the smaller of this and its other limits.
    EXPECT_EQ(plain.CharsToNextImage(0), 9999);
    EXPECT_EQ(plain.CharsToNextRun(1), 2);
}

TEST(Construction, AddSectionSetsTheDocumentAndFonts) {
    Doc d;
    d.list.FontName = "Arial";
    d.list.FontSize = 10;
    d.list.FontColor = platform::clMaroon;
    d.list.HotSpotColor = platform::clGreen;
    auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
    s->AddText("x ");
    s->SetLink(TSection::LinkStart, "l.htm", BaseFont());
    s->AddText("y");
    TMyFont fixed = CourierFont();
    s->ChangeFont(fixed);
    // The list owns the section from here on; sec only points to it. Joining the list also
    // replaces the fonts the section was built with by the document's, so the settings above have
    // to come first.
    TSection* sec = d.Add(std::move(s));
    d.list.AddSection(nullptr);  // none is ignored
    EXPECT_EQ(d.list.Count(), 1);
    EXPECT_EQ(sec->ParentSectionList, &d.list);
    const TFontObj& plain = *(*sec->Fonts)[0];
    EXPECT_EQ(plain.TheFont.face, "Arial");
    EXPECT_EQ(plain.TheFont.size, 10);
    EXPECT_EQ(plain.TheFont.color, platform::clMaroon);
    EXPECT_EQ((*sec->Fonts)[1]->TheFont.color, platform::clGreen);  // links take the link colour
    // A fixed face keeps its face; its size is 10 twelfths of 10 points: 8.33 → 8.
    EXPECT_EQ((*sec->Fonts)[2]->TheFont.face, "Courier New");
    EXPECT_EQ((*sec->Fonts)[2]->TheFont.size, 8);
    // The font of the list marker is kept apart from the runs and needs the document's colour as
    // well.
    EXPECT_EQ(sec->ListFont.color, platform::clMaroon);
}

TEST(Construction, SetNormalSizeRoundsToNearest) {
    TSectionList doc(nullptr);
    struct Row {
        int fontSize;
        int twelfths;
        int points;
    };
    const Row rows[] = {
        {12, 24, 24}, {10, 24, 20}, {10, 15, 13},  // 12.5 rounds away from zero
        {10, 10, 8},                               // 8.33
        {9, 18, 14},                               // 13.5
    };
    for (const Row& r : rows) {
        doc.FontSize = r.fontSize;
        TMyFont f;
        // The size is the document's size times the twelfths, divided by 12: 10 × 15 / 12 = 12.5
        // becomes 13. NormalSize keeps the twelfths unrounded by this.
        f.SetNormalSize(doc, r.twelfths);
        EXPECT_EQ(f.NormalSize, r.twelfths);
        EXPECT_EQ(f.size, r.points) << r.fontSize << " × " << r.twelfths;
    }
}

TEST(BlockList, FindSectionAtAndHeightBefore) {
    Doc d;
    d.Section("a");                              // 0 … 20
    d.Add(std::make_unique<TParagraphSpace>());  // 20 … 34
    d.Section("b");                              // 34 … 54
    EXPECT_EQ(d.LayOut(600), 54);
    struct Row {
        int y;
        int index;  // -1: none
        int top;
    };
    const Row rows[] = {
        {0, 0, 0},     {19, 0, 0},  {20, 1, 20},               // a boundary belongs to the lower block
        {33, 1, 20},   {34, 2, 34}, {53, 2, 34}, {54, -1, 0},  // the total height: nothing
        {1000, -1, 0},
    };
    for (const Row& r : rows) {
        // Values no hit can return, so a look-up that finds a block without setting them fails.
        // For a miss only the null result is checked, and top and index are left open.
        int top = -1;
        int index = -1;
        TSectionBase* b = d.list.FindSectionAt(r.y, top, index);
        if (r.index < 0) {
            EXPECT_EQ(b, nullptr) << r.y;
        } else {
            EXPECT_EQ(b, d.list[r.index]) << r.y;
            EXPECT_EQ(index, r.index);
            EXPECT_EQ(top, r.top);
        }
    }
    // N beyond the last block gives the top of the last block, not the total.
    const int heights[][2] = {{0, 0}, {1, 20}, {2, 34}, {3, 34}, {99, 34}};
    for (const auto& h : heights) EXPECT_EQ(d.list.HeightBefore(h[0]), h[1]) << h[0];
}

TEST(BlockList, DrawYIsTheLayoutPosition) {
    Doc d;
    TSection* a = d.Section("a");
    d.Add(std::make_unique<THeadingSpace>(1));  // 16
    TSection* b = d.Section("b");
    // The layout starts at y 100, and DrawY includes that start: 100 + 20 + 16 = 136 for the
    // second section.
    d.list.DoLayOut(d.canvas, 100, 600, d.maxWidth);
    EXPECT_EQ(a->DrawY, 100);
    EXPECT_EQ(b->DrawY, 136);
}

// A block whose layout fails as a table with too many columns does.
class FailingBlock : public TSectionBase {
public:
    // The exception leaves LayOut before any height is returned, so the document has none to count
    // for this block.
    int LayOut(platform::Canvas&, int, int, int&) override {
        throw platform::EProcessError("Table has too many Columns");
    }
};

TEST(BlockList, LayoutErrorIsKeptByTheDocumentAndTheBlockDropped) {
    platform::RecordingServices rec;
    // The recorder has to be in place before the layout, or a message shown there would go
    // unnoticed.
    platform::ScopedServices scope(rec);
    Doc d;
    d.Section("before");
    d.Add(std::make_unique<FailingBlock>());
    TSection* after = d.Section("after");
    // Only the two sections of 20 count; the failure does not stop the layout of the blocks after
    // it.
    EXPECT_EQ(d.LayOut(600), 40);
    EXPECT_EQ(d.list.LayoutErrors, std::vector<std::string>{"Table has too many Columns"});
    EXPECT_TRUE(rec.messages.empty());  // the engine shows nothing itself; the viewer does
    ASSERT_EQ(d.list.Count(), 2);
    EXPECT_EQ(d.list[1], after);
    EXPECT_EQ(after->DrawY, 20);  // the following block moved up
    d.LayOut(600);
    EXPECT_TRUE(d.list.LayoutErrors.empty());  // gone for good, and the list is the last layout's
}

// A failing block that holds a section of its own, as a table holds the sections of its cells.
class FailingBlockWithSection : public FailingBlock {
public:
    explicit FailingBlockWithSection(TSectionList* doc) : inner(doc) {
        auto s = std::make_unique<TSection>(0, BaseFont(), "", jLeft);
        s->AddText("inside");
        // The pointer is taken before the move below, which leaves s empty.
        section = s.get();
        inner.AddSection(std::move(s));
    }
    TCell inner;
    // Not owned: inner owns the section, so this pointer is good only while the block lives.
    TSection* section = nullptr;
};

TEST(BlockList, DroppedBlockOutlivesTheLayoutForAnchorsIntoIt) {
    platform::RecordingServices rec;
    platform::ScopedServices scope(rec);
    Doc d;
    auto failing = std::make_unique<FailingBlockWithSection>(&d.list);
    TSection* anchored = failing->section;  // what an anchor name inside the block would hold
    d.Add(std::move(failing));
    d.LayOut(600);
    // The block has left the list, so loops over the list no longer meet it even though the object
    // still exists.
    EXPECT_EQ(d.list.Count(), 0);
    // Still a live object (the sanitizer build checks this read) until the document is cleared.
    EXPECT_EQ(testsupport::A(anchored->Buff), "inside");
    d.list.Clear();
}

TEST(BlockList, LinkInATableLikeCellIsFoundRelativeToItsBlock) {
    Doc d;
    d.Section("top");
    auto s = std::make_unique<TSection>(0, BaseFont(), "x.htm", jLeft);
    s->AddText("link");
    d.Add(std::move(s));
    d.LayOut(600);
    std::string url;
    // The first block covers y 0 to 20, so 25 falls in the second one and 15, asked below, in the
    // first, which has no link. At x 5 the point is inside the first character, 8 wide.
    EXPECT_TRUE(d.list.UrlAt(d.canvas, 5, 25, url));  // second block, its y 5
    EXPECT_EQ(url, "x.htm");
    EXPECT_FALSE(d.list.UrlAt(d.canvas, 5, 15, url));
}

TEST(Settings, SetFontsBackgroundAndClear) {
    Doc d;
    int changes = 0;
    d.list.OnBackgroundChange = [&](TSectionList* sender) {
        EXPECT_EQ(sender, &d.list);
        ++changes;
    };
    TSection* s = d.Section("x");
    THorzLine* rule = d.Add(std::make_unique<THorzLine>());
    // One call sets five values but reports the background once. Blocks already in the list are
    // updated too, not only those added later.
    d.list.SetFonts("Arial", 15, platform::clNavy, platform::clRed, platform::clWhite);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(d.list.Background, platform::clWhite);
    EXPECT_EQ((*s->Fonts)[0]->TheFont.face, "Arial");
    EXPECT_EQ((*s->Fonts)[0]->TheFont.size, 15);
    EXPECT_EQ((*s->Fonts)[0]->TheFont.color, platform::clNavy);
    EXPECT_EQ(rule->SectionHeight, 25);  // 20 × 15 / 12
    d.list.SetBackground(platform::clYellow);
    EXPECT_EQ(changes, 2);

    d.list.SetBackgroundBitmap("back.bmp");
    // Put in directly, so that Clear has an entry to remove without any picture being loaded.
    d.list.BitmapCache.emplace("A.BMP", SolidBitmap(1, 1));
    d.list.Clear();
    EXPECT_EQ(d.list.Count(), 0);
    EXPECT_FALSE(d.list.BackgroundBitmapName.has_value());
    EXPECT_TRUE(d.list.BitmapCache.empty());
    EXPECT_EQ(d.LayOut(600), 0);
}

TEST(PictureCache, OneLoadPerNameLetterCaseIgnoredUntilClear) {
    Doc d;
    std::vector<std::string> requests;
    d.list.OnBitmapRequest = [&](TDocumentOwner* sender, const std::string& src, std::optional<platform::Bitmap>& b) {
        EXPECT_EQ(sender, nullptr);  // the owner
        requests.push_back(src);
        // Leaving b empty is how the handler reports that it has no picture.
        if (src != "missing.bmp") b = SolidBitmap(4, 3);
    };
    auto first = d.list.GetTheBitmap(std::string("pics/a.bmp"));
    auto second = d.list.GetTheBitmap(std::string("PICS/A.BMP"));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->SharesWith(*second));  // the second receives a copy of the same pixels
    EXPECT_EQ(requests, (std::vector<std::string>{"pics/a.bmp"}));
    EXPECT_FALSE(d.list.GetTheBitmap(std::string("missing.bmp")));
    EXPECT_FALSE(d.list.GetTheBitmap(std::string("missing.bmp")));  // failures are not cached
    EXPECT_FALSE(d.list.GetTheBitmap(std::nullopt));
    // One request for the two spellings of a.bmp and two for the missing picture; the call without
    // a name asks for nothing.
    EXPECT_EQ(requests.size(), 3u);
    d.list.Clear();
    d.list.GetTheBitmap(std::string("pics/a.bmp"));
    EXPECT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests.back(), "pics/a.bmp");
}

TEST(PictureCache, LongNamesAreKeptWhole) {
    Doc d;
    int loads = 0;
    d.list.OnBitmapRequest = [&](TDocumentOwner*, const std::string& src, std::optional<platform::Bitmap>& b) {
        ++loads;
        // Both names have 95 characters, so both pictures are 95 mod 7 + 1 = 5 wide. The count of
        // loads and the shared pixels tell them apart, not the size.
        b = SolidBitmap(static_cast<int>(src.size() % 7) + 1, 1);
    };
    // The names first differ at their 91st character, so a cache key cut to 90 or fewer would give
    // both the same picture.
    const std::string stem(90, 'p');
    auto a = d.list.GetTheBitmap(stem + "1.bmp");
    auto b = d.list.GetTheBitmap(stem + "2.bmp");
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(a->SharesWith(*b));
}

// Records each name it is asked to expand and answers with a path in a folder that is not there,
// so the load after it fails.
class PathOwner : public TDocumentOwner {
public:
    std::vector<std::string> asked;
    std::string ExpandLinkPath(const std::string& name) override {
        asked.push_back(name);
        return "/nonexistent-folder/" + name;
    }
};

TEST(PictureCache, WithoutHandlerTheOwnerExpandsTheName) {
    PathOwner owner;
    // The document uses the owner later, so the owner is declared first and destroyed last.
    TSectionList doc(&owner);
    EXPECT_FALSE(doc.GetTheBitmap(std::string("pic.bmp")));  // no such file
    EXPECT_EQ(owner.asked, (std::vector<std::string>{"pic.bmp"}));
}

TEST(Background, LoadedOnFirstUseWithImagesShownAndNotRetried) {
    Doc d;
    int loads = 0;
    // The handler captures this by reference, so setting it later changes what the next load
    // returns.
    bool succeed = false;
    d.list.OnBitmapRequest = [&](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& b) {
        ++loads;
        if (succeed) b = SolidBitmap(8, 8);
    };
    d.list.SetBackgroundBitmap("back.bmp");
    EXPECT_EQ(d.list.GetBackgroundBitmap(), nullptr);  // images off: nothing loaded
    EXPECT_EQ(loads, 0);
    d.list.ShowImages = true;
    EXPECT_EQ(d.list.GetBackgroundBitmap(), nullptr);  // the load fails …
    succeed = true;
    EXPECT_EQ(d.list.GetBackgroundBitmap(), nullptr);  // … and is not tried again
    EXPECT_EQ(loads, 1);
    // A new name lifts the earlier failure, and the next use loads again.
    d.list.SetBackgroundBitmap("back2.bmp");
    const platform::Bitmap* b = d.list.GetBackgroundBitmap();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 8);
    // The same pointer comes back and the count stays at 2, so painting can ask each time without
    // another load.
    EXPECT_EQ(d.list.GetBackgroundBitmap(), b);
    EXPECT_EQ(loads, 2);
}

TEST(PrintCopy, KeepsContentButNoBackgroundPictureOrCache) {
    Doc d;
    d.list.ShowImages = true;
    d.list.FontSize = 14;
    d.list.HotSpotColor = platform::clRed;
    d.list.OnBitmapRequest = [](TDocumentOwner*, const std::string&, std::optional<platform::Bitmap>& b) {
        b = SolidBitmap(10, 10);
    };
    int changes = 0;
    d.list.OnBackgroundChange = [&](TSectionList*) { ++changes; };
    auto s = std::make_unique<TOListItem>(1, 3, BaseFont(), "");
    s->AddText("item ");
    s->SetLink(TSection::LinkStart, "go.htm", BaseFont());
    s->AddImage(std::make_unique<TImageObj>(0, std::string("a.bmp"), std::string("alt"), iaMiddle, true));
    d.Add(std::move(s));
    d.Add(std::make_unique<THeadingSpace>(2));
    d.Add(std::make_unique<THorzLine>());
    d.list.SetBackgroundBitmap("back.bmp");
    // Loads the background in the original first; otherwise its absence in the copy would prove
    // nothing.
    d.list.GetBackgroundBitmap();
    d.LayOut(600);
    ASSERT_FALSE(d.list.BitmapCache.empty());

    std::unique_ptr<TSectionList> copy = d.list.CreateCopy();
    EXPECT_TRUE(copy->ShowImages);
    EXPECT_EQ(copy->FontSize, 14);
    EXPECT_EQ(copy->HotSpotColor, platform::clRed);
    EXPECT_FALSE(copy->BackgroundBitmap.has_value());
    EXPECT_FALSE(copy->BackgroundBitmapName.has_value());
    EXPECT_TRUE(copy->BitmapCache.empty());
    EXPECT_FALSE(static_cast<bool>(copy->OnBackgroundChange));
    ASSERT_EQ(copy->Count(), 3);
    // The copy keeps each block's own class, not just its base, or list numbers and heading levels
    // would be lost.
    auto* item = dynamic_cast<TOListItem*>((*copy)[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ParentSectionList, copy.get());
    EXPECT_EQ(testsupport::A(item->Buff), "item \xFF");
    EXPECT_EQ(item->ListNumber, 3);
    EXPECT_EQ(item->ListType, ltNumbered);
    EXPECT_EQ(item->Indent, 35);
    EXPECT_TRUE(item->Lines.empty());  // laid out again
    ASSERT_EQ(item->Fonts->Count(), 2);
    EXPECT_EQ((*item->Fonts)[1]->UrlTarget, std::optional<std::string>("go.htm"));
    ASSERT_EQ(item->Images->Count(), 1);
    const TImageObj* pic = (*item->Images)[0];
    EXPECT_EQ(pic->Alt, std::optional<std::string>("alt"));
    EXPECT_EQ(pic->ImageAlign, iaMiddle);
    EXPECT_TRUE(pic->NoBorder);
    ASSERT_TRUE(pic->Bitmap.has_value());
    // The copied picture object shares its pixels with the original's, so the copy has the picture
    // although its cache is empty.
    EXPECT_TRUE(pic->Bitmap->SharesWith(*(*dynamic_cast<TSection*>(d.list[0])->Images)[0]->Bitmap));
    auto* heading = dynamic_cast<THeadingSpace*>((*copy)[1]);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->HeadingLevel, 2);
    EXPECT_EQ(heading->SectionHeight, 14);  // 12 × 14 / 12
    EXPECT_NE(dynamic_cast<THorzLine*>((*copy)[2]), nullptr);

    // The copy lays out and paints on its own.
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    EXPECT_EQ(copy->DoLayOut(canvas, 0, 600, maxWidth), d.LayOut(600));
    d.list.Clear();  // the original going away leaves the copy intact
    copy->Paint(canvas, platform::Rect{0, 0, 600, 1000}, 600, 10, 0);
    EXPECT_FALSE(canvas.Texts().empty());
    // The handler was set before the background picture, the copy and the Clear, and none of them
    // calls it; only colour changes do in these tests.
    EXPECT_EQ(changes, 0);
}

}  // namespace
