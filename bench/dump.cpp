// The dump of a 16 MB page with fixed metrics, written out as it goes. The peak memory of the
// process (its only benchmark, so the figure is the dump's) is reported per byte of the page,
// and so is what remains of it beyond the laid-out document (the heap the same page's document
// takes when it is built alone, afterwards).
// Target: at most 4 bytes per page byte beyond the laid-out document itself.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "htmlengine/block_memory.h"
#include "htmlengine/dump.h"
#include "htmlengine/htmlparser.h"
#include "platform/fixed_canvas.h"

#include "bench_support.h"
#include "targets.h"

namespace {

// Heap bytes in use, less the memory that destroyed documents keep for the next ones.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd - htmlengine::SpareBlockMemory();
}

// The heap the page's laid-out document takes, as the dump builds it.
double DocumentBytes(const std::string& page) {
    const std::size_t before = HeapInUse();
    platform::FixedMetricsCanvas canvas;
    htmlengine::TSectionList list(nullptr);
    htmlengine::TNameList names;
    list.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    std::string title, base;
    htmlengine::ParseBuffer(list, names, page.data(), page.size(), title, base);
    int maxWidth = 0;
    list.DoLayOut(canvas, 0, htmlengine::DumpOptions{}.Width, maxWidth);
    return static_cast<double>(HeapInUse() - before);
}

void BM_DumpLargePage(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
    const std::string file = (std::filesystem::temp_directory_path() / "bench-dump.htm").string();
    // The page goes to the file only: a copy held here would count in the dump's peak.
    std::ofstream(file, std::ios::binary) << bench_support::MakeLogPage(bytes, "Benchmark page");
    std::size_t written = 0;
    for (auto _ : state) {
        platform::FixedMetricsCanvas canvas;
        written = 0;
        htmlengine::DumpFile(file, canvas, htmlengine::DumpOptions{},
                             [&](std::string_view piece) { written += piece.size(); });
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["json_per_page_byte"] = static_cast<double>(written) / static_cast<double>(bytes);
    const double peak = usage.ru_maxrss * 1024.0;
    std::ifstream in(file, std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double document = DocumentBytes(page);
    state.counters["peak_rss_per_page_byte"] = peak / static_cast<double>(bytes);
    state.counters["document_per_page_byte"] = document / static_cast<double>(bytes);
    state.counters["peak_beyond_document_per_page_byte"] = (peak - document) / static_cast<double>(bytes);
    bench_targets::AtMost(state, "peak_beyond_document_per_page_byte", 4);
    std::filesystem::remove(file);
}
// One dump, as the tool makes one: the peak is the process's largest, and a second dump in the
// same process would find the first one's document memory kept for it (block_memory.h) next to
// the page it reads, which a dump of its own never has.
BENCHMARK(BM_DumpLargePage)->ArgName("MB")->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

}  // namespace

BENCHMARK_MAIN();
