/*
 * Plays scripted keys into the main menu and checks the Destination it returns for the highlighted
 * item.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/screens/enter_main_menu.h"
#include "game/state/program.h"
#include "game/ui/highlight_menu.h"
#include "support/fake_backend.h"

namespace froze {
namespace {

using testing::FakeBackend;

// The main menu draws the title picture from the folder of the game's files.
Destination runMainMenu(std::vector<Key> keys) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(FROZE_GAME_DIR);
    // Puts the old working folder back on every way out of the function, also when an exception
    // leaves enterMainMenu.
    struct Restore {
        std::filesystem::path path;
        ~Restore() { std::filesystem::current_path(path); }
    } restore{previous};
    FakeBackend backend(std::move(keys));
    Machine machine(backend);
    Program program(machine);
    machine.setScreenMode(12);
    return enterMainMenu(program);
}

TEST(MainMenu, EnterChoosesTheHighlightedItem) {
    const Key up = extendedKey(scan::up), down = extendedKey(scan::down), enter = "\r";
    EXPECT_EQ(runMainMenu({enter}), Destination::DifficultyMenu);
    EXPECT_EQ(runMainMenu({down, enter}), Destination::PracticeMenu);
    EXPECT_EQ(runMainMenu({down, down, enter}), Destination::Credits);
    // Up from the first of the four items wraps to the last.
    EXPECT_EQ(runMainMenu({up, enter}), Destination::ExitScreen);
    EXPECT_EQ(runMainMenu({up, down, enter}), Destination::DifficultyMenu);
    // Four times Down passes items 2, 3 and 4 and wraps to item 1.
    EXPECT_EQ(runMainMenu({down, down, down, down, enter}), Destination::DifficultyMenu);
    // Keys without a meaning here leave the highlight on the first item, so Enter still opens the
    // difficulty menu.
    EXPECT_EQ(runMainMenu({"a", "5", " ", extendedKey(scan::left), extendedKey(scan::right), enter}),
              Destination::DifficultyMenu);
}

}  // namespace
}  // namespace froze
