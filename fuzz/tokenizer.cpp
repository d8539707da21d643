// The tokenizer on any bytes from memory: it must reach the end (symbol 70) or stop with the
// open-comment error, and never read outside its input. Inputs that start with the byte "~" are
// read in the encoding the next byte picks (Windows-1252, UTF-8, UTF-16 LE or BE), whatever the
// bytes say, so every decoder meets every kind of bad input; others are read as detected.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "htmlengine/tokenizer.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<platform::Encoding> forced;
    if (size >= 2 && data[0] == '~') {
        constexpr platform::Encoding kinds[] = {platform::Encoding::Windows1252, platform::Encoding::Utf8,
                                                platform::Encoding::Utf16LE, platform::Encoding::Utf16BE};
        forced = kinds[data[1] % 4];
        data += 2;
        size -= 2;
    }
    // A copy of exactly the input, so a read past its end is caught.
    std::string page(reinterpret_cast<const char*>(data), size);
    htmlengine::THtmlTokenizer tok(page.data(), static_cast<std::uint32_t>(page.size()), forced);
    try {
        tok.NextChar();
        // Every symbol consumes at least one character, so there are never more symbols than
        // input bytes (plus the end).
        for (std::size_t symbols = 0;; ++symbols) {
            tok.NextSymbol();
            if (tok.Symbol() == htmlengine::EofSym) break;
            if (symbols > size) std::abort();
            if (tok.Symbol() == htmlengine::TextSym && tok.Token().empty()) std::abort();
            if (tok.Token().size() > 150) std::abort();
            // The text is well-formed UTF-16: no half of a pair stands alone.
            const std::u16string& t = tok.Token();
            for (std::size_t i = 0; i < t.size(); ++i) {
                const bool high = t[i] >= 0xD800 && t[i] <= 0xDBFF, low = t[i] >= 0xDC00 && t[i] <= 0xDFFF;
                if (low) std::abort();
                if (high && !(i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF)) std::abort();
                if (high) ++i;
            }
            if (tok.HeadingLevel() < 0 || tok.HeadingLevel() > 6) std::abort();
            for (const htmlengine::TAttribute& a : tok.Attributes()) {
                htmlengine::TAttribute copy = a;
                platform::TColor color = 0;
                htmlengine::ParseColor(copy, color);
            }
            tok.AlignAttribute();
            tok.VAlignAttribute(1);
        }
    } catch (const platform::EParseError&) {
    }
    return 0;
}
