// pagivox-tool path: ConvertDosPath on the command line, UTF-8 in and out.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using pagivox::test::ProgramRun;
using pagivox::test::RunTool;

TEST(PathTool, PrintsTheConversionInUtf8) {
    struct ToolCase {
        const char* arg;
        const char* line;
    };
    const ToolCase cases[] = {
        {"file:///C|/Books/P1.htm", "c:\\books\\p1.htm\n"},
        {"A\xC3\xB1o/P\xC3\x81G.html", "a\xC3\xB1o\\p\xC3\x81g.htm\n"},  // UTF-8 in and out; only A–Z lower-cased
    };
    for (const auto& c : cases) {
        const ProgramRun r = RunTool({"path", QString::fromUtf8(c.arg)});
        ASSERT_TRUE(r.finished) << c.arg;
        EXPECT_EQ(r.exitCode, 0) << c.arg;
        EXPECT_EQ(r.out, c.line) << c.arg;
    }
    const ProgramRun bad = RunTool({"path"});
    ASSERT_TRUE(bad.finished);
    EXPECT_EQ(bad.exitCode, 2);
}

}  // namespace
