#pragma once

namespace froze {

// Makes sure that descriptors 0, 1 and 2 are open, on /dev/null where one was closed: otherwise
// the first file opened would take its number, and screen dumps or messages would land in it.
// False when that cannot be done.
bool openStandardDescriptors();

}  // namespace froze
