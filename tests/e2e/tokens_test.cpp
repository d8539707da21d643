// pagivox-tool tokens on small fixture pages, output compared byte for byte.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Runs the tool's tokens command on fixture pages and compares the printed lines, the error stream
// and the exit code. Exit code 0 goes with a complete token list, 1 with a page that is missing or
// breaks off, and 2 with wrong arguments. Tests go through RunTokens, which puts the command name
// in front of their arguments.
const std::string kPages = std::string(PAGIVOX_FIXTURES) + "/tokenizer/";

using pagivox::test::ProgramRun;

ProgramRun RunTokens(const std::vector<std::string>& args) {
    return pagivox::test::RunTool(QStringList{"tokens"} + pagivox::test::Arguments(args));
}

TEST(TokensTool, PrintsOneJsonObjectPerSymbol) {
    // tool.htm: <P>Caf&eacute; \x80\x81 \x01"\</P>\xff<A HREF="p1.htm" NAME=top>x</A><H2>t</H2>&#9;<BR>
    //           <IMG SRC=a.bmp WIDTH=20>
    ProgramRun r = RunTokens({kPages + "tool.htm"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // Text reaches the output in pieces: the entity is a token of its own, apart from the letters
    // before it and the characters after it. An attribute with a number, WIDTH=20, fills value and
    // leaves text empty, while HREF has value 0 and its text.
    EXPECT_EQ(r.out,
              "{\"symbol\":4,\"attributes\":[]}\n"
              "{\"symbol\":69,\"token\":\"Caf\"}\n"
              "{\"symbol\":69,\"token\":\"\xC3\xA9\"}\n"                // é
              "{\"symbol\":69,\"token\":\" \xE2\x82\xAC\xC2\x81 \"}\n"  // 0x80 is the euro sign, 0x81 U+0081
              "{\"symbol\":66,\"token\":\"\\u0001\"}\n"
              "{\"symbol\":69,\"token\":\"\\\"\\\\\"}\n"
              "{\"symbol\":68}\n"
              "{\"symbol\":66,\"token\":\"\xC3\xBF\"}\n"  // byte 255 as ÿ
              "{\"symbol\":59,\"attributes\":[{\"which\":61,\"value\":0,\"text\":\"p1.htm\"},"
              "{\"which\":62,\"value\":0,\"text\":\"top\"}]}\n"
              "{\"symbol\":69,\"token\":\"x\"}\n"
              "{\"symbol\":60}\n"
              "{\"symbol\":14,\"heading\":2}\n"
              "{\"symbol\":69,\"token\":\"t\"}\n"
              "{\"symbol\":15,\"heading\":2}\n"
              "{\"symbol\":69,\"token\":\"\\t\"}\n"
              "{\"symbol\":13,\"attributes\":[]}\n"
              "{\"symbol\":55,\"attributes\":[{\"which\":63,\"value\":0,\"text\":\"a.bmp\"},"
              "{\"which\":87,\"value\":20,\"text\":\"\"}]}\n"
              "{\"symbol\":70}\n");
}

TEST(TokensTool, OpenCommentEndsWithTheErrorLine) {
    ProgramRun r = RunTokens({kPages + "open_comment.htm"});
    EXPECT_EQ(r.exitCode, 1);
    // Symbols read before the failure stay in the output, and the error object takes the place of
    // the closing symbol 70.
    EXPECT_EQ(r.out,
              "{\"symbol\":5}\n"
              "{\"symbol\":69,\"token\":\"bold\"}\n"
              "{\"symbol\":6}\n"
              "{\"symbol\":69,\"token\":\" text \"}\n"
              "{\"error\":\"Open Comment at End of HTML File\"}\n");
}

TEST(TokensTool, MissingFileAndBadArguments) {
    ProgramRun r = RunTokens({kPages + "missing.htm"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Can't locate file: " + kPages + "missing.htm\n");

    // No file, two files and an unknown option are refused alike, with the usage on the error
    // stream and nothing on standard output.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {kPages + "tool.htm", kPages + "tool.htm"}, {"--width"}}) {
        r = RunTokens(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("tokens FILE"), std::string::npos);
    }
}

}  // namespace
