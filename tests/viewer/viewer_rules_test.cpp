// The viewer's rules that need no window: history bookkeeping, the key table and page breaking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "platform/fixed_canvas.h"
#include "viewer/pagebreaks.h"
#include "viewer/viewerhistory.h"
#include "viewer/viewerkeys.h"

namespace htmlengine {
namespace {

std::vector<std::string> Files(const TViewerHistory& h) {
    std::vector<std::string> out;
    for (const auto& e : h.Entries()) out.push_back(e.FileName);
    return out;
}

TEST(ViewerHistory, FirstPageThenLinksThenBackThenNewLink) {
    TViewerHistory h;
    // The first page: nothing was shown before, so only the new place is recorded.
    EXPECT_TRUE(h.Add("", {}, "A", {}, 24));
    EXPECT_EQ(Files(h), (std::vector<std::string>{"A"}));
    // A → B: the place left in A is kept in A's entry.
    EXPECT_TRUE(h.Add("A", {3, 10}, "B", {}, 24));
    EXPECT_EQ(Files(h), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(h[1].Position, (TPosition{3, 10}));
    EXPECT_TRUE(h.Add("B", {1, 0}, "C", {}, 24));
    // Back twice (to A), then a new link from A to D: B and C had been gone back over.
    h.StoreCurrent("C", {2, 2});
    h.SetIndex(2);
    EXPECT_TRUE(h.Add("A", {5, 0}, "D", {}, 24));
    EXPECT_EQ(Files(h), (std::vector<std::string>{"D", "A"}));
    EXPECT_EQ(h.Index(), 0);
    EXPECT_EQ(h[1].Position, (TPosition{5, 0}));
}

TEST(ViewerHistory, NoRecordWithoutMoveOrWithoutRoom) {
    TViewerHistory h;
    EXPECT_FALSE(h.Add("", {}, "A", {}, 0));
    EXPECT_FALSE(h.Add("", {}, "A", {}, -1));
    EXPECT_EQ(h.Count(), 0);
    ASSERT_TRUE(h.Add("", {}, "A", {}, 24));
    // Same file, same place: not a move.
    EXPECT_FALSE(h.Add("A", {2, 4}, "A", {2, 4}, 24));
    // Same file, another place (a jump to an anchor) is one.
    EXPECT_TRUE(h.Add("A", {0, 0}, "A", {7, 0}, 24));
    EXPECT_EQ(Files(h), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(h[0].Position, (TPosition{7, 0}));
    EXPECT_EQ(h[1].Position, (TPosition{0, 0}));
}

TEST(ViewerHistory, TheEntryAfterTheLimitPushesTheOldestOut) {
    TViewerHistory h;
    std::string previous;
    for (int i = 0; i < 25; ++i) {
        const std::string file = "P" + std::to_string(i);
        h.Add(previous, {}, file, {}, 24);
        previous = file;
    }
    ASSERT_EQ(h.Count(), 24);
    EXPECT_EQ(h[0].FileName, "P24");
    EXPECT_EQ(h[23].FileName, "P1");  // P0 went
}

TEST(ViewerKeys, EachKeyMovesItsPositionWithinItsRange) {
    const TScrollState base{/*Vertical*/ 100, /*VRange*/ 1000, /*VStep*/ 18, /*ClientHeight*/ 300,
                            /*Horizontal*/ 4, /*HRange*/ 50,   /*HStep*/ 8};
    struct Row {
        TViewerKey key;
        int from;  // vertical start (horizontal start for Left/Right)
        int want;
    };
    const Row rows[] = {
        {TViewerKey::PageDown, 100, 400},    // 100 + 300
        {TViewerKey::PageDown, 900, 1000},   // 1200 capped at the range
        {TViewerKey::PageDown, 1000, 1000},  // at the end it stays
        {TViewerKey::PageUp, 400, 100},
        {TViewerKey::PageUp, 100, 0},  // −200 becomes 0
        {TViewerKey::Down, 100, 118},
        {TViewerKey::Down, 995, 1000},
        {TViewerKey::Up, 10, 0},
        {TViewerKey::Up, 0, 0},  // at the top it stays
        {TViewerKey::Home, 700, 0},
        {TViewerKey::End, 7, 1000},
        {TViewerKey::Right, 4, 12},
        {TViewerKey::Right, 48, 50},
        {TViewerKey::Left, 4, 0},
    };
    for (const Row& r : rows) {
        TScrollState s = base;
        const bool horizontal = r.key == TViewerKey::Left || r.key == TViewerKey::Right;
        (horizontal ? s.Horizontal : s.Vertical) = r.from;
        const TScrollState out = ScrollForKey(r.key, s);
        EXPECT_EQ(horizontal ? out.Horizontal : out.Vertical, r.want) << static_cast<int>(r.key) << " from " << r.from;
        EXPECT_EQ(horizontal ? out.Vertical : out.Horizontal, horizontal ? s.Vertical : s.Horizontal);
    }
}

// A document of lines of the given heights, one after the other, as FindLineTop sees it.
struct Lines {
    std::vector<int> heights;
    int Total() const {
        int t = 0;
        for (int h : heights) t += h;
        return t;
    }
    bool FindLineTop(int y, int& top) const {
        int t = 0;
        for (int h : heights) {
            if (y < t + h) {
                top = t;
                return true;
            }
            t += h;
        }
        return false;
    }
};

std::vector<TPrintBand> Bands(const Lines& doc, int pageHeight, int from, int to) {
    std::vector<TPrintBand> out;
    PrintBands(
        pageHeight, from, to, [&](int y, int& top) { return doc.FindLineTop(y, top); },
        [&](const TPrintBand& b) { out.push_back(b); });
    return out;
}

TEST(PageBreaks, PagesEndAboveTheLineThatWouldBeCut) {
    // Lines of 30 pixels, pages of 100: a page holds 3 whole lines (90 px).
    const Lines doc{std::vector<int>(10, 30)};  // 300 px
    const auto bands = Bands(doc, 100, 1, 9999);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0].Top, 0);
    EXPECT_EQ(bands[0].Bottom, 90);
    EXPECT_TRUE(bands[0].Clip);
    EXPECT_EQ(bands[1].Top, 90);
    EXPECT_EQ(bands[1].Bottom, 180);
    EXPECT_EQ(bands[2].Bottom, 270);
    // The last page runs past the end: no block there, and the walk stops.
    EXPECT_EQ(bands[3].Top, 270);
    EXPECT_EQ(bands[3].Bottom, 370);
    for (const auto& b : bands) {
        int top = 0;
        if (doc.FindLineTop(b.Bottom, top)) EXPECT_EQ(top, b.Bottom) << "page " << b.Page << " cuts a line";
    }
}

TEST(PageBreaks, PagesEndAboveAFloatThatWouldBeCut) {
    // Lines of 20 pixels; from the third line (y 40) a float 82 high (40 … 122) with the lines
    // beside it. Pages of 100: the first ends at 40 rather than at 100 inside the float; the
    // second holds the float whole and ends at 140; the third at 240.
    htmlengine::TSectionList doc(nullptr);
    doc.SetFonts("Times New Roman", 12, platform::clBlack, platform::clBlue, platform::clWhite);
    std::string html = "a<BR>b<BR><IMG SRC=x ALIGN=LEFT WIDTH=30 HEIGHT=80>c";
    for (int i = 0; i < 12; ++i) html += "<BR>line";
    htmlengine::TNameList names;
    std::string title, base;
    htmlengine::ParseBuffer(doc, names, html.data(), html.size(), title, base);
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    doc.DoLayOut(canvas, 0, 400, maxWidth);
    ASSERT_EQ(doc.PlacedFloats().size(), 1u);
    const auto& f = doc.PlacedFloats()[0];
    ASSERT_EQ(f.Top, 40);
    ASSERT_EQ(f.Bottom, 122);
    std::vector<TPrintBand> bands;
    PrintBands(
        100, 1, 9999,
        [&](int y, int& top) {
            int index = 0;
            return doc.FindLineTop(y, top, index) != nullptr;
        },
        [&](const TPrintBand& b) { bands.push_back(b); });
    ASSERT_GE(bands.size(), 3u);
    EXPECT_EQ(bands[0].Bottom, 40);
    EXPECT_TRUE(bands[0].Clip);
    EXPECT_EQ(bands[1].Top, 40);
    EXPECT_EQ(bands[1].Bottom, 140);
    EXPECT_EQ(bands[2].Bottom, 240);
}

TEST(PageBreaks, ALineTallerThanAPageIsCut) {
    const Lines doc{{20, 250, 20}};
    const auto bands = Bands(doc, 100, 1, 9999);
    ASSERT_GE(bands.size(), 3u);
    EXPECT_EQ(bands[0].Bottom, 20);  // the page ends above the tall line
    EXPECT_EQ(bands[1].Top, 20);
    EXPECT_EQ(bands[1].Bottom, 120);  // the tall line starts the page, so it is cut there
    EXPECT_FALSE(bands[1].Clip);
    EXPECT_EQ(bands[2].Bottom, 220);
}

TEST(PageBreaks, OnlyTheAskedPagesArePrinted) {
    const Lines doc{std::vector<int>(10, 30)};
    const auto middle = Bands(doc, 100, 2, 3);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0].Page, 2);
    EXPECT_EQ(middle[0].Top, 90);
    EXPECT_EQ(middle[1].Page, 3);
    // A one-page document has no page 2.
    const Lines small{{30, 30}};
    EXPECT_TRUE(Bands(small, 100, 2, 2).empty());
    EXPECT_EQ(Bands(small, 100, 1, 9999).size(), 1u);
}

}  // namespace
}  // namespace htmlengine
