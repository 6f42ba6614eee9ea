#pragma once

namespace froze {

// Where control goes next. Screens return one of these; the dispatcher runs it.
enum class Destination {
    StartUp,
    ComputerSpeed,
    Splash,
    FinishStartUp,
    EnterMainMenu,
    DifficultyMenu,
    PracticeMenu,
    PracticeGame,
    Credits,
    ExitScreen,
    StartLevel,
    PlayLevel,
    LoseScreen,
    WinScreen,
};

}  // namespace froze
