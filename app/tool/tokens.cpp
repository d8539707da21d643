// pagivox-tool tokens FILE: the tokenizer's symbols, one compact JSON object per line.
#include <cstdio>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "htmlengine/json.h"
#include "htmlengine/tokenizer.h"
#include "platform/errors.h"

namespace pagivox::tool {
namespace {

// Appends the current symbol to `out` without advancing the tokenizer; RunTokens moves it on. The
// branches exclude each other, so a heading gets its level and no attribute list, and a symbol
// that fits none of them is written as its number alone.
void AppendSymbol(std::string& out, htmlengine::THtmlTokenizer& tok) {
    using namespace htmlengine;
    const int symbol = tok.Symbol();
    out += "{\"symbol\":";
    out += std::to_string(symbol);
    if (symbol == TextSym || symbol == OtherCharSym) {
        out += ",\"token\":";
        json::AppendString(out, tok.Token());
    } else if (symbol == HeadingSym || symbol == HeadingEndSym) {
        out += ",\"heading\":";
        out += std::to_string(tok.HeadingLevel());
    } else if (KeepsAttributes(symbol)) {
        out += ",\"attributes\":[";
        bool first = true;
        for (const TAttribute& a : tok.Attributes()) {
            // `first` stands in for an index, which the range loop does not have; no attributes
            // give an empty list.
            if (!first) out += ',';
            first = false;
            out += "{\"which\":";
            out += std::to_string(a.Which);
            out += ",\"value\":";
            out += std::to_string(a.Value);
            out += ",\"text\":";
            json::AppendString(out, a.Text);
            out += '}';
        }
        out += ']';
    }
    out += "}\n";
}

// Emptying `out` after the write lets the caller go on appending without any line being written
// twice.
void Flush(std::string& out) {
    WriteOut(out);
    out.clear();
}

int RunTokens(const cli::Arguments& args) {
    std::string out;
    try {
        htmlengine::THtmlTokenizer tok(args.Operand(0));
        // Done once before the first NextSymbol, so the tokenizer has a character to start from.
        tok.NextChar();
        // The test follows the append, so the end symbol gets a line too and closes a complete
        // listing.
        do {
            tok.NextSymbol();
            AppendSymbol(out, tok);
            // Written out in pieces of a little over 65,536 bytes, so a long file does not pile up
            // in memory.
            if (out.size() > 1 << 16) Flush(out);
        } while (tok.Symbol() != htmlengine::EofSym);
    } catch (const platform::EParseError& e) {
        // The error object follows the symbols read before it and takes the place of the end
        // symbol as the last line.
        out += "{\"error\":";
        htmlengine::json::AppendString(out, e.Message());
        out += "}\n";
        Flush(out);
        return 1;
    } catch (const platform::EInOutError& e) {
        // The message names a native path, which is UTF-8 already.
        Flush(out);
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    Flush(out);
    return 0;
}

const Registration reg{{.name = "tokens",
                        .summary = "the tokenizer's symbols, one JSON object per line",
                        .synopsis = "tokens FILE",
                        .operands = {{"FILE"}}},
                       &RunTokens,
                       Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
