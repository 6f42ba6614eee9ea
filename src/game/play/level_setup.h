#pragma once

namespace froze {

struct Program;

// A level's flakes and the score to beat, from its number and the difficulty: what its briefing
// shows.
void prepareLevel(Program& program);
// The level starts: a fresh seed from the clock, no points, the target in the middle and the
// flake at the top.
void beginLevel(Program& program);

}  // namespace froze
