/*
 * Moves the game from screen to screen: a screen's function runs to its end and returns the
 * Destination that follows, which runProgram feeds back into run. The loop has no exit of its own,
 * so the program ends by an exception, which runToEnd turns into a ProgramEnd for its caller. The
 * screens share one Program, passed by reference.
 */
#include "game/flow/dispatcher.h"

#include <exception>
#include <new>
#include <string>

#include "game/flow/start_up.h"
#include "game/play/play_level.h"
#include "game/play/play_practice.h"
#include "game/screens/credits.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/enter_main_menu.h"
#include "game/screens/exit_screen.h"
#include "game/screens/lose_screen.h"
#include "game/screens/practice_menu.h"
#include "game/screens/select_computer_speed.h"
#include "game/screens/splash.h"
#include "game/screens/start_level.h"
#include "game/screens/win_screen.h"
#include "game/state/program.h"

namespace froze {

namespace {

Destination run(Program& program, Destination destination) {
    switch (destination) {
        case Destination::StartUp: return startUp(program);
        case Destination::ComputerSpeed: return selectComputerSpeed(program);
        case Destination::Splash: return showSplash(program);
        case Destination::FinishStartUp: return finishStartUp(program);
        case Destination::EnterMainMenu: return enterMainMenu(program);
        case Destination::DifficultyMenu: return runDifficultyMenu(program);
        case Destination::PracticeMenu: return runPracticeMenu(program);
        case Destination::PracticeGame: return playPractice(program);
        case Destination::Credits: return showCredits(program);
        case Destination::StartLevel: return startLevel(program);
        case Destination::PlayLevel: return playLevel(program);
        case Destination::LoseScreen: return showLoseScreen(program);
        case Destination::WinScreen: return showWinScreen(program);
        case Destination::ExitScreen: break;
    }
    // No return follows, so showExitScreen must end by throwing; coming back from it would run off
    // the end of a function that owes a Destination.
    showExitScreen(program);
}

}  // namespace

void runProgram(Program& program) {
    Destination next = Destination::StartUp;
    // Each screen has returned before the next starts, so the stack does not grow however long the
    // game is played.
    for (;;) next = run(program, next);
}

ProgramEnd runToEnd(Program& program) {
    try {
        runProgram(program);
    } catch (const ProgramEnd& end) {
        return end;
    } catch (const RuntimeError& error) {
        return program.machine.reportRuntimeError(error);
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, the base of std::bad_alloc,
        // which would otherwise take it and report the library's own text.
        return ProgramEnd{statusFailure, "out of memory"};
    } catch (const std::exception& error) {
        return ProgramEnd{statusFailure, error.what()};
    }
}

}  // namespace froze
