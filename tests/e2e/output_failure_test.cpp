// Every command onto a file system that takes no more: the failure is said with the file's name
// and the system's reason, the exit status is 1, and no cut output is left behind. A file-size
// limit in the child gives the same short write a full disk gives.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

const std::string kBook = std::string(PAGIVOX_FIXTURES) + "/books/search";
const std::string kDemo = std::string(PAGIVOX_SOURCE_DIR) + "/samples/demo";
constexpr rlim_t kLimit = 64;  // bytes: less than any of these commands writes

struct LimitedRun {
    int exitCode = -1;
    std::string err;
};

// Runs the tool with its standard output into `stdoutFile` (appended to when `append`) and
// files limited to kLimit bytes.
LimitedRun RunLimited(const std::vector<std::string>& args, const std::string& stdoutFile, bool append) {
    QProcess p;
    p.setStandardOutputFile(QString::fromStdString(stdoutFile), append ? QIODevice::Append : QIODevice::Truncate);
    p.setChildProcessModifier([] {
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(PAGIVOX_TOOL, pagivox::test::Arguments(args));
    LimitedRun r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return r;
    if (p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
    r.err = pagivox::test::WithoutQtNotes(p.readAllStandardError());
    return r;
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OutputFailure, EveryCommandFailsAndLeavesNoCutFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string out = dir.path().toStdString() + "/out";
    const std::string stdoutFile = dir.path().toStdString() + "/stdout";
    struct Case {
        std::vector<std::string> args;  // "OUT" stands for the output file
        bool toStdout;
    } cases[] = {
        {{"print", kDemo, "--pdf", "OUT"}, false},
        {{"render", kDemo, "--png", "OUT", "--fixed-metrics"}, false},
        {{"dump", kDemo + "/p0.htm", "--fixed-metrics"}, true},
        {{"search", kBook, "casa"}, true},
        {{"mark", kBook, "casa", "--page", "1"}, true},
        {{"tokens", kDemo + "/p0.htm"}, true},
        {{"titles", kBook}, true},
        {{"check", kBook, "--json"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(a == "OUT" ? out : a);
        std::remove(out.c_str());
        const LimitedRun r = RunLimited(args, stdoutFile, false);
        EXPECT_EQ(r.exitCode, 1);
        const std::string named = c.toStdout ? stdoutFile : out;
        EXPECT_NE(r.err.find("Can't write file: " + named + ": File too large\n"), std::string::npos) << r.err;
        if (c.toStdout)
            EXPECT_EQ(ReadAll(stdoutFile), "");  // the shell's file stays, empty
        else
            EXPECT_FALSE(Exists(out));
    }
}

// Output appended to a file takes back only its own part.
TEST(OutputFailure, AppendedOutputKeepsWhatWasThere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string log = dir.path().toStdString() + "/log";
    std::ofstream(log) << "earlier\n";
    const LimitedRun r = RunLimited({"dump", kDemo + "/p0.htm", "--fixed-metrics"}, log, true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Can't write file: " + log + ": File too large\n");
    EXPECT_EQ(ReadAll(log), "earlier\n");
}

// A file the tool cannot create is named with the reason, and Qt says nothing of its own.
TEST(OutputFailure, UnwritablePathsAreNamed) {
    for (const char* command : {"print", "render"}) {
        const std::string target = std::string("/nonexistent-folder/out.") + (command[0] == 'p' ? "pdf" : "png");
        const auto r = pagivox::test::RunTool(
            pagivox::test::Arguments({command, kDemo, command[0] == 'p' ? "--pdf" : "--png", target}));
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_EQ(r.err, "Can't write file: " + target + ": No such file or directory\n") << command;
    }
}

}  // namespace
