// Both programs' command lines as a user types them: every accepted spelling of an option, help
// on stdout with exit 0, one complaint style on stderr with exit 2, "--" before a word that looks
// like an option, "-" for standard output, and arguments read before any window system.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using pagivox::test::ProgramRun;

const QString kKinds = PAGIVOX_FIXTURES "/cli/kinds.htm";
const QString kDemo = PAGIVOX_SOURCE_DIR "/samples/demo";

// No display and no platform chosen: what a script or a console login has.
QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    return env;
}

ProgramRun Tool(const QStringList& args) { return pagivox::test::RunProgram(PAGIVOX_TOOL, args, 60000, NoDisplay()); }
ProgramRun Reader(const QStringList& args, int waitMs = 30000) {
    return pagivox::test::RunProgram(PAGIVOX_READER, args, waitMs, NoDisplay());
}

std::string ToolUsage(const char* command) {
    const ProgramRun help = Tool({"help", command});
    return help.out.substr(0, help.out.find("\n\n") + 1);  // the usage lines open the help
}

// What each kind of bad command line prints, exactly: the reason, the usage, where help is.
TEST(CommandLine, BadArgumentsAreToldInOneStyle) {
    struct Row {
        QStringList args;
        std::string reason;   // the first line of stderr
        const char* command;  // whose usage follows; nullptr: the program's own
    };
    const Row rows[] = {
        {{"dump", kKinds, "--bogus"}, "pagivox-tool: dump: unknown option '--bogus'", "dump"},
        {{"dump", kKinds, "--width"}, "pagivox-tool: dump: --width needs a value (--width W)", "dump"},
        {{"dump", kKinds, "--width=wide"},
         "pagivox-tool: dump: --width needs a whole number from 0 to 2147483647, not 'wide'",
         "dump"},
        {{"dump"}, "pagivox-tool: dump: FILE is missing", "dump"},
        {{"check", kDemo, "--json=yes"}, "pagivox-tool: check: --json takes no value", "check"},
        {{"check", kKinds},
         "pagivox-tool: check: not a book folder, PUB1.PUB or page file: " + kKinds.toStdString(),
         "check"},
        {{"search", kDemo}, "pagivox-tool: search: WORD is missing", "search"},
        {{"search", kDemo, "lens", "--from", "x"},
         "pagivox-tool: search: --from needs a page number, not 'x'",
         "search"},
        {{"mark", kDemo, "lens"}, "pagivox-tool: mark: --page N is missing", "mark"},
        {{"render", "--file", kKinds, "--png", "x.png", "-x"}, "pagivox-tool: render: unknown option '-x'", "render"},
        {{"render", kDemo, "--png", "x.png", "--width", "0"},
         "pagivox-tool: render: --width needs a whole number from 1 to 16384, not '0'",
         "render"},
        {{"print", kDemo, "--pdf", "x.pdf", "--fixed-metrics"},
         "pagivox-tool: print: unknown option '--fixed-metrics'",
         "print"},
        {{"path", "a", "b"}, "pagivox-tool: path: unexpected argument 'b'", "path"},
        {{"frob"}, "pagivox-tool: unknown command 'frob'", nullptr},
        {{"help", "frob"}, "pagivox-tool: help: unknown command 'frob'", nullptr},
        {{"--bogus"}, "pagivox-tool: unknown option '--bogus'", nullptr},
    };
    const ProgramRun usage = Tool({});
    EXPECT_EQ(usage.exitCode, 2);
    const std::string programUsage = usage.err.substr(0, usage.err.rfind("Try "));
    EXPECT_EQ(usage.err, programUsage + "Try 'pagivox-tool --help'.\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const ProgramRun r = Tool(row.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        const std::string expected =
            row.command ? row.reason + "\n" + ToolUsage(row.command) + "Try 'pagivox-tool help " + row.command + "'.\n"
                        : row.reason + "\n" + programUsage + "Try 'pagivox-tool --help'.\n";
        EXPECT_EQ(r.err, expected);
    }
}

// Help is asked three ways and always printed the same, on stdout, with exit 0; the program's
// help lists every command with what it does.
TEST(CommandLine, HelpOfEveryCommandOnStdout) {
    const ProgramRun list = Tool({"--help"});
    ASSERT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(Tool({"help"}).out, list.out);
    EXPECT_EQ(Tool({"-h"}).out, list.out);
    std::vector<std::string> commands;
    for (const auto& m : QRegularExpression("^  ([a-z]+)   +(\\S.*)$", QRegularExpression::MultilineOption)
                             .globalMatch(QString::fromStdString(list.out)))
        commands.push_back(m.captured(1).toStdString());
    // The commands of the README and of the command-line contract at least.
    for (const char* name : {"tokens", "path", "titles", "dump", "render", "print", "search", "mark", "check", "help"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), name), commands.end()) << name << "\n" << list.out;
    for (const std::string& name : commands) {
        if (name == "help") continue;
        SCOPED_TRACE(name);
        const QString command = QString::fromStdString(name);
        const ProgramRun help = Tool({"help", command});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("usage: pagivox-tool " + name + " ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("  -h, --help  "), std::string::npos) << help.out;
        for (const QStringList& other :
             {QStringList{command, "--help"}, QStringList{command, "-h"}, QStringList{command, "x", "--help"}}) {
            const ProgramRun again = Tool(other);
            EXPECT_EQ(again.exitCode, 0) << other.join(' ').toStdString();
            EXPECT_EQ(again.out, help.out) << other.join(' ').toStdString();
        }
    }
}

// Spellings that mean the same give the same output, byte for byte.
TEST(CommandLine, EquivalentSpellingsGiveTheSameOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Pair {
        QStringList a, b;
    };
    const Pair pairs[] = {
        {{"dump", kKinds, "--width", "300", "--fixed-metrics"}, {"dump", "--width=300", "--fixed-metrics", kKinds}},
        {{"dump", kKinds, "--width", "100", "--width", "300", "--fixed-metrics"},
         {"dump", kKinds, "--width=300", "--fixed-metrics"}},
        {{"dump", kKinds, "--font", "Arial", "--fixed-metrics"}, {"dump", kKinds, "--font=Arial", "--fixed-metrics"}},
        {{"search", kDemo, "light", "--from", "2", "--to", "3"}, {"search", "--to=3", kDemo, "--from=2", "light"}},
        {{"search", kDemo, "light", "--whole"}, {"search", kDemo, "--whole", "--", "light"}},
        {{"titles", kDemo}, {"titles", "--", kDemo}},
    };
    for (const Pair& p : pairs) {
        const ProgramRun a = Tool(p.a);
        const ProgramRun b = Tool(p.b);
        EXPECT_EQ(a.exitCode, 0) << p.a.join(' ').toStdString() << "\n" << a.err;
        EXPECT_EQ(b.exitCode, 0) << p.b.join(' ').toStdString() << "\n" << b.err;
        EXPECT_FALSE(a.out.empty());
        EXPECT_EQ(a.out, b.out) << p.b.join(' ').toStdString();
    }
}

// After "--" a word that looks like an option is an operand: a search for "--help" finds it.
TEST(CommandLine, WordsAfterTheEndOfOptionsAreOperands) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile descriptor(dir.path() + "/PUB1.PUB");
    ASSERT_TRUE(descriptor.open(QIODevice::WriteOnly));
    descriptor.write("Options\r\nThe page\r\n");
    descriptor.close();
    QFile page(dir.path() + "/P0.HTM");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>Type --help for help, or -v.</p>");
    page.close();
    struct Row {
        QStringList args;
        std::string out;
    };
    const Row rows[] = {
        // "<p>Type " is 8 bytes: the word starts at offset 8.
        {{"search", dir.path(), "--", "--help"}, "The page / Page N\xC2\xBA 1\n    8\nFounds: 1\n"},
        // 8 + "--help" (6) + " for help, or " (14): "-v" starts at offset 28.
        {{"search", "--", dir.path(), "-v"}, "The page / Page N\xC2\xBA 1\n    28\nFounds: 1\n"},
        {{"path", "--", "-x.htm"}, "-x.htm\n"},
    };
    for (const Row& row : rows) {
        const ProgramRun r = Tool(row.args);
        EXPECT_EQ(r.exitCode, 0) << row.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_EQ(r.out, row.out) << row.args.join(' ').toStdString();
    }
}

// "-" writes the picture or the PDF file to standard output, the same bytes a file gets.
TEST(CommandLine, PictureAndPdfToStandardOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.path() + "/page.png";
    ASSERT_EQ(Tool({"render", "--file", kKinds, "--fixed-metrics", "--width", "300", "--png", png}).exitCode, 0);
    const ProgramRun piped = Tool({"render", "--file", kKinds, "--fixed-metrics", "--width", "300", "--png", "-"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(piped.out, file.readAll().toStdString());
    EXPECT_EQ(piped.out.rfind("\x89PNG\r\n", 0), 0u);

    const ProgramRun pdf = Tool({"print", kDemo, "--page", "2", "--pdf", "-"});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    EXPECT_EQ(pdf.out.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.out.find("%%EOF"), std::string::npos);
    EXPECT_FALSE(QFile::exists("-"));
}

TEST(CommandLine, VersionNamesTheBuild) {
    for (const char* program : {"pagivox", "pagivox-tool"}) {
        const ProgramRun r = QString(program) == "pagivox" ? Reader({"--version"}) : Tool({"--version"});
        EXPECT_EQ(r.exitCode, 0) << program;
        EXPECT_TRUE(QRegularExpression(QString("^") + program + " " + QRegularExpression::escape(PAGIVOX_VERSION) +
                                       "( \\(revision [0-9a-f]{7,}(-modified)?\\))?\\n$")
                        .match(QString::fromStdString(r.out))
                        .hasMatch())
            << r.out;
    }
}

// The reader reads its arguments before any window system is touched: without a display a bad
// one is told with exit 2, not ended by Qt's platform error. Qt's own options are taken.
TEST(CommandLine, ReaderRefusesBadArgumentsWithoutADisplay) {
    struct Row {
        QStringList args;
        std::string reason;
    };
    const Row rows[] = {
        {{"-x"}, "pagivox: unknown option '-x'"},
        {{kDemo, "-nosuchqtoption"}, "pagivox: unknown option '-nosuchqtoption'"},
        {{kDemo, "--splash-ms"}, "pagivox: --splash-ms needs a value (--splash-ms N)"},
        {{kDemo, "--lang=fr"}, "pagivox: --lang takes en or es, not 'fr'"},
        {{kDemo, "-platform"}, "pagivox: -platform needs a value"},
        {{kDemo, "-platform=offscreen"}, "pagivox: unknown option '-platform=offscreen'"},  // Qt takes no "=" there
        {{kDemo, "--setup=yes"}, "pagivox: --setup takes no value"},
    };
    const ProgramRun help = Reader({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    const std::string usage = help.out.substr(0, help.out.find("\n\n") + 1);
    EXPECT_EQ(usage.rfind("usage: pagivox [BOOK]", 0), 0u) << help.out;
    for (const Row& row : rows) {
        const ProgramRun r = Reader(row.args);
        EXPECT_TRUE(r.finished) << row.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, 2) << row.args.join(' ').toStdString();
        EXPECT_EQ(r.err, row.reason + "\n" + usage + "Try 'pagivox --help'.\n");
    }
    // Qt's options with their values reach Qt: the reader runs on the platform named.
    for (const QStringList& qt :
         {QStringList{"-platform", "offscreen"}, QStringList{"-platform", "offscreen", "-style=fusion"}}) {
        const ProgramRun r = Reader(QStringList{kDemo, "--splash-ms", "1"} + qt, 2000);
        EXPECT_FALSE(r.finished) << qt.join(' ').toStdString() << ": " << r.err;  // still running, stopped by the test
    }
}

// What the tool writes, both streams, when they are a terminal; its exit status in `status`.
std::string OnATerminal(const std::vector<std::string>& args, int& status) {
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return "forkpty failed";
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(PAGIVOX_TOOL)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PAGIVOX_TOOL, argv.data());
        _exit(127);
    }
    std::string seen;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0)
            seen.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;  // EIO once the child has gone
    }
    int wait = 0;
    waitpid(child, &wait, 0);
    close(master);
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return seen;
}

// A terminal is shown control characters, never sent them; a pipe gets the bytes as they are.
TEST(CommandLine, ControlCharactersAreEscapedOnATerminal) {
    const std::string name = "title\x1b]0;owned\x07.htm";
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string seen;  // the terminal turns "\n" into "\r\n"
    };
    const Row rows[] = {
        {{"path", name}, 0, "title\\x1b]0;owned\\x07.htm\r\n"},  // stdout
        {{"tokens", "/nonexistent/" + name},
         1,
         "Can't locate file: /nonexistent/title\\x1b]0;owned\\x07.htm\r\n"},  // stderr
    };
    for (const Row& row : rows) {
        int status = -1;
        EXPECT_EQ(OnATerminal(row.args, status), row.seen) << row.args[0];
        EXPECT_EQ(status, row.status) << row.args[0];
    }
    const ProgramRun piped = Tool({"path", QString::fromStdString(name)});
    EXPECT_EQ(piped.out, name + "\n");
}

}  // namespace
