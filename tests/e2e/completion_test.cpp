// Shell completion as a user meets it: bash (with bash-completion) and zsh complete the
// commands, their options and values, book folders and HTML files, read from the programs' own
// help, for the programs just built.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using pagivox::test::ProgramRun;

const std::string kCompletion = PAGIVOX_SOURCE_DIR "/packaging/completion";

// The built programs first on PATH, as the installed ones would be; run in the source tree so
// relative file names have something to complete.
QProcessEnvironment Environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString bin = QString::fromStdString(fs::path(PAGIVOX_TOOL).parent_path().string());
    env.insert("PATH", bin + ":" + env.value("PATH"));
    return env;
}

ProgramRun Shell(const QString& shell, const std::string& script) {
    return pagivox::test::RunProgram(shell, {"-c", QString::fromStdString("cd " PAGIVOX_SOURCE_DIR " && " + script)},
                                     30000, Environment());
}

TEST(Completion, BashCompletesCommandsOptionsValuesAndBooks) {
    const QString bash = QStandardPaths::findExecutable("bash");
    const std::string framework = "/usr/share/bash-completion/bash_completion";
    if (bash.isEmpty() || !fs::exists(framework)) GTEST_SKIP() << "needs bash and bash-completion";
    struct Row {
        const char* line;      // typed so far
        const char* function;  // the completion function of the program
        const char* offered;   // the candidates, in order
    };
    const Row rows[] = {
        {"pagivox-tool re", "_pagivox_tool", "render"},
        {"pagivox-tool t", "_pagivox_tool", "text titles tokens"},
        {"pagivox-tool help se", "_pagivox_tool", "search"},
        {"pagivox-tool --v", "_pagivox_tool", "--version"},
        {"pagivox-tool search BOOK WORD --", "_pagivox_tool",
         "--case --whole --ignore-accents --from --to --json --help"},
        {"pagivox-tool render --images ", "_pagivox_tool", "on off"},
        {"pagivox-tool print x --paper=l", "_pagivox_tool", "letter"},
        {"pagivox-tool render samples/d", "_pagivox_tool", "samples/demo"},  // a book folder
        {"pagivox-tool titles samples/demo/PU", "_pagivox_tool", "samples/demo/PUB1.PUB"},
        {"pagivox-tool dump tests/fixtures/cli/ki", "_pagivox_tool", "tests/fixtures/cli/kinds.htm"},
        {"pagivox-tool search BOOK -- --", "_pagivox_tool", ""},  // after "--" no options
        {"pagivox-tool import x --out samples/d", "_pagivox_tool", "samples/demo"},
        {"pagivox --la", "_pagivox", "--lang"},
        {"pagivox --lang ", "_pagivox", "en es"},
        {"pagivox samples/demo/bl", "_pagivox", ""},  // a picture is no book
        {"pagivox samples/demo/PU", "_pagivox", "samples/demo/PUB1.PUB"},
    };
    std::string script = "source " + framework + " && source " + kCompletion + "/pagivox-tool.bash && ";
    script += R"(c() { COMP_LINE="$1"; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<<"$1";)"
              R"( [[ $1 == *" " ]] && COMP_WORDS+=(""); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=();)"
              R"( $2; echo "${COMPREPLY[*]}"; }; )";
    for (const Row& row : rows) script += std::string("c '") + row.line + "' " + row.function + "; ";
    const ProgramRun r = Shell(bash, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string expected;
    for (const Row& row : rows) expected += std::string(row.offered) + "\n";
    EXPECT_EQ(r.out, expected) << r.err;
}

// zsh's completion system is driven through its two entry points, which are recorded here: what
// the completion hands them is what a zsh user is offered.
TEST(Completion, ZshHandsTheCommandsAndOptionsToTheCompletionSystem) {
    const QString zsh = QStandardPaths::findExecutable("zsh");
    if (zsh.isEmpty()) GTEST_SKIP() << "needs zsh";
    const std::string script =
        "setopt extendedglob; _describe() { print -r -- \"describe: ${(P)4}\" }; "
        "_arguments() { print -rl -- \"arguments:\" \"$@\" }; "
        "source " +
        kCompletion +
        "/_pagivox >/dev/null 2>&1; "
        "service=pagivox-tool words=(pagivox-tool ''); CURRENT=2; _pagivox; "
        "service=pagivox-tool words=(pagivox-tool print x --p); CURRENT=4; _pagivox; "
        "service=pagivox words=(pagivox --la); CURRENT=2; _pagivox";
    const ProgramRun r = Shell(zsh, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The commands with their descriptions, as the tool's help lists them.
    EXPECT_NE(
        r.out.find("describe: check:what a reader of the book would run into dump:the laid-out document as JSON "),
        std::string::npos)
        << r.out;
    // print's options, with the values of --paper and files for --pdf, and books as operands.
    for (const char* row : {"--pdf=[the PDF file written; - writes it to standard output]:output file:_files",
                            "--paper=[the paper size (default a4)]:a4|letter:(a4 letter)", "*:book:_pagivox_book",
                            "--lang=[the language of the interface (default from LANG)]:en|es:(en es)",
                            "--setup[install the book instead of reading it]", "1:book:_pagivox_book"})
        EXPECT_NE(r.out.find(std::string("\n") + row + "\n"), std::string::npos) << row << "\n" << r.out;
}

}  // namespace
