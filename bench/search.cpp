// The word search's hot paths: the marked copy of a large page, the search of one page in memory
// and the search of a whole generated book.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "search/core/marked_page.h"
#include "search/core/word_search.h"

namespace {

// About 100 KB of page text with `hits` occurrences of "casa" spread evenly.
std::string MakePage(std::size_t size, int hits, std::vector<std::size_t>* offsets) {
    const std::string filler = "<p>Lorem ipsum dolor sit amet, <b>consectetur</b> adipiscing elit.</p>\n";
    std::string page;
    // The divisor falls back to 1 so that a page without hits does not divide by zero. For 100 KB
    // and 200 hits the step is 102400 / 200 = 512 bytes.
    std::size_t step = size / static_cast<std::size_t>(hits > 0 ? hits : 1);
    int placed = 0;
    while (page.size() < size) {
        // Each hit is due at a multiple of the step from the start of the page, so overshooting by
        // part of a filler paragraph does not add up from hit to hit.
        if (placed < hits && page.size() >= static_cast<std::size_t>(placed) * step) {
            // Taken before the append, so the 3 skips "<p>" and the offset is that of the "c" in
            // "casa"; the first is 3. Offsets come out in ascending order.
            if (offsets) offsets->push_back(page.size() + 3);
            page += "<p>casa grande</p>\n";
            ++placed;
        }
        page += filler;
    }
    return page;
}

void BM_MarkedCopy100KB200Hits(benchmark::State& state) {
    std::vector<std::size_t> offsets;
    std::string page = MakePage(100 * 1024, 200, &offsets);
    for (auto _ : state) {
        // 4 is the length in bytes of "casa", the word at every offset.
        std::string copy = pagivox::search::marcaHallazgos(page, offsets, 4);
        benchmark::DoNotOptimize(copy.data());
    }
    // Throughput counts the bytes of the source page, not those of the longer marked copy.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_MarkedCopy100KB200Hits)->Unit(benchmark::kMicrosecond);

void BM_HitsInPage(benchmark::State& state) {
    std::string page = MakePage(20 * 1024, 10, nullptr);
    pagivox::search::TextMatcher matcher("casa", {state.range(0) != 0, state.range(1) != 0});
    for (auto _ : state) {
        auto hits = pagivox::search::HitsInPage(page, matcher);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
// Runs with both matcher flags off, then with each one on alone.
BENCHMARK(BM_HitsInPage)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

// A book of 200 pages of 20 KB in a temporary folder, searched through the files.
void BM_BookSearch(benchmark::State& state) {
    namespace fs = std::filesystem;
    // The process id keeps benchmarks running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("pagivox_bench_book_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int pages = 200;
    {
        // The unnamed stream closes at the end of its statement, so the file is complete before
        // the search opens it.
        std::ofstream(dir / "PUB1.PUB") << "Bench\n";
        std::string page = MakePage(20 * 1024, 5, nullptr);
        for (int j = 0; j < pages; ++j)
            std::ofstream(dir / ("P" + std::to_string(j) + ".HTM"), std::ios::binary) << page;
    }
    pagivox::search::SearchInput input;
    input.word = "casa";
    input.p1 = "1";
    input.p2 = std::to_string(pages);
    // The book is written before this loop and removed after it, so neither is timed.
    for (auto _ : state) {
        auto out = pagivox::search::BuscarClick(input, dir.string() + "/");
        benchmark::DoNotOptimize(out.hits.data());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_BookSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
