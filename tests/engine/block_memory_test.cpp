// Where a document's blocks live: the parser and the print copy make them from the arena of the
// document they fill, a block made elsewhere comes from the heap and may join a document, and
// layouts reuse what the blocks already hold instead of growing the arena.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "htmlengine/block_memory.h"
#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "htmlengine/tables.h"
#include "platform/fixed_canvas.h"
#include "support/text16.h"

namespace {

using namespace htmlengine;

// Builds with AddressSanitizer have no arena chunks to keep.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTakesBlocksFromTheHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kTakesBlocksFromTheHeap = true;
#else
constexpr bool kTakesBlocksFromTheHeap = false;
#endif
#else
constexpr bool kTakesBlocksFromTheHeap = false;
#endif

// Text, a link, a picture, a list, preformatted lines and a table with a nested table: every
// kind of block and what a block holds.
const std::string kPage =
    "<h1>Title</h1><p>Some <b>bold</b> and <a href=\"x.htm\">a link</a> <img src=a.gif alt=pic>\n"
    "<ul><li>one<li>two</ul><pre>line one\nline two</pre>\n"
    "<table border><caption>cap</caption><tr><td colspan=2>wide<tr><td>a<td><table><tr><td>in</table>"
    "</table><p>The end of the page, with a long last line to wrap at narrow widths.";

void Parse(TSectionList& doc, TNameList& names, const std::string& html) {
    doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    std::string title, base;
    ParseBuffer(doc, names, html.data(), html.size(), title, base);
}

std::string AllText(const TCell& cell) {
    std::string text;
    for (const auto& block : cell.Items) {
        if (const auto* s = dynamic_cast<const TSection*>(block.get()); s && !s->Buff.empty())
            text += testsupport::A(s->Buff) + "|";
        if (const auto* t = dynamic_cast<const ThtmlTable*>(block.get()))
            for (const auto& row : t->Rows)
                for (const TCellObj* c : row->Items)
                    if (!c->IsPlaceholder()) text += AllText(*c->Cell);
    }
    return text;
}

TEST(BlockMemory, ParsedBlocksComeFromTheirDocumentsArenaWhichClearEmpties) {
    TSectionList doc(nullptr);
    TNameList names;
    EXPECT_EQ(doc.Arena().BytesUsed(), 0u);
    Parse(doc, names, kPage);
    EXPECT_GT(doc.Arena().BytesUsed(), 0u);
    EXPECT_EQ(BlockMemory(), std::pmr::new_delete_resource());  // the parse's scope ended with it

    names.clear();
    doc.Clear();
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.Arena().BytesUsed(), 0u);
    // The cleared document reads the next page as a fresh one would.
    Parse(doc, names, "<p>next page");
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    doc.DoLayOut(canvas, 0, 600, maxWidth);
    EXPECT_EQ(AllText(doc), "next page|");
}

TEST(BlockMemory, PrintCopyLivesInItsOwnArenaAndOutlivesTheOriginal) {
    auto original = std::make_unique<TSectionList>(nullptr);
    TNameList names;
    Parse(*original, names, kPage);
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    original->DoLayOut(canvas, 0, 600, maxWidth);
    const std::string text = AllText(*original);
    const std::size_t originalBytes = original->Arena().BytesUsed();

    std::unique_ptr<TSectionList> copy = original->CreateCopy();
    EXPECT_EQ(original->Arena().BytesUsed(), originalBytes);
    EXPECT_GT(copy->Arena().BytesUsed(), 0u);
    names.clear();
    original.reset();

    const int height = copy->DoLayOut(canvas, 0, 300, maxWidth);
    EXPECT_GT(height, 0);
    EXPECT_EQ(AllText(*copy), text);
}

TEST(BlockMemory, HeapBlocksJoinAParsedDocumentAndAreFreedWithIt) {
    TSectionList doc(nullptr);
    TNameList names;
    Parse(doc, names, "<p>parsed");
    auto own = std::make_unique<TSection>(0, TMyFont(), "", jLeft);
    own->AddText(u"added");
    doc.AddSection(std::move(own));
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    doc.DoLayOut(canvas, 0, 600, maxWidth);
    EXPECT_EQ(AllText(doc), "parsed|added|");
    doc.Clear();  // the heap section goes back to the heap, the parsed one with the arena
    EXPECT_EQ(doc.Count(), 0);
}

TEST(BlockMemory, ScopesNestAndRestore) {
    TBlockArena outer;
    TBlockArena inner;
    {
        const TBlockMemoryScope a(&outer);
        EXPECT_EQ(BlockMemory(), &outer);
        {
            const TBlockMemoryScope b(&inner);
            EXPECT_EQ(BlockMemory(), &inner);
        }
        EXPECT_EQ(BlockMemory(), &outer);
    }
    EXPECT_EQ(BlockMemory(), std::pmr::new_delete_resource());
}

// A window resized back and forth lays the page out again each time: the lines and rows keep
// the room they had, so the arena stops growing once each width has been seen.
TEST(BlockMemory, RepeatedLayoutsDoNotGrowTheArena) {
    TSectionList doc(nullptr);
    TNameList names;
    std::string page;
    for (int i = 0; i < 20; ++i) page += kPage;
    Parse(doc, names, page);
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    doc.DoLayOut(canvas, 0, 120, maxWidth);
    doc.DoLayOut(canvas, 0, 900, maxWidth);
    const std::size_t settled = doc.Arena().BytesUsed();
    for (int i = 0; i < 10; ++i) {
        doc.DoLayOut(canvas, 0, 120, maxWidth);
        doc.DoLayOut(canvas, 0, 900, maxWidth);
    }
    EXPECT_EQ(doc.Arena().BytesUsed(), settled);
}

// Turning pages: the memory of the page left is kept for the next one, which takes it instead
// of mapping fresh memory, and no more is kept than the page released last had.
TEST(BlockMemory, ReleasedMemoryServesTheNextPageAndShrinksToTheLastOnesSize) {
    std::string bigPage;
    for (int i = 0; i < 400; ++i) bigPage += kPage;
    TNameList names;
    auto first = std::make_unique<TSectionList>(nullptr);
    Parse(*first, names, bigPage);
    const std::size_t before = SpareBlockMemory();
    names.clear();
    first.reset();
    const std::size_t kept = SpareBlockMemory();
    if (kTakesBlocksFromTheHeap) GTEST_SKIP() << "this build takes every block from the heap";
    EXPECT_GT(kept, before);

    auto second = std::make_unique<TSectionList>(nullptr);
    Parse(*second, names, bigPage);
    EXPECT_LT(SpareBlockMemory(), kept);  // the second page took what the first left
    names.clear();
    second.reset();
    EXPECT_EQ(SpareBlockMemory(), kept);

    auto small = std::make_unique<TSectionList>(nullptr);
    Parse(*small, names, "<p>a small page");
    names.clear();
    small.reset();
    EXPECT_LT(SpareBlockMemory(), kept / 4);
    EXPECT_GT(SpareBlockMemory(), 0u);
}

// Sections without pictures share one empty picture list: a picture added to one section, or to
// its copy, shows in no other.
TEST(BlockMemory, APictureGoesToItsOwnSectionOnly) {
    TSection plain(0, TMyFont(), "", jLeft);
    TSection other(0, TMyFont(), "", jLeft);
    other.AddImage(std::make_unique<TImageObj>(0, std::string("a.gif"), std::nullopt, 0, false));
    EXPECT_EQ(plain.Images->Count(), 0);
    ASSERT_EQ(other.Images->Count(), 1);

    TSectionList doc(nullptr);
    auto plainCopy = std::unique_ptr<TSection>(dynamic_cast<TSection*>(plain.CreateCopy(&doc).release()));
    auto otherCopy = std::unique_ptr<TSection>(dynamic_cast<TSection*>(other.CreateCopy(&doc).release()));
    plainCopy->AddImage(std::make_unique<TImageObj>(0, std::string("b.gif"), std::nullopt, 0, false));
    EXPECT_EQ(plain.Images->Count(), 0);
    EXPECT_EQ(plainCopy->Images->Count(), 1);
    ASSERT_EQ(otherCopy->Images->Count(), 1);
    EXPECT_NE((*otherCopy->Images)[0], (*other.Images)[0]);
    EXPECT_EQ((*otherCopy->Images)[0]->Source, std::optional<std::string>("a.gif"));
    TSection fresh(0, TMyFont(), "", jLeft);
    EXPECT_EQ(fresh.Images->Count(), 0);
}

}  // namespace
