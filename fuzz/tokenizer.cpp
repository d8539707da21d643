// The tokenizer on any bytes from memory: it must reach the end (symbol 70) or stop with the
// open-comment error, and never read outside its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "htmlengine/tokenizer.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input, so a read past its end is caught.
    std::string page(reinterpret_cast<const char*>(data), size);
    htmlengine::THtmlTokenizer tok(page.data(), static_cast<std::uint32_t>(page.size()));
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
