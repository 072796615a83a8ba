#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using jovra::CommandLine;

CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "jovra-desktop");
    return CommandLine::parse(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, AnswersHelpAndVersionAndRejectsWhatItDoesNotKnow) {
    struct Case {
        std::vector<const char*> args;
        std::optional<int> status;
        const char* output;  // the start of standard output
        const char* error;   // in the one line on standard error
    };
    const Case cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--help"}, 0, "Usage: jovra-desktop", ""},
        {{"-h"}, 0, "Usage: jovra-desktop", ""},
        {{"--version"}, 0, "JOVRA Desktop " JOVRA_VERSION "\n", ""},
        // The first of them answers, wherever it stands.
        {{"-platform", "offscreen", "--version", "--help"}, 0, "JOVRA Desktop", ""},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"-v"}, 2, "", "unknown option '-v'"},
        {{"--bogus", "--help"}, 2, "", "unknown option '--bogus'"},
        {{"--help=x"}, 2, "", "unknown option '--help=x'"},
        {{"--"}, 2, "", "unknown option '--'"},
        {{"flight.json"}, 2, "", "unexpected argument 'flight.json'"},
        {{"-"}, 2, "", "unexpected argument '-'"},
        {{""}, 2, "", "unexpected argument ''"},
        // Qt's own options stay for Qt, with their values.
        {{"-platform", "offscreen", "--style", "Fusion", "-reverse", "-style=Fusion", "-qmljsdebugger=port:1"},
         std::nullopt,
         "",
         ""},
        {{"-platform", "--help"}, std::nullopt, "", ""},  // "--help" is the platform's name here
        {{"-display"}, 2, "", "option '-display' needs a value"},
        {{"-platform=xcb"}, 2, "", "unknown option '-platform=xcb'"},
        // The X11 platform's own options, and the names it gives Qt's window options.
        {{"-name", "jovra", "-nograb", "-dograb", "-sync", "-visual", "0x21", "--title", "JOVRA", "-icon", "j.png",
          "-testability"},
         std::nullopt,
         "",
         ""},
        {{"-name"}, 2, "", "option '-name' needs a value"},
        {{"-nograb=1"}, 2, "", "unknown option '-nograb=1'"},
        // What the terminal would obey is shown escaped.
        {{"--x\x1b]0;owned\x07\x1b[2J"}, 2, "", "unknown option '--x\\x1b]0;owned\\x07\\x1b[2J'"},
        {{"a\nb\rc\x7f"}, 2, "", "unexpected argument 'a\\x0ab\\x0dc\\x7f'"},
        {{"-\xc2\x9b"
          "31m",
          "x"},
         2,
         "",
         "unknown option '-\\xc2\\x9b31m'"},
        {{"-\x9b"
          "31m"},
         2,
         "",
         "unknown option '-\\x9b31m'"},
        {{"caf\xc3\xa9"}, 2, "", "unexpected argument 'caf\xc3\xa9'"},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const char* a : c.args) label += std::string(a) + " ";
        const CommandLine result = parse(c.args);
        EXPECT_EQ(result.exitStatus, c.status) << label;
        EXPECT_TRUE(result.output.starts_with(c.output)) << label << result.output;
        if (*c.error) {
            EXPECT_TRUE(result.error.starts_with("jovra-desktop: ")) << label << result.error;
            EXPECT_NE(result.error.find(c.error), std::string::npos) << label << result.error;
            EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 1) << label << result.error;
            EXPECT_EQ(result.error.back(), '\n') << label;
            EXPECT_TRUE(std::none_of(result.error.begin(), result.error.end() - 1, [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
            })) << label;
        } else {
            EXPECT_EQ(result.error, "") << label;
        }
    }
}

TEST(CommandLine, HelpFitsEightyColumns) {
    const std::string help = CommandLine::helpText();
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        const std::string line = help.substr(start, end - start);
        EXPECT_LE(line.size(), 80u) << line;
        start = end == std::string::npos ? help.size() : end + 1;
    }
}

}  // namespace
