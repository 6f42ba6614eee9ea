#include "music/sequencer.h"

#include "flow/program.h"

namespace froze {

void musicStep(Machine&, SongState&) {}

}  // namespace froze
