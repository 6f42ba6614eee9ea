/*
 * Walks from the main menu to the difficulty menu and to the credits, and back from each, in a
 * single run. The screen dumps show that both returns give the same fresh menu, and the trace
 * shows how often files were opened and the mode was set.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "screen_checks.h"
#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze::e2e {
namespace {

using testing::cellsAt;
using testing::parseDumps;
using testing::runFroze;
using testing::ScreenDump;

TEST(Menus, BackToMenuAndTheCreditsReturnToAFreshMainMenuWithoutTheQuestionOrTheSplash) {
    const testing::TempFolder folder("menus", {});
    const std::string trace = (folder.path() / "menus.trace").string();
    // The script asks for seven dumps: text and attrs of the difficulty menu, attrs after Up, then
    // text and attrs after each return. The final screen adds two, which makes nine.
    const auto result =
        runFroze({"--headless", "--trace", trace, "--keys",
                  "1 space enter text attrs up attrs enter text attrs down down enter enter text attrs"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    ASSERT_EQ(dumps.size(), 9u) << result.out;

    const ScreenDump& difficulty = dumps[0];
    EXPECT_EQ(difficulty.mode, 12);
    EXPECT_EQ(cellsAt(difficulty, 2, 33, 21), "TunRalia FroZe  V 1.1");
    const char* const choices[] = {"1)Beginner", "2)Intermediate", "3)Advanced", "4)Back to menu"};
    for (int position = 1; position <= 4; ++position) {
        const std::string choice = choices[position - 1];
        const int length = static_cast<int>(choice.size());
        EXPECT_EQ(cellsAt(difficulty, 4 + position, 33, length), choice);
        EXPECT_EQ(cellsAt(dumps[1], 4 + position, 33, length), attrsOf(choice, position == 1 ? "0f" : "02"));
        // Up from the first choice wraps round to the fourth.
        EXPECT_EQ(cellsAt(dumps[2], 4 + position, 33, length), attrsOf(choice, position == 4 ? "0f" : "02"));
    }

    expectFreshMainMenu(dumps[3], dumps[4]);  // after "4)Back to menu"
    expectFreshMainMenu(dumps[5], dumps[6]);  // after "3)About" and Enter on the credits
    EXPECT_EQ(dumps[5].lines, dumps[3].lines);

    const std::string lines = folder.read("menus.trace");
    const auto count = [&](const std::string& event) {
        std::size_t found = 0;
        // Each search resumes one character after the last match, and npos ends the loop.
        for (std::size_t at = lines.find(event); at != std::string::npos; at = lines.find(event, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count(" mode 13\n"), 1u);
    // One opening for each time the main menu appears: at the start, after "4)Back to menu" and
    // after the credits.
    EXPECT_EQ(count(" open froze.bmp\n"), 3u);
    EXPECT_EQ(count(" open froze.qvx\n"), 1u);
}

}  // namespace
}  // namespace froze::e2e
