#pragma once
// What the benchmarks of the engine's layout against another HTML layout share: the pages both
// sides lay out and the engine's side of the timing. The pages are the HTML pages installed under
// /usr/share/doc (real pages of manuals) and generated pages of text, a table, a list,
// preformatted lines and the mixed page of a log book. The engine reads each page from memory
// into a new document and lays it out 800 pixels wide with Times New Roman 12 points on the Qt
// canvas, loading no pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "platform/canvas.h"
#include "platform/qt/qt_canvas.h"

#include "bench_support.h"
#include "targets.h"

namespace peer_support {

constexpr int kWidth = 800;

// The bytes of every .html and .htm file under /usr/share/doc, in the order of their paths.
inline std::vector<std::string> InstalledPages() {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", options, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const auto ext = it->path().extension();
        if ((ext == ".html" || ext == ".htm") && it->is_regular_file(error)) paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> pages;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pages;
}

inline std::vector<std::string> GeneratedPages() {
    return {bench_support::MakeTextPage(std::size_t{256} * 1024), bench_support::MakeTablePage(1000),
            bench_support::MakeListPage(5000), bench_support::MakePrePage(4000),
            bench_support::MakeLogPage(std::size_t{256} * 1024, "Log")};
}

// The engine's time to parse and lay out every page once.
inline double EngineSeconds(const std::vector<std::string>& pages, platform::Canvas& canvas) {
    using namespace htmlengine;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& page : pages) {
        TSectionList list(nullptr);
        TNameList names;
        list.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
        std::string title, base;
        try {
            ParseBuffer(list, names, page.data(), page.size(), title, base);
        } catch (const std::exception&) {
            // A page that ends inside a comment is laid out as far as it was read.
        }
        int maxWidth = 0;
        benchmark::DoNotOptimize(list.DoLayOut(canvas, 0, kWidth, maxWidth));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double PageMegabytes(const std::vector<std::string>& pages) {
    std::size_t bytes = 0;
    for (const auto& page : pages) bytes += page.size();
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Lays out the pages with the engine and with the peer in every iteration and reports both times
// (engine_ms, <peer>_ms), the pages and their size, and the engine's time over the peer's
// (engine_per_<peer>) next to its target.
template <class PeerSeconds>
void RunAgainstPeer(benchmark::State& state, const std::vector<std::string>& pages, const std::string& peer,
                    PeerSeconds peerSeconds, double target) {
    platform::qt::QtCanvas canvas;
    double engine = 0;
    double other = 0;
    for (auto _ : state) {
        engine += EngineSeconds(pages, canvas);
        other += peerSeconds();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["page_mb"] = PageMegabytes(pages);
    state.counters["engine_ms"] = 1000 * engine / n;
    state.counters[peer + "_ms"] = 1000 * other / n;
    state.counters["engine_per_" + peer] = engine / other;
    bench_targets::AtMost(state, "engine_per_" + peer, target);
}

}  // namespace peer_support
