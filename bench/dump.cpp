// The dump of a 16 MB page with fixed metrics, written out as it goes. The peak memory of the
// process (its only benchmark, so the figure is the dump's) is reported per byte of the page.
// Target: at most 4 bytes per page byte beyond the laid-out document itself.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "htmlengine/dump.h"
#include "platform/fixed_canvas.h"

#include "bench_support.h"

namespace {

void BM_DumpLargePage(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
    const std::string file = (std::filesystem::temp_directory_path() / "bench-dump.htm").string();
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
    state.counters["peak_rss_per_page_byte"] = usage.ru_maxrss * 1024.0 / static_cast<double>(bytes);
    state.SetLabel("target: peak <= 4x page + document (JSON no longer held whole)");
    std::filesystem::remove(file);
}
BENCHMARK(BM_DumpLargePage)
    ->ArgName("MB")
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
