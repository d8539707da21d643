// The search window of the reader as a user meets it, in the real frame: a book-wide search of a
// 20,000-page book with 100,000 hits while a timer watches how long the event loop goes without
// turning, how soon the results list shows its rows after the search, what a scroll of the list to
// its end and paging through it cost to paint, and the memory the hits hold.
//
// Run it on a display (xvfb-run -a bench/bench_search_window with QT_QPA_PLATFORM=xcb) for a
// window system's figures; without one it runs on the offscreen platform.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "book/descriptor.h"
#include "pagewin/tform1.h"
#include "platform/files.h"
#include "search/hit_list_model.h"
#include "search/thallazgos.h"
#include "shell/tmain.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 20000;
constexpr int kHitsAPage = 5;

// A book of kPages pages of about 5 KB, each with kHitsAPage times "casa" among its paragraphs,
// written once into a temporary folder and removed when the program ends.
class Book {
public:
    Book() : dir_(fs::temp_directory_path() / ("pagivox_bench_searchwin_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
        std::string pub = "Bench book\r\n";
        for (int j = 0; j < kPages; ++j) pub += "Chapter " + std::to_string(j + 1) + "\r\n";
        std::ofstream(dir_ / "PUB1.PUB", std::ios::binary) << pub;
        fs::copy_file(fs::path(PAGIVOX_SOURCE_DIR) / "tests/fixtures/searchwin/book/wf_.bmp", dir_ / "wf_.bmp");
        for (int j = 0; j < kPages; ++j) {
            std::string page = "<html><head><title>Chapter " + std::to_string(j + 1) + "</title></head><body>\n";
            for (int p = 0; p < 10; ++p) {
                page +=
                    "<p>The keepers of the coastal lights wrote down every night in a <b>log book</b>: the "
                    "weather, the oil burnt, the <i>ships seen</i> and anything that went wrong";
                page += p % 2 == 0 ? ", and who came to the casa by the shore.</p>\n" : ".</p>\n";
                page += "<ul><li>trim the wicks<li>polish the lens<li>wind the clockwork</ul>\n";
            }
            std::ofstream(dir_ / ("P" + std::to_string(j) + ".HTM"), std::ios::binary) << page << "</body></html>\n";
        }
    }
    ~Book() { fs::remove_all(dir_); }
    std::string Folder() const { return dir_.string() + "/"; }

private:
    fs::path dir_;
};

const Book& TheBook() {
    static const Book book;
    return book;
}

// Handles events for `ms` milliseconds.
void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Notes the times the watched widget is painted once the search has ended.
class PaintWatch : public QObject {
public:
    PaintWatch(QElapsedTimer& clock, const pagivox::search::Thallazgos* win) : clock_(clock), win_(win) {}
    std::vector<qint64> paints;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !win_->Searching()) paints.push_back(clock_.nsecsElapsed());
        return false;
    }

private:
    QElapsedTimer& clock_;
    const pagivox::search::Thallazgos* win_;
};

// The frame of the reader on the book, with the search window open on its first page window.
struct Reader {
    Reader() {
        platform::files::SetProgramDir(TheBook().Folder());
        pagivox::shell::TMain::Options options;
        options.splashMs = 0;
        frame = std::make_unique<pagivox::shell::TMain>(options);
        frame->resize(1000, 800);
        frame->show();
        frame->Start();
        while (frame->SplashVisible() || frame->PageWindows().empty()) Wait(10);
        Wait(100);
        frame->PageWindows()[0]->ButBuscar->click();
        win = frame->hallazgos;
        Wait(100);
    }
    std::unique_ptr<pagivox::shell::TMain> frame;
    pagivox::search::Thallazgos* win = nullptr;
};

// What one search did to the event loop.
struct SearchFigures {
    double search, worstGap, endGap, click, rowsAfterEnd, heap;
};

// The search of "casa" from the Find button to its first hit shown, with a timer asking every
// millisecond: the longest time the event loop did not turn while the pages were read (the click
// included), the one at the end (the last hits, the list's end and the first hit shown), how long
// after the last turn of the loop while the search ran the results list was first painted as the
// ended search's list, and the heap the hits hold.
SearchFigures Search(pagivox::search::Thallazgos* win) {
    QElapsedTimer clock;
    clock.start();
    PaintWatch watch(clock, win);
    win->Results->viewport()->installEventFilter(&watch);
    std::vector<qint64> ticks;
    bool searching = false;
    qint64 lastSearchingTick = 0;
    qint64 endSeen = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        ticks.push_back(now);
        if (win->Searching()) {
            searching = true;
            lastSearchingTick = now;
        } else if (searching && !endSeen) {
            endSeen = now;
        }
    });
    const std::size_t heapBefore = HeapInUse();
    win->Efind->setText("casa");
    probe.start();
    const qint64 clicked = clock.nsecsElapsed();
    win->FindBtn->click();
    const qint64 clickReturned = clock.nsecsElapsed();
    // The event loop runs as the program's own does until the search has ended and the first hit
    // has been shown and the list painted.
    QEventLoop loop;
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        if (endSeen && clock.nsecsElapsed() - endSeen > 400000000) loop.quit();
    });
    loop.exec();
    probe.stop();
    win->Results->viewport()->removeEventFilter(&watch);

    qint64 worstGap = clickReturned - clicked;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        if (ticks[i] <= lastSearchingTick) worstGap = std::max(worstGap, ticks[i] - ticks[i - 1]);
    qint64 firstPaint = -1;
    for (qint64 t : watch.paints)
        if (t > lastSearchingTick) {
            firstPaint = t;
            break;
        }
    return {Ms(endSeen - clicked),
            Ms(worstGap),
            Ms(endSeen - lastSearchingTick),
            Ms(clickReturned - clicked),
            firstPaint < 0 ? -1 : Ms(firstPaint - lastSearchingTick),
            static_cast<double>(HeapInUse() - heapBefore) / 1e6};
}

// The book-wide search in a new window, then again in the same window (which empties the list of
// the first).
void BM_BookWideSearch(benchmark::State& state) {
    for (auto _ : state) {
        Reader reader;
        const SearchFigures first = Search(reader.win);
        if (reader.win->Hits().HitCount() != kPages * kHitsAPage) state.SkipWithError("wrong hit count");
        const SearchFigures again = Search(reader.win);
        state.counters["search_ms"] = first.search;
        state.counters["worst_gap_ms"] = first.worstGap;
        state.counters["end_gap_ms"] = first.endGap;
        state.counters["click_ms"] = first.click;
        state.counters["rows_after_end_ms"] = first.rowsAfterEnd;
        state.counters["heap_mb"] = first.heap;
        state.counters["again_worst_gap_ms"] = again.worstGap;
        state.counters["again_click_ms"] = again.click;
    }
}
BENCHMARK(BM_BookWideSearch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();

// The results list of 100,000 hits: a scroll to its end and paging through it, each painted at
// once (the time from the scroll to the end of the paint), and the heap after the whole list was
// shown once.
void BM_ResultsListScroll(benchmark::State& state) {
    Reader reader;
    auto* win = reader.win;
    win->Efind->setText("casa");
    win->FindBtn->click();
    win->WaitForSearch();
    Wait(300);
    QTreeView* list = win->Results;
    for (auto _ : state) {
        list->scrollToTop();
        list->viewport()->repaint();
        QElapsedTimer clock;
        clock.start();
        list->scrollToBottom();
        list->viewport()->repaint();
        const qint64 toEnd = clock.nsecsElapsed();
        // Page Up from the end, a screen at a time, 200 times.
        std::vector<qint64> pages;
        list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 1, 0));
        for (int i = 0; i < 200; ++i) {
            clock.restart();
            Key(list, Qt::Key_PageUp);
            list->viewport()->repaint();
            pages.push_back(clock.nsecsElapsed());
        }
        std::sort(pages.begin(), pages.end());
        state.counters["to_end_ms"] = Ms(toEnd);
        state.counters["page_median_ms"] = Ms(pages[pages.size() / 2]);
        state.counters["page_worst_ms"] = Ms(pages.back());
        // Dragging the scroll bar from the top to the end in 100 steps.
        QScrollBar* bar = list->verticalScrollBar();
        std::vector<qint64> drags;
        for (int i = 0; i <= 100; ++i) {
            clock.restart();
            bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * i / 100);
            list->viewport()->repaint();
            drags.push_back(clock.nsecsElapsed());
        }
        std::sort(drags.begin(), drags.end());
        state.counters["drag_median_ms"] = Ms(drags[drags.size() / 2]);
        state.counters["drag_worst_ms"] = Ms(drags.back());
    }
    // Every row shown once, as a scroll through the whole list shows them.
    const std::size_t heapBefore = HeapInUse();
    for (int i = 0; i < win->ResultsModel->HitCount(); ++i)
        benchmark::DoNotOptimize(win->ResultsModel->SnippetOf(i).text.size());
    state.counters["heap_every_row_shown_mb"] = static_cast<double>(HeapInUse() - heapBefore) / 1e6;
}
BENCHMARK(BM_ResultsListScroll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv); }
