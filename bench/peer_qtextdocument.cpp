// The engine against Qt's QTextDocument on the same pages, in one process and one harness: each
// side reads every page from memory into a new document and lays it out 800 pixels wide with
// Times New Roman 12 points (the engine on the Qt canvas, QTextDocument with its own layout;
// neither loads pictures). The pages are the HTML pages installed under /usr/share/doc (real
// pages of manuals) and generated pages of text, a table, a list, preformatted lines and the
// mixed page of a log book. The figure is the engine's time over QTextDocument's.
//
// Target: the engine takes at most 0.07 of QTextDocument's time.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QString>
#include <QTextDocument>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "platform/encoding.h"
#include "platform/qt/qt_canvas.h"

#include "bench_support.h"
#include "targets.h"

namespace {

using namespace htmlengine;

constexpr int kWidth = 800;

// Pictures are not loaded, as the engine does not load them here either.
class NoPicturesDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

std::vector<std::string> InstalledPages() {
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

double EngineSeconds(const std::vector<std::string>& pages, platform::Canvas& canvas) {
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

double QTextDocumentSeconds(const std::vector<std::string>& pages) {
    const QFont font("Times New Roman", 12);
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& page : pages) {
        // Decoded as the reader decodes a page, which the engine's parse does too.
        const std::u16string text = platform::DecodeToUtf16(page, platform::DetectPageEncoding(page));
        NoPicturesDocument document;
        document.setDefaultFont(font);
        document.setHtml(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        document.setTextWidth(kWidth);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize().height());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RunPeer(benchmark::State& state, const std::vector<std::string>& pages) {
    platform::qt::QtCanvas canvas;
    double engine = 0;
    double peer = 0;
    for (auto _ : state) {
        engine += EngineSeconds(pages, canvas);
        peer += QTextDocumentSeconds(pages);
    }
    std::size_t bytes = 0;
    for (const auto& page : pages) bytes += page.size();
    const double n = static_cast<double>(state.iterations());
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["page_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["engine_ms"] = 1000 * engine / n;
    state.counters["qtextdocument_ms"] = 1000 * peer / n;
    state.counters["engine_per_qtextdocument"] = engine / peer;
    bench_targets::AtMost(state, "engine_per_qtextdocument", 0.07);
}

void BM_InstalledPages(benchmark::State& state) {
    static const std::vector<std::string> pages = InstalledPages();
    if (pages.empty()) {
        state.SkipWithError("no HTML pages under /usr/share/doc");
        return;
    }
    RunPeer(state, pages);
}
BENCHMARK(BM_InstalledPages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeneratedPages(benchmark::State& state) {
    static const std::vector<std::string> pages = {
        bench_support::MakeTextPage(256 * 1024), bench_support::MakeTablePage(1000), bench_support::MakeListPage(5000),
        bench_support::MakePrePage(4000), bench_support::MakeLogPage(256 * 1024, "Log")};
    RunPeer(state, pages);
}
BENCHMARK(BM_GeneratedPages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv); }
