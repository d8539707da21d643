// pagivox-tool's start-up, whole-process: each command that needs no window system, run on a tiny
// book (nothing to do but start, read a little and print), from fork to exit, output to
// /dev/null; and a C++ program that only prints a line, built with the same flags, for reference.
// Target: each command in under 8 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A book of two small pages, and a folder of one page to import.
struct TinyBook {
    fs::path dir = fs::temp_directory_path() / ("bench-tool-startup-" + std::to_string(::getpid()));
    std::string book = (dir / "book").string();
    std::string page = (dir / "book" / "P1.HTM").string();
    std::string pages = (dir / "pages").string();
    std::string imported = (dir / "imported").string();
    TinyBook() {
        fs::create_directories(dir / "book");
        fs::create_directories(dir / "pages");
        std::ofstream(dir / "book" / "PUB1.PUB", std::ios::binary) << "Tiny book\r\nCover\r\nThe lamp\r\n";
        std::ofstream(dir / "book" / "P0.HTM", std::ios::binary) << "<title>Cover</title><h1>Tiny book</h1>";
        std::ofstream(page, std::ios::binary) << "<title>The lamp</title><p>The <b>lamp</b> is lit at dusk.</p>";
        std::ofstream(dir / "pages" / "index.html", std::ios::binary) << "<title>Pages</title><p>one page";
    }
    ~TinyBook() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const TinyBook& Book() {
    static const TinyBook book;
    return book;
}

// One run of the program with `args`, its output thrown away; the seconds from spawn to exit.
double RunOnce(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (error == 0) waitpid(pid, &status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Startup(benchmark::State& state, const std::string& program, const std::vector<std::string>& args) {
    for (auto _ : state) state.SetIterationTime(RunOnce(program, args));
    state.SetLabel("target: under 8 ms");
}

void RegisterAll() {
    const TinyBook& b = Book();
    const std::string tool = PAGIVOX_TOOL;
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"path", {"path", "A\\B.HTM"}},
        {"tokens", {"tokens", b.page}},
        {"titles", {"titles", b.book}},
        {"dump_fixed_metrics", {"dump", b.page, "--fixed-metrics"}},
        {"search", {"search", b.book, "lamp"}},
        {"mark", {"mark", b.book, "lamp", "--page", "2"}},
        {"check", {"check", b.book}},
        {"text", {"text", b.book, "--page", "2"}},
        {"import", {"import", b.pages, "--out", b.imported, "--force"}},
    };
    for (const auto& [name, args] : commands)
        benchmark::RegisterBenchmark(("BM_ToolStartup/" + name).c_str(),
                                     [tool, args = args](benchmark::State& state) { Startup(state, tool, args); })
            ->UseManualTime()
            ->Iterations(50)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ToolStartup/reference_hello",
                                 [](benchmark::State& state) { Startup(state, PAGIVOX_REFERENCE_HELLO, {"x"}); })
        ->UseManualTime()
        ->Iterations(50)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
