// The link rules the viewer, the page window, the dump and the checker share: what following a
// link means, and the look-ups with letter case ignored. (What a click runs or shows is tested
// through the page window's rules, ClassifyLinkClick.)
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "htmlengine/links.h"
#include "platform/files.h"

namespace htmlengine::links {
namespace {

std::string InBook(const std::string& name) { return "/book/" + name; }

TEST(LinkRules, WhatFollowingALinkMeans) {
    struct Case {
        const char* src;
        LinkKind kind;
        const char* file;  // for Page and Nothing: the expanded name
        const char* anchor;
    };
    const Case cases[] = {
        {"p1.htm", LinkKind::Page, "/book/p1.htm", ""},
        {"P1.HTM#Top", LinkKind::Page, "/book/P1.HTM", "Top"},
        {"p1.htm#a#b", LinkKind::Page, "/book/p1.htm", "a#b"},  // the first "#" starts the anchor
        {"p1.htm#a:b", LinkKind::Page, "/book/p1.htm", "a:b"},  // a colon in the anchor names no scheme
        {"#Top", LinkKind::ThisPage, "", "Top"},
        {"#a:b", LinkKind::ThisPage, "", "a:b"},
        {"#", LinkKind::ThisPage, "", ""},
        {"http://example.org/p1.htm", LinkKind::WebAddress, "", ""},  // never looked up as a file
        {"mailto:a@example.org", LinkKind::WebAddress, "", ""},
        {"c:\\book\\p1.htm", LinkKind::Page, "c:\\book\\p1.htm", ""},  // a drive, not a scheme
        {"file:///c|/book/p1.htm", LinkKind::Page, "c:\\book\\p1.htm", ""},
        {"notes.txt", LinkKind::Nothing, "/book/notes.txt", ""},
        {"", LinkKind::Nothing, "/book/", ""},
    };
    const Expander expand = [](const std::string& name) { return ExpandLinkPath(name, "", "/book/p0.htm"); };
    for (const Case& c : cases) {
        const LinkTarget t = FollowedTarget(c.src, expand);
        EXPECT_EQ(t.kind, c.kind) << c.src;
        EXPECT_EQ(t.file, c.file) << c.src;
        EXPECT_EQ(t.anchor, c.anchor) << c.src;
        // A click does the same unless the link runs, plays or shows something.
        EXPECT_EQ(ClassifyLink(c.src, expand).kind, c.kind) << c.src;
    }
}

TEST(LinkRules, ExpandingAgainstBaseOrPage) {
    EXPECT_EQ(ExpandLinkPath("p1.htm", "", InBook("P0.HTM")), "/book/p1.htm");
    EXPECT_EQ(ExpandLinkPath("p1.htm", "", "/book/"), "/book/p1.htm");  // a folder stands for itself
    EXPECT_EQ(ExpandLinkPath("p1.htm", "", ""), "p1.htm");
    EXPECT_EQ(ExpandLinkPath("p1.htm", "c:\\other\\", InBook("P0.HTM")), "c:\\other\\p1.htm");
    EXPECT_EQ(ExpandLinkPath("p1.htm", "dospath", InBook("P0.HTM")), "p1.htm");
    EXPECT_EQ(ExpandLinkPath("\\abs\\p1.htm", "c:\\other\\", InBook("P0.HTM")), "\\abs\\p1.htm");
    EXPECT_EQ(Extension("a.b\\c"), "");
    EXPECT_EQ(Extension("dir\\page.HTM"), ".HTM");
    EXPECT_TRUE(IsPageName("x.Htm"));
    EXPECT_FALSE(IsPageName("x.html"));
}

class LinkFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        std::filesystem::create_directories(root + "/C# notes/Sub");
        std::ofstream(root + "/C# notes/P0.HTM") << "zero";
        std::ofstream(root + "/C# notes/Sub/Deep.htm") << "deep";
    }
    QTemporaryDir dir;
    std::string root;
};

TEST_F(LinkFiles, ResolvingAndSplittingIgnoreLetterCase) {
    const std::string book = root + "/C# notes/";
    EXPECT_EQ(ResolveLinkFile(root + "\\c# NOTES\\p0.htm"), book + "P0.HTM");
    EXPECT_EQ(ResolveLinkFile(book + "sub"), std::nullopt);  // a folder is no file
    EXPECT_EQ(ResolveLinkFile(book + "p9.htm"), std::nullopt);
    // The anchor starts at the first "#" whose text before it names a file.
    EXPECT_EQ(SplitAnchor(book + "p0.htm#top"), std::make_pair(book + "p0.htm", std::string("top")));
    EXPECT_EQ(SplitAnchor(book + "p9.htm#top"), std::make_pair(root + "/C", std::string(" notes/p9.htm#top")));

    // The cached look-up answers as the file layer does, and lists a folder only once: a file
    // made after the first look-up in its folder is not seen by it.
    platform::files::FolderCache cache;
    const FileLookup cached = [&](const std::string& p) { return cache.Resolve(p); };
    EXPECT_EQ(ResolveLinkFile(book + "SUB/deep.HTM", cached), book + "Sub/Deep.htm");
    EXPECT_EQ(ResolveLinkFile(book + "sub/DEEP.htm", cached), book + "Sub/Deep.htm");
    std::ofstream(book + "Sub/Late.htm") << "late";
    EXPECT_EQ(ResolveLinkFile(book + "sub/late.htm", cached), std::nullopt);
    EXPECT_EQ(ResolveLinkFile(book + "sub/late.htm"), book + "Sub/Late.htm");
    EXPECT_EQ(ResolveLinkFile(book + "Sub/Late.htm", cached), book + "Sub/Late.htm");  // spelled exactly

    // From the listing alone, once the folder is listed: the same answers without a call to the
    // system, so even the exactly spelled late file stays unseen. A symbolic link is still
    // looked up by name: one that leads nowhere is no file.
    platform::files::FolderCache listed;
    std::filesystem::create_symlink(book + "nowhere.htm", book + "Sub/Dangling.htm");
    EXPECT_EQ(listed.ResolveListed(book + "SUB/deep.HTM"), book + "Sub/Deep.htm");  // lists Sub
    std::ofstream(book + "Sub/Later.htm") << "later";
    struct Case {
        std::string path;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {book + "Sub/Deep.htm", book + "Sub/Deep.htm"},
        {book + "Sub/deep.htm", book + "Sub/Deep.htm"},
        {book + "Sub/Late.htm", book + "Sub/Late.htm"},
        {book + "Sub/LATE.HTM", book + "Sub/Late.htm"},
        {book + "Sub/Later.htm", std::nullopt},
        {book + "Sub/missing.htm", std::nullopt},
        {book + "Sub/Dangling.htm", std::nullopt},
        {book + "Sub/dangling.htm", std::nullopt},
        {book + "Sub/.", book + "Sub/."},
    };
    for (const Case& c : cases) EXPECT_EQ(listed.ResolveListed(c.path), c.found) << c.path;
    EXPECT_EQ(listed.Resolve(book + "Sub/Later.htm"), book + "Sub/Later.htm");
}

}  // namespace
}  // namespace htmlengine::links
