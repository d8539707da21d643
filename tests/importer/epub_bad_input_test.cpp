// EPUB files that cannot be imported fail with a message naming what is wrong, and leave
// nothing behind; the destination folder is never half-written or lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "importer/epub_fixture.h"
#include "importer/import_error.h"
#include "importer/importer.h"
#include "importer/zip_archive.h"

namespace pagivox::importer {
namespace {

namespace fs = std::filesystem;

// The smallest book that imports, and the base for the cases below. Each case changes one thing in
// it, so a failure has one cause. The manifest's href is relative to the package document:
// "text/ch1.xhtml" in OEBPS/content.opf means the entry OEBPS/text/ch1.xhtml.
test::Files GoodBook() {
    // The EPUB container format wants mimetype as the first entry of the zip. Replace keeps
    // positions and adds new entries at the end, so this order survives it.
    return {{"mimetype", "application/epub+zip"},
            {"META-INF/container.xml", test::Container()},
            {"OEBPS/content.opf",
             test::Package("3.0", "Good", {{"c1", "text/ch1.xhtml", "application/xhtml+xml", ""}}, {"c1"})},
            {"OEBPS/text/ch1.xhtml", test::Xhtml("One", "<p>Hello</p>")}};
}

// Works on its own copy of the list. It also serves to add files: a name the book lacks, such as
// META-INF/encryption.xml, is appended rather than ignored.
test::Files Replace(test::Files files, const std::string& name, const std::string& content) {
    for (auto& [n, c] : files)
        if (n == name) {
            c = content;
            return files;
        }
    files.emplace_back(name, content);
    return files;
}

// A name that is not in the list leaves the book unchanged, so a misspelt name here shows up as a
// case that imports instead of failing.
test::Files Without(test::Files files, const std::string& name) {
    std::erase_if(files, [&](const auto& f) { return f.first == name; });
    return files;
}

// Sets the uncompressed size that the local header and the central directory state for `name`.
void StateSize(std::string& zip, const std::string& name, std::uint32_t size) {
    // Zip fields are little-endian whatever the host is, so the bytes are written one by one,
    // lowest first: 100 becomes 64 00 00 00 in hex.
    auto put = [&](std::size_t at) {
        for (int k = 0; k < 4; ++k) zip[at + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
    };
    // 46 is the fixed length of a central directory header, the longer of the two kinds, so the
    // bound keeps both name comparisons and both writes inside the string. No local header is
    // missed, because the central directory follows them all. Adding on the left avoids an
    // unsigned wrap when the zip is shorter than a header.
    for (std::size_t i = 0; i + 46 + name.size() <= zip.size(); ++i) {
        // A local header has its uncompressed size at offset 22 and its name at offset 30; in a
        // central directory header they are at 24 and 46. Both are changed, so the two headers
        // agree and only the compressed data contradicts them.
        if (zip.compare(i, 4, "PK\x03\x04") == 0 && zip.compare(i + 30, name.size(), name) == 0) put(i + 22);
        if (zip.compare(i, 4, "PK\x01\x02") == 0 && zip.compare(i + 46, name.size(), name) == 0) put(i + 24);
    }
}

struct BadCase {
    const char* what;
    // A std::function rather than a function pointer, because some cases capture the local strings
    // aes and big.
    std::function<void(const fs::path& epub)> make;
    const char* message;  // a part of the error's text
};

TEST(EpubBadInput, EveryBadFileFailsWithItsReasonAndWritesNothing) {
    // Declares the chapter to be AES encrypted while the chapter in the zip stays plain text, so
    // the refusal has to come from this declaration.
    const std::string aes =
        "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
        "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
        "Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/><enc:CipherData><enc:CipherReference "
        "URI=\"OEBPS/text/ch1.xhtml\"/></enc:CipherData></enc:EncryptedData></encryption>";
    // 4 MiB of spaces shrinks to very little. With a limit of 200 times the file's size, the zip
    // has to stay below about 20,900 bytes for 4,194,304 unpacked bytes to exceed it.
    const std::string big(4 * 1024 * 1024, ' ');
    const BadCase cases[] = {
        {"not a zip at all", [](const fs::path& p) { test::WriteAll(p, "just some text, no zip"); },
         "not a readable zip file"},
        {"a zip cut in half",
         [](const fs::path& p) {
             test::WriteZip(p, GoodBook());
             std::string bytes = test::ReadAll(p);
             // A zip's directory and its end record are at the end of the file, so the first half
             // has lost them.
             test::WriteAll(p, bytes.substr(0, bytes.size() / 2));
         },
         "not a readable zip file"},
        {"no container.xml",
         [](const fs::path& p) { test::WriteZip(p, Without(GoodBook(), "META-INF/container.xml")); },
         "META-INF/container.xml is missing"},
        {"container.xml that is not XML",
         [](const fs::path& p) {
             test::WriteZip(p, Replace(GoodBook(), "META-INF/container.xml", "<container><rootfiles>"));
         },
         "META-INF/container.xml is not well-formed XML"},
        {"package document missing",
         [](const fs::path& p) { test::WriteZip(p, Without(GoodBook(), "OEBPS/content.opf")); },
         "the package document OEBPS/content.opf is missing"},
        {"package document broken",
         [](const fs::path& p) {
             test::WriteZip(p, Replace(GoodBook(), "OEBPS/content.opf", "<package><manifest></package>"));
         },
         "the package document OEBPS/content.opf is not well-formed XML (line 1"},
        {"package document of another kind",
         [](const fs::path& p) { test::WriteZip(p, Replace(GoodBook(), "OEBPS/content.opf", "<html/>")); },
         "is not a package document"},
        {"spine names an id the manifest lacks",
         [](const fs::path& p) {
             test::WriteZip(p,
                            Replace(GoodBook(), "OEBPS/content.opf",
                                    test::Package("3.0", "G", {{"c1", "text/ch1.xhtml", "application/xhtml+xml", ""}},
                                                  {"c1", "c9"})));
         },
         "the spine names \"c9\", which the manifest does not list"},
        {"spine item missing from the zip",
         [](const fs::path& p) { test::WriteZip(p, Without(GoodBook(), "OEBPS/text/ch1.xhtml")); },
         "the spine item OEBPS/text/ch1.xhtml is missing"},
        {"empty spine",
         [](const fs::path& p) {
             test::WriteZip(
                 p, Replace(GoodBook(), "OEBPS/content.opf",
                            test::Package("3.0", "G", {{"c1", "text/ch1.xhtml", "application/xhtml+xml", ""}}, {})));
         },
         "the spine lists no pages"},
        {"a document that is neither XML nor HTML",
         [](const fs::path& p) {
             // The length is given because the bytes contain zeros; without it the string would
             // end after the first four.
             test::WriteZip(p, Replace(GoodBook(), "OEBPS/text/ch1.xhtml", std::string("\x89PNG\0\0\x01\x02", 8)));
         },
         "OEBPS/text/ch1.xhtml is neither XHTML nor HTML"},
        {"content encrypted (DRM)",
         [&](const fs::path& p) { test::WriteZip(p, Replace(GoodBook(), "META-INF/encryption.xml", aes)); },
         "book.epub is protected and cannot be imported"},
        {"an entry named with ..",
         [](const fs::path& p) { test::WriteZip(p, Replace(GoodBook(), "OEBPS/../../evil.txt", "x")); },
         "the entry \"OEBPS/../../evil.txt\" would be unpacked outside the book"},
        {"an absolute entry name",
         [](const fs::path& p) { test::WriteZip(p, Replace(GoodBook(), "/tmp/evil.txt", "x")); },
         "the entry \"/tmp/evil.txt\" would be unpacked outside the book"},
        {"a zip bomb told by its directory",
         [&](const fs::path& p) {
             test::WriteZip(p, Replace(GoodBook(), "OEBPS/text/ch1.xhtml", test::Xhtml("B", "<p>" + big + "</p>")));
         },
         "would unpack to more than"},
        {"a directory that understates a size",
         [&](const fs::path& p) {
             test::WriteZip(p, Replace(GoodBook(), "OEBPS/text/ch1.xhtml", test::Xhtml("B", "<p>" + big + "</p>")));
             std::string bytes = test::ReadAll(p);
             // With 100 stated, the total in the directory stays under the limit, so the excess
             // can only be noticed while the entry is being unpacked.
             StateSize(bytes, "OEBPS/text/ch1.xhtml", 100);
             test::WriteAll(p, bytes);
         },
         "OEBPS/text/ch1.xhtml unpacks to more than the zip directory states"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that the count of entries below sees only what this
        // import left.
        test::TempFolder tmp;
        c.make(tmp / "book.epub");
        try {
            ImportBook((tmp / "book.epub").string(), (tmp / "out").string(), ImportOptions{});
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "imported";
        } catch (const ImportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line";
        }
        // The folder should hold book.epub alone. An "out" folder, or a working folder left beside
        // it, would raise the count, and so would OEBPS/../../evil.txt unpacked beneath "out",
        // since it resolves to evil.txt next to the book.
        int entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path())) ++entries;
        EXPECT_EQ(entries, 1) << "only the EPUB is left";
    }
}

// The counterpart of the encrypted case above: an encryption.xml is present, but its one entry
// names the font embedding algorithm and a font, so the book still imports.
TEST(EpubBadInput, FontObfuscationAloneIsNotProtection) {
    const std::string fonts =
        "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
        "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
        "Algorithm=\"http://www.idpf.org/2008/embedding\"/><enc:CipherData><enc:CipherReference "
        "URI=\"OEBPS/font.otf\"/></enc:CipherData></enc:EncryptedData></encryption>";
    test::TempFolder tmp;
    test::WriteZip(tmp / "book.epub", Replace(GoodBook(), "META-INF/encryption.xml", fonts));
    EXPECT_EQ(ImportBook((tmp / "book.epub").string(), (tmp / "out").string(), ImportOptions{}).pages, 2);
}

TEST(EpubBadInput, UnpackLimitIsOneGibibyteAndTwoHundredTimesTheFile) {
    EXPECT_EQ(UnpackLimit(1000), 200000u);
    // 1 GiB is 1,073,741,824 bytes, so the cap takes over from the factor at a file size of about
    // 5.37 million bytes.
    EXPECT_EQ(UnpackLimit(5'000'000), 1'000'000'000u);          // 200 × 5 MB stays under 1 GiB
    EXPECT_EQ(UnpackLimit(6'000'000), 1024ull * 1024 * 1024);   // 200 × 6 MB would pass it
    EXPECT_EQ(UnpackLimit(1ull << 40), 1024ull * 1024 * 1024);  // no overflow
}

TEST(EpubBadInput, ExistingDestinationIsRefusedUnlessReplaced) {
    test::TempFolder tmp;
    test::WriteZip(tmp / "book.epub", GoodBook());
    const std::string epub = (tmp / "book.epub").string();
    test::WriteAll(tmp / "out/keep.txt", "mine");
    ImportOptions options;
    try {
        ImportBook(epub, (tmp / "out").string(), options);
        ADD_FAILURE() << "replaced without being asked";
    } catch (const ImportError& e) {
        EXPECT_NE(std::string(e.what()).find("not empty"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadAll(tmp / "out/keep.txt"), "mine");

    options.replace = true;
    ImportBook(epub, (tmp / "out").string(), options);
    // The new folder has to be readable by other users. One created private to its owner and then
    // moved into place would fail here.
    EXPECT_EQ(fs::status(tmp / "out").permissions() & fs::perms::others_read, fs::perms::others_read);
    // Replacing swaps the whole folder; the new book is not merged into the old contents.
    EXPECT_FALSE(fs::exists(tmp / "out/keep.txt"));
    EXPECT_TRUE(fs::exists(tmp / "out/PUB1.PUB"));

    // A failed replacement keeps the book that was there.
    test::WriteZip(tmp / "bad.epub", Without(GoodBook(), "OEBPS/text/ch1.xhtml"));
    // Replacing is still switched on here, so the old book survives only if it is not removed
    // before the new one has proved good.
    EXPECT_THROW(ImportBook((tmp / "bad.epub").string(), (tmp / "out").string(), options), ImportError);
    EXPECT_TRUE(fs::exists(tmp / "out/PUB1.PUB"));

    // An empty folder is simply used; a file is never replaced by a folder.
    fs::create_directory(tmp / "empty");
    EXPECT_NO_THROW(ImportBook(epub, (tmp / "empty").string(), ImportOptions{}));
    test::WriteAll(tmp / "file", "x");
    // These options still allow replacing, which shows that the permission covers folders only.
    EXPECT_THROW(ImportBook(epub, (tmp / "file").string(), options), ImportError);
    EXPECT_EQ(test::ReadAll(tmp / "file"), "x");
}

TEST(EpubBadInput, EntryNames) {
    struct Row {
        const char* name;
        bool safe;
    };
    // Two dots count only as a whole path component, so "a..b/c" passes and "a/../b" does not,
    // even though it would resolve to a path inside the book. Backslashes count as separators and
    // a drive prefix as absolute on every platform, and an empty name is refused.
    for (const Row& r :
         {Row{"OEBPS/a.xhtml", true}, Row{"a..b/c", true}, Row{"..", false}, Row{"a/../b", false},
          Row{"a\\..\\b", false}, Row{"/etc/passwd", false}, Row{"\\x", false}, Row{"C:x", false}, Row{"", false}})
        EXPECT_EQ(IsSafeEntryName(r.name), r.safe) << r.name;
}

}  // namespace
}  // namespace pagivox::importer
