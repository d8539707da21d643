// Tokenizing a 1 MB page of ordinary HTML, from memory and from a file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "htmlengine/tokenizer.h"

namespace {

// Paragraphs of prose with inline styles, links, references, comments, a table now and then.
std::string OrdinaryPage(std::size_t size) {
    static const char* const words[] = {"the",   "lighthouse", "keeper", "walked", "along", "coast",
                                        "under", "a",          "grey",   "sky",    "while", "waves"};
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML><HEAD><TITLE>Chapter</TITLE></HEAD>\r\n"
        "<BODY BGCOLOR=\"#FFFFCC\" TEXT=#000000 LINK=#0000FF>\r\n";
    // The fixed seed makes every call with the same size return the same page, so the memory and
    // file benchmarks tokenize identical input.
    unsigned n = 1;
    // The size is tested only between paragraphs, so the page ends somewhat longer than asked;
    // callers count page.size(), not the size they requested.
    while (page.size() < size) {
        page += "<P ALIGN=justify>";
        for (int w = 0; w < 60; ++w) {
            // Unsigned arithmetic wraps, so the sequence is well defined. From n = 1 the first
            // step gives 1103527590: (n >> 16) % 12 is 2, "keeper", and (n >> 8) % 40 is 14, which
            // adds no markup.
            n = n * 1103515245u + 12345u;
            page += words[(n >> 16) % 12];
            switch ((n >> 8) % 40) {
                case 0: page += " <B>bold</B>"; break;
                case 1: page += " <I>caf&eacute;</I>"; break;
                case 2: page += " <A HREF=\"p12.htm#sec2\">next page</A>"; break;
                case 3: page += " &amp; &#233;"; break;
                case 4: page += "\r\n"; break;
                case 5: page += "<!-- note -->"; break;
                default: break;
            }
            page += ' ';
        }
        page += "</P>\r\n";
        // n is still the value drawn for the paragraph's last word, so about one paragraph in five
        // is followed by a table.
        if (n % 5 == 0)
            page +=
                "<TABLE BORDER=1 CELLPADDING=\"4\" WIDTH=\"80%\"><TR VALIGN=top><TD ALIGN=right>1</TD>"
                "<TD COLSPAN=2><IMG SRC=\"pics/wave.bmp\" ALT=\"wave\" BORDER=0></TD></TR></TABLE>\r\n";
    }
    page += "</BODY></HTML>\r\n";
    return page;
}

long CountSymbols(htmlengine::THtmlTokenizer& tok) {
    long count = 0;
    // Advances one character before the first NextSymbol; Symbol is read only after a NextSymbol.
    // The end symbol is counted too, so the result is at least 1.
    tok.NextChar();
    do {
        tok.NextSymbol();
        ++count;
    } while (tok.Symbol() != htmlengine::EofSym);
    return count;
}

void BM_TokenizeMemory1MB(benchmark::State& state) {
    const std::string page = OrdinaryPage(1 << 20);
    for (auto _ : state) {
        // Each pass runs the tokenizer to its end, so every iteration needs a new one.
        htmlengine::THtmlTokenizer tok(page.data(), static_cast<std::uint32_t>(page.size()));
        benchmark::DoNotOptimize(CountSymbols(tok));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_TokenizeMemory1MB)->Unit(benchmark::kMillisecond);

void BM_TokenizeFile1MB(benchmark::State& state) {
    const std::string page = OrdinaryPage(1 << 20);
    const std::string path = (std::filesystem::temp_directory_path() / "pagivox_bench_tokenize.htm").string();
    // The temporary stream is closed at the end of this statement, so the whole page is written
    // before the loop opens it.
    std::ofstream(path, std::ios::binary) << page;
    for (auto _ : state) {
        // Constructed inside the timed loop, so opening the file is part of the figure.
        htmlengine::THtmlTokenizer tok(path);
        benchmark::DoNotOptimize(CountSymbols(tok));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_TokenizeFile1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
