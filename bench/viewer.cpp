// The page viewer: loading a page and painting its first screen, repainting after a scroll in a
// very long page, and printing that page to PDF.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <string>

#include "viewer/pageviewer.h"
#include "platform/qt/qt_platform.h"

#include "bench_support.h"
#include "targets.h"

namespace {

// A page in the style of a book page: headings, paragraphs with bold, italic and links, a list
// and a small table, repeated until it holds about `bytes` bytes.
std::string MakePage(std::size_t bytes) {
    std::string page = "<html><head><title>Benchmark page</title></head><body bgcolor=\"#FFFFF0\">\n";
    for (int n = 0; page.size() < bytes; ++n) {
        page += "<h2><a name=\"s" + std::to_string(n) + "\">Section " + std::to_string(n) + "</a></h2>\n";
        page +=
            "<p>The keepers of the coastal lights wrote down every night in a <b>log book</b>: the "
            "weather, the oil burnt, the <i>ships seen</i> and anything that went wrong with the "
            "clockwork. A <a href=\"p2.htm\">page about the lamps</a> tells more of it.</p>\n";
        page += "<ul><li>trim the wicks<li>polish the lens<li>wind the clockwork</ul>\n";
        if (n % 4 == 0)
            page +=
                "<table border=1 cellpadding=3><tr><td>Hour<td>Oil<td>Weather</tr>"
                "<tr><td>20:00<td>1.5<td>fair</tr><tr><td>24:00<td>1.5<td>rain</tr></table>\n";
        page += "<p>Paragraph " + std::to_string(n) +
                " closes the section with a last line of ordinary text and &amp; an entity.</p>\n";
    }
    return page + "</body></html>\n";
}

struct Files {
    QTemporaryDir dir;
    std::string typical;
    std::string huge;
    Files() {
        typical = dir.path().toStdString() + "/typical.htm";
        huge = dir.path().toStdString() + "/huge.htm";
        std::ofstream(typical) << MakePage(20 * 1024);
        std::ofstream(huge) << MakePage(1024 * 1024);
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

void Show(htmlengine::TPageViewer& viewer) {
    viewer.setAttribute(Qt::WA_DontShowOnScreen);
    viewer.resize(800, 600);
    viewer.show();
    QApplication::processEvents();
}

void PaintScreen(htmlengine::TPageViewer& viewer, QImage& image) {
    QPainter painter(&image);
    viewer.PaintDocument(painter);
}

void BM_LoadAndPaintFirstScreen(benchmark::State& state) {
    htmlengine::TPageViewer viewer;
    Show(viewer);
    viewer.SetViewImages(true);
    const std::string file = TheFiles().typical;
    QImage image(viewer.ScrollBox()->ClientWidth(), viewer.ScrollBox()->ClientHeight(), QImage::Format_RGB32);
    for (auto _ : state) {
        viewer.LoadFromFile(file);
        PaintScreen(viewer, image);
    }
    state.counters["blocks"] = viewer.SectionList().Count();
}
BENCHMARK(BM_LoadAndPaintFirstScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadHugePage(benchmark::State& state) {
    htmlengine::TPageViewer viewer;
    Show(viewer);
    for (auto _ : state) viewer.LoadFromFile(TheFiles().huge);
    state.counters["height"] = viewer.ScrollBox()->PaintBoxHeight();
}
BENCHMARK(BM_LoadHugePage)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// Scrolls one screen down from 0 (top), the middle or the last screen but one (end), and
// repaints the view, as a Page Down does.
void BM_ScrollOneScreenInAHugePage(benchmark::State& state) {
    static htmlengine::TPageViewer* viewer = [] {
        auto* v = new htmlengine::TPageViewer;
        Show(*v);
        v->LoadFromFile(TheFiles().huge);
        return v;
    }();
    const int screen = viewer->ScrollBox()->ClientHeight();
    const int range = viewer->ScrollBox()->verticalScrollBar()->maximum();
    const int from = state.range(0) == 0 ? 0 : state.range(0) == 1 ? range / 2 : range - screen;
    QImage image(viewer->ScrollBox()->ClientWidth(), screen, QImage::Format_RGB32);
    for (auto _ : state) {
        viewer->SetVertPosition(from);
        viewer->SetVertPosition(from + screen);
        PaintScreen(*viewer, image);
    }
    state.counters["height"] = viewer->ScrollBox()->PaintBoxHeight();
}
BENCHMARK(BM_ScrollOneScreenInAHugePage)
    ->ArgName("top0_middle1_end2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PrintHugePageToPdf(benchmark::State& state) {
    htmlengine::TPageViewer viewer;
    Show(viewer);
    viewer.LoadFromFile(TheFiles().huge);
    const QString pdf = TheFiles().dir.path() + "/huge.pdf";
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        pages = viewer.Print(1, 1000000, printer);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintHugePageToPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Printing time per PDF page for pages of 1 to 32 MB: it stays about the same whatever the
// page's size (target: within 20 % from the smallest to the largest).
void BM_PrintTimePerPage(benchmark::State& state) {
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const std::string file = TheFiles().dir.path().toStdString() + "/print" + std::to_string(megabytes) + ".htm";
    std::ofstream(file) << MakePage(megabytes * 1024 * 1024);
    htmlengine::TPageViewer viewer;
    Show(viewer);
    viewer.LoadFromFile(file);
    const QString pdf = TheFiles().dir.path() + "/print.pdf";
    int pages = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        pages = viewer.Print(1, 1000000, printer);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = 1000.0 * seconds / (static_cast<double>(pages) * state.iterations());
    bench_targets::SpreadAtMost(state, "ms_per_page", 1.2);
}
BENCHMARK(BM_PrintTimePerPage)
    ->ArgName("MB")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Turning from a 16 MB page to a typical one: the large document is destroyed, the small one read,
// laid out and painted. The large page is read again before each turn, untimed.
void BM_TurnAwayFromLargePage(benchmark::State& state) {
    const std::string large = TheFiles().dir.path().toStdString() + "/turn16.htm";
    std::ofstream(large) << MakePage(16 * 1024 * 1024);
    htmlengine::TPageViewer viewer;
    Show(viewer);
    QImage image(viewer.ScrollBox()->ClientWidth(), viewer.ScrollBox()->ClientHeight(), QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        viewer.LoadFromFile(large);
        state.ResumeTiming();
        viewer.LoadFromFile(TheFiles().typical);
        PaintScreen(viewer, image);
    }
}
BENCHMARK(BM_TurnAwayFromLargePage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A change of width lays a 16 MB page out again (as a window resize does); the names of the page
// are checked for stale entries only when that layout dropped a block, which it does not here.
// Target: the relayout costs about one layout (the stale-anchor walk was 0.8-2.9x of it).
void BM_RelayoutLargePage(benchmark::State& state) {
    const std::string file = TheFiles().dir.path().toStdString() + "/relayout16.htm";
    std::ofstream(file) << MakePage(16 * 1024 * 1024);
    htmlengine::TPageViewer viewer;
    Show(viewer);
    viewer.LoadFromFile(file);
    int width = 800;
    for (auto _ : state) {
        width = width == 800 ? 801 : 800;
        viewer.resize(width, 600);
        QApplication::processEvents();
    }
    state.counters["anchors"] = static_cast<double>(viewer.NameList().size());
    state.SetLabel("target: relayout ~ one layout, stale-anchor walk skipped");
}
BENCHMARK(BM_RelayoutLargePage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv); }
