// The checker and the viewer read links by the same rules: for every link to a page or an
// anchor in the checker's fixture book, `check` reports a missing target or anchor exactly when
// a click in the viewer does not arrive there.
#include <gtest/gtest.h>

#include <QDir>
#include <QPoint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text1252.h"
#include "viewer/pageviewer.h"

namespace htmlengine {
namespace {

namespace fs = std::filesystem;

const std::string kBook = PAGIVOX_FIXTURES "/checkbook/book/";

// Every link of the page shown, with a point over it (document coordinates).
std::map<std::string, QPoint> LinksOnPage(TPageViewer& viewer) {
    std::map<std::string, QPoint> links;
    const int width = viewer.ScrollBox()->PaintBoxWidth();
    const int height = viewer.ScrollBox()->PaintBoxHeight();
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 3) {
            std::string url;
            if (viewer.HotSpotAt(x, y, url)) links.try_emplace(url, x, y);
        }
    return links;
}

// The links the viewer follows itself: anchors and names of .htm files. (Programs, notes, help
// and media files are the page window's; web addresses are followed by nobody.)
bool LeadsToAPageOrAnchor(const std::string& url) {
    const auto hash = url.find('#');
    if (hash == 0) return true;
    const std::string name = url.substr(0, hash);
    if (name.find(':') != std::string::npos) return false;
    return platform::AsciiUpperCase(fs::path(name).extension().string()) == ".HTM";
}

// A page that stops with a parse error is still shown, as far as it was read.
void Show(TPageViewer& viewer, const std::string& file) {
    try {
        viewer.LoadFromFile(file);
    } catch (const platform::EParseError&) {
    }
}

bool CheckReportsItMissing(const pagivox::shell::CheckReport& report, const std::string& page, const std::string& url) {
    for (const auto& f : report.findings)
        if (f.file == page && (f.code == "missing-link-target" || f.code == "missing-anchor") &&
            f.message.rfind("link to " + url + ":", 0) == 0)
            return true;
    return false;
}

TEST(LinkRulesDifferential, CheckReportsALinkMissingExactlyWhenTheViewerCannotFollowIt) {
    const pagivox::shell::CheckReport report = pagivox::shell::CheckBook(kBook);
    const std::string saved = platform::files::ProgramDir();
    platform::files::SetProgramDir(kBook);
    TPageViewer viewer;
    viewer.SetHistoryMaxCount(24);
    viewer.resize(800, 2000);
    viewer.show();

    int arrived = 0;
    int missing = 0;
    for (const QString& entry : QDir(QString::fromStdString(kBook)).entryList({"*.htm", "*.HTM"}, QDir::Files)) {
        const std::string page = entry.toStdString();
        Show(viewer, kBook + page);
        for (const auto& [url, point] : LinksOnPage(viewer)) {
            if (!LeadsToAPageOrAnchor(url)) continue;
            Show(viewer, kBook + page);
            const int before = viewer.History().Count();
            viewer.DocMouseDown(point.x(), point.y());
            const auto hash = url.find('#');
            const std::string anchor = hash == std::string::npos ? "" : url.substr(hash + 1);
            // Arrived: the click moved (a new page, or the anchor on this one) and the anchor
            // the link names is in the page now shown.
            const bool there = viewer.History().Count() > before && (anchor.empty() || viewer.ScrollToAnchor(anchor));
            (there ? arrived : missing)++;
            EXPECT_EQ(CheckReportsItMissing(report, page, url), !there)
                << page << ": link to " << url << (there ? " is followed" : " is not followed");
        }
    }
    // Both sides of the rule were exercised.
    EXPECT_GT(arrived, 0);
    EXPECT_GT(missing, 0);
    platform::files::SetProgramDir(saved);
}

}  // namespace
}  // namespace htmlengine
