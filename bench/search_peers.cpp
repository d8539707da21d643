// pagivox-tool search whole-process against grep -F -c -i and ripgrep (rg -F -c -i, which uses
// every core) over the same generated book: 2,000 pages of 20 KB (and 5,000 of them, 100 MB), for
// a common word (about 250 hits a page), a rare one (20 hits in the book) and one with no hits.
// Every program's output is read through a pipe; the commands take turns, and the figures are
// medians. Target: the tool within 1.2x the faster peer, its peak memory under 4x ripgrep's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kCommonWord = "lamp";
constexpr const char* kRareWord = "zephyr";
constexpr const char* kNoWord = "quixotic";

// A book of `pages` pages of about 20 KB: a paragraph holding the common word again and again, and
// on every hundredth page the rare word once.
const std::string& Book(int pages) {
    static std::map<int, std::string> books;
    auto& folder = books[pages];
    if (!folder.empty()) return folder;
    const fs::path dir =
        fs::temp_directory_path() / ("bench-search-peers-" + std::to_string(::getpid()) + "-" + std::to_string(pages));
    fs::create_directories(dir);
    std::ofstream pub(dir / "PUB1.PUB", std::ios::binary);
    pub << "Search book\r\n";
    const std::string paragraph = "<p>The keeper lit the <b>lamp</b> at dusk and wrote the weather in the log.</p>\n";
    for (int j = 0; j < pages; ++j) {
        pub << "Page " << j << "\r\n";
        std::string page = "<html><head><title>Page " + std::to_string(j) + "</title></head><body>\n";
        for (int n = 0; page.size() < 20 * 1024; ++n) {
            if (j % 100 == 0 && n == 10) page += "<p>A zephyr came over the headland that night.</p>\n";
            page += paragraph;
        }
        page += "</body></html>\n";
        std::ofstream(dir / ("P" + std::to_string(j) + ".HTM"), std::ios::binary) << page;
    }
    folder = dir.string();
    return folder;
}

// The program's path on PATH, or none.
std::optional<std::string> OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

struct Run {
    double seconds = 0;
    double peakMiB = 0;
};

// One run, its output read through a pipe and thrown away.
Run RunOnce(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char buffer[1 << 16];
    while (::read(fds[0], buffer, sizeof buffer) > 0) {
    }
    ::close(fds[0]);
    Run run;
    int status = 0;
    rusage usage{};
    if (error == 0) ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_SearchAgainstPeers(benchmark::State& state, const char* word) {
    const std::string& book = Book(static_cast<int>(state.range(0)));
    const auto grep = OnPath("grep");
    const auto rg = OnPath("rg");
    std::vector<std::vector<std::string>> commands = {{PAGIVOX_TOOL, "search", book, word}};
    if (grep) commands.push_back({*grep, "-F", "-c", "-i", "-r", word, book});
    if (rg) commands.push_back({*rg, "-F", "-c", "-i", word, book});
    constexpr int kRuns = 7;
    std::vector<std::vector<double>> seconds(commands.size()), peaks(commands.size());
    for (auto _ : state) {
        for (std::size_t c = 0; c < commands.size(); ++c) RunOnce(commands[c]);  // warm-up
        for (int r = 0; r < kRuns; ++r)
            for (std::size_t c = 0; c < commands.size(); ++c) {
                const Run run = RunOnce(commands[c]);
                seconds[c].push_back(run.seconds);
                peaks[c].push_back(run.peakMiB);
            }
    }
    const double tool = Median(seconds[0]);
    state.counters["tool_ms"] = 1000 * tool;
    double fastest = 0;
    std::size_t c = 1;
    if (grep) {
        const double g = Median(seconds[c++]);
        state.counters["grep_ms"] = 1000 * g;
        fastest = g;
    }
    if (rg) {
        const double r = Median(seconds[c]);
        state.counters["rg_ms"] = 1000 * r;
        fastest = fastest > 0 ? std::min(fastest, r) : r;
        state.counters["memory_vs_rg"] = Median(peaks[0]) / Median(peaks[c]);
    }
    if (fastest > 0) state.counters["ratio"] = tool / fastest;
    state.counters["tool_MiB"] = Median(peaks[0]);
    state.SetLabel(rg ? "target: ratio <= 1.2 (the faster peer), memory_vs_rg < 4"
                      : "ripgrep not installed (scripts/bootstrap installs it); target: ratio <= 1.2");
}

void Register() {
    for (const auto& [name, word] :
         {std::pair{"common_word", kCommonWord}, std::pair{"rare_word", kRareWord}, std::pair{"no_hits", kNoWord}})
        benchmark::RegisterBenchmark((std::string("BM_SearchAgainstPeers/") + name).c_str(),
                                     [word = word](benchmark::State& state) { BM_SearchAgainstPeers(state, word); })
            ->ArgName("pages")
            ->Arg(2000)
            ->Arg(5000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int pages : {2000, 5000}) {
        std::error_code ec;
        const fs::path dir = fs::temp_directory_path() /
                             ("bench-search-peers-" + std::to_string(::getpid()) + "-" + std::to_string(pages));
        fs::remove_all(dir, ec);
    }
    return 0;
}
