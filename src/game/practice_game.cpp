/*
 * Answers a practice request with the main menu destination, leaving the program unchanged.
 */
#include "game/practice_game.h"

#include "flow/program.h"

namespace froze {

Destination playPractice(Program&) { return Destination::EnterMainMenu; }

}  // namespace froze
