// dump, render and print read --font-size, --font and --images the same way: the same bad values
// are refused with the same message by each.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "support/run_program.h"

namespace {

using pagivox::test::ProgramRun;
using pagivox::test::RunTool;

// Gives dump, render and print the same four bad option values, twelve runs in all, and expects
// exit status 2 and the row's text on stderr each time.
TEST(PageOptions, EveryPageCommandRefusesTheSameValuesAlike) {
    QTemporaryDir dir;
    const QString page = PAGIVOX_SOURCE_DIR "/samples/demo/p0.htm";
    const QStringList commands[] = {
        {"dump", page},
        {"render", "--file", page, "--png", dir.path() + "/x.png"},
        {"print", "--file", page, "--pdf", dir.path() + "/x.pdf"},
    };
    struct Case {
        QStringList option;
        const char* message;
    };
    // The two --font-size rows look only for the option's name, so the rest of that message can
    // change without failing here.
    const Case cases[] = {
        {{"--font", ""}, "--font needs a font name"},
        {{"--images", "maybe"}, "--images takes on or off, not 'maybe'"},
        {{"--font-size", "0"}, "--font-size"},
        {{"--font-size", "big"}, "--font-size"},
    };
    for (const QStringList& command : commands)
        for (const Case& c : cases) {
            // operator+ builds a new list and leaves command as it was, so one run's bad option
            // doesn't carry over into the next.
            const ProgramRun r = RunTool(command + c.option);
            const std::string what = (command.first() + " " + c.option.join(' ')).toStdString();
            EXPECT_EQ(r.exitCode, 2) << what;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << what << "\n" << r.err;
        }
}

}  // namespace
