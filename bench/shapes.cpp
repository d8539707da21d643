// Building a document (parse and layout on the Qt canvas, 1000 pixels wide) from pages of one
// shape at several sizes: text of 0.1 to 64 MB, tables of up to 40,000 rows, PRE blocks of up to
// 20,000 lines, lists of up to 100,000 items and one word of up to 16 MB. Each reports the time
// per input byte, which should not grow with the size, what the document holds per input byte
// (heap bytes in use after the build, less those before; and what its arena handed out), and the
// page faults of a build per megabyte of page (memory it had to map afresh).
//
// Targets: across the sizes of one shape the time per byte varies at most 1.5x; a document holds
// at most 15 bytes per input byte of text and 40 of a table.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "platform/qt/qt_canvas.h"

#include "bench_support.h"
#include "targets.h"

namespace {

using namespace htmlengine;

constexpr int kWidth = 1000;
// On a shared machine whose speed changes from one second to the next, many short repetitions
// (interleaved with the other sizes when run with --benchmark_enable_random_interleaving, as
// scripts/run-benchmarks does) give medians that one long run of each size does not.
constexpr double kMinTime = 0.2;
constexpr int kRepetitions = 21;

// The sizes of one shape, each a benchmark timed by hand over many short repetitions.
void Sizes(benchmark::internal::Benchmark* b, const char* name, std::initializer_list<std::int64_t> sizes) {
    b->ArgName(name);
    for (const std::int64_t size : sizes) b->Arg(size);
    b->UseManualTime()->MinTime(kMinTime)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
}

// Heap bytes in use, less the memory that destroyed documents keep for the next ones.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd - SpareBlockMemory();
}

struct Built {
    std::unique_ptr<TSectionList> list = std::make_unique<TSectionList>(nullptr);
    TNameList names;
};

// Page faults of the process so far (memory touched for the first time).
long PageFaults() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Parses the page and lays it out; Parsed is set to the time the parse ended.
std::unique_ptr<Built> Build(const std::string& page, platform::Canvas& canvas,
                             std::chrono::steady_clock::time_point& parsed) {
    auto built = std::make_unique<Built>();
    built->list->SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    std::string title, base;
    ParseBuffer(*built->list, built->names, page.data(), page.size(), title, base);
    parsed = std::chrono::steady_clock::now();
    int maxWidth = 0;
    benchmark::DoNotOptimize(built->list->DoLayOut(canvas, 0, kWidth, maxWidth));
    return built;
}

// Builds the page's document in every iteration; only the build is timed. One build before the
// timed ones lets the process reach the memory a document of that size needs, as a reader does
// after its first pages, so the figure is the work per byte and not the first touch of the
// memory.
void RunShape(benchmark::State& state, const std::string& page, double bytesTarget) {
    platform::qt::QtCanvas canvas;
    std::chrono::steady_clock::time_point parsed;
    Build(page, canvas, parsed).reset();
    double seconds = 0;
    double layoutSeconds = 0;
    double documentBytes = 0;
    double arenaBytes = 0;
    double faults = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        const long faultsBefore = PageFaults();
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Built> built = Build(page, canvas, parsed);
        const auto end = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        layoutSeconds += std::chrono::duration<double>(end - parsed).count();
        documentBytes = static_cast<double>(HeapInUse() - before);
        faults += static_cast<double>(PageFaults() - faultsBefore);
        arenaBytes = static_cast<double>(built->list->Arena().BytesUsed());
        built.reset();
    }
    const double n = static_cast<double>(state.iterations());
    const double bytes = static_cast<double>(page.size());
    state.counters["page_mb"] = bytes / (1024.0 * 1024.0);
    state.counters["ns_per_byte"] = 1e9 * seconds / n / bytes;
    state.counters["layout_share"] = layoutSeconds / seconds;
    state.counters["doc_bytes_per_byte"] = documentBytes / bytes;
    state.counters["arena_bytes_per_byte"] = arenaBytes / bytes;
    // Faults per megabyte of page in a build: memory the build had to map afresh.
    state.counters["faults_per_mb"] = faults / n / state.counters["page_mb"];
    bench_targets::SpreadAtMost(state, "ns_per_byte", 1.5);
    if (bytesTarget > 0) bench_targets::AtMost(state, "doc_bytes_per_byte", bytesTarget);
}

// One page per size, made once per process.
const std::string& Page(const std::string& key, const std::function<std::string()>& make) {
    static std::map<std::string, std::string> pages;
    auto it = pages.find(key);
    if (it == pages.end()) it = pages.emplace(key, make()).first;
    return it->second;
}

// Range: tenths of a megabyte.
void BM_Text(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) * 1024 * 1024 / 10;
    RunShape(state, Page("text" + std::to_string(bytes), [&] { return bench_support::MakeTextPage(bytes); }), 15);
}
BENCHMARK(BM_Text)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, "tenthMB", {1, 10, 40, 160, 640}); });

void BM_TableRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    RunShape(state, Page("table" + std::to_string(rows), [&] { return bench_support::MakeTablePage(rows); }), 40);
}
BENCHMARK(BM_TableRows)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, "rows", {2500, 10000, 40000}); });

void BM_PreLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    RunShape(state, Page("pre" + std::to_string(lines), [&] { return bench_support::MakePrePage(lines); }), 0);
}
BENCHMARK(BM_PreLines)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, "lines", {1250, 5000, 20000}); });

void BM_ListItems(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    RunShape(state, Page("list" + std::to_string(items), [&] { return bench_support::MakeListPage(items); }), 0);
}
BENCHMARK(BM_ListItems)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, "items", {6250, 25000, 100000}); });

// Range: megabytes.
void BM_OneWord(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
    RunShape(state, Page("word" + std::to_string(bytes), [&] { return bench_support::MakeWordPage(bytes); }), 0);
}
BENCHMARK(BM_OneWord)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, "MB", {1, 4, 16}); });

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv); }
