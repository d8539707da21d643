/*
 * Checks how picture and page names from documents become backslash paths, how pictures are loaded
 * by such names, and how the screen's colour depth decides whether there is a shared palette. The
 * loading tests use a fixture because decoding needs a decoder installed first. The colour depth
 * is state shared by the whole process, so the test that changes it starts from the default and
 * puts it back at the end. The palette layout is tested on its own, from a made-up system palette.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "htmlengine/imagefiles.h"
#include "platform/image.h"
#include "platform/qt/qt_platform.h"
#include "resources/embedded.h"

namespace htmlengine {
namespace {

struct PathCase {
    const char* name;
    const char* path;
};

constexpr PathCase kPaths[] = {
    {"file:///C|/Books/P1.htm", "c:\\books\\p1.htm"},
    {"file://c:/x.htm", "c:\\x.htm"},
    {"sub/Page.html", "sub\\page.htm"},
    {"P1.HTM", "P1.HTM"},
    {"P1.HTML", "P1.HTML"},  // only ".html" in lower case loses its "l"
    {"p1.html", "p1.htm"},
    {"Sub\\Page.HTM", "Sub\\Page.HTM"},                             // no "/": nothing but the ".html" rule
    {"sub/Page.HTML", "sub\\page.html"},                            // ".html" is looked for before lower-casing
    {"a.html/b.html", "a.htm\\b.html"},                             // only the first ".html"
    {"file:///home/ann/book/p1.htm", "\\home\\ann\\book\\p1.htm"},  // no drive: stays absolute
    {"FILE:///D:/Pub/Pic.BMP", "d:\\pub\\pic.bmp"},
    {"/top/x.htm", "\\top\\x.htm"},
    {"http://host/p.htm", "http:\\\\host\\p.htm"},  // not a file URL: only the separators change
    {"c|/dir/p.htm#Mark", "c:\\dir\\p.htm#mark"},
    {"", ""},
};

TEST(ConvertDosPath, Cases) {
    for (const auto& c : kPaths) EXPECT_EQ(ConvertDosPath(c.name), c.path) << c.name;
}

// The name has 306 characters, so a buffer of 255 would cut it.
TEST(ConvertDosPath, LongNamesAreKeptWhole) {
    const std::string name = std::string(300, 'a') + "/B.HTM";
    EXPECT_EQ(ConvertDosPath(name), std::string(300, 'a') + "\\b.htm");
}

class LoadImageFileTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so installing the decoder repeatedly must do no harm.
    void SetUp() override { platform::qt::InstallImageDecoder(); }
    const std::string images = std::string(PAGIVOX_FIXTURES) + "/images";
};

TEST_F(LoadImageFileTest, LoadsByTheEnginesNameWithCaseIgnored) {
    // A name as the engine holds it: "\" separators, letter case of another system.
    std::string dosName = images + "\\BITS8.BMP";
    const auto bmp = LoadImageFile(dosName);
    // ASSERT, because the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(bmp.has_value());
    EXPECT_EQ(bmp->Width(), 5);
    EXPECT_EQ(bmp->Height(), 3);
    // Pixels read as 0xAARRGGBB, so this is opaque red.
    EXPECT_EQ(bmp->Pixel(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(LoadImageFile(images + "/Picture.PNG").has_value());
    EXPECT_TRUE(LoadImageFile(images + "/picture.gif").has_value());
}

TEST_F(LoadImageFileTest, AnyFailureIsNone) {
    // Besides missing and damaged files, the list holds the folder itself, an empty name and a
    // drive path; each must give an empty result, not an exception.
    for (const std::string& name : {images + "/missing.bmp", images + "/truncated.bmp", images + "/notapicture.bmp",
                                    images, std::string(), std::string("c:\\windows\\setup.bmp")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadImageFile(name), std::nullopt);
    }
}

// Reads no picture file, but needs the fixture's decoder for the embedded bytes.
TEST_F(LoadImageFileTest, PlaceholderPicturesDecode) {
    const auto def = platform::DecodeImage(pagivox::embedded::Find("defbitmap.bmp"));
    ASSERT_TRUE(def.has_value());
    EXPECT_EQ(def->Width(), 32);
    EXPECT_EQ(def->Height(), 32);
    EXPECT_EQ(def->Pixel(0, 0), 0xFFC0C0C0u);  // silver around the bulb
    const auto err = platform::DecodeImage(pagivox::embedded::Find("errorbitmap.bmp"));
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->Width(), 27);
    EXPECT_EQ(err->Height(), 30);
    EXPECT_EQ(err->Pixel(0, 1), 0xFFFF0000u);    // the cross starts at the corner
    EXPECT_EQ(err->Pixel(26, 15), 0xFFFFFFFFu);  // on white
}

TEST(ColorDepth, ClassesOfScreenDepth) {
    // 15 and 16 bits count as 24, the class without a palette.
    const std::pair<int, int> cases[] = {{1, 4}, {4, 4}, {8, 8}, {15, 24}, {16, 24}, {24, 24}, {32, 24}};
    for (auto [bits, cls] : cases) EXPECT_EQ(ColorBitsForDepth(bits), cls) << bits;
}

TEST(ColorDepth, OnlyEightBitScreensGetTheSharedPalette) {
    EXPECT_EQ(ColorBits(), 24);  // until the application sets the depth
    EXPECT_EQ(SharedPalette(), nullptr);
    SetScreenColorDepth(4);
    EXPECT_EQ(ColorBits(), 4);
    EXPECT_EQ(SharedPalette(), nullptr);
    SetScreenColorDepth(8);
    EXPECT_EQ(ColorBits(), 8);
    ASSERT_NE(SharedPalette(), nullptr);
    // Index 190 is the cube's pure red: red step 5 × 51 = 255, green and blue 0.
    EXPECT_EQ(SharedPalette()->entries[10 + 36 * 5], (PaletteEntry{255, 0, 0, 0}));
    SetScreenColorDepth(16);
    EXPECT_EQ(ColorBits(), 24);
    EXPECT_EQ(SharedPalette(), nullptr);
    // Later tests in the same process expect the default depth.
    SetScreenColorDepth(24);
}

TEST(SharedPaletteTable, ColourCubeBetweenTheSystemColours) {
    LogPalette system;
    // Each entry carries its own index as red, so a kept entry that moved would show.
    for (int i = 0; i < 256; ++i) system.entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 7, 9, 0};
    // The cube has 6 × 6 × 6 = 216 colours at 10 + 36r + 6g + b, filling 10 to 225, with 51
    // between steps. For r 2, g 3, b 4 that is index 104 and colour 102, 153, 204.
    const LogPalette p = BuildSharedPalette(system);
    EXPECT_EQ(p.version, 0x300);
    struct Row {
        int index;
        PaletteEntry entry;
    };
    const Row rows[] = {
        {0, {0, 7, 9, 0}},  // system entries 0–9 stay
        {9, {9, 7, 9, 0}},
        {10, {0, 0, 0, 0}},   // r 0 g 0 b 0
        {11, {0, 0, 51, 0}},  // blue varies fastest
        {16, {0, 51, 0, 0}},  // 10 + 6 × 1
        {46, {51, 0, 0, 0}},  // 10 + 36 × 1
        {10 + 36 * 2 + 6 * 3 + 4, {102, 153, 204, 0}},
        {225, {255, 255, 255, 0}},  // 10 + 36 × 5 + 6 × 5 + 5
        {226, {226, 7, 9, 0}},      // 226–255 stay
        {255, {255, 7, 9, 0}},
    };
    for (const auto& r : rows) EXPECT_EQ(p.entries[static_cast<std::size_t>(r.index)], r.entry) << r.index;

    // The indexes checked here lie in the ranges that the shared palette keeps, 0–9 and 226–255.
    const LogPalette d = DefaultSystemPalette();
    EXPECT_EQ(d.entries[0], (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(d.entries[7], (PaletteEntry{192, 192, 192, 0}));
    EXPECT_EQ(d.entries[249], (PaletteEntry{255, 0, 0, 0}));
    EXPECT_EQ(d.entries[255], (PaletteEntry{255, 255, 255, 0}));
}

}  // namespace
}  // namespace htmlengine
