// TPageViewer on Qt's offscreen platform: loading, anchors, history, position, keys, hot spots.
#include "viewer/pageviewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/qt/qt_platform.h"
#include "support/recording_services.h"

namespace htmlengine {
namespace {

namespace fs = std::filesystem;

std::string FixtureDir() { return std::string(PAGIVOX_FIXTURES) + "/viewer/"; }

// Gives each test a new, shown viewer of 400 by 300 with no page loaded, and a recorder in place
// of the real services. The helpers work in two coordinate systems: links are found in document
// coordinates, while mouse events need coordinates of the visible surface, which differ by the
// scroll position V().
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = std::make_unique<TPageViewer>();
        viewer->resize(400, 300);
        viewer->show();
        // Counts the notifications; tests compare the count before and after a step to tell a
        // recorded change from an ignored one.
        viewer->OnHistoryChange = [this](TPageViewer*) { ++historyChanges; };
    }

    std::string Fixture(const std::string& name) const { return FixtureDir() + name; }
    // The name the viewer settled on, without its folder; it can differ in letter case from the
    // name asked for.
    std::string FileName() const { return fs::path(viewer->CurrentFile()).filename().string(); }
    int V() const { return viewer->VertPosition(); }
    // The furthest the page can scroll. An anchor near the end cannot reach the top of the window,
    // so tests expect std::min(y, VMax()) after a jump.
    int VMax() const { return viewer->ScrollBox()->verticalScrollBar()->maximum(); }
    QWidget* Surface() const { return viewer->ScrollBox()->viewport(); }

    // A point (document coordinates) over a link to `url`, found by asking the viewer.
    std::optional<QPoint> FindLink(const std::string& url) {
        const int width = viewer->ScrollBox()->PaintBoxWidth();
        const int height = viewer->ScrollBox()->PaintBoxHeight();
        // The scan covers the whole page, not just the visible band, and goes row by row, so the
        // result is the topmost point hit. A link narrower than 4 or lower than 3 pixels could
        // slip through the grid.
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < width; x += 4) {
                std::string found;
                if (viewer->HotSpotAt(x, y, found) && found == url) return QPoint(x, y);
            }
        return std::nullopt;
    }

    // Presses a mouse button over the link to `url` (scrolling it into view first).
    void ClickLink(const std::string& url, Qt::MouseButton button = Qt::LeftButton) {
        const auto p = FindLink(url);
        // A failed ASSERT leaves only this helper and the calling test runs on, so tests check the
        // file name or history after a click.
        ASSERT_TRUE(p) << "no link to " << url;
        viewer->SetVertPosition(p->y());
        viewer->SetHorzPosition(0);
        // Uses the position reached, not the one asked for, because scrolling stops at VMax().
        // With a link at y 500 and VMax() at 450, the click belongs at y 50 of the surface, not 0.
        const QPoint local(p->x(), p->y() - V());
        QTest::mouseClick(Surface(), button, Qt::NoModifier, local);
    }

    // Names in the order of the history, newest page first, without folders so that expectations
    // stay short.
    std::vector<std::string> HistoryNames() const {
        std::vector<std::string> out;
        for (const auto& e : viewer->History().Entries()) out.push_back(fs::path(e.FileName).filename().string());
        return out;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // viewer goes while the recorder is still installed, and the scope ends before the recorder it
    // refers to is gone.
    platform::RecordingServices services;
    platform::ScopedServices scoped{services};
    std::unique_ptr<TPageViewer> viewer;
    int historyChanges = 0;
};

TEST_F(ViewerTest, StartsWithTheDefaults) {
    EXPECT_EQ(viewer->DefFontName(), "Times New Roman");
    EXPECT_EQ(viewer->DefFontSize(), 12);
    EXPECT_EQ(viewer->DefFontColor(), platform::clBtnText);
    EXPECT_EQ(viewer->DefHotSpotColor(), platform::clBlue);
    EXPECT_EQ(viewer->DefBackground(), platform::clBtnFace);
    // Zero means that no history is kept, which is why the history tests first set a maximum of
    // 24.
    EXPECT_EQ(viewer->HistoryMaxCount(), 0);
    EXPECT_FALSE(viewer->ViewImages());
    EXPECT_EQ(viewer->CurrentFile(), "");
    EXPECT_EQ(viewer->History().Count(), 0);
    EXPECT_EQ(viewer->Position(), TPosition{});
}

TEST_F(ViewerTest, LoadsAFileWhateverTheLetterCaseOfItsName) {
    viewer->LoadFromFile(Fixture("p0.htm"));  // the file is P0.HTM
    EXPECT_EQ(FileName(), "P0.HTM");
    EXPECT_TRUE(fs::path(viewer->CurrentFile()).is_absolute());
    EXPECT_EQ(viewer->DocumentTitle(), "Start page");
    EXPECT_GT(viewer->SectionList().Count(), 0);
    EXPECT_GT(viewer->ScrollBox()->PaintBoxHeight(), 0);
    // No BGCOLOR: the default background.
    EXPECT_EQ(viewer->ScrollBox()->Color(), platform::clBtnFace);
    // The hourglass was shown and taken away again.
    EXPECT_GE(services.hourglassBegins, 1);
    EXPECT_EQ(services.hourglassDepth, 0);
}

TEST_F(ViewerTest, BodyColourBecomesTheBackgroundUntilTheNextPage) {
    viewer->LoadFromFile(Fixture("book/P1.HTM"));  // BGCOLOR="#FFFFE0"
    // The page writes red first, while TColor holds blue in the high byte: #FFFFE0 has red FF,
    // green FF and blue E0, which gives 0xE0FFFF.
    EXPECT_EQ(viewer->ScrollBox()->Color(), platform::TColor(0xE0FFFF));
    viewer->LoadFromFile(Fixture("p2.htm"));
    EXPECT_EQ(viewer->ScrollBox()->Color(), viewer->DefBackground());
}

// Paints the whole page into one image, then scrolls to several places and compares what the
// window shows with the same band cut from that image.
TEST_F(ViewerTest, TheSurfaceShowsTheBandAtTheScrollPosition) {
    platform::qt::InstallImageDecoder();
    viewer->SetViewImages(true);
    viewer->SetBorderStyle(TBorderStyle::bsNone);
    viewer->resize(300, 120);
    viewer->LoadFromFile(Fixture("book/p0.htm"));  // a tiled background
    ASSERT_GT(VMax(), 10);
    const int w = viewer->ScrollBox()->ClientWidth();
    const int h = viewer->ScrollBox()->ClientHeight();
    const int total = viewer->ScrollBox()->PaintBoxHeight();
    QImage whole(w, total, QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        viewer->PaintBand(painter, 0, 0, w, total);
    }
    // Both squares of the tile show.
    int light = 0;
    int dark = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            // Each comparison counts as 0 or 1, so the sums are the numbers of pixels in the two
            // tile colours.
            light += whole.pixel(x, y) == qRgb(0xF0, 0xF8, 0xFF);
            dark += whole.pixel(x, y) == qRgb(0xB0, 0xC8, 0xE8);
        }
    // Without this check the comparisons below could pass on a page whose background was never
    // drawn, since two blank images are equal too.
    EXPECT_GT(light, whole.width() * whole.height() / 5);
    EXPECT_GT(dark, whole.width() * whole.height() / 5);
    // Offsets such as 5 and 13 matter for the tiles: a pattern started at the window's corner
    // instead of the page's would shift against the text after scrolling.
    for (int y : {0, 5, 13, VMax()}) {
        viewer->SetVertPosition(y);
        // Brought to the format of the whole image, so that the comparison is about pixels only.
        const QImage shown = Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(w, h));
        EXPECT_EQ(shown, whole.copy(0, y, w, h)) << "scrolled to " << y;
    }
}

TEST_F(ViewerTest, EmptyNameDoesNothingAndAMissingFileKeepsTheOldPage) {
    viewer->SetHistoryMaxCount(24);
    viewer->LoadFromFile(Fixture("p2.htm"));
    const std::string shown = viewer->CurrentFile();
    const int blocks = viewer->SectionList().Count();
    const int changes = historyChanges;

    viewer->LoadFromFile("");
    EXPECT_EQ(viewer->CurrentFile(), shown);
    EXPECT_EQ(historyChanges, changes);

    const std::string missing = Fixture("missing.htm");
    // Caught by hand instead of with EXPECT_THROW because the text of the message is checked as
    // well.
    try {
        viewer->LoadFromFile(missing);
        FAIL() << "no error for a missing file";
    } catch (const platform::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Can't locate file: " + missing);
    }
    // The failed load must not have touched anything: the file, title, blocks, history and
    // notification count are those from before it.
    EXPECT_EQ(viewer->CurrentFile(), shown);
    EXPECT_EQ(viewer->DocumentTitle(), "Second page");
    EXPECT_EQ(viewer->SectionList().Count(), blocks);
    EXPECT_EQ(viewer->History().Count(), 1);
    EXPECT_EQ(historyChanges, changes);
    // An hourglass begun before the error must be ended on the way out through the exception too.
    EXPECT_EQ(services.hourglassDepth, 0);
}

TEST_F(ViewerTest, AParseErrorShowsWhatWasReadAndReachesTheCaller) {
    EXPECT_THROW(viewer->LoadFromFile(Fixture("comment.htm")), platform::EParseError);
    EXPECT_EQ(FileName(), "comment.htm");
    EXPECT_EQ(viewer->DocumentTitle(), "Open comment");
    EXPECT_GT(viewer->SectionList().Count(), 0);
    // The busy state has to be cleared even though the load was left by an exception.
    EXPECT_FALSE(viewer->Busy());
}

TEST_F(ViewerTest, AnchorsScrollToTheirSection) {
    viewer->LoadFromFile(Fixture("p1.htm#sec"));
    // The list is keyed by names in capitals, so the anchor written as "sec" is looked up as
    // "SEC"; ScrollToAnchor itself accepts any letter case.
    const auto it = viewer->NameList().find("SEC");
    ASSERT_NE(it, viewer->NameList().end());
    const int y = it->second->DrawY;
    // An anchor at the very top would prove nothing, as an unscrolled page would pass the next
    // check as well.
    ASSERT_GT(y, 0);
    EXPECT_EQ(V(), std::min(y, VMax()));
    EXPECT_GT(V(), 0);

    struct Row {
        const char* name;
        bool found;
    };
    // The leading "#" is optional and case does not count. An empty name and a lone "#" are not
    // found; neither stands for the top of the page.
    const Row rows[] = {{"#sec", true}, {"SEC", true}, {"Sec", true}, {"#nosuch", false}, {"", false}, {"#", false}};
    for (const Row& r : rows) {
        // Starting at 7 rather than 0 tells a failed lookup that leaves the position alone from
        // one that jumps to the top.
        viewer->SetVertPosition(7);
        EXPECT_EQ(viewer->ScrollToAnchor(r.name), r.found) << r.name;
        EXPECT_EQ(V(), r.found ? std::min(y, VMax()) : 7) << r.name;
    }

    // A page with an anchor that does not exist shows from the top.
    viewer->LoadFromFile(Fixture("p2.htm#nosuch"));
    EXPECT_EQ(FileName(), "p2.htm");
    EXPECT_EQ(V(), 0);
}

TEST_F(ViewerTest, AnAnchorInATableCellIsFound) {
    // A lower window leaves more of the page to scroll, which the last check needs.
    viewer->resize(400, 120);
    viewer->LoadFromFile(Fixture("table.htm"));
    ASSERT_TRUE(viewer->ScrollToAnchor("#incell"));
    const int y = viewer->NameList().at("INCELL")->DrawY;
    EXPECT_GT(y, 0);
    EXPECT_EQ(V(), std::min(y, VMax()));
    EXPECT_GT(V(), 0);
}

TEST_F(ViewerTest, AnAnchorInATableThatCouldNotBeLaidOutIsGone) {
    // The first table spans 1001 columns and is dropped with a message; its anchor goes with it,
    // while an anchor after it still leads somewhere.
    viewer->LoadFromBuffer("<TABLE><TR><TD COLSPAN=999>x<TD COLSPAN=2><A NAME=in>y</A></TABLE><A NAME=after>z</A>");
    // The spans of 999 and 2 columns add up to 1001. The trouble is reported once, through the
    // message box service, and the load itself does not throw.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Table has too many Columns");
    // The name must leave the list too, not merely fail to scroll.
    EXPECT_EQ(viewer->NameList().count("IN"), 0u);
    EXPECT_FALSE(viewer->ScrollToAnchor("#in"));
    EXPECT_TRUE(viewer->ScrollToAnchor("#after"));
}

TEST_F(ViewerTest, FollowingLinksRecordsTheHistory) {
    viewer->SetHistoryMaxCount(24);
    viewer->LoadFromFile(Fixture("P0.HTM"));
    EXPECT_EQ(HistoryNames(), (std::vector<std::string>{"P0.HTM"}));
    // One recorded page brings one notification.
    EXPECT_EQ(historyChanges, 1);

    ClickLink("p1.htm");
    EXPECT_EQ(FileName(), "p1.htm");
    EXPECT_EQ(HistoryNames(), (std::vector<std::string>{"p1.htm", "P0.HTM"}));
    EXPECT_EQ(historyChanges, 2);

    ClickLink("p2.htm");
    EXPECT_EQ(HistoryNames(), (std::vector<std::string>{"p2.htm", "p1.htm", "P0.HTM"}));

    // Back two steps: the entries stay, only the index moves.
    viewer->SetHistoryIndex(viewer->HistoryIndex() + 1);
    // Index 0 is the newest entry, so adding one goes a step back in time; from p2.htm at 0 this
    // reaches p1.htm at 1.
    EXPECT_EQ(FileName(), "p1.htm");
    viewer->SetHistoryIndex(viewer->HistoryIndex() + 1);
    EXPECT_EQ(FileName(), "P0.HTM");
    EXPECT_EQ(viewer->HistoryIndex(), 2);
    EXPECT_EQ(viewer->History().Count(), 3);
    // Out of range: ignored.
    const int changes = historyChanges;
    // Three entries make 0 to 2 the valid indexes, so these two calls try the first value beyond
    // either end.
    viewer->SetHistoryIndex(3);
    viewer->SetHistoryIndex(-1);
    EXPECT_EQ(historyChanges, changes);

    // A new link from there drops the entries that had been gone back over.
    ClickLink("p2.html");  // followed as p2.htm
    // The link was followed from index 2, so the entries at 0 and 1 are dropped and the new page
    // goes in front of P0.HTM: three entries become two.
    EXPECT_EQ(FileName(), "p2.htm");
    EXPECT_EQ(HistoryNames(), (std::vector<std::string>{"p2.htm", "P0.HTM"}));
    EXPECT_EQ(viewer->HistoryIndex(), 0);
    // A link to an anchor of another page shows that page at the anchor.
    viewer->SetHistoryIndex(1);
    // Index 1 is P0.HTM, the page that holds this link.
    ClickLink("p1.htm#sec");
    EXPECT_EQ(FileName(), "p1.htm");
    EXPECT_EQ(V(), std::min(viewer->NameList().at("SEC")->DrawY, VMax()));
    EXPECT_GT(V(), 0);
}

// A position is a block index and an offset within that block. Leaving a page stores it in the
// page's history entry, and going back restores it.
TEST_F(ViewerTest, GoingBackReturnsToThePlaceLeft) {
    viewer->SetHistoryMaxCount(24);
    viewer->LoadFromFile(Fixture("p1.htm"));
    viewer->SetPosition({20, 3});
    const TPosition left = viewer->Position();
    // Makes sure the page was long enough to scroll to block 20; otherwise the comparison at the
    // end would say little.
    ASSERT_EQ(left.Index, 20);
    viewer->LoadFromFile(Fixture("p2.htm"));
    viewer->SetHistoryIndex(1);
    EXPECT_EQ(FileName(), "p1.htm");
    EXPECT_EQ(viewer->Position(), left);
}

// The current entry is recognised by the file it leads to, not by the spelling used, so neither
// load adds an entry or a notification.
TEST_F(ViewerTest, ReloadingTheSameFileAddsNoEntry) {
    viewer->SetHistoryMaxCount(24);
    viewer->LoadFromFile(Fixture("p2.htm"));
    const int changes = historyChanges;
    viewer->LoadFromFile(viewer->CurrentFile());
    viewer->LoadFromFile(Fixture("P2.HTM"));  // the same file by another spelling
    EXPECT_EQ(viewer->History().Count(), 1);
    EXPECT_EQ(historyChanges, changes);
}

// The maximum is left at its default of 0, so two loads leave no entries and send no notification.
TEST_F(ViewerTest, WithoutHistoryRoomNothingIsRecorded) {
    viewer->LoadFromFile(Fixture("P0.HTM"));
    viewer->LoadFromFile(Fixture("p1.htm"));
    EXPECT_EQ(viewer->History().Count(), 0);
    EXPECT_EQ(historyChanges, 0);
}

TEST_F(ViewerTest, TheTwentyFifthPagePushesTheOldestOut) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    viewer->SetHistoryMaxCount(24);
    for (int i = 0; i < 25; ++i) {
        const std::string path = dir.path().toStdString() + "/page" + std::to_string(i) + ".htm";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the viewer reads it.
        std::ofstream(path) << "<title>Page " << i << "</title><p>Page " << i << "</p>";
        viewer->LoadFromFile(path);
    }
    ASSERT_EQ(viewer->History().Count(), 24);
    // Pages 0 to 24 were loaded into 24 places: page24 is at index 0, page1 at index 23, and page0
    // has been pushed out.
    EXPECT_EQ(fs::path(viewer->History()[0].FileName).filename(), "page24.htm");
    EXPECT_EQ(fs::path(viewer->History()[23].FileName).filename(), "page1.htm");
}

TEST_F(ViewerTest, HistoryStepsOverBrokenAndVanishedPages) {
    QTemporaryDir dir;
    const std::string a = dir.path().toStdString() + "/a.htm";
    const std::string b = dir.path().toStdString() + "/b.htm";
    std::ofstream(a) << "<title>A</title><p>Page A";
    // The comment is never closed, which makes this page end in a parse error after its text has
    // been read.
    std::ofstream(b) << "<title>B</title><p>Page B<!-- open";
    viewer->SetHistoryMaxCount(24);
    viewer->LoadFromFile(a);
    // A page read in part is shown, so it is recorded although its error reaches the caller.
    EXPECT_THROW(viewer->LoadFromFile(b), platform::EParseError);
    ASSERT_EQ(HistoryNames(), (std::vector<std::string>{"b.htm", "a.htm"}));
    viewer->SetHistoryIndex(1);
    EXPECT_EQ(viewer->DocumentTitle(), "A");
    const int changes = historyChanges;
    // The step is completed before the error gets out: index, title and notification are those of
    // a normal move to b.htm.
    EXPECT_THROW(viewer->SetHistoryIndex(0), platform::EParseError);
    EXPECT_EQ(viewer->HistoryIndex(), 0);
    EXPECT_EQ(viewer->DocumentTitle(), "B");
    EXPECT_EQ(historyChanges, changes + 1);
    // A file gone since: the error goes to the caller and nothing moves.
    fs::remove(a);
    EXPECT_THROW(viewer->SetHistoryIndex(1), platform::EInOutError);
    // Here the move must not happen at all, unlike the parse error above, because there is no page
    // to show.
    EXPECT_EQ(viewer->HistoryIndex(), 0);
    EXPECT_EQ(FileName(), "b.htm");
    EXPECT_EQ(historyChanges, changes + 1);
}

TEST_F(ViewerTest, ALinkToAnAnchorOfTheSamePageIsAnEntryOfItsOwn) {
    viewer->SetHistoryMaxCount(24);
    viewer->LoadFromFile(Fixture("p1.htm"));
    ClickLink("#sec");
    const int sec = viewer->NameList().at("SEC")->DrawY;
    EXPECT_EQ(V(), std::min(sec, VMax()));
    ASSERT_EQ(HistoryNames(), (std::vector<std::string>{"p1.htm", "p1.htm"}));
    // The entry of the page now shown holds the place the jump arrived at, while the older entry
    // keeps the place that was left.
    EXPECT_EQ(viewer->History()[0].Position, viewer->Position());
    EXPECT_EQ(viewer->History()[1].Position, TPosition{});  // the link is at the top
    // Back: the same file at the place left, without reading it again.
    const int begins = services.hourglassBegins;
    viewer->SetHistoryIndex(1);
    EXPECT_EQ(V(), 0);
    // Loading a file begins an hourglass, so an unchanged count shows that the page was only
    // scrolled.
    EXPECT_EQ(services.hourglassBegins, begins);
    // The page's own file named with its anchor (in other letters): a scroll and a new entry in
    // place of the one gone back over, still without reading the file again.
    ClickLink("P1.HTM#sec");
    EXPECT_EQ(V(), std::min(sec, VMax()));
    // Still two entries: the click came from index 1, so the old entry at 0 was dropped before the
    // new one went in.
    EXPECT_EQ(HistoryNames(), (std::vector<std::string>{"p1.htm", "p1.htm"}));
    EXPECT_EQ(viewer->HistoryIndex(), 0);
    EXPECT_EQ(viewer->History()[0].Position, viewer->Position());
    EXPECT_EQ(services.hourglassBegins, begins);
}

TEST_F(ViewerTest, HashTopFollowedInsideThePage) {
    viewer->SetHistoryMaxCount(24);
    // A low window makes the page scroll, so that the click on the link can start away from the
    // top.
    viewer->resize(400, 90);
    viewer->LoadFromFile(Fixture("P0.HTM"));
    const auto link = FindLink("#top");
    // Stops the test here if the link is missing, since a failure inside ClickLink would not.
    ASSERT_TRUE(link);
    ClickLink("#top");  // ClickLink scrolls down to the link first
    EXPECT_EQ(V(), 0);
    ASSERT_EQ(viewer->History().Count(), 2);
    EXPECT_EQ(viewer->History()[0].FileName, viewer->History()[1].FileName);
    // The older entry keeps the scrolled place the click was made from, so it is not the top.
    EXPECT_NE(viewer->History()[1].Position, TPosition{});
}

TEST_F(ViewerTest, OnlyPageFilesAreFollowed) {
    viewer->SetHistoryMaxCount(24);
    viewer->LoadFromFile(Fixture("P0.HTM"));
    ClickLink("P2.HTML");  // only the lower-case ".html" is shortened, so this is no page
    EXPECT_EQ(FileName(), "P0.HTM");
    ClickLink("picture.bmp");
    EXPECT_EQ(FileName(), "P0.HTM");
    // A missing page: the error is dropped, the page stays.
    ClickLink("nowhere.htm");
    EXPECT_EQ(FileName(), "P0.HTM");
    EXPECT_TRUE(services.messages.empty());
    // Only the first load is in the history; none of the three clicks added an entry.
    EXPECT_EQ(viewer->History().Count(), 1);
}

TEST_F(ViewerTest, HotSpotEventsAndHandled) {
    viewer->LoadFromFile(Fixture("P0.HTM"));
    std::vector<std::string> covered;
    std::vector<std::string> clicked;
    // The click handler below reads this by reference, so changing it later in the test changes
    // the answer given to the viewer.
    bool handle = true;
    viewer->OnHotSpotCovered = [&](TPageViewer* sender, const std::string& src) {
        EXPECT_EQ(sender, viewer.get());
        covered.push_back(src);
    };
    viewer->OnHotSpotClick = [&](TPageViewer*, const std::string& src, bool& handled) {
        // The flag must arrive false, so that a handler which does not touch it leaves the link to
        // the viewer.
        EXPECT_FALSE(handled);
        clicked.push_back(src);
        handled = handle;
    };
    const auto link = FindLink("p1.htm");
    ASSERT_TRUE(link);
    // FindLink answers in document coordinates; taking off V() turns the point into one on the
    // surface.
    QTest::mouseMove(Surface(), QPoint(link->x(), link->y() - V()));
    EXPECT_EQ(covered, (std::vector<std::string>{"p1.htm"}));
    EXPECT_EQ(Surface()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(Surface(), QPoint(link->x() + 1, link->y() - V()));  // the same link: no report
    EXPECT_EQ(covered.size(), 1u);
    QTest::mouseMove(Surface(), QPoint(Surface()->width() - 5, Surface()->height() - 5));
    // Leaving the link is reported as well, once, with an empty name.
    EXPECT_EQ(covered, (std::vector<std::string>{"p1.htm", ""}));
    EXPECT_NE(Surface()->cursor().shape(), Qt::PointingHandCursor);

    // Handled: the viewer does nothing more.
    ClickLink("p1.htm");
    // One entry for a whole click: press and release together must not report the link twice.
    EXPECT_EQ(clicked, (std::vector<std::string>{"p1.htm"}));
    EXPECT_EQ(FileName(), "P0.HTM");
    // Not handled, and pressed with the right button: followed like a left click.
    handle = false;
    ClickLink("p1.htm", Qt::RightButton);
    EXPECT_EQ(clicked.size(), 2u);
    EXPECT_EQ(FileName(), "p1.htm");
    // The link last clicked stays readable after its page has replaced the old one.
    EXPECT_EQ(viewer->HotSpotURL(), "p1.htm");
}

TEST_F(ViewerTest, LoadingFromMemoryEmptiesTheHistory) {
    viewer->SetHistoryMaxCount(24);
    viewer->LoadFromFile(Fixture("P0.HTM"));
    viewer->LoadFromFile(Fixture("p2.htm"));
    const int changes = historyChanges;
    viewer->LoadFromBuffer(std::string_view("<title>In memory</title><p>Text<a name=here>here</a>"));
    EXPECT_EQ(viewer->DocumentTitle(), "In memory");
    EXPECT_EQ(viewer->CurrentFile(), "");
    EXPECT_EQ(viewer->History().Count(), 0);
    EXPECT_EQ(viewer->HistoryIndex(), 0);
    // Two entries vanish with a single notification.
    EXPECT_EQ(historyChanges, changes + 1);
    EXPECT_TRUE(viewer->ScrollToAnchor("here"));
    // Pictures of a page from memory are still looked up beside the file shown before it.
    const std::string folder = fs::path(Fixture("p2.htm")).parent_path().string() + "/";
    EXPECT_EQ(viewer->ExpandLinkPath("wf_.bmp"), folder + "wf_.bmp");
}

TEST_F(ViewerTest, PositionSurvivesAResizeAndAFontChange) {
    viewer->LoadFromFile(Fixture("p1.htm"));
    viewer->SetPosition({30, 4});
    // Checks that the position was reached, so that the comparisons below start from a known
    // place.
    ASSERT_EQ(viewer->Position(), (TPosition{30, 4}));
    const int before = V();
    viewer->resize(260, 300);  // narrower: every paragraph takes more lines
    EXPECT_EQ(viewer->Position(), (TPosition{30, 4}));
    // The blocks above the position have grown taller, so the same block and offset now lie
    // further down in pixels.
    EXPECT_GT(V(), before);
    viewer->SetDefFontSize(18);
    EXPECT_EQ(viewer->Position(), (TPosition{30, 4}));
    viewer->SetDefFontName("Courier New");
    EXPECT_EQ(viewer->Position(), (TPosition{30, 4}));
    viewer->SetViewImages(true);
    EXPECT_EQ(viewer->Position(), (TPosition{30, 4}));
    // An index past the last block is ignored.
    viewer->SetPosition({100000, 0});
    // The call is ignored as a whole; it does not fall back to the last block.
    EXPECT_EQ(viewer->Position(), (TPosition{30, 4}));
}

TEST_F(ViewerTest, PositionKeepsTheOffsetInsideABlockTallerThan65535Pixels) {
    std::string page = "<p>";
    for (int i = 0; i < 12000; ++i) page += "word" + std::to_string(i) + " ";
    page += "<p>after";
    // The narrow window wraps the 12000 words into a great many lines, which makes the one
    // paragraph tall enough.
    viewer->resize(150, 200);
    viewer->LoadFromBuffer(page);
    int top = 0;
    int index = 0;
    TSectionBase* tall = nullptr;
    for (int i = 0; i < viewer->SectionList().Count(); ++i)
        if (viewer->SectionList()[i]->SectionHeight > 70000) {
            tall = viewer->SectionList()[i];
            index = i;
        }
    ASSERT_NE(tall, nullptr) << "no block taller than 70000 pixels";
    // HeightBefore gives the height of the blocks above, so the expected scroll position is that
    // plus the offset in the block.
    top = viewer->SectionList().HeightBefore(index);
    viewer->SetPosition({index, 70000});
    EXPECT_EQ(V(), top + 70000);
    // An offset cut to 16 bits would come back as 70000 - 65536 = 4464.
    EXPECT_EQ(viewer->Position(), (TPosition{index, 70000}));
    // Far beyond 32767 pixels, and the whole of it can be scrolled to without a warning.
    EXPECT_EQ(viewer->ScrollBox()->PaintBoxHeight(),
              viewer->SectionList().HeightBefore(1 << 30) +
                  viewer->SectionList()[viewer->SectionList().Count() - 1]->SectionHeight);
    viewer->SetVertPosition(VMax());
    // The end of the range puts the last line of the page at the bottom of the window.
    EXPECT_EQ(V(), viewer->ScrollBox()->PaintBoxHeight() - viewer->ScrollBox()->ClientHeight());
    EXPECT_TRUE(services.messages.empty());
}

// Tries each direction in the middle of the range and again at the end it cannot pass, where the
// position must stay as it is.
TEST_F(ViewerTest, KeysScrollAndStopAtBothEnds) {
    viewer->LoadFromFile(Fixture("p1.htm"));
    viewer->setFocus();
    ASSERT_GT(VMax(), 0);
    const int page = viewer->ScrollBox()->ClientHeight();
    QTest::keyClick(viewer.get(), Qt::Key_Up);
    EXPECT_EQ(V(), 0);
    QTest::keyClick(viewer.get(), Qt::Key_PageUp);
    EXPECT_EQ(V(), 0);
    QTest::keyClick(viewer.get(), Qt::Key_Down);
    EXPECT_EQ(V(), TPageViewer::kVerticalStep);
    QTest::keyClick(viewer.get(), Qt::Key_PageDown);
    // The page key moves by the full height of the window, added to the step already taken.
    EXPECT_EQ(V(), TPageViewer::kVerticalStep + page);
    QTest::keyClick(viewer.get(), Qt::Key_End);
    EXPECT_EQ(V(), VMax());
    QTest::keyClick(viewer.get(), Qt::Key_PageDown);
    EXPECT_EQ(V(), VMax());
    QTest::keyClick(viewer.get(), Qt::Key_Down);
    EXPECT_EQ(V(), VMax());
    QTest::keyClick(viewer.get(), Qt::Key_Home);
    EXPECT_EQ(V(), 0);
}

TEST_F(ViewerTest, FontSizeHasALowerBound) {
    // Each row holds the size asked for and the size kept: anything under 6, negative numbers
    // included, becomes 6, while 7 stays 7.
    const int rows[][2] = {{3, 6}, {5, 6}, {6, 6}, {7, 7}, {-4, 6}};
    for (const auto& r : rows) {
        viewer->SetDefFontSize(r[0]);
        EXPECT_EQ(viewer->DefFontSize(), r[1]) << r[0];
        // The document must get the corrected size, not the one passed in.
        EXPECT_EQ(viewer->SectionList().FontSize, r[1]);
    }
}

TEST_F(ViewerTest, PropertySettersReachTheDocument) {
    viewer->LoadFromFile(Fixture("p2.htm"));
    viewer->SetDefFontColor(platform::clRed);
    viewer->SetDefHotSpotColor(platform::clGreen);
    viewer->SetDefBackground(platform::clYellow);
    // The page loaded before the setters were called changes at once, without a reload.
    EXPECT_EQ(viewer->SectionList().FontColor, platform::clRed);
    EXPECT_EQ(viewer->SectionList().HotSpotColor, platform::clGreen);
    EXPECT_EQ(viewer->SectionList().Background, platform::clYellow);
    EXPECT_EQ(viewer->ScrollBox()->Color(), platform::clYellow);
    viewer->SetDefFontName("Arial Narrow With A Name Longer Than Thirty-One");
    // Names are cut to 31 characters.
    EXPECT_EQ(viewer->DefFontName(), std::string("Arial Narrow With A Name Longer Than Thirty-One").substr(0, 31));
    // The next load uses them.
    viewer->LoadFromFile(Fixture("P0.HTM"));
    EXPECT_EQ(viewer->SectionList().FontColor, platform::clRed);
    EXPECT_EQ(viewer->ScrollBox()->Color(), platform::clYellow);
}

TEST_F(ViewerTest, ExpandLinkPathRules) {
    viewer->LoadFromFile(Fixture("P0.HTM"));
    const std::string folder = fs::path(viewer->CurrentFile()).parent_path().string() + "/";
    struct Row {
        const char* name;
        std::string want;
    };
    // A relative name is put behind the folder of the page. The name's own slashes become
    // backslashes, and "Page.html" becomes "page.htm". In the file address the "|" after the drive
    // letter turns into ":".
    const Row rows[] = {
        {"p1.htm", folder + "p1.htm"},
        {"sub/Page.html", folder + "sub\\page.htm"},
        {"C:\\BOOK\\P1.HTM", "C:\\BOOK\\P1.HTM"},  // a drive path as it stands
        {"file:///C|/Books/P1.htm", "c:\\books\\p1.htm"},
        {"file:///home/ann/p1.htm", "\\home\\ann\\p1.htm"},  // absolute: as it stands
        {"/tmp/x.htm", "\\tmp\\x.htm"},
    };
    for (const Row& r : rows) EXPECT_EQ(viewer->ExpandLinkPath(r.name), r.want) << r.name;

    // BASE "DosPath": names are used as written.
    viewer->LoadFromFile(Fixture("sub/base.htm"));
    EXPECT_EQ(viewer->DocumentBase(), "DosPath");
    EXPECT_EQ(viewer->ExpandLinkPath("p2.htm"), "p2.htm");
}

TEST_F(ViewerTest, BitmapRequestsGoToTheHandler) {
    QTemporaryDir dir;
    const std::string page = dir.path().toStdString() + "/pic.htm";
    // No such picture exists in the folder, so its size can only come from the handler.
    std::ofstream(page) << "<p>A <img src=\"made-up.bmp\"> picture";
    std::vector<std::string> asked;
    viewer->OnBitmapRequest = [&](TDocumentOwner* sender, const std::string& src,
                                  std::optional<platform::Bitmap>& bmp) {
        // The handler is given the base class pointer, so the viewer's address is converted before
        // the two are compared.
        EXPECT_EQ(sender, static_cast<TDocumentOwner*>(viewer.get()));
        asked.push_back(src);
        bmp = platform::Bitmap(40, 50, std::vector<std::uint32_t>(40 * 50, 0xFF00FF00u));
    };
    viewer->SetViewImages(true);
    viewer->LoadFromFile(page);
    // One request for the one picture, with the name as the page writes it.
    EXPECT_EQ(asked, (std::vector<std::string>{"made-up.bmp"}));
    TSection* section = nullptr;
    // Stops at the first text section that holds a picture. Other kinds of block fail the cast and
    // give null, and a section without pictures is set back to null so that the search goes on.
    for (int i = 0; i < viewer->SectionList().Count() && !section; ++i) {
        section = dynamic_cast<TSection*>(viewer->SectionList()[i]);
        if (section && section->Images->Count() == 0) section = nullptr;
    }
    ASSERT_NE(section, nullptr);
    // The page states no width, so the 40 is that of the bitmap supplied.
    EXPECT_EQ((*section->Images)[0]->ImageWidth, 40);
}

TEST_F(ViewerTest, ARequestHandlerSetAfterTheLoadSuppliesTheBackground) {
    // The background picture is loaded at the first paint, so a handler given after the page was
    // read must be the one asked.
    QTemporaryDir dir;
    const std::string page = dir.path().toStdString() + "/bg.htm";
    std::ofstream(page) << "<body background=\"made-up.bmp\"><p>Text";
    viewer->SetBorderStyle(TBorderStyle::bsNone);
    viewer->SetViewImages(true);
    viewer->LoadFromFile(page);
    std::vector<std::string> asked;
    viewer->OnBitmapRequest = [&](TDocumentOwner*, const std::string& src, std::optional<platform::Bitmap>& bmp) {
        asked.push_back(src);
        // The bitmap is 4 by 4, hence 16 pixels, all opaque green; tiled, it should fill the
        // window.
        bmp = platform::Bitmap(4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00u));
    };
    // Grabbing the surface paints it, which triggers the request for the background.
    const QImage shown = Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(asked, (std::vector<std::string>{"made-up.bmp"}));
    // A point 3 pixels in from the lower right corner is far from the single word of text, so it
    // shows the background.
    EXPECT_EQ(shown.pixel(shown.width() - 3, shown.height() - 3), qRgb(0, 0xFF, 0));
}

TEST_F(ViewerTest, ABookInAFolderWhoseNameHoldsAHash) {
    // "C#" is a folder name people use; only a "#" after the file's own name starts an anchor.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/C# notes/";
    fs::create_directories(folder);
    std::ofstream(folder + "p0.htm") << "<title>Hash folder</title><p><a href=\"p1.htm#far\">on</a>";
    {
        // The stream lives in its own block so that it is closed, and the page complete on disk,
        // before the link to it is followed.
        std::ofstream p1(folder + "p1.htm");
        p1 << "<title>Second</title>";
        // Sixty paragraphs push the anchor well below the first window, so that reaching it needs
        // scrolling.
        for (int i = 0; i < 60; ++i) p1 << "<p>Line " << i;
        p1 << "<p><a name=far>Far</a>";
    }
    viewer->SetHistoryMaxCount(24);
    viewer->LoadFromFile(folder + "p0.htm");
    EXPECT_EQ(viewer->DocumentTitle(), "Hash folder");
    ClickLink("p1.htm#far");
    EXPECT_EQ(viewer->DocumentTitle(), "Second");
    // The full name now holds two "#" signs, one in the folder and one before the anchor; the jump
    // shows that the second was taken.
    EXPECT_EQ(V(), std::min(viewer->NameList().at("FAR")->DrawY, VMax()));
    EXPECT_GT(V(), 0);
    // Back through the history, whose entries hold the full names.
    viewer->SetHistoryIndex(1);
    EXPECT_EQ(viewer->DocumentTitle(), "Hash folder");
    // A name that is not there is still reported with the part before the first "#".
    try {
        viewer->LoadFromFile(folder + "gone.htm#x");
        FAIL() << "no error for a missing file";
    } catch (const platform::EInOutError& e) {
        // The name is cut at the "#" of the folder "C# notes", so the message ends in "/C".
        EXPECT_EQ(e.Message(), "Can't locate file: " + dir.path().toStdString() + "/C");
    }
}

}  // namespace
}  // namespace htmlengine
