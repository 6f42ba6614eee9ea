#include "game/screens/practice_menu.h"

#include "game/state/program.h"
#include "game/ui/fresh_screen.h"
#include "game/ui/highlight_menu.h"

namespace froze {

namespace {

// The three words stand on a diagonal; the fourth position has no word, so while it is
// highlighted none is.
const MenuLayout& practiceMenuLayout() {
    static const MenuLayout layout{
        titleHeader("lia Fro", " V 1.1"),
        {{{5, 33, "Prepare"}, {6, 36, "Your"}, {7, 39, "Self!"}, {}}},
    };
    return layout;
}

}  // namespace

Destination runPracticeMenu(Program& program) {
    Machine& machine = program.machine;
    startFreshScreen(machine);
    highlightMenu(program, practiceMenuLayout());
    return Destination::PracticeGame;
}

}  // namespace froze
