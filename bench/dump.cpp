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

namespace {

std::string MakePage(std::size_t bytes) {
    std::string page = "<html><head><title>Benchmark page</title></head><body>\n";
    for (int n = 0; page.size() < bytes; ++n) {
        page += "<h2><a name=\"s" + std::to_string(n) + "\">Section " + std::to_string(n) + "</a></h2>\n";
        page +=
            "<p>The keepers of the coastal lights wrote down every night in a <b>log book</b>: the "
            "weather, the oil burnt, the <i>ships seen</i> and anything that went wrong.</p>\n";
        page += "<ul><li>trim the wicks<li>polish the lens<li>wind the clockwork</ul>\n";
        if (n % 4 == 0) page += "<table border=1><tr><td>Hour<td>Oil</tr><tr><td>20:00<td>1.5</tr></table>\n";
    }
    return page + "</body></html>\n";
}

void BM_DumpLargePage(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
    const std::string file = (std::filesystem::temp_directory_path() / "bench-dump.htm").string();
    std::ofstream(file, std::ios::binary) << MakePage(bytes);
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
