#pragma once
#include <istream>
#include <string>

#include "canvas.h"

namespace froze::pictures {

struct Picture {
    Canvas canvas{640, 480};
    Palette palette{};
};

// Runs a scene script: one drawing command a line, drawn in order (see assets/pictures/README.md).
// Throws std::runtime_error naming the line on a mistake.
Picture renderScene(std::istream& script);

}  // namespace froze::pictures
