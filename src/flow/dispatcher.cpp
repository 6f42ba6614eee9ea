#include "flow/dispatcher.h"

#include "flow/begin_game.h"
#include "flow/computer_speed.h"
#include "flow/main_menu.h"
#include "flow/practice_menu.h"
#include "flow/program.h"
#include "flow/start_up.h"
#include "game/play_level.h"
#include "game/practice_game.h"
#include "game/start_level.h"
#include "pictures/lose_screen.h"
#include "pictures/win_screen.h"
#include "screens/credits.h"
#include "screens/exit_screen.h"
#include "screens/splash.h"

namespace froze {

namespace {

Destination run(Program& program, Destination destination) {
    switch (destination) {
        case Destination::StartUp: return startUp(program);
        case Destination::ComputerSpeed: return selectComputerSpeed(program);
        case Destination::Splash: return showSplash(program);
        case Destination::FinishStartUp: return finishStartUp(program);
        case Destination::EnterMainMenu: return enterMainMenu(program);
        case Destination::BeginGame: return runBeginGame(program);
        case Destination::PracticeMenu: return runPracticeMenu(program);
        case Destination::PracticeGame: return playPractice(program);
        case Destination::Credits: return showCredits(program);
        case Destination::StartLevel: return startLevel(program);
        case Destination::PlayLevel: return playLevel(program);
        case Destination::LoseScreen: return showLoseScreen(program);
        case Destination::WinScreen: return showWinScreen(program);
        case Destination::ExitScreen: break;
    }
    showExitScreen(program);
}

}  // namespace

void runProgram(Program& program) {
    Destination next = Destination::StartUp;
    for (;;) next = run(program, next);
}

}  // namespace froze
