/*
 * Runs the main menu against a fake backend that supplies the keys, and checks which destination
 * it returns. Each case gets its own backend, machine and program, so the highlight starts on the
 * first item every time.
 */
#include <gtest/gtest.h>

#include "support/fake_backend.h"
#include "flow/highlight_menu.h"
#include "flow/main_menu.h"
#include "flow/program.h"

namespace froze {
namespace {

using testing::FakeBackend;

Destination runMainMenu(std::vector<Key> keys) {
    FakeBackend backend(std::move(keys));
    Machine machine(backend);
    Program program(machine);
    machine.setScreenMode(12);
    return enterMainMenu(program);
}

TEST(MainMenu, EnterChoosesTheHighlightedItem) {
    const Key up = extendedKey(scan::up), down = extendedKey(scan::down), enter = "\r";
    EXPECT_EQ(runMainMenu({enter}), Destination::BeginGame);
    EXPECT_EQ(runMainMenu({down, enter}), Destination::PracticeMenu);
    EXPECT_EQ(runMainMenu({down, down, enter}), Destination::Credits);
    EXPECT_EQ(runMainMenu({up, enter}), Destination::ExitScreen);
    EXPECT_EQ(runMainMenu({up, down, enter}), Destination::BeginGame);
    // Four steps down come back to the first of four items, as one step up from it reaches the
    // last.
    EXPECT_EQ(runMainMenu({down, down, down, down, enter}), Destination::BeginGame);
    // Keys other than up, down and Enter must leave the highlight where it is.
    EXPECT_EQ(runMainMenu({"a", "5", " ", extendedKey(scan::left), extendedKey(scan::right), enter}),
              Destination::BeginGame);
}

}  // namespace
}  // namespace froze
