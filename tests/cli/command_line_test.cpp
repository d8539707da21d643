// The command-line table reader: what it accepts, how it names what it refuses, and the help and
// usage texts it makes from a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/cli/terminal_text.h"

namespace cli = pagivox::cli;

namespace {

// The table most tests parse against. The false marks BOOK as one that may be left out, which
// NumbersAreWholeAndInRange relies on when it parses options alone. An option with an empty value
// name, here --full, is a plain switch. The static lives until the program ends, so the addresses
// taken in NamesWhatItRefuses stay valid.
const cli::Command& Render() {
    static const cli::Command command{
        .name = "render",
        .summary = "a page drawn into a PNG file",
        .synopsis = "render (BOOK [--page N] | --file FILE) --png OUT [--full]\n [--width W]",
        .operands = {{"BOOK", false}},
        .options = {{"--page", "N", "the page"},
                    {"--file", "FILE", "a file"},
                    {"--png", "OUT", "the picture"},
                    {"--width", "W", "the width"},
                    {"--full", "", "all of it"}},
    };
    return command;
}

// The counterpart with two operands that must be given: leaving out the second field of an operand
// makes it required, so {"book"} alone is refused for want of WORD.
const cli::Command& Search() {
    static const cli::Command command{.name = "search",
                                      .summary = "a word searched",
                                      .synopsis = "search BOOK WORD [--case]",
                                      .operands = {{"BOOK"}, {"WORD"}},
                                      .options = {{"--case", "", "letter case matters"}}};
    return command;
}

TEST(CommandLine, ReadsOptionsAndOperandsInEveryAcceptedSpelling) {
    struct Case {
        std::vector<std::string> args;
        std::string book;  // the operand
        std::string png;   // the last value of --png
        bool full;
    };
    const Case cases[] = {
        {{"book", "--png", "a.png"}, "book", "a.png", false},
        {{"--png=a.png", "book"}, "book", "a.png", false},                       // the value after "="
        {{"--png", "a.png", "--png", "b.png", "book"}, "book", "b.png", false},  // the last one counts
        {{"--png", "--full", "book"}, "book", "--full", false},                  // a value may look like an option
        {{"--png=", "book", "--full"}, "book", "", true},                        // an empty value after "="
        {{"--png", "-", "--", "--full"}, "--full", "-", false},                  // after "--" only operands
        {{"--png", "x", "-3"}, "-3", "x", false},                                // a negative number is an operand
    };
    for (const Case& c : cases) {
        const cli::Arguments a = cli::Parse(Render(), c.args);
        EXPECT_FALSE(a.HelpAsked());
        // The first argument labels a failure, so a row needs at least one argument.
        EXPECT_EQ(a.Operand(0), c.book) << c.args[0];
        // "(none)" tells an option that was not given from one given an empty value: the "--png="
        // row expects "" and would fail if Value returned nothing.
        EXPECT_EQ(a.Value("--png").value_or("(none)"), c.png) << c.args[0];
        EXPECT_EQ(a.Has("--full"), c.full) << c.args[0];
    }
}

TEST(CommandLine, KeepsTheOrderOfTheOptionsGiven) {
    // --png takes "a", which leaves "b" as the operand. Given keeps both --png entries, although
    // Value reads only the last, and "--png=c" is listed split into name and value.
    const cli::Arguments a = cli::Parse(Render(), {"--full", "--png", "a", "b", "--png=c", "--page", "2"});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"--full", ""}, {"--png", "a"}, {"--png", "c"}, {"--page", "2"}};
    EXPECT_EQ(a.Given(), expected);
    EXPECT_EQ(a.Operands(), std::vector<std::string>{"b"});
}

TEST(CommandLine, HelpIsAskedByEitherSpellingUnlessAfterTheEnd) {
    // Both operands are missing here, yet nothing is thrown: a request for help also suspends the
    // check for required operands.
    EXPECT_TRUE(cli::Parse(Search(), {"--help"}).HelpAsked());
    EXPECT_TRUE(cli::Parse(Search(), {"book", "-h"}).HelpAsked());
    // Help wins over what is wrong with the rest, as it does for most programs.
    EXPECT_TRUE(cli::Parse(Search(), {"--bogus", "--help"}).HelpAsked());
    // After "--" the text "--help" fills WORD, so the line is complete and parses as an ordinary
    // search.
    const cli::Arguments word = cli::Parse(Search(), {"book", "--", "--help"});
    EXPECT_FALSE(word.HelpAsked());
    EXPECT_EQ(word.Operand(1), "--help");
}

TEST(CommandLine, NamesWhatItRefuses) {
    struct Case {
        const cli::Command* command;
        std::vector<std::string> args;
        const char* message;
    };
    // "--bogus=3" is reported without its value, and an empty line names the first missing
    // operand, BOOK. In the last row "--" turns --case into a third operand, one more than the
    // table has.
    const Case cases[] = {
        {&Render(), {"book", "--bogus"}, "unknown option '--bogus'"},
        {&Render(), {"book", "--bogus=3"}, "unknown option '--bogus'"},
        {&Render(), {"book", "-x"}, "unknown option '-x'"},
        {&Render(), {"book", "--pn", "a"}, "unknown option '--pn'"},  // no abbreviations
        {&Render(), {"book", "--png"}, "--png needs a value (--png OUT)"},
        {&Render(), {"book", "--full=yes"}, "--full takes no value"},
        {&Render(), {"a", "b"}, "unexpected argument 'b'"},
        {&Search(), {"book"}, "WORD is missing"},
        {&Search(), {}, "BOOK is missing"},
        {&Search(), {"book", "word", "--", "--case"}, "unexpected argument '--case'"},
    };
    for (const Case& c : cases) {
        try {
            cli::Parse(*c.command, c.args);
            // Reached only when Parse did not throw. It records the failure and lets the loop go
            // on to the remaining rows.
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const cli::BadArguments& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(CommandLine, NumbersAreWholeAndInRange) {
    // Parse stores values as text, so "x" passes here and is refused only when Number reads it.
    // --file serves merely to carry a number too large for int.
    const cli::Arguments a = cli::Parse(Render(), {"--width", "+40", "--page=x", "--file", "99999999999"});
    EXPECT_EQ(a.Number("--width", 800, 1, 100), 40);
    EXPECT_EQ(a.Number("--png", 7, 1, 100), 7);  // not given: the default
    EXPECT_THROW(a.Number("--page", 1, 1, 100), cli::BadArguments);
    EXPECT_THROW(a.Number("--file", 1, 1, 2147483647), cli::BadArguments);  // beyond int
    // The same 40 that passed for 1 to 100 fails for 50 to 100: the limits belong to the call, not
    // to the table.
    EXPECT_THROW(a.Number("--width", 800, 50, 100), cli::BadArguments);
    // That this call throws is asserted above; it is repeated to read the message.
    try {
        a.Number("--page", 1, 1, 100);
    } catch (const cli::BadArguments& e) {
        EXPECT_STREQ(e.what(), "--page needs a whole number from 1 to 100, not 'x'");
    }
}

TEST(CommandLine, TextsComeFromTheTable) {
    // A synopsis line that starts with a space continues the form above it and is indented to line
    // up: "usage: " (7), "pagivox-tool " (13) and "render " (7) make 27 columns.
    EXPECT_EQ(cli::UsageText("pagivox-tool", Render()),
              "usage: pagivox-tool render (BOOK [--page N] | --file FILE) --png OUT [--full]\n"
              "                           [--width W]\n");
    EXPECT_EQ(cli::BadArgumentsText("pagivox-tool", Search(), "WORD is missing"),
              "pagivox-tool: search: WORD is missing\n"
              "usage: pagivox-tool search BOOK WORD [--case]\n"
              "Try 'pagivox-tool help search'.\n");
    // The -h, --help line is not in the table; HelpText adds it, and its width sets the column
    // where the descriptions start.
    EXPECT_EQ(cli::HelpText("pagivox-tool", Search()),
              "usage: pagivox-tool search BOOK WORD [--case]\n"
              "\n"
              "a word searched\n"
              "\n"
              "options:\n"
              "  --case      letter case matters\n"
              "  -h, --help  print this help and exit\n");
    // A command without a name drops out of the prefix and changes the closing hint to --help. Its
    // second synopsis line has no leading space, so it is a form of its own and repeats the
    // program name.
    const cli::Command reader{.synopsis = "[BOOK]\n--help"};
    EXPECT_EQ(cli::BadArgumentsText("pagivox", reader, "unknown option '-x'"),
              "pagivox: unknown option '-x'\nusage: pagivox [BOOK]\n       pagivox --help\nTry 'pagivox --help'.\n");
}

TEST(TerminalEscaper, ShowsControlCharactersInsteadOfSendingThem) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text\tand a tab\n", "plain text\tand a tab\n"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},  // a window title sequence
        {"a\rb\x7f", "a\\x0db\\x7f"},                // carriage return, delete
        {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x96", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x96"},  // UTF-8 stays
        {"\xC2\x9B"
         "2J",
         "\\u009b2J"},  // a C1 control (CSI) in UTF-8
        {"\x9B"
         "2J",
         "\\x9b2J"},                                              // a lone byte an 8-bit terminal takes as CSI
        {"\xC0\xAF \xED\xA0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong form, surrogate
    };
    for (const Case& c : cases) {
        // A new escaper for each row, since it holds back unfinished bytes between calls.
        cli::TerminalEscaper e;
        EXPECT_EQ(e.Feed(c.in) + e.Finish(), c.out);
    }
}

TEST(TerminalEscaper, ASequenceCutBetweenWritesIsKeptWhole) {
    cli::TerminalEscaper e;
    // E2 announces three bytes and only two have come, so both are held back until 94 completes
    // the dash in the next call.
    EXPECT_EQ(e.Feed("x\xE2\x80"), "x");
    EXPECT_EQ(e.Feed("\x94y"), "\xE2\x80\x94y");
    EXPECT_EQ(e.Feed("\xC3"), "");
    EXPECT_EQ(e.Finish(), "\\xc3");  // the text ended inside it
    // The same escaper works on after Finish, with nothing left of the C3. The letter "a" cannot
    // continue a sequence, so E2 is not held back.
    EXPECT_EQ(e.Feed("\xE2"
                     "a"),
              "\\xe2a");  // not continued: escaped at once
}

}  // namespace
