/*
 * Defines a scene function that ignores its arguments and draws nothing.
 */
#include "game/game_scene.h"

#include "flow/program.h"

namespace froze {

void drawGameScene(Program&, bool) {}

}  // namespace froze
