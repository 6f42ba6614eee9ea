#pragma once
#include <array>

#include "machine/screen.h"

namespace froze {

// The colours that a mode change loads: the 16 colours of the 640 x 480 and text modes, and the
// 256-colour table of the 320 x 200 mode (its first 16 entries are the same 16 colours).
const std::array<PaletteColour, 16>& standardPalette16();
const std::array<PaletteColour, 256>& standardPalette256();

}  // namespace froze
