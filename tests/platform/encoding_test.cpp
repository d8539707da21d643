/*
 * Checks how the bytes of a page or descriptor become text. Detection comes first and yields an
 * EncodingInfo with the encoding and the length of a leading byte order mark; decoding then takes
 * that record, skips the mark and turns the rest into UTF-16, UTF-8 or code points with their byte
 * offsets. Bad bytes become replacement characters rather than errors. Further tests cover the
 * UTF-8 validity check, encoding text back into bytes, and the case folding and word delimiters
 * used on decoded characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"
#include "platform/unicode_text.h"

namespace platform {
namespace {

// One page and what detection must say of it. The bytes are a std::string because the UTF-16 rows
// contain zero bytes, and those rows give their length explicitly, since a plain literal would end
// at the first zero.
struct DetectCase {
    const char* name;
    std::string bytes;
    Encoding encoding;
    std::size_t bom;
    std::string declared;
    bool declaredKnown;
    bool validUtf8;
};

TEST(PageEncoding, IsDecidedByMarkThenMetaThenUtf8ThenWindows1252) {
    // With 1020 blanks in front, the META starts at byte 1020 and just its first four characters,
    // "<met", lie within the first 1024 bytes. The row with 900 blanks has its 20-character tag
    // end at byte 920, well inside.
    const std::string padding(1020, ' ');
    const DetectCase cases[] = {
        {"nothing: ASCII", "<p>plain</p>", Encoding::Windows1252, 0, "", true, true},
        {"empty", "", Encoding::Windows1252, 0, "", true, true},
        {"Windows-1252 bytes", "<p>caf\xE9</p>", Encoding::Windows1252, 0, "", true, false},
        {"valid UTF-8 with a sequence", "<p>caf\xC3\xA9</p>", Encoding::Utf8, 0, "", true, true},
        // A sequence cut short, an overlong form, a surrogate: not UTF-8.
        {"cut sequence", "<p>\xE2\x82</p>", Encoding::Windows1252, 0, "", true, false},
        {"overlong", "<p>\xC0\xAF</p>", Encoding::Windows1252, 0, "", true, false},
        {"surrogate", "<p>\xED\xA0\x80</p>", Encoding::Windows1252, 0, "", true, false},
        {"above U+10FFFF", "<p>\xF4\x90\x80\x80</p>", Encoding::Windows1252, 0, "", true, false},
        {"UTF-8 mark", "\xEF\xBB\xBF<p>x</p>", Encoding::Utf8, 3, "", true, true},
        {"UTF-8 mark, bad bytes", "\xEF\xBB\xBF<p>\xE9</p>", Encoding::Utf8, 3, "", true, false},
        {"UTF-16 LE mark", std::string("\xFF\xFE<\0", 4), Encoding::Utf16LE, 2, "", true, true},
        {"UTF-16 BE mark", std::string("\xFE\xFF\0<", 4), Encoding::Utf16BE, 2, "", true, true},
        // The mark wins over a declaration.
        {"mark before META", "\xEF\xBB\xBF<meta charset=windows-1252>", Encoding::Utf8, 3, "", true, true},
        {"META charset", "<meta charset=\"utf-8\"><p>caf\xE9", Encoding::Utf8, 0, "utf-8", true, false},
        {"META charset unquoted, upper case", "<META CHARSET=UTF-8>", Encoding::Utf8, 0, "utf-8", true, true},
        {"META http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", Encoding::Utf8,
         0, "utf-8", true, true},
        {"META single quotes and spaces", "<meta content='text/html; charset = UTF-8' http-equiv=x>", Encoding::Utf8, 0,
         "utf-8", true, true},
        // A declaration of Windows-1252 (or an alias) wins over bytes that would be UTF-8.
        {"META windows-1252", "<meta charset=windows-1252><p>caf\xC3\xA9", Encoding::Windows1252, 0, "windows-1252",
         true, true},
        {"META iso-8859-1", "<meta charset=iso-8859-1>", Encoding::Windows1252, 0, "iso-8859-1", true, true},
        {"META latin1", "<meta charset=latin1>", Encoding::Windows1252, 0, "latin1", true, true},
        {"META us-ascii", "<meta charset=us-ascii>", Encoding::Windows1252, 0, "us-ascii", true, true},
        {"META unknown", "<meta charset=koi8-r><p>\xC3\xA9", Encoding::Windows1252, 0, "koi8-r", false, true},
        // Only the first 1024 bytes count: a later META is not read, the bytes decide.
        {"META beyond 1024 bytes", padding + "<meta charset=utf-8><p>\xE9", Encoding::Windows1252, 0, "", true, false},
        {"META inside 1024 bytes", std::string(900, ' ') + "<meta charset=utf-8>", Encoding::Utf8, 0, "utf-8", true,
         true},
        // Not a META tag.
        {"metadata tag", "<metadata charset=utf-8><p>\xE9", Encoding::Windows1252, 0, "", true, false},
        {"META without charset", "<meta name=author content=x><p>\xC3\xA9", Encoding::Utf8, 0, "", true, true},
    };
    for (const auto& c : cases) {
        const EncodingInfo info = DetectPageEncoding(c.bytes);
        EXPECT_EQ(info.encoding, c.encoding) << c.name;
        EXPECT_EQ(info.bomLength, c.bom) << c.name;
        EXPECT_EQ(info.declared, c.declared) << c.name;
        EXPECT_EQ(info.declaredKnown, c.declaredKnown) << c.name;
        // Validity is compared just where UTF-8 was chosen, so the last column of the other rows
        // is not checked. A mark or a declaration can choose UTF-8 for bytes that are not valid,
        // which is why the flag is separate from the encoding.
        if (info.encoding == Encoding::Utf8) EXPECT_EQ(info.validUtf8, c.validUtf8) << c.name;
    }
}

// Long runs of ASCII are checked many bytes at a time: a sequence just before, inside or just after
// a run, and a text that ends where a run does, are each judged by their own bytes only.
TEST(Utf8Validity, RunsOfAsciiAndTheBytesAroundThem) {
    const std::string ascii(64, 'a');
    struct Case {
        std::string text;
        std::size_t length;  // how much of `text` is looked at
        bool valid, multiByte;
    } cases[] = {
        {ascii + "\xFF", 32, true, false},  // ends with a run; the byte after it is not its own
        {ascii + "\xFF", 64, true, false},
        {ascii + "\xFF", 65, false, false},
        {ascii + "\xC3\xA9", 66, true, true},
        {"\xC3\xA9" + ascii, 66, true, true},
        {ascii.substr(0, 31) + "\xC3\xA9" + ascii, 97, true, true},
        {ascii.substr(0, 40) + "\xC3" + ascii, 105, false, false},
        {"", 0, true, false},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected answer, so a call that leaves it unset
        // fails the test. It is not compared for invalid text.
        bool multi = !c.multiByte;
        // The view ends at the given length while the string goes on, so a bad byte just past the
        // end would show if the check looked too far.
        EXPECT_EQ(platform::IsValidUtf8(std::string_view(c.text).substr(0, c.length), &multi), c.valid)
            << c.length << " of " << c.text.size();
        if (c.valid) EXPECT_EQ(multi, c.multiByte) << c.length << " of " << c.text.size();
    }
}

TEST(DescriptorEncoding, IsUtf8OnlyByMarkOrValidSequences) {
    // Plain ASCII is valid UTF-8 as well, but without a multi-byte sequence or a mark the answer
    // stays Windows-1252.
    EXPECT_EQ(DetectDescriptorEncoding("Book\r\nPage").encoding, Encoding::Windows1252);
    // The byte 0xED would start a three-byte sequence, but the letter t that follows cannot
    // continue it, so the text is read as Windows-1252.
    EXPECT_EQ(DetectDescriptorEncoding("Cap\xEDtulo").encoding, Encoding::Windows1252);
    EXPECT_EQ(DetectDescriptorEncoding("Cap\xC3\xADtulo").encoding, Encoding::Utf8);
    // The literal is split because B is a hexadecimal digit: written in one piece, the last escape
    // would take it in as part of its number.
    EXPECT_EQ(DetectDescriptorEncoding("\xEF\xBB\xBF"
                                       "Book")
                  .bomLength,
              3u);
    // A META means nothing in a descriptor.
    EXPECT_EQ(DetectDescriptorEncoding("<meta charset=utf-8>").encoding, Encoding::Windows1252);
}

// Builds the detection result by hand, so the decoding tests do not depend on what detection would
// choose. The length of the mark must match the bytes given, as decoding starts after it.
EncodingInfo As(Encoding e, std::size_t bom = 0) {
    EncodingInfo info;
    info.encoding = e;
    info.bomLength = bom;
    return info;
}

TEST(Decoding, BadInputBecomesReplacementCharactersAndNothingElseIsLost) {
    // The expected text is written once, in UTF-16; the loop derives the UTF-8 form from it, so
    // the two decoders are held to the same answer.
    struct Case {
        const char* name;
        std::string bytes;
        EncodingInfo info;
        std::u16string text;
    } cases[] = {
        {"1252 high bytes", "\x80\x81\x9F\xE9\xFF", As(Encoding::Windows1252), u"\u20AC\u0081\u0178\u00E9\u00FF"},
        {"UTF-8", "a\xC3\xA9\xE2\x80\x94\xF0\x9F\x92\xA1", As(Encoding::Utf8), u"a\u00E9\u2014\U0001F4A1"},
        // Each bad byte is one U+FFFD: a lone continuation, a cut sequence (two bytes), a lead byte
        // that can never start one.
        {"lone continuation", "a\x80z", As(Encoding::Utf8), u"a\uFFFDz"},
        {"cut sequence", "a\xE2\x82z", As(Encoding::Utf8), u"a\uFFFD\uFFFDz"},
        {"cut at the end", "a\xF0\x9F\x92", As(Encoding::Utf8), u"a\uFFFD\uFFFD\uFFFD"},
        {"never a lead byte", "\xFF\xC0\xAF", As(Encoding::Utf8), u"\uFFFD\uFFFD\uFFFD"},
        {"UTF-8 mark skipped", "\xEF\xBB\xBFok", As(Encoding::Utf8, 3), u"ok"},
        {"UTF-16 LE",
         std::string("\xFF\xFE"
                     "a\0\xA9\x03",
                     6),
         As(Encoding::Utf16LE, 2), u"a\u03A9"},
        {"UTF-16 BE pair", std::string("\xFE\xFF\xD8\x3D\xDC\xA1", 6), As(Encoding::Utf16BE, 2), u"\U0001F4A1"},
        {"odd byte count",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         As(Encoding::Utf16LE, 2), u"a\uFFFD"},
        {"lone high surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         As(Encoding::Utf16LE, 2), u"\uFFFDa"},
        {"lone low surrogate", std::string("\xFF\xFE\xA1\xDC", 4), As(Encoding::Utf16LE, 2), u"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeToUtf16(c.bytes, c.info), c.text) << c.name;
        EXPECT_EQ(DecodeToUtf8(c.bytes, c.info), Utf16ToUtf8(c.text)) << c.name;
        std::u32string cps;
        std::vector<std::size_t> offsets;
        DecodeWithOffsets(c.bytes, c.info, cps, offsets);
        // There is one offset more than there are characters. The last one is the end of the
        // input, so character i covers the bytes from offset i up to offset i + 1, even for the
        // last character.
        EXPECT_EQ(offsets.size(), cps.size() + 1) << c.name;
        EXPECT_EQ(offsets.back(), c.bytes.size()) << c.name;
    }
}

TEST(Decoding, OffsetsAreBytesOfTheFile) {
    std::u32string cps;
    std::vector<std::size_t> offsets;
    DecodeWithOffsets(
        "\xEF\xBB\xBF"
        "a\xC3\xA9\xE2\x80\x94z",
        As(Encoding::Utf8, 3), cps, offsets);
    EXPECT_EQ(cps, U"a\u00E9\u2014z");
    EXPECT_EQ(offsets, (std::vector<std::size_t>{3, 4, 6, 9, 10}));
    // The same two containers are passed again without being cleared, so the call has to replace
    // what they held.
    DecodeWithOffsets(std::string("\xFF\xFE"
                                  "a\0\x3D\xD8\xA1\xDCz\0",
                                  10),
                      As(Encoding::Utf16LE, 2), cps, offsets);
    EXPECT_EQ(cps, U"a\U0001F4A1z");
    // The surrogate pair is one code point of four bytes, from 4 to 8, so there is no offset at 6
    // for its second half.
    EXPECT_EQ(offsets, (std::vector<std::size_t>{2, 4, 8, 10}));
}

TEST(Encoding, Utf8TextInEachEncodingAndCharacterCounts) {
    EXPECT_EQ(EncodeUtf8As("a\xC3\xA9", Encoding::Utf8), "a\xC3\xA9");
    EXPECT_EQ(EncodeUtf8As("a\xC3\xA9\xE2\x82\xAC", Encoding::Windows1252), "a\xE9\x80");
    // Omega has no place in Windows-1252 and becomes a question mark, so this conversion can lose
    // text.
    EXPECT_EQ(EncodeUtf8As("\xCE\xA9", Encoding::Windows1252), "?");
    // No byte order mark is written in front; a caller that needs one has to add it.
    EXPECT_EQ(EncodeUtf8As("a\xCE\xA9", Encoding::Utf16LE), std::string("a\0\xA9\x03", 4));
    EXPECT_EQ(EncodeUtf8As("a\xCE\xA9", Encoding::Utf16BE), std::string("\0a\x03\xA9", 4));
    EXPECT_EQ(Utf8Length("a\xC3\xA9\xF0\x9F\x92\xA1\xFF"), 4u);
    // The limit counts characters, not bytes: two characters here are four bytes, and no sequence
    // is cut in half.
    EXPECT_EQ(Utf8Prefix("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
    // The last byte would start a longer sequence, but the text ends there, so it becomes one
    // replacement character.
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x92\xA1\xE9"), u"\U0001F4A1\uFFFD");
    EXPECT_EQ(Utf16ToUtf8(u"\xD83D"), "\xEF\xBF\xBD");  // an unpaired surrogate
    EXPECT_STREQ(EncodingName(Encoding::Utf16BE), "utf-16be");
}

TEST(UnicodeText, CaseFoldingAndWordCharacters) {
    struct Pair {
        char32_t a, b;
    } same[] = {
        {U'a', U'A'},           {U'\u00E9', U'\u00C9'}, {U'\u00FF', U'\u0178'},  // below 256: ANSI upper case
        {U'\u03C3', U'\u03A3'}, {U'\u03C2', U'\u03A3'}, {U'\u03AC', U'\u0386'},  // σ ς Σ, ά Ά
        {U'\u044F', U'\u042F'}, {U'\u0451', U'\u0401'},                          // я Я, ё Ё
        {U'\u212A', U'k'},                                                       // Kelvin sign
    };
    // The two sides are compared with each other, not with a fixed result, so the table does not
    // say which of the forms folding yields.
    for (const auto& p : same) EXPECT_EQ(FoldCase(p.a), FoldCase(p.b)) << int(p.a);
    // µ and ß stay themselves below 256, as the ANSI upper case leaves them.
    EXPECT_EQ(FoldCase(U'\u00B5'), U'\u00B5');
    EXPECT_EQ(FoldCase(U'\u00DF'), U'\u00DF');
    // Two different letters must stay apart; without this line a folding that mapped everything to
    // one value would pass the pairs above.
    EXPECT_NE(FoldCase(U'\u03B1'), FoldCase(U'\u03B2'));
    // Delimiters: the search's set below 256 (ñ is a letter, é is not), letters and digits above.
    for (char32_t c : {U' ', U'.', U'\u00E9', U'\u2014', U'\u2019', U'\u3002', U'\u00A0'})
        EXPECT_TRUE(IsWordDelimiter(c)) << int(c);
    // Above 255 letters and digits of other scripts belong to words too: here Greek, Cyrillic, a
    // Han character and an Arabic-Indic digit.
    for (char32_t c : {U'a', U'Z', U'7', U'\u00F1', U'\u03A6', U'\u0436', U'\u706F', U'\u0663'})
        EXPECT_FALSE(IsWordDelimiter(c)) << int(c);
}

}  // namespace
}  // namespace platform
