#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/image.h"
#include "support/huge_bitmap.h"
#include "platform/qt/qt_image_decoder.h"
#include "platform/qt/qt_platform.h"

namespace platform {
namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(PAGIVOX_FIXTURES) + "/images/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                        kBlack = 0xFF000000;

class Decoder : public ::testing::Test {
protected:
    void SetUp() override { qt::InstallImageDecoder(); }
};

// Every colour fixture is 5 × 3: red top left, green top right, blue bottom right, white
// elsewhere; so a picture read upside down or mirrored shows.
TEST_F(Decoder, ReadsEveryBitmapKindTheRightWayUp) {
    for (const char* name : {"bits4.bmp", "bits8.bmp", "bits24.bmp", "bits32.bmp", "rle4.bmp", "rle8.bmp",
                             "topdown.bmp", "picture.png", "picture.gif"}) {
        SCOPED_TRACE(name);
        const auto bmp = DecodeImage(Fixture(name));
        ASSERT_TRUE(bmp.has_value());
        ASSERT_EQ(bmp->Width(), 5);
        ASSERT_EQ(bmp->Height(), 3);
        EXPECT_EQ(bmp->Pixel(0, 0), kRed);
        EXPECT_EQ(bmp->Pixel(4, 0), kGreen);
        EXPECT_EQ(bmp->Pixel(4, 2), kBlue);
        EXPECT_EQ(bmp->Pixel(0, 2), kWhite);
        EXPECT_EQ(bmp->Pixel(2, 1), kWhite);
    }
}

TEST_F(Decoder, ReadsOneBitBitmaps) {
    const auto bmp = DecodeImage(Fixture("bits1.bmp"));
    ASSERT_TRUE(bmp.has_value());
    EXPECT_EQ(bmp->Width(), 5);
    EXPECT_EQ(bmp->Height(), 3);
    EXPECT_EQ(bmp->Pixel(0, 0), kBlack);
    EXPECT_EQ(bmp->Pixel(4, 0), kWhite);
    EXPECT_EQ(bmp->Pixel(0, 2), kWhite);
}

TEST_F(Decoder, JpegLoadsToo) {
    const auto bmp = DecodeImage(Fixture("picture.jpg"));
    ASSERT_TRUE(bmp.has_value());
    EXPECT_EQ(bmp->Width(), 5);
    EXPECT_EQ(bmp->Height(), 3);
}

TEST_F(Decoder, DamagedDataGivesNone) {
    for (const char* name :
         {"truncated.bmp", "rle8truncated.bmp", "badheader.bmp", "hugewidth.bmp", "notapicture.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DecodeImage(Fixture(name)), std::nullopt);
    }
    EXPECT_EQ(DecodeImage(""), std::nullopt);
    EXPECT_EQ(DecodeImage("BM"), std::nullopt);
    const std::string png = Fixture("picture.png");
    EXPECT_EQ(DecodeImage(png.substr(0, png.size() / 2)), std::nullopt);
}

// The program's own pictures: BMP and PNG are read by their first bytes, whatever else by detection
// (a marker file may be a GIF under a .bmp name); no bytes or no picture give a null image.
TEST(ProgramPicture, ReadsWhatItIsGivenAndNothingElse) {
    for (const char* name : {"bits8.bmp", "bits24.bmp", "picture.png", "picture.gif"}) {
        SCOPED_TRACE(name);
        const QImage image = qt::ReadPicture(Fixture(name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(5, 3));
        EXPECT_EQ(image.pixel(0, 0), kRed);
    }
    const std::string png = Fixture("picture.png");
    for (const std::string& bytes : {std::string(), std::string("BM"), png.substr(0, 8), std::string("no picture")}) {
        SCOPED_TRACE(bytes);
        EXPECT_TRUE(qt::ReadPicture(bytes).isNull());
    }
}

TEST_F(Decoder, SidesUpTo16384PixelsLoad) {
    const auto edge = DecodeImage(Fixture("wide16384.png"));
    ASSERT_TRUE(edge.has_value());
    EXPECT_EQ(edge->Width(), 16384);
    EXPECT_EQ(DecodeImage(Fixture("wide16385.png")), std::nullopt);
}

TEST_F(Decoder, CopiesShareThePixels) {
    const auto bmp = DecodeImage(Fixture("bits24.bmp"));
    ASSERT_TRUE(bmp.has_value());
    const Bitmap copy = *bmp;
    EXPECT_TRUE(copy.SharesWith(*bmp));
}

TEST(DecoderMissing, WithoutADecoderNothingLoads) {
    SetImageDecoder(nullptr);
    EXPECT_EQ(DecodeImage(Fixture("bits24.bmp")), std::nullopt);
    qt::InstallImageDecoder();
    EXPECT_NE(DecodeImage(Fixture("bits24.bmp")), std::nullopt);
}

// The memory a picture may take is asked before its pixels exist: a header that claims more is
// refused at once (and said to be too large), one within the limit decodes.
TEST_F(Decoder, APictureLargerThanTheLimitIsRefusedBeforeDecoding) {
    struct Case {
        std::string bytes;
        std::int64_t limit;
        bool decodes;
        bool tooLarge;
    } cases[] = {
        {pagivox::test::HugeRle8Bitmap(5600, 5600), PixelBytes(5600, 5600) - 1, false, true},
        {pagivox::test::HugeRle8Bitmap(5600, 5600), 1, false, true},
        {pagivox::test::HugeRle8Bitmap(64, 64), PixelBytes(64, 64), true, false},  // exactly the limit
        {Fixture("bits8.bmp"), PixelBytes(5, 3) - 1, false, true},
        {Fixture("picture.png"), PixelBytes(5, 3) - 1, false, true},
        {Fixture("truncated.bmp"), kNoPictureLimit, false, false},  // broken, not large
    };
    for (const Case& c : cases) {
        bool tooLarge = !c.tooLarge;
        const auto bmp = DecodeImage(c.bytes, c.limit, &tooLarge);
        EXPECT_EQ(bmp.has_value(), c.decodes) << c.limit;
        EXPECT_EQ(tooLarge, c.tooLarge) << c.limit;
    }
}

}  // namespace
}  // namespace platform
