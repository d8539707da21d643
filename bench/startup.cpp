// Reader start-up with a 16 MB first page, in-process on the offscreen platform: the frame is
// made and shown and the rest started from the event loop, as the reader does; the figure is
// the time until the first page window shows the page, against one layout of the page in a
// viewer of the same width. Target: the page within 1.2x one layout of it (the splash, painted
// before the page is read, is not timed here).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <string>

#include "pagewin/tform1.h"
#include "platform/files.h"
#include "platform/qt/qt_platform.h"
#include "shell/tmain.h"
#include "viewer/pageviewer.h"

#include "bench_support.h"

namespace {

struct Book {
    QTemporaryDir dir;
    std::string folder;
    Book() {
        folder = dir.path().toStdString() + "/";
        std::ofstream(folder + "PUB1.PUB", std::ios::binary) << "Start book\r\nFirst page\r\nSecond\r\n";
        std::ofstream(folder + "P0.HTM", std::ios::binary) << bench_support::MakeLogPage(16 * 1024 * 1024, "Start");
        std::ofstream(folder + "P1.HTM", std::ios::binary) << "<p>two";
        std::ofstream(folder + "WF_.BMP", std::ios::binary);
    }
};

void BM_StartWithLargeFirstPage(benchmark::State& state) {
    static Book book;
    platform::files::SetProgramDir(book.folder);
    double toPage = 0;
    int width = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pagivox::shell::TMain::Options options;
        options.splashMs = 0;
        pagivox::shell::TMain frame(options);
        frame.show();
        frame.StartFromEventLoop();
        pagivox::pagewin::TForm1* window = nullptr;
        while (!window || window->Viewer->SectionList().Count() == 0) {
            QApplication::processEvents();
            window = frame.ActivePageWindow();
            if (!window && !frame.PageWindows().isEmpty()) window = frame.PageWindows().front();
        }
        QApplication::processEvents();  // the page painted
        toPage += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        width = window->Viewer->ScrollBox()->ClientWidth();
    }
    // One load and layout of the same page at the same width, for comparison.
    htmlengine::TPageViewer viewer;
    viewer.setAttribute(Qt::WA_DontShowOnScreen);
    viewer.resize(width + 2, 600);
    viewer.show();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    viewer.LoadFromFile(book.folder + "P0.HTM");
    const double oneLoad = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perRun = toPage / static_cast<double>(state.iterations());
    state.counters["ms_to_page"] = 1000.0 * perRun;
    state.counters["ms_one_load"] = 1000.0 * oneLoad;
    state.counters["ratio"] = perRun / oneLoad;
    state.SetLabel("target: ratio <= 1.2 (page within 1.2x one load and layout)");
}
BENCHMARK(BM_StartWithLargeFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv); }
