#pragma once

namespace froze {

// Takes an exclusive lock, for as long as the descriptor stays open, on the regular file that
// `descriptor` writes, without waiting: false only when another holder has it. A device or a
// pipe is not locked (several writers to /dev/null are no clash), nor a file on a system that
// keeps no locks.
bool lockForWriting(int descriptor);

}  // namespace froze
