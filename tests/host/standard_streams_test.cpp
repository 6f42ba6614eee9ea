/*
 * Checks that StandardErrorMuted swallows writes to standard error for its lifetime only, with the
 * descriptor pointed at a file to read back.
 */
#include "host/standard_streams.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/temp_folder.h"

namespace froze {
namespace {

// Writes to the descriptor directly, without the C stream.
void say(const std::string& text) {
    ASSERT_EQ(write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(StandardErrorMutedTest, WritesWhileItLivesGoNowhereAndStandardErrorComesBack) {
    const testing::TempFolder folder("muted");
    const std::string captured = folder / "stderr.txt";
    // Standard error into a file of the test's own for the while.
    const int terminal = dup(STDERR_FILENO);
    const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    ::close(file);

    say("before\n");
    {
        // The inner block ends the muting before "after" is written.
        const StandardErrorMuted muted;
        say("a library's noise\n");
        std::fputs("and through the C stream\n", stderr);
    }
    say("after\n");

    // The real standard error returns before the check, so later output no longer lands in the
    // file.
    dup2(terminal, STDERR_FILENO);
    ::close(terminal);
    EXPECT_EQ(folder.read("stderr.txt"), "before\nafter\n");
}

}  // namespace
}  // namespace froze
