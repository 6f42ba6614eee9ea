/*
 * Loads the game song, then lets the player choose one of three difficulties or go back to the
 * main menu. Loading comes first, so the menu appears only once a usable song is in the program
 * state.
 */
#include "game/screens/difficulty_menu.h"

#include "game/music/fm_voices.h"
#include "game/music/song_loader.h"
#include "game/state/program.h"
#include "game/ui/fresh_screen.h"
#include "game/ui/highlight_menu.h"

namespace froze {

namespace {

// The static layout is built on the first call and kept, so the returned reference stays valid.
const MenuLayout& difficultyMenuLayout() {
    static const MenuLayout layout{
        titleHeader("alia Fro", " V 1.1"),
        {{{5, 33, "1)Beginner"}, {6, 33, "2)Intermediate"}, {7, 33, "3)Advanced"}, {8, 33, "4)Back to menu"}}},
    };
    return layout;
}

void loadGameSong(Program& program) {
    Machine& machine = program.machine;
    machine.clearScreen();
    machine.setTextColour(14);
    // The failure cases have no break and rely on failProgram not returning; otherwise one message
    // would run on into the next.
    switch (loadSong(machine, program.song, program.settings.songFileName)) {
        case SongLoad::Missing: machine.failProgram("File not found!");
        case SongLoad::NotASong: machine.failProgram("Invalid .QVX file.");
        case SongLoad::NewerFormat: machine.failProgram("Advanced QVX file encountered.");
        case SongLoad::Loaded: break;
    }
}

}  // namespace

Destination runDifficultyMenu(Program& program) {
    Machine& machine = program.machine;
    machine.clearScreen();
    program.settings.songFileName = "froze.qvx";
    resetFmChip(machine);
    loadGameSong(program);
    startFreshScreen(machine);
    const int choice = highlightMenu(program, difficultyMenuLayout());
    if (choice == 4) return Destination::EnterMainMenu;
    // Choices 1 to 3 are stored as they are, matching the difficulty numbers of the scoring code.
    program.settings.difficulty = static_cast<float>(choice);
    return Destination::StartLevel;
}

}  // namespace froze
