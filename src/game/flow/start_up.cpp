/*
 * Clears the song state and level number, later selects mode 12; each step returns the next
 * destination.
 */
#include "game/flow/start_up.h"

#include "game/state/program.h"

namespace froze {

Destination startUp(Program& program) {
    program.song = SongState{};
    program.settings.levelNumber = 0;
    return Destination::ComputerSpeed;
}

Destination finishStartUp(Program& program) {
    program.machine.setScreenMode(12);
    return Destination::EnterMainMenu;
}

}  // namespace froze
