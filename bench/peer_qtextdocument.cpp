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
#include <chrono>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/qt/qt_canvas.h"

#include "bench_support.h"
#include "peer_support.h"
#include "targets.h"

namespace {

using peer_support::kWidth;

// Pictures are not loaded, as the engine does not load them here either.
class NoPicturesDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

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
    peer_support::RunAgainstPeer(
        state, pages, "qtextdocument", [&] { return QTextDocumentSeconds(pages); }, 0.07);
}

void BM_InstalledPages(benchmark::State& state) {
    static const std::vector<std::string> pages = peer_support::InstalledPages();
    if (pages.empty()) {
        state.SkipWithError("no HTML pages under /usr/share/doc");
        return;
    }
    RunPeer(state, pages);
}
BENCHMARK(BM_InstalledPages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeneratedPages(benchmark::State& state) {
    static const std::vector<std::string> pages = peer_support::GeneratedPages();
    RunPeer(state, pages);
}
BENCHMARK(BM_GeneratedPages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv); }
