/*
 * Drives the program as a loop of steps: run calls the function for the current destination, and
 * that function returns the destination to go to next. The loop has no exit of its own, so the
 * program ends when something throws. runToEnd catches that and turns it into one ProgramEnd for
 * its caller, whether it was an ordinary end or a failure.
 */
#include "flow/dispatcher.h"

#include <exception>
#include <new>
#include <string>

#include "screens/difficulty_menu.h"
#include "screens/speed_question.h"
#include "screens/main_menu.h"
#include "screens/practice_menu.h"
#include "base/program.h"
#include "flow/start_up.h"
#include "platform/key_script.h"
#include "play/play_level.h"
#include "play/practice_game.h"
#include "screens/briefing.h"
#include "screens/lose_screen.h"
#include "screens/win_screen.h"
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
    // ExitScreen has no next destination: this call must leave by an exception, since run has no
    // value to return after it.
    showExitScreen(program);
}

}  // namespace

void runProgram(Program& program) {
    Destination next = Destination::StartUp;
    for (;;) next = run(program, next);
}

ProgramEnd runToEnd(Program& program) {
    constexpr int failure = 1;
    constexpr int badCommandLine = 2;
    try {
        runProgram(program);
    } catch (const ProgramEnd& end) {
        return end;
    } catch (const RuntimeError& error) {
        return program.machine.reportRuntimeError(error);
    } catch (const KeyScriptError& error) {
        // A key script error ends with code 2, apart from the 1 used for the failures below.
        return ProgramEnd{badCommandLine, error.what(), true};
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception, so its handler must come before the general one to give
        // this fixed message.
        return ProgramEnd{failure, "out of memory", true};
    } catch (const std::exception& error) {
        return ProgramEnd{failure, error.what(), true};
    }
}

}  // namespace froze
