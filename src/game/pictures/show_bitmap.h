#pragma once
#include <string>

namespace froze {

class Machine;

// Draws an uncompressed 16-colour BMP at (2, 1) in mode 12 with its palette, or ends the program.
void showBitmap(Machine& machine, const std::string& fileName);

}  // namespace froze
