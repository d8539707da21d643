// Checking a book whose descriptor names many pages of which only the first exists: every title
// is a missing page. The time per title stays the same from 10,000 to 1,000,000 titles (the
// page names are answered from one listing of the book folder, not a file-system call each).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "checker/checker.h"

namespace {

std::string MakeBook(int titles) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bench-check-" + std::to_string(titles))).string() + "/";
    std::filesystem::create_directories(folder);
    std::ofstream descriptor(folder + "PUB1.PUB", std::ios::binary);
    descriptor << "Book\r\n";
    for (int i = 0; i < titles; ++i) descriptor << "Title " << i << "\r\n";
    std::ofstream(folder + "P0.HTM", std::ios::binary) << "<HTML><BODY><P>page zero</BODY></HTML>";
    return folder;
}

void BM_CheckLongDescriptor(benchmark::State& state) {
    const int titles = static_cast<int>(state.range(0));
    const std::string folder = MakeBook(titles);
    double seconds = 0;
    std::size_t findings = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto report = pagivox::shell::CheckBook(folder);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        findings = report.findings.size();
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.counters["us_per_title"] = 1e6 * seconds / (static_cast<double>(titles) * state.iterations());
    state.SetLabel("target: us_per_title constant; 1,000,000 titles under 2 s");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CheckLongDescriptor)
    ->ArgName("titles")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
