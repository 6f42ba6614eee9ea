#include "host/write_signals.h"

namespace froze {

// Windows has neither signal: a write that fails returns its error already.
void failWritesInsteadOfDying() {}

}  // namespace froze
