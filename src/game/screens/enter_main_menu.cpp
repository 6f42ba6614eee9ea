/*
 * Resets sound, files and screen, shows the title picture and turns the player's menu choice into
 * the next destination. The files are closed before showBitmap opens the picture, and an empty
 * picture file ends the program there, before the menu appears.
 */
#include "game/screens/enter_main_menu.h"

#include "game/music/fm_voices.h"
#include "game/pictures/show_bitmap.h"
#include "game/state/program.h"
#include "game/ui/highlight_menu.h"

namespace froze {

namespace {

// Built once, on the first call. The order of the items must match the case numbers in
// enterMainMenu.
const MenuLayout& mainMenuLayout() {
    static const MenuLayout layout{
        {22, 33, {{"Enter to Select", 2, true}}},
        {{{23, 33, "1)Begin Game"}, {24, 33, "2)Practice Game"}, {25, 33, "3)About"}, {26, 33, "4)Exit"}}},
    };
    return layout;
}

}  // namespace

Destination enterMainMenu(Program& program) {
    Machine& machine = program.machine;
    resetFmChip(machine);
    machine.closeAllFiles();
    machine.clearScreen();
    program.settings.pictureFileName = "froze.bmp";
    showBitmap(machine, program.settings.pictureFileName);
    // Puts the highlight back on the first item, whatever an earlier menu left selected.
    program.menu = MenuState{};
    switch (highlightMenu(program, mainMenuLayout())) {
        // Winning levels raises this number, so a new game has to start it again at 1.
        case 1: program.settings.levelNumber = 1; return Destination::DifficultyMenu;
        case 2: return Destination::PracticeMenu;
        case 3: return Destination::Credits;
        default: return Destination::ExitScreen;
    }
}

}  // namespace froze
