#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze::e2e {
namespace {

using testing::runFroze;

// A message that names what a user gave (a token, a path) shows it escaped and cut, as one line
// of printable text that cannot steer the terminal.
TEST(QuotedMessages, WhatAUserGaveShowsEscapedAndCutInOneLine) {
    const testing::TempFolder folder("quoted");
    const std::string missing = folder / "no_such_folder";
    // A key file may hold a token of any length; one argument holds up to 128 KiB.
    const std::string longToken(200000, 'a');
    const std::string longKeys = folder.write("long.keys", "1 " + longToken + " q");
    const std::string longPath = "/dev/null/" + std::string(100000, 'a');
    const struct {
        std::vector<std::string> arguments;
        std::string shown;
    } cases[] = {
        {{"--keys", "1 \x1b[2J q"}, "unknown key script token '\\x1b[2J'"},
        {{"--keys", "@" + longKeys}, "unknown key script token '" + std::string(40, 'a') + "...'"},
        {{"--keys", "1 up*0\x07"}, "bad repeat count in key script token 'up*0\\x07'"},
        {{"--keys", "@" + missing + "/\x1b]0;owned\x07"},
         "cannot read key script file '" + missing + "/\\x1b]0;owned\\x07': "},
        {{"--data", missing + "/\x1b[2J"}, "cannot change to the data directory '" + missing + "/\\x1b[2J': "},
        {{"--trace", missing + "/\x1b[2J\\t"}, "cannot write the trace file '" + missing + "/\\x1b[2J\\t': "},
        {{"--trace", longPath}, "cannot write the trace file '/dev/null/" + std::string(4086, 'a') + "...': "},
        {{"--keys", "1 shot:" + missing + "/\x1b[2J.png"},
         "cannot write the screenshot '" + missing + "/\\x1b[2J.png'"},
        {{"--opl", "\x1b[2J"}, "bad --opl value '\\x1b[2J'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--headless"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const testing::RunResult run = runFroze(arguments);
        const std::string& err = run.err;
        SCOPED_TRACE(c.shown.substr(0, 120));
        EXPECT_NE(run.status, 0);
        EXPECT_NE(err.find(c.shown), std::string::npos) << err.substr(0, 300);
        EXPECT_LT(err.size(), 4300u);
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "more than one line";
        for (const char byte : err.substr(0, err.size() - 1))
            ASSERT_TRUE(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) << err.substr(0, 300);
    }
}

}  // namespace
}  // namespace froze::e2e
