/*
 * Repaints the playing screen, with the status text of a level or of the practice game.
 */
#pragma once

namespace froze {

struct Program;

void drawGameScene(Program& program, bool practice);

}  // namespace froze
